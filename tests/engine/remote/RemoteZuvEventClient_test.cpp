#include "RemoteTestSupport.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "engine/remote/RemoteZuvEventServer.h"

#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::Inbox;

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
        server.setFrameReceivedCallback([this](std::string body) { serverInbox.add("frame:" + body); });
        server.setErrorCallback([this](const std::string& message) { serverInbox.add("error:" + message); });
        server.start();
        client.setFrameReceivedCallback([this](std::string body) { clientInbox.add("frame:" + body); });
        client.setErrorCallback([this](const std::string& message) { clientInbox.add("error:" + message); });
    }
    std::string port() const { return std::to_string(server.port()); }

    Inbox serverInbox;
    Inbox clientInbox;
    RemoteZuvEventServer server;
    RemoteZuvEventClient client;
};

} // namespace

TEST(RemoteZuvEventClient, SendWhileNotConnectedSendsNothing) {
    RemoteZuvEventClient client;
    client.sendFrame("into the void");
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

TEST(RemoteZuvEventClient, FramesTravelBothWaysInOrder) {
    Link link;
    ASSERT_TRUE(link.client.connect("127.0.0.1", link.port()));
    link.serverInbox.waitFor(1);
    link.client.sendFrame("request 1");
    link.client.sendFrame("request 2");
    EXPECT_EQ(link.serverInbox.waitFor(3),
              (std::vector<std::string>{"accepted", "frame:request 1", "frame:request 2"}));
    link.server.sendFrame("reply 1");
    link.server.sendFrame(std::string(100000, 'e'));
    EXPECT_EQ(link.clientInbox.waitFor(2),
              (std::vector<std::string>{"frame:reply 1", "frame:" + std::string(100000, 'e')}));
}

TEST(RemoteZuvEventClient, ServerClosingIsReportedOnceAndEndsTheEvents) {
    Link link;
    ASSERT_TRUE(link.client.connect("127.0.0.1", link.port()));
    link.serverInbox.waitFor(1);
    link.server.sendFrame("last words");
    link.server.disconnectClient();
    EXPECT_EQ(link.clientInbox.waitFor(2), (std::vector<std::string>{"frame:last words", END_OF_STREAM}));
    // The read chain has ended, so the thread runs out of work.
    link.client.wait();
    EXPECT_EQ(link.clientInbox.entries().size(), 2u);
    EXPECT_TRUE(link.client.isConnected());
    link.client.disconnect();
    EXPECT_FALSE(link.client.isConnected());
}

TEST(RemoteZuvEventClient, DisconnectClosesTheConnectionAndTheObjectIsNotReused) {
    Link link;
    ASSERT_TRUE(link.client.connect("127.0.0.1", link.port()));
    link.serverInbox.waitFor(1);
    link.client.disconnect();
    EXPECT_FALSE(link.client.isConnected());
    EXPECT_FALSE(link.client.isRunning());
    EXPECT_EQ(link.serverInbox.waitFor(2)[1], END_OF_STREAM);
    // The thread has run; a connect that could not read would be a lie.
    EXPECT_FALSE(link.client.connect("127.0.0.1", link.port()));
    EXPECT_FALSE(link.client.isConnected());
    EXPECT_TRUE(link.clientInbox.entries().empty());
}

TEST(RemoteZuvEventClient, ConnectWhileConnectedDisconnectsFirst) {
    Link link;
    ASSERT_TRUE(link.client.connect("127.0.0.1", link.port()));
    link.serverInbox.waitFor(1);
    EXPECT_FALSE(link.client.connect("127.0.0.1", link.port()));
    EXPECT_FALSE(link.client.isConnected());
    EXPECT_EQ(link.serverInbox.waitFor(2)[1], END_OF_STREAM);
}
