// Paging and joining of long texts, and appending lines to the data text.
#include <benchmark/benchmark.h>

#include "engine/Machine.h"
#include "engine/PlainSurface.h"
#include "memory/Codec.h"
#include "memory/FileIO.h"
#include "memory/TextPages.h"

#include <cstdio>
#include <unistd.h>

using namespace miqor;

namespace {
// About n characters of lines of 60 with CR LF.
std::u16string bigText(size_t n) {
    std::u16string line;
    for (int i = 0; i < 58; ++i) line += static_cast<char16_t>(u'a' + i % 26);
    line += u"\r\n";
    std::u16string t;
    t.reserve(n + line.size());
    while (t.size() < n) t += line;
    return t;
}
const size_t k10MB = 10u << 20;
}  // namespace

// Reassembling the whole text from front + shown page + rear.
static void BM_Join10MB(benchmark::State& st) {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m(ui, cv);
    m.tb.TFXAll = bigText(k10MB);
    m.tb.Txt32K01Rc();
    m.tb.pageKey(1, false);  // page 2: front and rear both long
    for (auto _ : st) {
        std::u16string all = m.tb.TFXFront + ui.mainText() + m.tb.TFXRear;
        benchmark::DoNotOptimize(all.data());
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(k10MB * 2));
}
BENCHMARK(BM_Join10MB)->Unit(benchmark::kMillisecond);

// The page switch the user does with Ctrl+Page Down: join, then cut the next page.
static void BM_PageSwitch10MB(benchmark::State& st) {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m(ui, cv);
    m.tb.TFXAll = bigText(k10MB);
    m.tb.Txt32K01Rc();
    for (auto _ : st) {
        if (m.tb.TFXPage >= m.tb.TFXPageN) m.tb.pageKey(2, false);
        m.tb.pageKey(1, false);
    }
}
BENCHMARK(BM_PageSwitch10MB)->Unit(benchmark::kMillisecond);

// Run start: reassemble and re-page with the caret kept (Txt32KRcCrsr).
static void BM_RepageAtRunStart10MB(benchmark::State& st) {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m(ui, cv);
    m.tb.TFXAll = bigText(k10MB);
    m.tb.Txt32K01Rc();
    m.tb.pageKey(3, false);
    for (auto _ : st) benchmark::DoNotOptimize(m.tb.Txt32KRcCrsr());
}
BENCHMARK(BM_RepageAtRunStart10MB)->Unit(benchmark::kMillisecond);

// Only the boundary search of one page (no copies).
static void BM_PageBoundaries(benchmark::State& st) {
    std::u16string t = bigText(k10MB);
    int32_t n = pageCount(t.size(), 20100);
    int32_t c = 1;
    for (auto _ : st) {
        benchmark::DoNotOptimize(pageAt(t, 20100, c));
        c = c % n + 1;
    }
}
BENCHMARK(BM_PageBoundaries);

// n double-quote commands ("1\"" repeated): the data text grows by n lines.
// Linear when the time per command stays flat as n grows.
static void BM_DataLineAppends(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    std::u16string prog;
    prog.reserve(static_cast<size_t>(n) * 4 + 1);
    for (int i = 0; i < n; ++i) prog += u"123\"";
    prog += u"E";
    for (auto _ : st) {
        PlainSurface ui;
        HeadlessCanvas cv;
        Machine m(ui, cv);
        ui.setMainText(prog);
        m.StartVB();
        benchmark::DoNotOptimize(m.tb.DtTxtRear.size());
    }
    st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * n);
}
BENCHMARK(BM_DataLineAppends)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Loading and saving a 5 MB CP932 text file (strict decoding, atomic replace).
static void BM_LoadSave5MB(benchmark::State& st) {
    std::u16string text;
    while (text.size() < (5u << 20) / 2) text += u"0012345 計算 メモリ テキスト abc ｱｲｳ ①② ～ data\r\n";
    auto bytes = encodeCp932(text);
    char dir[] = "/tmp/miqor-bench-XXXXXX";
    if (!mkdtemp(dir)) return;
    std::string path = std::string(dir) + "/t.txt";
    replaceFile(path, *bytes);
    for (auto _ : st) {
        std::u16string t;
        loadCp932Text(path, t);
        saveCp932Text(path, t);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(bytes->size()) * 2);
    std::remove(path.c_str());
    rmdir(dir);
}
BENCHMARK(BM_LoadSave5MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
