// Pictures: zoom 2 of a 4000 x 3000 master, F8 into the graph area, opening
// a 4000 x 3000 JPEG into the additional box (decode, boxes, slot 0) and
// refusing a 100000 x 100000 header.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"
#include "files/Files.h"
#include "files/HeadlessDesktop.h"
#include "pictures/Pictures.h"
#include "platform/QtCanvas.h"
#include "platform/QtPicturePlatform.h"

using namespace miqor;

namespace {

// Members are built in declaration order, and each is built from those above it: m from ui and cv,
// files from m and desk, pictures from m, pf and &files. The destructor body removes pictures and
// files from m.subs before any member is destroyed, in the reverse order of registration.
struct Bench {
    PlainSurface ui;
    QtCanvas cv{800, 400};
    Machine m{ui, cv};
    HeadlessDesktop desk;
    Files files{m, desk};
    QtPicturePlatform pf;
    Pictures pictures{m, pf, &files};
    Bench() {
        m.subs.add(&files);
        m.subs.add(&pictures);
    }
    ~Bench() {
        m.subs.remove(&pictures);
        m.subs.remove(&files);
    }
};

// Fills an opaque image with red rising along x, green rising along y, and blue the low byte of x
// ^ y. For w = 4000 and x = 2000, red is 2000 * 255 / 4000 = 127. The largest product, 3999 * 255,
// still fits in an int.
std::shared_ptr<Pixels> photo(int w, int h) {
    auto p = Pixels::make(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->row(y)[x] = 0xFF000000u | (x * 255 / w) << 16 | (y * 255 / h) << 8 | ((x ^ y) & 0xFF);
    return p;
}

// mkdtemp runs only once, through the static initializer, so every benchmark shares one new
// directory, and main removes it after all runs.
std::string folder() {
    static std::string d = [] {
        std::string t = (std::filesystem::temp_directory_path() / "miqor-bench-XXXXXX").string();
        return std::string(::mkdtemp(t.data()));
    }();
    return d;
}

// After the last pass the view must be 8000 pixels wide, twice the 4000-pixel master.
void BM_Zoom2Of4000x3000(benchmark::State& state) {
    Bench b;
    auto master = photo(4000, 3000);
    b.pictures.master = master;
    b.pictures.view = master;
    b.pictures.boxVisible = true;
    for (auto _ : state) {
        b.pictures.BxPctrVVsbl = 1;
        b.pictures.zoomEnter(u"2");
        benchmark::DoNotOptimize(b.pictures.view);
    }
    if (!b.pictures.view || b.pictures.view->width != 8000) state.SkipWithError("no zoom");
}
BENCHMARK(BM_Zoom2Of4000x3000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly();

// Everything before ResumeTiming restores the master, view and box state, so only AddPctrAddTr is
// timed. After the loop, BxPctrVVsbl must be -1.
void BM_F8(benchmark::State& state) {
    Bench b;
    auto master = photo(640, 480);
    for (auto _ : state) {
        state.PauseTiming();
        b.pictures.master = master;
        b.pictures.view = master;
        b.pictures.boxVisible = true;
        b.pictures.BxPctrVVsbl = 2;
        b.m.ga.PctrTrDX = 1;
        b.pictures.AddPctrCntrMv();
        state.ResumeTiming();
        b.pictures.AddPctrAddTr();
    }
    if (b.pictures.BxPctrVVsbl != -1) state.SkipWithError("not painted");
}
BENCHMARK(BM_F8)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly();

// The JPEG is saved at quality 85 only when it is missing, so later repetitions reuse the same
// file. Each pass opens it through AddPctrOpnTr, and afterwards binary slot 0 must be set.
void BM_OpenJpeg4000x3000(benchmark::State& state) {
    Bench b;
    const std::string path = folder() + "/photo.jpg";
    if (!std::filesystem::exists(path)) imageView(*photo(4000, 3000)).save(QString::fromStdString(path), "JPG", 85);
    for (auto _ : state) {
        if (!b.pictures.AddPctrOpnTr(u16(path))) state.SkipWithError("not opened");
    }
    if (!b.files.bin[0].set) state.SkipWithError("slot 0 empty");
}
BENCHMARK(BM_OpenJpeg4000x3000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly();

void BM_RefuseHugeHeader(benchmark::State& state) {
    Bench b;
    const std::string path = folder() + "/huge.png";
    // The explicit length of 33 is needed because the literal holds NUL bytes, and the
    // pointer-only constructor would stop at the first of them.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x02\0\0\0\0\0\0\0", 33);
    png += std::string(1000, '\0');
    std::ofstream(path, std::ios::binary) << png;
    struct rusage r0 {};
    getrusage(RUSAGE_SELF, &r0);
    for (auto _ : state) {
        // AbortCd is cleared before every attempt, so each refusal starts from the same machine
        // state.
        b.m.AbortCd = 0;
        if (b.pictures.AddPctrOpnTr(u16(path))) state.SkipWithError("opened");
    }
    struct rusage r1 {};
    getrusage(RUSAGE_SELF, &r1);
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives MB: a growth of 2048 KB
    // reports 2.0.
    state.counters["maxrss_growth_MB"] = static_cast<double>(r1.ru_maxrss - r0.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_RefuseHugeHeader)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    // An offscreen platform is set only when the environment names none. The QGuiApplication must
    // exist before any QImage or QPainter work in the benchmarks.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder());
    return 0;
}
