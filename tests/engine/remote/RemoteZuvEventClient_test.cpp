#include "RemoteTestSupport.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "engine/remote/RemoteZuvEventServer.h"
#include "support/DeafListener.h"

#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

const std::string END_OF_STREAM = "error:" + std::error_code(asio::error::eof).message();

// A port on the loopback address where nothing listens.
unsigned short deadPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

// A server and a client whose callbacks fill one inbox each.
struct Link {
    Link() : server(0) {
        server.setClientAcceptedCallback([this] { serverInbox.add("accepted"); });
        server.setEventReceivedCallback([this](ZuvEvent* event) { record(serverInbox, event); });
        server.setErrorCallback([this](const std::string& message) { serverInbox.add("error:" + message); });
        server.start();
        client.setEventReceivedCallback([this](ZuvEvent* event) { record(clientInbox, event); });
        client.setErrorCallback([this](const std::string& message) { clientInbox.add("error:" + message); });
    }
    std::string port() const { return std::to_string(server.port()); }
    void connect() {
        ASSERT_TRUE(client.connect("127.0.0.1", port()));
        serverInbox.waitFor(1);
    }

    Inbox serverInbox;
    Inbox clientInbox;
    RemoteZuvEventServer server;
    RemoteZuvEventClient client;
};

} // namespace

TEST(RemoteZuvEventClient, SendWhileNotConnectedSendsNothing) {
    RemoteZuvEventClient client;
    client.send(parameterRequest("into the void", 1).get());
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.isRunning());
}

TEST(RemoteZuvEventClient, FailedConnectLeavesTheClientUsable) {
    Link link;
    const struct {
        std::string host;
        std::string port;
    } failures[] = {
        {"127.0.0.1", std::to_string(deadPort())}, // nothing listens
        {"no-such-host.invalid", link.port()},     // cannot be resolved
        {"127.0.0.1", "no-such-service"},
    };
    for (const auto& f : failures) {
        EXPECT_FALSE(link.client.connect(f.host, f.port)) << f.host << ":" << f.port;
        EXPECT_FALSE(link.client.isConnected());
        EXPECT_FALSE(link.client.isRunning());
    }
    ASSERT_TRUE(link.client.connect("localhost", link.port()));
    EXPECT_TRUE(link.client.isConnected());
    EXPECT_EQ(link.serverInbox.waitFor(1)[0], "accepted");
}

// A host that never answers the connection attempt (here: a listening
// socket whose backlog is full, so the kernel drops the attempt) is given up
// at the connect limit instead of after the system's minutes of retries.
TEST(RemoteZuvEventClient, AConnectThatNobodyAnswersIsGivenUpAtTheLimit) {
    const ZuvTest::DeafListener deaf;
    const auto port = deaf.port();
    RemoteZuvEventClient client;
    // Far beyond the limit and far below the system's retries.
    auto attempt =
        std::async(std::launch::async, [&] { return client.connect("127.0.0.1", std::to_string(port)); });
    ASSERT_EQ(attempt.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(attempt.get());
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(client.isRunning());
    // The same object connects once somebody answers.
    Link link;
    ASSERT_TRUE(client.connect("127.0.0.1", link.port()));
    EXPECT_EQ(link.serverInbox.waitFor(1)[0], "accepted");
}

TEST(RemoteZuvEventClient, RequestsGoOutAndRepliesAndEngineEventsComeBackInOrder) {
    Link link;
    link.connect();
    link.client.send(parameterRequest("mentrix-trainingControl", 1, 3).get());
    link.client.send(parameterRequest("mentrix-trainingAction", 2, 3).get());
    EXPECT_EQ(link.serverInbox.waitFor(3),
              (std::vector<std::string>{"accepted", "event:request 3 mentrix-trainingControl 3 1.000000",
                                        "event:request 3 mentrix-trainingAction 3 2.000000"}));
    ReplyEvent reply(SET_PARAMETER, 0);
    link.server.send(&reply);
    ZuvState state{};
    std::memset(&state, 0x5a, sizeof state);
    ZuvEngineEvent update;
    update.setStateUpdated(3, &state);
    link.server.send(&update);
    link.server.send(errorEvent(std::string(100000, 'e')).get());
    EXPECT_EQ(link.clientInbox.waitFor(3),
              (std::vector<std::string>{"event:reply 3 0 ", "event:engine 64 user 3",
                                        "event:engine 1 user 0 " + std::string(100000, 'e')}));
}

TEST(RemoteZuvEventClient, DeliversTheStateRecordOfAnUpdate) {
    Link link;
    ZuvEngineEvent* received = nullptr;
    Inbox arrived;
    link.client.setEventReceivedCallback([&](ZuvEvent* event) {
        received = static_cast<ZuvEngineEvent*>(event);
        arrived.add("event");
    });
    link.connect();
    ZuvState state{};
    for (std::size_t i = 0; i < sizeof state; ++i)
        reinterpret_cast<unsigned char*>(&state)[i] = static_cast<unsigned char>(i * 7);
    ZuvEngineEvent update;
    update.setStateUpdated(11, &state);
    link.server.send(&update);
    arrived.waitFor(1);
    std::unique_ptr<ZuvEngineEvent> owner(received);
    ASSERT_NE(received->getZuvState(), nullptr);
    EXPECT_EQ(std::memcmp(received->getZuvState(), &state, sizeof state), 0);
    EXPECT_EQ(received->getUserId(), 11u);
}

TEST(RemoteZuvEventClient, HandsOnlyRepliesAndEngineEventsToTheOwner) {
    Link link;
    link.connect();
    link.server.send(parameterRequest("not for clients", 1).get());
    link.server.send(userAdded(8).get());
    EXPECT_EQ(link.clientInbox.waitFor(1), (std::vector<std::string>{"event:engine 16 user 8"}));
}

TEST(RemoteZuvEventClient, ServerClosingIsReportedOnceAndEndsTheEvents) {
    Link link;
    link.connect();
    link.server.send(userAdded(1).get());
    link.server.disconnectClient();
    EXPECT_EQ(link.clientInbox.waitFor(2),
              (std::vector<std::string>{"event:engine 16 user 1", END_OF_STREAM}));
    // The read chain has ended, so the thread runs out of work.
    link.client.wait();
    EXPECT_EQ(link.clientInbox.entries().size(), 2u);
    EXPECT_TRUE(link.client.isConnected());
    link.client.disconnect();
    EXPECT_FALSE(link.client.isConnected());
}

TEST(RemoteZuvEventClient, DisconnectSendsWhatWasQueuedThenCloses) {
    Link link;
    link.connect();
    link.client.send(parameterRequest("last", 1).get());
    link.client.disconnect();
    EXPECT_FALSE(link.client.isConnected());
    EXPECT_FALSE(link.client.isRunning());
    EXPECT_EQ(link.serverInbox.waitFor(3),
              (std::vector<std::string>{"accepted", "event:request 3 last 0 1.000000", END_OF_STREAM}));
    // The thread has run; a connect that could not read would be a lie.
    EXPECT_FALSE(link.client.connect("127.0.0.1", link.port()));
    EXPECT_FALSE(link.client.isConnected());
    EXPECT_TRUE(link.clientInbox.entries().empty());
}

TEST(RemoteZuvEventClient, ConnectWhileConnectedDisconnectsFirst) {
    Link link;
    link.connect();
    EXPECT_FALSE(link.client.connect("127.0.0.1", link.port()));
    EXPECT_FALSE(link.client.isConnected());
    EXPECT_EQ(link.serverInbox.waitFor(2)[1], END_OF_STREAM);
}
