// The remote-event protocol over loopback: the request-and-reply round trip
// of a client driving a remote engine, and the rate at which a server can
// stream state-updated engine events to its client.
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "engine/remote/RemoteZuvEventServer.h"

#include "Arrivals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvBench::Arrivals;

namespace {

// A server and a connected client on a free loopback port.
struct Loopback {
    RemoteZuvEventServer server{0};
    RemoteZuvEventClient client;
    Arrivals accepted;
    Arrivals received;

    // The server answers every request at once from its own thread, as an
    // owner that handles requests there would.
    void answerRequests() {
        server.setEventReceivedCallback([this](ZuvEvent* event) {
            std::unique_ptr<RequestEvent> request(static_cast<RequestEvent*>(event));
            std::unique_ptr<ReplyEvent> reply(request->makeReply(0));
            reply->setFloat(3.0f);
            server.send(reply.get());
        });
    }
    void connect() {
        server.setClientAcceptedCallback([this] { accepted.arrive(); });
        client.setEventReceivedCallback([this](ZuvEvent* event) {
            delete event;
            received.arrive();
        });
        server.start();
        if (!client.connect("127.0.0.1", std::to_string(server.port())))
            throw std::runtime_error("cannot connect over loopback");
        accepted.waitFor(1);
    }
};

double percentile(std::vector<double>& sorted, double fraction) {
    const std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

void BM_RequestReplyRoundTrip(benchmark::State& state) {
    Loopback link;
    link.answerRequests();
    link.connect();
    RequestEvent request;
    request.makeSetParameter(0, "mentrix-activationThreshold", 3.0f);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        link.client.send(&request);
        link.received.waitFor(1);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
}
BENCHMARK(BM_RequestReplyRoundTrip)->UseRealTime()->MinTime(2.0);

void BM_StateEventsServerToClient(benchmark::State& state) {
    Loopback link;
    link.connect();
    ZuvState record{};
    std::memset(&record, 0x11, sizeof record);
    ZuvEngineEvent update;
    update.setStateUpdated(0, &record);
    const long batch = state.range(0);
    for (auto _ : state) {
        for (long i = 0; i < batch; ++i)
            link.server.send(&update);
        link.received.waitFor(batch);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_StateEventsServerToClient)->Arg(1000)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
