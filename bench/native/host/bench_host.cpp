// Steps per second of the native engine through the service loop, with
// step periods (OtCnt) of 500 and 100000, beside the built-in engine on the
// same programs. Counters: steps/s, and calls/s of SbDl.
#include <benchmark/benchmark.h>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"
#include "native/host/NativeHost.h"

using namespace miqor;

namespace {

// The language benchmark's loops (bench/lang), scaled down.
const char16_t* kCount = u"0n5 0n2 :L1 1000000 LN5I_ N5 ni2 G1 _ N2";
const char16_t* kNested = u"0m1 :L1 200 LM1I_ C2 G1 _ M1100 G9\r\n:L2 100m2 :L3 1100 LM2I_ M1 miM2 G3 _ R\r\n:L9";
const char16_t* kCalls = u"0n1 0n2 :L1 200000 LN1I_ C5 G1 _ N2 G9\r\n:L5 N1*2+1= ni2 R\r\n:L9";

// Builds a Machine and a NativeHost that looks for the library in QOR_LIB_DIR. When the native
// path is asked for but unavailable, the benchmark is skipped with the host's message and returns
// before the timing loop.
void run(benchmark::State& state, const char16_t* text, bool dll) {
    PlainSurface ui;
    HeadlessCanvas cv;
    Machine m(ui, cv);
    NativeHost host(m, std::make_unique<NativeLib>(NativeLib::Places{{QOR_LIB_DIR}, false}));
    std::string err;
    if (dll && !host.available(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    // The benchmark argument becomes the step period: 500 or 100000 for the native runs, and only
    // 500 for the built-in engine.
    m.cfg.OtCnt = static_cast<Long>(state.range(0));
    ui.setMainText(text);
    double steps = 0, calls = 0;
    for (auto _ : state) {
        if (dll) host.StartDll();
        else m.StartVB();
        // An abort skips the benchmark and returns at once, so no counters are reported.
        if (m.AbortCd) {
            state.SkipWithError("run failed");
            return;
        }
        // The count for each pass is the sum of three counters, and it is added over all passes;
        // kIsRate later turns the total into steps per second.
        steps += m.steps() + m.IntReg[9] + m.OpReg[10];
        // host.calls is added every pass, but the calls/s counter is reported only for the native
        // runs.
        calls += static_cast<double>(host.calls);
    }
    state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    if (dll) state.counters["calls/s"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
}

void BM_CountDll(benchmark::State& s) { run(s, kCount, true); }
void BM_CountVB(benchmark::State& s) { run(s, kCount, false); }
void BM_NestedDll(benchmark::State& s) { run(s, kNested, true); }
void BM_NestedVB(benchmark::State& s) { run(s, kNested, false); }
void BM_CallsDll(benchmark::State& s) { run(s, kCalls, true); }
void BM_CallsVB(benchmark::State& s) { run(s, kCalls, false); }

// Each native program runs at both step periods, and its built-in counterpart runs only at 500.
BENCHMARK(BM_CountDll)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountVB)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedDll)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedVB)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallsDll)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallsVB)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
