// The Facior tab's work for one Facior state of the selected user, on the
// GUI thread of the main window over a scripted engine: the copy of the
// state, the ZuvKey evaluation of a 64-mapping model (keys queued on the key
// thread, which types into a recording stand-in) with the key fields' colours,
// the face, and the chart's append and replot. States drift as detections
// do, one every 1/32 s of the window's clock. Run on a display (Xvfb will
// do), the Facior page shown.
//
// BM_FaciorTabState/<shown>: with 0 the chart's plot is hidden, as the tab
// keeps it; with 1 it is shown (600 x 300) and every replot paints it.
// Counters: states per second as a multiple of the 32 Hz event rate, the
// share of states on which a mapping fired and the key jobs per state.

#include "DriftingFacior.h"
#include "ScriptedPanel.h"

#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/suites/charts/EnhancedRealTimeChart.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"
#include "foundation/MillisecondClock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/StateRecords.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include <random>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::ZuvKey;

namespace {

constexpr int MAPPINGS = 64;
constexpr int STATES = 4096;
constexpr int EVENT_MS = 31;

// Facior states of headset 0 with a good signal, drifting.
std::vector<ZuvState> faciorStates(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<ZuvState> states(STATES);
    ZuvState current = ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD);
    for (ZuvState& state : states) {
        ZuvBench::driftFacior(current, rng);
        // The gaze up and down too, which the face shows.
        if (unit(rng) < 0.03f)
            current.eyeLocY = static_cast<float>(static_cast<int>(unit(rng) * 3.0f) - 1);
        current.timeFromStart += 1.0f / 32.0f;
        state = current;
    }
    return states;
}

// 64 mappings on the Facior actions (types 0 to 11), most of them headset
// 0's, send-once and not, key strings, held keys and hot keys.
void fillModel(ZuvMappingModel& model) {
    for (int i = 0; i < MAPPINGS; ++i) {
        ZuvMapping m(QStringLiteral("m%1").arg(i));
        m.playerNum = i % 4 == 3 ? 1 : 0;
        m.sendOnce = i % 3 != 0;
        ZuvStateCondition c(i % (ZuvAction::SmirkRight + 1));
        if (c.action()->triggerType() == ZuvAction::Range) {
            c.rule.setRule(ZuvActionRule::GreaterThan);
            c.threshold = 0.2 + 0.1 * (i % 6);
        }
        m.addCondition(c);
        if (i % 7 == 3) {
            m.sendHotKeys = true;
            m.ctrlKey = true;
            m.hotKey = Qt::Key_F1 + i % 10;
        } else {
            m.keys = i % 9 == 4 ? QStringLiteral("q") : QStringLiteral("k%1").arg(i % 10);
            m.holdKey = i % 9 == 4;
        }
        model.addMapping(m);
    }
}

// The main window over a scripted engine (see ScriptedPanel.h), headset 0
// selected on a temporary user, the Facior page shown. `ready` is false when
// the window or the headset's user did not come up.
class FaciorWindow {
public:
    FaciorWindow() {
        ready = panel.addHeadset();
        panel.api.pushState(0, ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD));
        window->engine()->getNextEngineEvent();
        window->form().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
        // Only the benchmark's states add samples.
        window->faciorSuite()->plotRefreshTimer()->stop();
    }

    ManualClock clock{100000};
    ZuvBench::ScriptedPanel panel{clock};
    ZuvionControlPanel* window = panel.window.get();
    bool ready = false;
};

void BM_FaciorTabState(benchmark::State& state) {
    FaciorWindow facior;
    if (!facior.ready) {
        state.SkipWithError("the window or the headset's user did not come up");
        return;
    }
    FaciorSuiteWidget& tab = *facior.window->faciorSuite();
    fillModel(*facior.window->zuvKeyModel());
    QwtPlot* plot = facior.window->form().faciorPlot;
    if (state.range(0) != 0) {
        plot->show();
        plot->resize(600, 300);
        // Shown once it has painted: its canvas keeps what it painted.
        const auto* canvas = qobject_cast<QwtPlotCanvas*>(plot->canvas());
        if (!canvas || !ZuvTest::runEventsUntil(
                           [canvas] { return canvas->backingStore() && !canvas->backingStore()->isNull(); },
                           ZuvBench::PANEL_WAIT_MS)) {
            state.SkipWithError("the chart did not come up");
            return;
        }
    }
    const int user = facior.window->selectedHeadset();
    if (user != 0) {
        state.SkipWithError("headset 0 is not selected");
        return;
    }
    const std::vector<ZuvState> states = faciorStates(20240601);
    // A full chart window first: 10 s of states.
    int k = 0;
    for (; k < 320; ++k) {
        facior.clock.advanceMs(EVENT_MS);
        tab.onFaciorZuvStateChanged(user, const_cast<ZuvState*>(&states[k % STATES]));
        while (facior.window->keyboardSimulator()->dequeue()) {
        }
    }
    int64_t fired = 0, jobs = 0;
    for (auto _ : state) {
        facior.clock.advanceMs(EVENT_MS);
        ZuvState* current = const_cast<ZuvState*>(&states[k++ % STATES]);
        tab.onFaciorZuvStateChanged(user, current);
        state.PauseTiming();
        fired += facior.window->triggeredActions(user, current).isEmpty() ? 0 : 1;
        // The key thread's side, faster than its 10 ms tick: a queue that
        // filled up would drop the keys of the states measured.
        while (facior.window->keyboardSimulator()->dequeue())
            ++jobs;
        state.ResumeTiming();
    }
    state.counters["x32Hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 32.0, benchmark::Counter::kIsRate);
    state.counters["firing"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
    state.counters["jobs"] = static_cast<double>(jobs) / static_cast<double>(state.iterations());
    state.counters["window"] = tab.expressionChart()->sampleTimes().size();
}
BENCHMARK(BM_FaciorTabState)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
