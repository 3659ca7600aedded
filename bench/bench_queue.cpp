// Hand-over through ZuvEventQueue: events per second with one and with four
// producers feeding one consumer, and the latency from push to the return
// of a waiting pop.

#include "engine/ZuvEventQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Zuvion;

namespace {

using Clock = std::chrono::steady_clock;

class StampedEvent : public ZuvEvent {
public:
    StampedEvent() : ZuvEvent(SIGNAL_LEVEL_EVENT), pushed(Clock::now()) {}
    Clock::time_point pushed;
};

// Each iteration moves a batch of freshly allocated events from the
// producers to this thread, which pops with an unlimited wait and deletes.
void BM_QueueThroughput(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    constexpr int batch = 200000;
    const int perProducer = batch / producers;
    ZuvEventQueue queue;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([&queue, perProducer] {
                for (int i = 0; i < perProducer; ++i)
                    queue.push(new StampedEvent);
            });
        for (int i = 0; i < perProducer * producers; ++i)
            delete queue.pop(-1);
        for (std::thread& t : threads)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * perProducer * producers);
}
BENCHMARK(BM_QueueThroughput)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// Ping-pong: the consumer waits in pop(-1) for every event, so each sample
// includes waking a sleeping thread, as on the engine's idle queues.
void BM_QueueHandOverLatency(benchmark::State& state) {
    constexpr int samples = 20000;
    std::vector<double> micros;
    micros.reserve(samples);
    for (auto _ : state) {
        micros.clear();
        ZuvEventQueue toConsumer;
        ZuvEventQueue acks;
        std::thread consumer([&] {
            for (int i = 0; i < samples; ++i) {
                std::unique_ptr<ZuvEvent> event(toConsumer.pop(-1));
                const auto now = Clock::now();
                const auto pushed = static_cast<StampedEvent&>(*event).pushed;
                micros.push_back(std::chrono::duration<double, std::micro>(now - pushed).count());
                acks.push(event.release());
            }
        });
        for (int i = 0; i < samples; ++i) {
            toConsumer.push(new StampedEvent);
            delete acks.pop(-1);
        }
        consumer.join();
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.SetItemsProcessed(state.iterations() * samples);
}
BENCHMARK(BM_QueueHandOverLatency)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
