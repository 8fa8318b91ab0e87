// Search, replace and the editor's whole-text operations on a 10 MB main
// text (10^7 UTF-16 units in 10^5 lines of 100).
#include <benchmark/benchmark.h>

#include "engine/Machine.h"
#include "engine/PlainSurface.h"
#include "memory/EditText.h"
#include "search/Editor.h"
#include "search/MainText.h"
#include "search/Search.h"
#include "search/TextSearch.h"

using namespace miqor;

namespace {
// 10^5 lines of 98 characters + CR LF; each line holds "needle" once and
// four comma-separated fields.
std::u16string bigText() {
    // The prefix is 38 units long, so padding starts at size 38 with u'a' + 38 % 26 = 'm' and runs
    // through consecutive letters to 98 units. The padding therefore never spells needle.
    std::u16string line = u"alpha,Beta gamma delta,needle epsilon,";
    while (line.size() < 98) line += static_cast<char16_t>(u'a' + line.size() % 26);
    line += u"\r\n";
    std::u16string t;
    t.reserve(line.size() * 100000);
    for (int i = 0; i < 100000; ++i) t += line;
    return t;
}

// Registers the editor and the search with m.subs, then loads the whole text as a loaded file is:
// paged from page 1, with the caret at 0.
struct Desk {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m{ui, cv};
    Editor ed;
    Search s;
    Desk() {
        m.subs.add(&ed);
        m.subs.add(&s);
        m.tb.TFXAll = bigText();
        m.tb.Txt32K01Rc();
        ui.setCaret(0);
    }
};
}  // namespace

// Each pass swaps find and replace, so the text alternates between lowercase and uppercase forms.
// Every pass therefore replaces the same 10^5 occurrences instead of finding nothing after the
// first pass.
static void BM_ReplaceAll1e5(benchmark::State& st) {
    Desk d;
    d.s.RplcON = 1;
    bool flip = false;
    for (auto _ : st) {
        d.s.setFind(flip ? u"NEEDLE" : u"needle");
        d.s.setReplace(flip ? u"needle" : u"NEEDLE");
        d.s.RplcAllTr(d.m);
        flip = !flip;
    }
}
BENCHMARK(BM_ReplaceAll1e5)->Unit(benchmark::kMillisecond);

static void BM_Count(benchmark::State& st) {
    const std::u16string t = bigText();
    // Argument 0 counts case-sensitively and 1 case-insensitively; both runs must count 100000,
    // one match per line.
    const bool ci = st.range(0) != 0;
    size_t n = 0;
    for (auto _ : st) n = countText(t, u"needle", ci);
    if (n != 100000) st.SkipWithError("wrong count");
}
BENCHMARK(BM_Count)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Find next with the cursor display, the match on the shown page.
static void BM_FindNextSamePage(benchmark::State& st) {
    Desk d;
    d.s.setFind(u"needle");
    for (auto _ : st) {
        d.s.FndChPg(d.m);
        if (d.s.FndCnt > 150) {  // stay on page 1
            d.s.FndCnt = 0;
        }
    }
}
BENCHMARK(BM_FindNextSamePage)->Unit(benchmark::kMicrosecond);

// Find next to a match on another page.
static void BM_FindNextOtherPage(benchmark::State& st) {
    Desk d;
    d.s.setFind(u"needle");
    d.s.ChNZPM = 1;
    // With 10^7 units, far is 9,995,000.
    int64_t far = static_cast<int64_t>(d.m.tb.TFXAll.size()) - 5000;
    for (auto _ : st) {
        st.PauseTiming();
        d.s.FndCnt = 0;
        // Under paused timing, the search start alternates between far when page 1 is shown and 1
        // otherwise, so each timed find starts away from the shown page.
        d.s.ChNCrPt = (d.m.tb.TFXPage == 1) ? far : 1;
        d.s.SrRrArLmtChN = static_cast<int64_t>(d.m.tb.TFXAll.size());
        st.ResumeTiming();
        d.s.FndChPg(d.m);
    }
}
BENCHMARK(BM_FindNextOtherPage)->Unit(benchmark::kMillisecond);

static void BM_BreakLines(benchmark::State& st) {
    const std::u16string t = bigText();
    for (auto _ : st) {
        // The copy is made inside the timed loop, so the time includes copying 10^7 units as well
        // as breaking the lines in place.
        std::u16string c = t;
        breakLines(c, 80);
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_BreakLines)->Unit(benchmark::kMillisecond);

static void BM_CsvMove1e5(benchmark::State& st) {
    const std::u16string t = bigText();
    for (auto _ : st) {
        // Moving the column works on a fresh copy each pass, and that copy is timed too.
        std::u16string c = t;
        moveCsvColumn(c, 1, 4);
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_CsvMove1e5)->Unit(benchmark::kMillisecond);

static void BM_Compare10MB(benchmark::State& st) {
    const std::u16string a = bigText();
    std::u16string b = a;
    // The index is 10^7 - 10 = 9,999,990, which falls inside the last line, spanning 9,999,900 to
    // 9,999,999.
    b[b.size() - 10] = u'X';  // differs in the last line
    for (auto _ : st) {
        // Both texts are split into lines on every pass, so the splitting is timed along with the
        // comparison.
        auto la = splitLines(a), lb = splitLines(b);
        benchmark::DoNotOptimize(firstDifference(la, lb, 1));
    }
}
BENCHMARK(BM_Compare10MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
