// One paint of the Mentrix cube view (the room and the cube, textured, the
// mipmapped cube texture) at the size of the visible tab's frame, on the
// display's GL (under Xvfb: Mesa's software renderer), finished before the
// clock stops. "xTick" is how many paints fit in the motion tick's 5 ms
// period. The program's QApplication is that of bench_suites_charts.cpp;
// without a display (Qt's offscreen platform) or a GL context the benchmark
// is skipped.

#include "controlpanel/suites/mentrix/core/CubeMotion.h"
#include "controlpanel/suites/mentrix/cube/CubeGLWidget.h"
#include "controlpanel/suites/mentrix/cube/MentrixResources.h"

#include <QGuiApplication>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

void BM_CubeViewPaint(benchmark::State& state) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    using namespace Zuvion::MentrixResources;
    Zuvion::CubeGLWidget view(QString::fromLatin1(CUBE_IMAGE), QString::fromLatin1(CEILING_IMAGE),
                              QString::fromLatin1(WALL_IMAGE), QString::fromLatin1(BACKGROUND_IMAGE),
                              QString::fromLatin1(WORLD_FILE));
    view.resize(491, 331);
    view.show();
    // A generous limit: a busy machine may be slow to show a window.
    if (!QTest::qWaitForWindowExposed(&view, 30000) || !view.isValid()) {
        state.SkipWithError("no GL context on this display");
        return;
    }
    // A slow spin, as while Rotate Right is held.
    view.setState(0.0f, 0.0f, -3.0f, 0.0f, 0.4f, 0.0f);
    for (auto _ : state) {
        view.updateGL();
        view.makeCurrent();
        glFinish();
    }
    state.counters["xTick"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Zuvion::CubeMotion::TICK_MS / 1000.0,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CubeViewPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
