// The round trip of ZE_MentrixSetActivationLevel, in microseconds (median_us,
// p99_us), each timed in turn with its reference in the same loop, so that
// the noise of a shared machine falls on both alike (ref_median_us,
// ref_p99_us, and ratio = median_us / ref_median_us):
//
// BM_ApiLocalRequest: through the main thread of an idle in-process engine
// whose chain is one detection that accepts every parameter. /0: no headset,
// so the acquisition thread sleeps 10 ms a pass and the main thread answers
// 0x400 (no such user). /1: a headset that delivers nothing, so the
// acquisition thread polls it every millisecond, and a user whose profile
// holds the key, so the request is checked and stored. Reference: the bare
// ZuvEventQueue ping-pong, two hand-overs there and back, the floor of any
// round trip through the main thread.
//
// BM_ApiProxyRequest: through the remote-engine proxy to a
// RemoteZuvEventServer on loopback whose owner answers at once. Reference:
// a bare RemoteZuvEventClient sending the same request to another such
// server and waiting for its reply.

#include "api/EngineApiTestSeam.h"
#include "api/ZuvEngineApi.h"
#include "engine/ZuvEngine.h"
#include "engine/ZuvEventQueue.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "engine/remote/RemoteZuvEventServer.h"
#include "engine/session/Detection.h"
#include "foundation/MillisecondClock.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "model/ProfileManager.h"
#include "model/RequestEvent.h"
#include "tests/support/EngineOutput.h"
#include "tests/support/ScriptedInput.h"

#include "Arrivals.h"
#include "Latencies.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using namespace Zuvion;
using ZuvBench::Arrivals;
using ZuvBench::Latencies;

namespace {

// The whole chain: accepts every parameter, computes nothing.
class IdleDetection : public Detection {
public:
    int run(Matrix<double>&) override { return 0; }
    int reset() override { return 0; }
    Detection* clone() const override { return new IdleDetection(*this); }
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}
};

int level(long i) {
    return static_cast<int>(1 + i % 7);
}

void expectCode(int code, int expected) {
    if (code != expected)
        throw std::runtime_error("the request was answered with another code");
}

void report(benchmark::State& state, Latencies& api, Latencies& reference) {
    api.report(state);
    reference.report(state, "ref_");
    if (reference.median() > 0)
        state.counters["ratio"] = api.median() / reference.median();
}

// Two hand-overs through ZuvEventQueue: there to an echo thread and back.
class QueuePingPong {
public:
    QueuePingPong()
        : m_echo([this] {
              for (;;) {
                  std::unique_ptr<ZuvEvent> event(m_there.pop(-1));
                  if (event->kind() == QUIT_EVENT)
                      return;
                  m_back.push(event.release());
              }
          }) {}
    ~QueuePingPong() {
        m_there.push(new QuitEvent);
        m_echo.join();
    }
    void roundTrip() {
        m_there.push(new RequestEvent);
        delete m_back.pop(-1);
    }

private:
    ZuvEventQueue m_there;
    ZuvEventQueue m_back;
    std::thread m_echo; // last: it uses both queues
};

void BM_ApiLocalRequest(benchmark::State& state) {
    const bool withHeadset = state.range(0) != 0;
    auto script = std::make_shared<ZuvTest::InputScript>();
    if (withHeadset) {
        auto profile = std::make_unique<HashTableProfile>();
        profile->set(parameterKey("mentrix-activationThreshold"), new ZuvVariant(3.0f));
        script->addDevice(1, {AF3});
        script->setHint(1, std::move(profile));
    }
    // A clock that stands still: no signal reports, the engine stays idle.
    ManualClock clock{0};
    setLocalEngineFactory([&] {
        return std::make_unique<ZuvEngine>(std::make_unique<ZuvTest::ScriptedInput>(script),
                                           std::make_unique<BoostProfileManager>(),
                                           std::make_unique<IdleDetection>(), clock);
    });
    if (ZE_EngineConnect() != 0 ||
        (withHeadset &&
         ZuvTest::outputUntil(*getEngineInstance(), ZE_USER_ADDED, std::chrono::seconds(30)).empty())) {
        state.SkipWithError("the engine did not come up");
        ZE_EngineDisconnect();
        return;
    }
    const int expected = withHeadset ? ZE_SUCCESS : ZE_NO_SUCH_USER;
    QueuePingPong pingPong;
    Latencies api;
    Latencies reference;
    long i = 0;
    for (auto _ : state) {
        api.time([&] { expectCode(ZE_MentrixSetActivationLevel(0, level(i++)), expected); });
        reference.time([&] { pingPong.roundTrip(); });
    }
    report(state, api, reference);
    ZE_EngineDisconnect();
    setLocalEngineFactory(nullptr);
}
BENCHMARK(BM_ApiLocalRequest)->Arg(0)->Arg(1)->UseRealTime()->MinTime(4.0);

// A server on a free loopback port that answers every request at once, on
// its own thread.
struct AnsweringServer {
    AnsweringServer() {
        server.setEventReceivedCallback([this](ZuvEvent* event) {
            std::unique_ptr<ZuvEvent> request(event);
            std::unique_ptr<ReplyEvent> reply(static_cast<RequestEvent&>(*request).makeReply(0));
            server.send(reply.get());
        });
        server.start();
    }
    RemoteZuvEventServer server{0};
};

void BM_ApiProxyRequest(benchmark::State& state) {
    AnsweringServer remote;
    AnsweringServer bareRemote;
    RemoteZuvEventClient client;
    Arrivals replies;
    client.setEventReceivedCallback([&](ZuvEvent* event) {
        delete event;
        replies.arrive();
    });
    if (ZE_EngineRemoteConnect("127.0.0.1", remote.server.port()) != 0 ||
        !client.connect("127.0.0.1", std::to_string(bareRemote.server.port()))) {
        state.SkipWithError("cannot connect over loopback");
        return;
    }
    RequestEvent request;
    Latencies api;
    Latencies reference;
    long i = 0;
    for (auto _ : state) {
        api.time([&] { expectCode(ZE_MentrixSetActivationLevel(0, level(i)), ZE_SUCCESS); });
        reference.time([&] {
            request.makeSetParameter(0, "mentrix-activationThreshold", static_cast<float>(level(i)));
            client.send(&request);
            replies.waitFor(1);
        });
        ++i;
    }
    report(state, api, reference);
    client.disconnect();
    ZE_EngineDisconnect();
}
BENCHMARK(BM_ApiProxyRequest)->UseRealTime()->MinTime(4.0);

} // namespace

BENCHMARK_MAIN();
