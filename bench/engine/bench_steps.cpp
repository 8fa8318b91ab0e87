// Steps per second of the built-in step loop.
#include <benchmark/benchmark.h>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"

using namespace miqor;

namespace {

// Each pass reruns StartVB on the same Machine and main text and adds m.steps() to a running sum;
// kIsRate divides that sum by elapsed time to give steps per second. A pass with AbortCd set marks
// the benchmark as errored, but its steps are still added.
void runProgram(benchmark::State& state, const std::u16string& text) {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m(ui, cv);
    ui.setMainText(text);
    double steps = 0;
    for (auto _ : state) {
        m.StartVB();
        if (m.AbortCd) state.SkipWithError("run failed");
        steps += m.steps();
    }
    state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}

// Concatenates n copies of piece, so 20000 copies of the 15-unit arithmetic piece give a
// 300000-unit program.
std::u16string repeat(const char16_t* piece, int n) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

void BM_Arithmetic(benchmark::State& state) { runProgram(state, repeat(u"(1+2*3- 4/5)*7=", 20000)); }
BENCHMARK(BM_Arithmetic)->Unit(benchmark::kMillisecond);

void BM_Literals(benchmark::State& state) { runProgram(state, repeat(u"123.456 7 -8 0.5 ", 20000)); }
BENCHMARK(BM_Literals)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
