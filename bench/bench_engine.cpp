// The whole engine as ZE_EngineConnect builds it, on the demo recording.
//
// BM_EngineOnDemoRecording: the engine assembled from a zdk.cfg that plays
// the recording without pacing; from start until its user is removed (the
// recording ended), in simulated seconds per wall second (x_realtime).
//
// BM_StateEventLatency: one user on an engine whose input is idle; each block
// of the recording is posted to the idle main thread, and for the blocks that
// change the state the time until their state-updated event reaches the
// output queue is taken (an engine subclass stamps pushOutputEvent). The
// recording is played as a new user on every pass, so that its first block
// changes the state again. Counters p50_us, p99_us and changes (how many
// blocks were timed).

#include "engine/ZuvEngine.h"
#include "assembly/EngineAssembly.h"
#include "model/DeviceEvents.h"
#include "model/ProfileManager.h"
#include "model/ZuvEngineEvent.h"
#include "input/CompositeInputDevice.h"
#include "tests/support/TempDir.h"
#include "tools/SyntheticRecording.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Zuvion;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int DEVICE_ID = 4242;

const Synthetic::Recording& demo() {
    static const Synthetic::Recording recording = Synthetic::generate(Synthetic::demoPlan());
    return recording;
}

double simulatedSeconds() {
    const auto& samples = demo().samples;
    const auto kept = std::count_if(samples.begin(), samples.end(), [](const auto& s) { return !s.lost; });
    return double(kept) / Synthetic::SAMPLE_RATE;
}

// Pops output events until the type arrives; false after a minute without it.
bool waitFor(ZuvEngine& engine, int type) {
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    ZuvEngineEvent event;
    while (Clock::now() < deadline) {
        if (!engine.popOutputEvent(event)) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            continue;
        }
        if (event.getType() == type)
            return true;
    }
    return false;
}

void BM_EngineOnDemoRecording(benchmark::State& state) {
    ZuvTest::TempDir dir;
    Synthetic::writeRecording(demo(), dir.file("demo.csv"));
    const std::string config = dir.file("zdk.cfg");
    ZuvTest::writeFile(config,
                       "isofflinestreamon = 1\nisrealtime = 0\ndatafile = " + dir.file("demo.csv") + "\n");
    double wall = 0;
    for (auto _ : state) {
        std::unique_ptr<ZuvEngine> engine = assembleEngine(config);
        const auto t0 = Clock::now();
        engine->start();
        if (!waitFor(*engine, ZE_USER_REMOVED)) {
            state.SkipWithError("the recording did not end");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        engine->stop();
    }
    state.counters["x_realtime"] = simulatedSeconds() * double(state.iterations()) / wall;
}
BENCHMARK(BM_EngineOnDemoRecording)->UseManualTime()->Unit(benchmark::kMillisecond);

// Stamps the moment each state-updated event reaches the output queue.
class StampingEngine : public ZuvEngine {
public:
    using ZuvEngine::ZuvEngine;
    void pushOutputEvent(ZuvEngineEvent* event) override {
        if (event && event->getType() == ZE_STATE_UPDATED) {
            m_lastStamp.store(Clock::now().time_since_epoch().count());
            m_stamps.fetch_add(1);
        }
        ZuvEngine::pushOutputEvent(event);
    }
    int stamps() const { return m_stamps.load(); }
    Clock::time_point lastStamp() const { return Clock::time_point(Clock::duration(m_lastStamp.load())); }

private:
    std::atomic<int> m_stamps{0};
    std::atomic<Clock::rep> m_lastStamp{0};
};

void BM_StateEventLatency(benchmark::State& state) {
    const Synthetic::SampleBlocks blocks = Synthetic::sampleBlocks(demo());
    StampingEngine engine(std::make_unique<CompositeInputDevice>(), std::make_unique<BoostProfileManager>(),
                          makeDetectionChain(hardwareConfig(), {}, false));
    engine.start();
    std::vector<double> latencies;
    for (auto _ : state) {
        engine.postToMainThread(new DeviceAddedEvent(DEVICE_ID, Synthetic::SAMPLE_RATE, blocks.channels,
                                                     blocks.deviceInfo, nullptr));
        if (!waitFor(engine, ZE_USER_ADDED)) {
            state.SkipWithError("no user was added");
            break;
        }
        for (const Matrix<double>& block : blocks.blocks) {
            const int before = engine.stamps();
            const auto posted = Clock::now();
            engine.postToMainThread(
                new DataBlockEvent(DEVICE_ID, blocks.deviceInfo, new Matrix<double>(block)));
            // A round trip behind the block: the main thread is idle again
            // when it returns.
            engine.userCount();
            if (engine.stamps() != before)
                latencies.push_back(
                    std::chrono::duration<double, std::micro>(engine.lastStamp() - posted).count());
        }
        engine.postToMainThread(new DeviceRemovedEvent(DEVICE_ID));
        waitFor(engine, ZE_USER_REMOVED);
        engine.removeOutputEvents(ZE_USER_EVENT_MASK);
    }
    engine.stop();
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies[std::min(latencies.size() - 1, size_t(q * double(latencies.size())))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["changes"] = double(latencies.size());
}
BENCHMARK(BM_StateEventLatency)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
