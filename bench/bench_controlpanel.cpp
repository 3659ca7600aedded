// The control panel's engine pump: the GUI takes one engine event per 10 ms
// tick, so the work of a tick must stay far below the tick.
//
// BM_PumpTickWithWindow: one state-updated event from a full queue of the
// scripted engine through the bridge's change checks, the main window's
// status display and both contact-quality maps (the window is shown, so the
// maps really paint). Consecutive states differ in every part, so every
// change check copies and signals.
//
// BM_PumpTickBridgeOnly: the same events through the bridge alone.
//
// Counter tick_fraction: the time of one tick's work over the 10 ms tick.
// Runs on the display in DISPLAY, else on Qt's offscreen platform.

#include "controlpanel/FileChooser.h"
#include "controlpanel/Prompts.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "foundation/MillisecondClock.h"
#include "platform/ScriptedAppPaths.h"
#include "tests/support/FakeEngineApi.h"
#include "tests/support/StateRecords.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDialogs.h"

#include "GuiBenchmarkMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>

using namespace Zuvion;

namespace {

constexpr double TICK_SECONDS = ZuvEngineWidget::PUMP_INTERVAL_MS / 1000.0;
constexpr int QUEUED_EVENTS = 1000;

// Two states of user 0 with good signal that differ in every part.
std::array<ZuvState, 2> alternatingStates() {
    std::array<ZuvState, 2> states;
    for (int i = 0; i < 2; ++i) {
        ZuvState& state = states[i];
        state = ZuvTest::stateWith(10.0f + i, ZE_SIGNAL_GOOD);
        state.leftEyelid = state.rightEyelid = static_cast<float>(i);
        state.meditationScore = 0.25f + 0.5f * i;
        state.actionLabel = 1 + i;
        state.batteryLevel = 3 + i;
        std::array<int, ZS_CONTACT_QUALITY_CHANNELS> levels;
        for (int entry = 0; entry < ZS_CONTACT_QUALITY_CHANNELS; ++entry)
            levels[entry] = (entry + i) % 5;
        ZS_SetContactQuality(&state, ZS_CONTACT_QUALITY_CHANNELS, levels.data());
    }
    return states;
}

void fill(ZuvTest::FakeEngineApi& api) {
    static const std::array<ZuvState, 2> states = alternatingStates();
    for (int i = 0; i < QUEUED_EVENTS; ++i)
        api.pushState(0, states[i % 2]);
}

// Runs ticks of the bridge; the refills of the queue are not timed.
void runTicks(benchmark::State& state, ZuvTest::FakeEngineApi& api, ZuvEngineWidget& bridge) {
    double seconds = 0;
    for (auto _ : state) {
        if (api.pendingEvents() == 0) {
            state.PauseTiming();
            fill(api);
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        bridge.getNextEngineEvent();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["tick_fraction"] =
        benchmark::Counter(seconds / TICK_SECONDS, benchmark::Counter::kAvgIterations);
}

void BM_PumpTickWithWindow(benchmark::State& state) {
    ZuvTest::FakeEngineApi api;
    MessageBoxPrompts prompts;
    DialogFileChooser files;
    ZuvTest::TempDir data;
    ScriptedAppPaths paths;
    paths.common = data.path().string();
    // The headset's user dialog is cancelled: it works on a temporary profile.
    ZuvTest::UserDialogs userDialogs;
    ZuvionControlPanel window(ControlPanelServices{api, prompts, files, processClock(), paths});
    window.show();
    // Headset 0 arrives and is selected, so its states reach the display.
    api.pushUserAdded(0);
    window.engine()->getNextEngineEvent();
    QCoreApplication::processEvents();
    runTicks(state, api, *window.engine());
}
BENCHMARK(BM_PumpTickWithWindow)->Unit(benchmark::kMicrosecond);

void BM_PumpTickBridgeOnly(benchmark::State& state) {
    ZuvTest::FakeEngineApi api;
    ZuvTest::TempDir data;
    ScriptedAppPaths paths;
    paths.common = data.path().string();
    ZuvEngineWidget bridge(api, paths);
    bridge.connectEngine();
    runTicks(state, api, bridge);
}
BENCHMARK(BM_PumpTickBridgeOnly)->Unit(benchmark::kMicrosecond);

} // namespace

ZUV_GUI_BENCHMARK_MAIN()
