// The engine's sine in radians beside the library's sinl, on the arguments
// of the sine workload (square roots of 1 to 4096) and on arguments that
// need no reduction. XMath.cpp is compiled in: its functions are not exported.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "XMath.h"

namespace {

std::vector<long double> args(bool reduced) {
    std::vector<long double> v;
    for (int i = 1; i <= 4096; ++i) v.push_back(reduced ? sqrtl(i) : 0.78L * i / 4096);
    return v;
}

template <long double (*F)(long double)> void run(benchmark::State& state) {
    const std::vector<long double> v = args(state.range(0) != 0);
    long double s = 0;
    for (auto _ : state) {
        for (long double x : v) s += F(x);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size()));
}

long double libSin(long double x) { return sinl(x); }
long double libCos(long double x) { return cosl(x); }

}  // namespace

BENCHMARK(run<qor::sinRad>)->Name("sinRad")->Arg(1)->Arg(0);
BENCHMARK(run<libSin>)->Name("sinl")->Arg(1)->Arg(0);
BENCHMARK(run<qor::cosRad>)->Name("cosRad")->Arg(1)->Arg(0);
BENCHMARK(run<libCos>)->Name("cosl")->Arg(1)->Arg(0);
BENCHMARK_MAIN();
