// The suite panels' work per state. ZuvKey: the main window's evaluation of a
// 64-mapping model (all 31 action types, two users, every rule, with and
// without send-once, key strings, held keys and hot keys) on a stream of
// seeded synthetic states, the keys queued on a simulator over the recording
// stand-in. The counters give the states evaluated per second as a multiple
// of the 128 Hz sample rate and of the 32 Hz event rate.
//
// The Mentrix cube: one tick of its motion model, without GL, on a stream of
// actions that drive every axis, spin and the fade; "xTick" is how many
// ticks fit in the tick's 5 ms period. The paint of the cube view is in
// bench_suites_cube.cpp.

#include "DriftingFacior.h"

#include "controlpanel/suites/mentrix/core/CubeMotion.h"
#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "controlpanel/suites/zuvkey/MappingEvaluation.h"
#include "platform/RecordingKeyInjector.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::ZuvKey;

namespace {

constexpr int MAPPINGS = 64;
constexpr int STATES = 4096;

// States that drift: each quantity changes now and then, so conditions hold
// for stretches, as the detections' outputs do.
std::vector<ZuvState> syntheticStates(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<ZuvState> states(STATES);
    ZuvState current;
    ZS_Init(&current);
    for (ZuvState& state : states) {
        ZuvBench::driftFacior(current, rng);
        current.instScaledSwp = unit(rng);
        current.longTermScaledSwp = 0.5f + 0.1f * unit(rng);
        current.engagementBoredomScore = unit(rng);
        current.meditationScore = unit(rng);
        current.frustrationScore2 = unit(rng);
        if (unit(rng) < 0.1f) {
            ZS_MentrixSetCurrentAction(&current, 1 << (rng() % 14));
            ZS_MentrixSetCurrentActionPower(&current, unit(rng));
        }
        state = current;
    }
    return states;
}

ZuvMappingModel* buildModel() {
    auto* model = new ZuvMappingModel("bench");
    for (int i = 0; i < MAPPINGS; ++i) {
        ZuvMapping m(QStringLiteral("m%1").arg(i));
        m.playerNum = i % 2;
        m.sendOnce = (i / 2) % 2 == 0;
        ZuvStateCondition c(i % ZuvAction::MAX_ACTION_TYPE);
        if (c.action()->triggerType() == ZuvAction::Range) {
            c.rule.setRule(i % 4);
            c.threshold = 0.2 + 0.1 * (i % 6);
        } else {
            c.rule.setRule(i % 2);
        }
        m.addCondition(c);
        if (i % 5 == 0) { // a second, stricter condition, disabled on every other one
            ZuvStateCondition meditation(ZuvAction::Meditation);
            meditation.rule.setRule(ZuvActionRule::GreaterThan);
            meditation.threshold = 0.3;
            meditation.enabled = i % 10 == 0;
            m.addCondition(meditation);
        }
        if (i % 7 == 3) {
            m.sendHotKeys = true;
            m.ctrlKey = true;
            m.hotKey = Qt::Key_F1 + i % 10;
        } else {
            m.keys = i % 9 == 4 ? QStringLiteral("q") : QStringLiteral("key%1").arg(i);
            m.holdKey = i % 9 == 4;
        }
        model->addMapping(m);
    }
    return model;
}

void BM_ZuvKeyMappingEvaluation(benchmark::State& state) {
    const std::vector<ZuvState> states = syntheticStates(20240601);
    std::unique_ptr<ZuvMappingModel> model(buildModel());
    auto keys = std::make_unique<RecordingKeyInjector>();
    auto simulator = std::make_unique<KeyboardEventSimulator>(*keys, *keys);
    std::size_t next = 0;
    int64_t fired = 0, jobs = 0;
    for (auto _ : state) {
        const ZuvState& current = states[next % STATES];
        fired += processMappings(model.get(), *simulator, static_cast<int>(next % 2), &current);
        // The key thread's side: take what was queued.
        while (simulator->dequeue())
            ++jobs;
        if (++next % 65536 == 0) {
            // The stand-in keeps every record; start a fresh one now and then.
            state.PauseTiming();
            simulator.reset();
            keys = std::make_unique<RecordingKeyInjector>();
            simulator = std::make_unique<KeyboardEventSimulator>(*keys, *keys);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["x128Hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 128.0, benchmark::Counter::kIsRate);
    state.counters["x32Hz"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 32.0, benchmark::Counter::kIsRate);
    state.counters["firing"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
    state.counters["jobs"] = static_cast<double>(jobs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ZuvKeyMappingEvaluation)->Unit(benchmark::kMicrosecond);

void BM_CubeMotionTick(benchmark::State& state) {
    Zuvion::CubeMotion motion;
    std::array<double, 3> position{};
    int64_t clock = 0;
    int64_t ticks = 0;
    for (auto _ : state) {
        // A new action every 200 ticks (a second), at a power that varies.
        if (ticks % 200 == 0) {
            const int action = Zuvion::MENTRIX_ACTIONS[static_cast<std::size_t>(ticks / 200) % 14];
            motion.setAction(action, static_cast<double>(20 + ticks % 80));
        }
        clock += Zuvion::CubeMotion::TICK_MS;
        const Zuvion::CubeStep step = motion.tick(position, Zuvion::CubeMotion::TICK_MS, clock);
        position = step.position;
        benchmark::DoNotOptimize(step);
        ++ticks;
    }
    state.counters["xTick"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Zuvion::CubeMotion::TICK_MS / 1000.0,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CubeMotionTick)->Unit(benchmark::kNanosecond);

} // namespace

// With the GUI, the charts' file holds main: they need a QApplication.
#ifndef ZUV_BENCH_SUITES_GUI
BENCHMARK_MAIN();
#endif
