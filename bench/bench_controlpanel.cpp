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
//
// BM_EngineStateEventRate: the reference of the next one. The local engine
// (as the control panel connects it) plays Resources/demo_recording.csv in
// real time for 10 s from its headset's arrival; counters state_events_per_s
// (the type-64 events it publishes) and headsets_at_pump_ceiling (how many
// such headsets the pump's own ceiling of one event per 10 ms tick carries).
//
// BM_RemoteClientThroughput: the re-server on port 3008. Batches of 1000
// state events of the scripted engine go through the bridge's pre-handling
// and server to a client on the loopback address, the ticks following each
// other without the timer; each batch is timed until the client has all of
// it. Counters events_per_s and x_engine_rate (events_per_s over the
// engine's rate, measured in the same run).
//
// Runs on the display in DISPLAY, else on Qt's offscreen platform.

#include "assembly/EngineAssembly.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "engine/ZuvEngine.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "foundation/MillisecondClock.h"
#include "model/ZuvEngineEvent.h"
#include "platform/ScriptedAppPaths.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeEngineApi.h"
#include "tests/support/StateRecords.h"
#include "tests/support/TempDir.h"

#include "GuiBenchmarkMain.h"
#include "ScriptedPanel.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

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
    ZuvBench::ScriptedPanel panel(processClock());
    // Headset 0 arrives and is selected, so its states reach the display.
    if (!panel.addHeadset()) {
        state.SkipWithError("the window or the headset's user did not come up");
        return;
    }
    runTicks(state, panel.api, *panel.window->engine());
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

using Clock = std::chrono::steady_clock;
constexpr double ENGINE_SECONDS = 10;

// The type-64 events a second that the local engine publishes while it plays
// the demo recording in real time; measured once per run.
double engineStateEventRate() {
    static const double rate = [] {
        ZuvTest::TempDir dir;
        const std::string config = dir.file("zdk.cfg");
        ZuvTest::writeFile(config, std::string("isofflinestreamon = 1\nisrealtime = 1\ndatafile = ") +
                                       ZUV_SOURCE_DIR "/Resources/demo_recording.csv\n");
        std::unique_ptr<ZuvEngine> engine = assembleEngine(config);
        engine->start();
        ZuvEngineEvent event;
        bool arrived = false;
        for (const auto limit = Clock::now() + std::chrono::seconds(30); !arrived && Clock::now() < limit;) {
            if (engine->popOutputEvent(event))
                arrived = event.getType() == ZE_USER_ADDED;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!arrived) {
            engine->stop();
            return 0.0;
        }
        int states = 0;
        const auto start = Clock::now();
        const auto end = start + std::chrono::duration<double>(ENGINE_SECONDS);
        while (Clock::now() < end) {
            if (!engine->popOutputEvent(event))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else if (event.getType() == ZE_STATE_UPDATED)
                ++states;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        engine->stop();
        return states / seconds;
    }();
    return rate;
}

void BM_EngineStateEventRate(benchmark::State& state) {
    double rate = 0;
    for (auto _ : state)
        rate = engineStateEventRate();
    if (rate <= 0) {
        state.SkipWithError("the engine published no states");
        return;
    }
    state.counters["state_events_per_s"] = rate;
    state.counters["headsets_at_pump_ceiling"] = 1000.0 / ZuvEngineWidget::PUMP_INTERVAL_MS / rate;
}
BENCHMARK(BM_EngineStateEventRate)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RemoteClientThroughput(benchmark::State& state) {
    const double engineRate = engineStateEventRate();
    ZuvTest::FakeEngineApi api;
    ZuvTest::TempDir data;
    ScriptedAppPaths paths;
    paths.common = data.path().string();
    RemoteServerEndpoint endpoint;
    endpoint.port = 0;
    ZuvEngineWidget bridge(api, paths, nullptr, endpoint);
    bridge.connectEngine();
    // A headset with a gyroscope record, so that every tick polls it too.
    api.pushUserAdded(0);
    bridge.getNextEngineEvent();

    std::atomic<int> received{0};
    RemoteZuvEventClient client;
    client.setEventReceivedCallback([&](ZuvEvent* event) {
        const std::unique_ptr<ZuvEvent> owned(event);
        if (auto* engineEvent = dynamic_cast<ZuvEngineEvent*>(event);
            engineEvent && engineEvent->getType() == ZE_STATE_UPDATED)
            received.fetch_add(1);
    });
    if (!bridge.hasRemoteServer() ||
        !client.connect("127.0.0.1", std::to_string(bridge.remoteServerPort()))) {
        state.SkipWithError("no loopback client");
        return;
    }
    // The pump forwards to a client once the GUI thread has greeted it (a
    // queued call, so the event loop must run).
    const bool greeted = ZuvTest::runEventsUntil(
        [&] {
            api.pushState(0, ZuvTest::stateWith(0.0f, ZE_SIGNAL_GOOD));
            bridge.getNextEngineEvent();
            return received.load() > 0;
        },
        30000);
    if (!greeted) {
        state.SkipWithError("the loopback client was never greeted");
        return;
    }
    double seconds = 0;
    int delivered = 0;
    for (auto _ : state) {
        fill(api);
        const int target = received.load() + QUEUED_EVENTS;
        const auto start = Clock::now();
        while (api.pendingEvents() > 0)
            bridge.getNextEngineEvent();
        const auto limit = start + std::chrono::seconds(30);
        while (received.load() < target && Clock::now() < limit)
            std::this_thread::yield();
        const double batch = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(batch);
        seconds += batch;
        delivered += QUEUED_EVENTS;
        if (received.load() < target) {
            state.SkipWithError("the client did not get every event");
            break;
        }
    }
    client.disconnect();
    const double rate = delivered / seconds;
    state.counters["events_per_s"] = rate;
    if (engineRate > 0)
        state.counters["x_engine_rate"] = rate / engineRate;
}
BENCHMARK(BM_RemoteClientThroughput)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

ZUV_GUI_BENCHMARK_MAIN()
