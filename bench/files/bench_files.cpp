// Recording commands on large J memories, reading a table after a label,
// and binary memories of 100 MB loaded and saved (on /dev/shm when there).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"
#include "files/Files.h"
#include "files/HeadlessDesktop.h"

using namespace miqor;

namespace {
struct Run {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m{ui, cv};
    void run(const std::u16string& program) {
        std::u16string t;
        for (char16_t c : program) {
            if (c == u'\n') t += u'\r';
            t += c;
        }
        // As a loaded file: the whole text, shown from page 1.
        m.tb.TFXAll = std::move(t);
        m.tb.Txt32K01Rc();
        ui.setCaret(0);
        m.StartVB();
    }
    bool failed() const { return m.AbortCd != 0; }
};

std::u16string repeat(const std::u16string& s, size_t n) {
    std::u16string t;
    t.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) t += s;
    return t;
}
}  // namespace

// 10^5 appends of ten characters to one J memory in a program loop: 1 MB.
static void BM_JAppendLoop1MB(benchmark::State& st) {
    Run r;
    for (auto _ : st) {
        r.m.MemJ[1] = u"0123456789";
        r.m.MemJ[2].clear();
        r.run(u"0m0 :L1 2 j+2,1 mI0 100000 zM0<_ G1 _ E");
        if (r.failed() || r.m.MemJ[2].size() != 1000000) {
            static std::string e;
            e = "wrong result " + std::to_string(r.m.MemJ[2].size()) + " " + u8(r.m.err.lastReport);
            st.SkipWithError(e.c_str());
        }
    }
}
BENCHMARK(BM_JAppendLoop1MB)->Unit(benchmark::kMillisecond);

// JJ splitting a text of 10^5 comma-separated fields into J memories.
static void BM_JJ100kFields(benchmark::State& st) {
    Run r;
    const std::u16string text = repeat(u"abcdefgh,", 100000);
    for (auto _ : st) {
        r.m.MemJ[1] = text;
        r.run(u"1 JJc1,10,22000\n");
        if (r.failed() || r.m.MemJ[10] != u"abcdefgh") st.SkipWithError("wrong result");
    }
}
BENCHMARK(BM_JJ100kFields)->Unit(benchmark::kMillisecond);

// jA (to hexadecimal codes) and ja (back) over 1 MB of mixed text.
static void BM_jAja1MB(benchmark::State& st) {
    Run r;
    const std::u16string text = repeat(u"abcあいう1234", 100000);  // 10^6 characters
    for (auto _ : st) {
        r.m.MemJ[4] = text;
        r.run(u"8 jA4 9 ja8\n");
        if (r.failed() || r.m.MemJ[9] != text) st.SkipWithError("wrong result");
    }
}
BENCHMARK(BM_jAja1MB)->Unit(benchmark::kMillisecond);

static void BM_jA1MB(benchmark::State& st) {
    Run r;
    r.m.MemJ[4] = repeat(u"abcあいう1234", 100000);
    for (auto _ : st) {
        r.run(u"8 jA4\n");
        if (r.failed()) st.SkipWithError("failed");
    }
}
BENCHMARK(BM_jA1MB)->Unit(benchmark::kMillisecond);

static void BM_ja1MB(benchmark::State& st) {
    Run r;
    r.m.MemJ[4] = repeat(u"abcあいう1234", 100000);
    r.run(u"8 jA4\n");
    for (auto _ : st) {
        r.run(u"9 ja8\n");
        if (r.failed()) st.SkipWithError("failed");
    }
}
BENCHMARK(BM_ja1MB)->Unit(benchmark::kMillisecond);

// U reading 20,000 numbers written after a label into M memories.
static void BM_U20000(benchmark::State& st) {
    Run r;
    std::u16string prog = u"1 U1M20000 E\n:L1";
    for (int i = 0; i < 20000; ++i) prog += (i % 10 == 0 ? u" \n" : u" ") + u16(std::to_string(i * 7 - 5000));
    for (auto _ : st) {
        r.run(prog);
        if (r.failed() || r.m.MemM[20000] != 19999 * 7 - 5000) st.SkipWithError("wrong result");
    }
}
BENCHMARK(BM_U20000)->Unit(benchmark::kMillisecond);

// A 100 MB binary file into BnryM0 and back out.
namespace {
std::string shmDir() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path().string();
}
}  // namespace

static void BM_Binary100MB(benchmark::State& st) {
    Run r;
    HeadlessDesktop desk;
    Files files(r.m, desk);
    const std::string in = shmDir() + "/miqor-bench-" + std::to_string(::getpid()) + ".in";
    const std::string out = shmDir() + "/miqor-bench-" + std::to_string(::getpid()) + ".out";
    {
        std::string bytes(100u << 20, '\0');
        for (size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<char>(i >> 12);
        std::ofstream(in, std::ios::binary) << bytes;
    }
    const bool save = st.range(0) != 0;
    if (save) files.BnryFOpnTr(0, u16(in));
    for (auto _ : st) {
        bool ok = save ? files.BnryFSvTr(0, u16(out)) : files.BnryFOpnTr(0, u16(in));
        if (!ok) st.SkipWithError("failed");
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * (100 << 20));
    std::remove(in.c_str());
    std::remove(out.c_str());
}
BENCHMARK(BM_Binary100MB)->Arg(0)->Arg(1)->ArgName("save")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
