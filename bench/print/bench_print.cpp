// Printing: the pages and display lists of a 10 MB text, their replay into
// a PDF, one preview page as a picture, and the memory of a 1000-page job.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"
#include "platform/PdfPrintDevice.h"
#include "print/Print.h"

using namespace miqor;

namespace {
// Keeps a copy of the last document passed to output and reports success, so job can return the
// laid-out document instead of printing it.
struct KeepDevice : PrintDevice {
    PrintDoc doc;
    std::string kind() const override { return "system"; }
    std::string name() const override { return "keep"; }
    bool output(const PrintDoc& d, std::u16string&) override {
        doc = d;
        return true;
    }
};

// Lines are appended until the unit count times 2 reaches bytes, so 10 << 20 bytes stop at about
// 5.24 million UTF-16 units. Each line is numbered from 1 through numText16.
std::u16string text(size_t bytes) {
    std::u16string t;
    for (long i = 1; t.size() * 2 < bytes; ++i)
        t += u"行 " + numText16(static_cast<double>(i)) + u" の計算 1+2*3= abcdefghijklmnopqrstuvwxyz 0123456789\r\n";
    return t;
}

// A whole job over a text: layout, Start, Text; the document it leaves.
PrintDoc job(const std::u16string& t, double* seconds = nullptr) {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m(ui, cv);
    Print p(m);
    KeepDevice dev;
    // p.device points at the local dev, which lives until job returns; dev.doc is copied out in
    // the return statement.
    p.device = &dev;
    p.load();
    p.source = t;
    // Only the Start, Text and End calls are timed into seconds; building the Machine and Print
    // and loading the layout are not.
    const auto t0 = std::chrono::steady_clock::now();
    p.BPrntSt();
    p.BPrntTxt();
    p.BPrntEnd();
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return dev.doc;
}

// mallinfo2's uordblks is the number of bytes that malloc has in use, and dividing by 2^20 gives
// MB.
double heapMb() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

void BM_PagesOf10MB(benchmark::State& state) {
    const std::u16string t = text(10 << 20);
    size_t pages = 0;
    // The counter keeps the page count from the last pass only.
    for (auto _ : state) pages = job(t).pages.size();
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PagesOf10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplayToPdf(benchmark::State& state) {
    // The document is laid out once, outside the timed loop. Each pass builds a new PdfPrintDevice
    // and overwrites the same file, named by the process id.
    const PrintDoc doc = job(text(200 << 10));
    const std::string file = "/tmp/miqor-bench-" + std::to_string(getpid()) + ".pdf";
    for (auto _ : state) {
        PdfPrintDevice pdf(file);
        std::u16string err;
        pdf.output(doc, err);
    }
    std::remove(file.c_str());
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(doc.pages.size() * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pages"] = static_cast<double>(doc.pages.size());
}
BENCHMARK(BM_ReplayToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with the progress asked before every sheet (as the window's bar
// is): the longest gap between two questions is what a stop waits for.
void BM_ReplayToPdfWithProgress(benchmark::State& state) {
    const PrintDoc doc = job(text(200 << 10));
    const std::string file = "/tmp/miqor-bench-" + std::to_string(getpid()) + ".pdf";
    double gapMs = 0;
    for (auto _ : state) {
        PdfPrintDevice pdf(file);
        auto last = std::chrono::steady_clock::now();
        // The callback keeps the longest interval between two calls, including the interval from
        // the start of the pass to the first call, and returns true so output continues. gapMs
        // carries over from pass to pass, so the reported value is the maximum over all passes.
        pdf.progress = [&](int, int) {
            const auto now = std::chrono::steady_clock::now();
            gapMs = std::max(gapMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            return true;
        };
        std::u16string err;
        pdf.output(doc, err);
    }
    std::remove(file.c_str());
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(doc.pages.size() * state.iterations()), benchmark::Counter::kIsRate);
    state.counters["max_gap_ms"] = gapMs;
}
BENCHMARK(BM_ReplayToPdfWithProgress)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewPage(benchmark::State& state) {
    const PrintDoc doc = job(text(8 << 10));
    // Renders page 0 at a scale of 56.7 / 15, about 3.78.
    for (auto _ : state) benchmark::DoNotOptimize(renderPrintPage(doc, 0, 56.7 / 15));
}
BENCHMARK(BM_PreviewPage)->Unit(benchmark::kMillisecond);

void BM_MemoryOf1000Pages(benchmark::State& state) {
    // 5.4 * 2^20 is about 5.66 million bytes, which text turns into about 2.83 million UTF-16
    // units.
    const std::u16string t = text(static_cast<size_t>(5.4 * (1 << 20)));
    for (auto _ : state) {
        const double before = heapMb();
        const PrintDoc doc = job(t);
        state.counters["pages"] = static_cast<double>(doc.pages.size());
        // doc is still alive at this second reading, so its memory is counted, while the objects
        // built inside job have already been freed.
        state.counters["MB"] = heapMb() - before;
    }
}
BENCHMARK(BM_MemoryOf1000Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

int main(int argc, char** argv) {
    // Unlike the other benchmark mains, this one sets the offscreen platform even when the
    // environment already names one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
