// The suite panels' charts on the GUI thread, on shown plots of the Moodra
// plots' size (664 x 95); run on a display (Xvfb will do).
//
// BM_ScrollingAppendVsReplot: a three-pen multi-pen chart over 30 s takes a
// sample 50 ms after the last (one pixel and a bit), scrolls it in and
// repaints its canvas; in the same iteration the same window is drawn again
// in full (redraw: every stored point to the curves, replot, paint).
// Counters: append_us, replot_us and ratio = append / replot.
//
// BM_MoodraTabStateEvent/<ms>: the Moodra tab of the main window takes one
// Moodra state of the selected user (both charts notify and repaint), the
// window's clock moving <ms> between events: 31 is the 32 Hz event rate (the
// short chart scrolls on most events, the long one on few), 500 makes both
// scroll on every event. Histories are full (23040 samples) before timing.
// Counters: events per second as a multiple of 128 Hz and of 32 Hz.
//
// BM_MultiPenChartRedrawFullHistory: redraw of a chart widened to 300 s
// over a full history of 23040 samples 50 ms apart (6000 in its window).
//
// BM_EnhancedChartAppendReplot: the Facior chart's kind, nine curves over
// 10 s, one sample every 1/32 s, each appended, replotted and painted.
// Counter: samples per second as a multiple of 32 Hz.

#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/charts/EnhancedRealTimeChart.h"
#include "controlpanel/suites/charts/MultiPenChart.h"
#include "controlpanel/suites/moodra/MoodraSubject.h"
#include "controlpanel/suites/moodra/MoodraSuiteWidget.h"
#include "foundation/MillisecondClock.h"
#include "tests/controlpanel/suites/charts/ShownPlot.h"
#include "tests/support/StateRecords.h"

#include "GuiBenchmarkMain.h"
#include "ScriptedPanel.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <qwt_plot.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace Zuvion;

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::time_point from) {
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

// Runs what a chart set up on a shown plot queued: its first replot and
// paint.
void settle() {
    QCoreApplication::processEvents();
}

// A shown plot of the Moodra plots' size and look.
std::unique_ptr<ZuvTest::ShownPlot> shownPlot(benchmark::State& state) {
    auto shown = std::make_unique<ZuvTest::ShownPlot>();
    if (!shown->show())
        state.SkipWithError("the plot did not come up");
    return shown;
}

QVector<double> threeValues(double t) {
    return {0.75 + 0.2 * std::sin(t * 1.3), 0.45 + 0.15 * std::sin(t * 0.5), 0.15 + 0.1 * std::cos(t * 0.7)};
}

std::unique_ptr<MultiPenChart> threePenChart(QwtPlot* plot, double span) {
    auto chart = std::make_unique<MultiPenChart>(nullptr, plot, "", 0, QStringList(), 0, span, QColor());
    const QColor colours[] = {QColor("#fd7f2b"), QColor("#666666"), QColor("#63c0f4")};
    for (int i = 0; i < 3; ++i) {
        chart->addPens({QString("pen %1").arg(i)}, 1);
        chart->setPenColor(i, colours[i], 3);
    }
    return chart;
}

void BM_ScrollingAppendVsReplot(benchmark::State& state) {
    auto shown = shownPlot(state);
    auto chart = threePenChart(shown->plot, 30.0);
    settle();
    double t = 0.0;
    // A full window first: 600 samples.
    for (int k = 0; k < 700; ++k, t += 0.05)
        chart->append(t, threeValues(t));
    double appendUs = 0, replotUs = 0;
    for (auto _ : state) {
        t += 0.05;
        auto start = Clock::now();
        chart->append(t, threeValues(t));
        chart->repaint();
        appendUs += microseconds(start);
        start = Clock::now();
        chart->redraw();
        replotUs += microseconds(start);
    }
    if (chart->times().size() < 600)
        state.SkipWithError("the window did not fill");
    const double n = static_cast<double>(state.iterations());
    state.counters["append_us"] = appendUs / n;
    state.counters["replot_us"] = replotUs / n;
    state.counters["ratio"] = appendUs / replotUs;
    state.counters["window"] = chart->times().size();
}
BENCHMARK(BM_ScrollingAppendVsReplot)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The main window over a scripted engine (see ScriptedPanel.h), headset 0
// selected on a temporary user, the Moodra page shown. `ready` is false when
// the window or the headset's user did not come up.
class MoodraWindow {
public:
    MoodraWindow() {
        ready = panel.addHeadset();
        panel.api.pushState(0, ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD));
        window.engine()->getNextEngineEvent();
        clock.advanceMs(2000);
        panel.api.pushState(0, ZuvTest::stateWith(2.0f, ZE_SIGNAL_GOOD));
        window.engine()->getNextEngineEvent();
        window.form().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::MOODRA_PAGE);
        // Only the benchmark's events add samples.
        window.moodraSuite()->repaintTimer()->stop();
    }

    ManualClock clock{100000};
    ZuvBench::ScriptedPanel panel{clock};
    ZuvionControlPanel& window = *panel.window;
    bool ready = false;
};

ZuvState moodraState(int k) {
    ZuvState state = ZuvTest::stateWith(static_cast<float>(k), ZE_SIGNAL_GOOD);
    const QVector<double> v = threeValues(k * 0.03125);
    state.instScaledSwp = static_cast<float>(v[0]);
    state.longTermScaledSwp = static_cast<float>(0.8 + 0.05 * v[1]);
    state.engagementBoredomScore = static_cast<float>(v[1]);
    state.meditationScore = static_cast<float>(v[2]);
    return state;
}

void BM_MoodraTabStateEvent(benchmark::State& state) {
    MoodraWindow moodra;
    if (!moodra.ready) {
        state.SkipWithError("the window or the headset's user did not come up");
        return;
    }
    MoodraSuiteWidget& tab = *moodra.window.moodraSuite();
    const int stepMs = static_cast<int>(state.range(0));
    constexpr int STATES = 1024;
    std::vector<ZuvState> states;
    for (int k = 0; k < STATES; ++k)
        states.push_back(moodraState(k));
    // Full histories: each chart keeps at most one sample per pixel, so feed
    // at least a pixel of its span apart.
    for (int k = 0; k < 23100; ++k) {
        moodra.clock.advanceMs(500);
        tab.onMoodraZuvStateChanged(0, &states[k % STATES]);
    }
    int k = 0;
    for (auto _ : state) {
        moodra.clock.advanceMs(stepMs);
        tab.onMoodraZuvStateChanged(0, &states[k++ % STATES]);
    }
    state.counters["x128Hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 128.0, benchmark::Counter::kIsRate);
    state.counters["x32Hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 32.0, benchmark::Counter::kIsRate);
    state.counters["history"] = tab.leftSubject()->chart()->historySize();
}
BENCHMARK(BM_MoodraTabStateEvent)->Arg(31)->Arg(500)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MultiPenChartRedrawFullHistory(benchmark::State& state) {
    auto shown = shownPlot(state);
    auto chart = threePenChart(shown->plot, 30.0);
    settle();
    double t = 0.0;
    for (int k = 0; k < MultiPenChart::HISTORY_CAPACITY + 10; ++k, t += 0.05)
        chart->append(t, threeValues(t));
    chart->setTimeSpan(300.0);
    for (auto _ : state)
        chart->redraw();
    if (chart->historySize() != MultiPenChart::HISTORY_CAPACITY)
        state.SkipWithError("the history is not full");
    state.counters["window"] = chart->times().size();
}
BENCHMARK(BM_MultiPenChartRedrawFullHistory)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_EnhancedChartAppendReplot(benchmark::State& state) {
    constexpr int CURVES = 9;
    auto shown = shownPlot(state);
    shown->plot->setAxisScale(QwtPlot::yLeft, 0.0, CURVES);
    EnhancedRealTimeChart chart(nullptr, shown->plot, "", false, CURVES, 0, 10.0);
    settle();
    auto sample = [](int k) {
        QVector<double> values(CURVES);
        for (int i = 0; i < CURVES; ++i)
            values[i] = i + 0.1 + 0.8 * std::fabs(std::sin(k * 0.05 * (i + 1)));
        return values;
    };
    int k = 0;
    for (; k < 400; ++k)
        chart.append(k / 32.0, sample(k));
    for (auto _ : state) {
        chart.append(k / 32.0, sample(k));
        ++k;
        chart.replot();
        chart.repaint();
    }
    state.counters["x32Hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 32.0, benchmark::Counter::kIsRate);
    state.counters["window"] = chart.sampleTimes().size();
}
BENCHMARK(BM_EnhancedChartAppendReplot)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

ZUV_GUI_BENCHMARK_MAIN()
