// Steps per second of SbDl on a counting loop, served like the program's
// service loop: every step-period return (code 10) is answered at once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "SbDl.h"
#include "SbDlArrays.h"

namespace {

using Arrays = qor::SbDlArrays;

// Runs text to its end; returns the steps the engine counted.
double runOnce(Arrays& a, int period) {
    a.IntReg[qor::kIntPeriod] = period;
    a.IntReg[qor::kIntSteps] = 0;
    a.OpReg[qor::kOpStepsHi] = 0;
    a.StsReg[qor::kStsPos] = 0;
    int code = a.call(qor::kModeStartTop);
    while (code == qor::kRetPeriod) code = a.call(qor::kModeKeep);
    if (code != qor::kRetRegionEnd) return 0;
    return a.OpReg[qor::kOpStepsHi] + a.IntReg[qor::kIntSteps];
}

// 100000 passes of a loop: label, target recall, loop head with an N
// counter, a literal, an addition into X memory, a jump back (6 steps).
void BM_CountingLoop(benchmark::State& state) {
    Arrays a;
    a.load("100000n9 :L1 N9 LN1I_ 1xi1 G1 _");
    double steps = 0;
    for (auto _ : state) {
        a.MemN[1] = 0;
        steps += runOnce(a, static_cast<int>(state.range(0)));
    }
    state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CountingLoop)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);

// Arithmetic with brackets and memories in a loop over an M counter.
void BM_ArithmeticLoop(benchmark::State& state) {
    Arrays a;
    a.load("100000n9 :L1 N9 LM1I_ (N2+3.5)/2- M1=n2 G1 _");
    double steps = 0;
    for (auto _ : state) {
        a.MemM[1] = 0;
        steps += runOnce(a, static_cast<int>(state.range(0)));
    }
    state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArithmeticLoop)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);

// A plotting loop: "gP" returns code 1 every four steps, so this measures
// the cost of one return and re-entry of SbDl.
void BM_PlotLoop(benchmark::State& state) {
    Arrays a;
    a.load("100000n9 :L1 N9 LN1I_ gP G1 _");
    double calls = 0;
    for (auto _ : state) {
        a.MemN[1] = 0;
        a.IntReg[qor::kIntPeriod] = 500;
        a.StsReg[qor::kStsPos] = 0;
        int code = a.call(qor::kModeStartTop);
        while (code == qor::kRetPeriod || code == qor::kRetPlot2D) {
            ++calls;
            code = a.call(qor::kModeKeep);
        }
    }
    state.counters["calls/s"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlotLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
