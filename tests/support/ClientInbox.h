#pragma once
// What a real client of the remote-event protocol received, kept as plain
// records: filled on the client's thread, read and waited for on the GUI
// thread, whose event loop runs while a test waits (runEventsUntil).

#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZuvTest {

// One event as the client received it.
struct Arrival {
    int kind = 0;       // ZuvEventKind: 5 request, 6 reply, 7 engine event
    int type = 0;       // engine event type, or the request type of a reply
    unsigned user = 0;  // engine events
    int code = 0;       // reply code
    std::string text;   // reply text; an engine event's error text or profile bytes
    float value = 0.0f; // reply float
    unsigned integer = 0;
    int x = -1;
    int y = -1;
    Zuvion::OptimizationParam_s optimization;
    int mentrixEvent = 0;
    int faciorEvent = 0;
    bool hasState = false;
    ZuvState state{};
    qint64 arrivedMs = 0; // since the inbox was made
};

// What the client received, in order; filled on the client's thread.
class ClientInbox {
public:
    ClientInbox() { m_clock.start(); }

    void add(Zuvion::ZuvEvent* event) {
        std::unique_ptr<Zuvion::ZuvEvent> owned(event);
        Arrival arrival;
        arrival.kind = event->kind();
        if (auto* reply = dynamic_cast<Zuvion::ReplyEvent*>(event)) {
            arrival.type = reply->getRequestType();
            arrival.code = reply->getCode();
            arrival.text = reply->getText();
            arrival.value = reply->getFloat();
            arrival.integer = reply->getInt();
            reply->getValuePair(arrival.x, arrival.y);
            arrival.optimization = reply->getOptimization();
        } else if (auto* engineEvent = dynamic_cast<Zuvion::ZuvEngineEvent*>(event)) {
            arrival.type = engineEvent->getType();
            arrival.user = engineEvent->getUserId();
            arrival.mentrixEvent = engineEvent->getMentrixEvent();
            arrival.faciorEvent = engineEvent->getFaciorEvent();
            if (const std::string* text = engineEvent->getText())
                arrival.text = *text;
            if (const ZuvState* state = engineEvent->getZuvState()) {
                arrival.hasState = true;
                arrival.state = *state;
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        arrival.arrivedMs = m_clock.elapsed();
        m_arrivals.push_back(arrival);
    }
    std::vector<Arrival> all() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals;
    }
    // The clock that stamps the arrivals (arrivedMs).
    qint64 nowMs() const { return m_clock.elapsed(); }
    std::size_t size() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals.size();
    }
    // Engine events of the type, in order.
    std::vector<Arrival> ofType(int kind, int type) const {
        std::vector<Arrival> out;
        for (const Arrival& a : all()) {
            if (a.kind == kind && a.type == type)
                out.push_back(a);
        }
        return out;
    }
    std::vector<Arrival> states() const { return ofType(Zuvion::ENGINE_EVENT, ZE_STATE_UPDATED); }
    std::vector<Arrival> replies(int requestType) const { return ofType(Zuvion::REPLY_EVENT, requestType); }
    // Pumps the GUI thread until the condition holds on the arrivals.
    bool waitUntil(const std::function<bool(const std::vector<Arrival>&)>& done, int limitMs = 20000) const {
        return runEventsUntil([&] { return done(all()); }, limitMs);
    }
    bool waitForCount(std::size_t count, int limitMs = 20000) const {
        return waitUntil([count](const std::vector<Arrival>& a) { return a.size() >= count; }, limitMs);
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrivals.clear();
    }
    // Errors of the connection, such as the server closing it.
    void addError(const std::string& message) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.push_back(message);
    }
    std::vector<std::string> errors() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;   // guarded by m_mutex
    std::vector<std::string> m_errors; // guarded by m_mutex
    QElapsedTimer m_clock;
};

// A client of its own whose arrivals and errors go to the inbox, not yet
// connected.
inline std::unique_ptr<Zuvion::RemoteZuvEventClient> newClientOf(ClientInbox& inbox) {
    auto client = std::make_unique<Zuvion::RemoteZuvEventClient>();
    client->setEventReceivedCallback([&inbox](Zuvion::ZuvEvent* event) { inbox.add(event); });
    client->setErrorCallback([&inbox](const std::string& message) { inbox.addError(message); });
    return client;
}

// A server listens again only once it has seen an earlier client go, so a
// refused connect is tried anew with a fresh client (the GUI thread runs
// meanwhile).
inline bool connectWithRetry(std::unique_ptr<Zuvion::RemoteZuvEventClient>& client, ClientInbox& inbox,
                             unsigned short port) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (client->connect("127.0.0.1", std::to_string(port)))
            return true;
        client = newClientOf(inbox);
        runEventsFor(20);
    }
    return false;
}

// Sends the request that `make` fills and returns its reply (the next reply
// of its type), running the GUI thread meanwhile.
inline Arrival requestReply(Zuvion::RemoteZuvEventClient& client, const ClientInbox& inbox,
                            const std::function<void(Zuvion::RequestEvent&)>& make) {
    Zuvion::RequestEvent request;
    make(request);
    const int type = request.getType();
    const std::size_t before = inbox.replies(type).size();
    client.send(&request);
    EXPECT_TRUE(
        inbox.waitUntil([&](const std::vector<Arrival>&) { return inbox.replies(type).size() > before; }));
    const auto replies = inbox.replies(type);
    return replies.size() > before ? replies.at(before) : Arrival();
}

} // namespace ZuvTest
