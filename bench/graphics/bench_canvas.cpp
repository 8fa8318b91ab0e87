// Points per second into the graph area: the canvas alone, the gP service
// and a whole program that plots a Lissajous figure with gP in a loop.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/Machine.h"
#include "engine/NumText.h"
#include "engine/PlainSurface.h"
#include "platform/QtCanvas.h"

using namespace miqor;

namespace {

// Points of a Lissajous figure in a 4 x 2 graph scale.
const std::vector<std::pair<double, double>>& lissajous() {
    static std::vector<std::pair<double, double>> pts = [] {
        std::vector<std::pair<double, double>> v(1 << 16);
        for (size_t i = 0; i < v.size(); ++i) {
            double t = i * 0.001;
            v[i] = {1.9 * std::sin(3 * t), 0.95 * std::sin(4 * t)};
        }
        return v;
    }();
    return pts;
}

void BM_CanvasPset(benchmark::State& state) {
    QtCanvas cv(800, 400);
    cv.setScaleRect(-2, -1, 4, 2);
    const auto& pts = lissajous();
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = pts[i++ & (pts.size() - 1)];
        cv.pset(p.first, p.second, 0xFF0000);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanvasPset);

void BM_Plot2D(benchmark::State& state) {
    PlainSurface ui;
    QtCanvas cv(800, 400);
    Machine m(ui, cv);
    m.GrfReg[4] = 0.5;
    m.GrfReg[5] = 0.5;
    m.ga.GEx(0);
    const auto& pts = lissajous();
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = pts[i++ & (pts.size() - 1)];
        m.GrfReg[1] = p.first;
        m.GrfReg[2] = p.second;
        m.plot2D();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Plot2D);

// The program plots 10^6 points with gP through the built-in interpreter.
void BM_LissajousProgram(benchmark::State& state) {
    PlainSurface ui;
    QtCanvas cv(800, 400);
    Machine m(ui, cv);
    ui.setMainText(
        u"0.5gLx 0.5gLy gS 0n1\r\n"
        u":L1 1000000 LN1I_ N1*0.001=n2 *3= s*1.9=gx N2*4= s*0.95=gy gP G1 _ gE");
    for (auto _ : state) {
        m.StartVB();
        if (m.AbortCd) state.SkipWithError(u8(m.err.lastReport).c_str());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_LissajousProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
