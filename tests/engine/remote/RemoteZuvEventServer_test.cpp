#include "RemoteTestSupport.h"
#include "engine/remote/RemoteZuvEventServer.h"

#include <asio/error.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

using namespace Zuvion;
using ZuvTest::frame;
using ZuvTest::Inbox;
using ZuvTest::RawPeer;

namespace {

const std::string END_OF_STREAM = "error:" + std::error_code(asio::error::eof).message();
const std::string INVALID = "error:" + std::make_error_code(std::errc::invalid_argument).message();

// A started server on a free loopback port whose callbacks fill an inbox.
struct ServedPort {
    ServedPort() : server(std::make_unique<RemoteZuvEventServer>(0)) {
        server->setClientAcceptedCallback([this] { inbox.add("accepted"); });
        server->setFrameReceivedCallback([this](std::string body) { inbox.add("frame:" + body); });
        server->setErrorCallback([this](const std::string& message) { inbox.add("error:" + message); });
        server->start();
    }
    unsigned short port() const { return server->port(); }

    Inbox inbox;
    std::unique_ptr<RemoteZuvEventServer> server;
};

} // namespace

TEST(RemoteZuvEventServer, ListensOnAnEphemeralLoopbackPort) {
    RemoteZuvEventServer server(0);
    EXPECT_NE(server.port(), 0);
    EXPECT_TRUE(RawPeer::canConnect(server.port()));
}

TEST(RemoteZuvEventServer, PortThatCannotBeBoundFailsTheConstructor) {
    RemoteZuvEventServer first(0);
    EXPECT_THROW(RemoteZuvEventServer(first.port()), std::system_error);
    EXPECT_THROW(RemoteZuvEventServer(0, "not an address"), std::system_error);
}

TEST(RemoteZuvEventServer, SendWithoutAClientSendsNothing) {
    ServedPort served;
    EXPECT_EQ(served.server->sendFrame("before anyone came"), 0);
    RawPeer peer(served.port());
    served.inbox.waitFor(1);
    EXPECT_EQ(served.server->sendFrame("welcome"), 0);
    EXPECT_EQ(peer.readFrame(), "welcome");
}

TEST(RemoteZuvEventServer, SendsFramesInOrderWithTheirHeaders) {
    ServedPort served;
    RawPeer peer(served.port());
    served.inbox.waitFor(1);
    const std::string body(255, 'b');
    served.server->sendFrame(body);
    served.server->sendFrame("second");
    EXPECT_EQ(peer.readExactly(8 + 255 + 8 + 6), "      ff" + body + "       6second");
}

TEST(RemoteZuvEventServer, ClientThatSendsAndLeavesIsReportedAndTheNextOneIsServed) {
    ServedPort served;
    {
        RawPeer peer(served.port());
        peer.write(frame("request one") + frame("request two"));
    }
    EXPECT_EQ(served.inbox.waitFor(4), (std::vector<std::string>{"accepted", "frame:request one",
                                                                 "frame:request two", END_OF_STREAM}));
    RawPeer next(served.port());
    next.write(frame("again"));
    EXPECT_EQ(served.inbox.waitFor(6)[4], "accepted");
    EXPECT_EQ(served.inbox.waitFor(6)[5], "frame:again");
}

TEST(RemoteZuvEventServer, OneClientAtATime) {
    ServedPort served;
    auto first = std::make_unique<RawPeer>(served.port());
    served.inbox.waitFor(1);
    EXPECT_FALSE(RawPeer::canConnect(served.port()));
    first.reset();
    served.inbox.waitFor(2);
    RawPeer second(served.port());
    EXPECT_EQ(served.inbox.waitFor(3)[2], "accepted");
}

TEST(RemoteZuvEventServer, BadHeaderEndsTheReadingAndTheServerListensAgain) {
    for (const std::string header : {"        ", "not hex!", "ffffffff"}) {
        ServedPort served;
        RawPeer peer(served.port());
        peer.write(frame("fine") + header);
        EXPECT_EQ(served.inbox.waitFor(3), (std::vector<std::string>{"accepted", "frame:fine", INVALID}))
            << header;
        RawPeer next(served.port());
        EXPECT_EQ(served.inbox.waitFor(4)[3], "accepted") << header;
    }
}

// The replaced client's unfinished write fails after the new client came; that
// stale failure must neither reach the owner nor open the port again.
TEST(RemoteZuvEventServer, StaleWriteFailureDoesNotDisturbTheNextClient) {
    ServedPort served;
    RawPeer first(served.port());
    served.inbox.waitFor(1);
    // Far more than the socket buffers hold, and the peer never reads it.
    served.server->sendFrame(std::string(32 * 1024 * 1024, 'x'));
    first.write("garbage!");
    EXPECT_EQ(served.inbox.waitFor(2)[1], INVALID);

    RawPeer second(served.port());
    second.write(frame("hello"));
    EXPECT_EQ(served.inbox.waitFor(4)[3], "frame:hello");
    EXPECT_EQ(served.inbox.entries().size(), 4u) << served.inbox.entries().back();
    EXPECT_FALSE(RawPeer::canConnect(served.port()));
    served.server->sendFrame("still yours");
    EXPECT_EQ(second.readFrame(), "still yours");
}

TEST(RemoteZuvEventServer, DisconnectClientClosesTheConnectionAndStopsTheThread) {
    ServedPort served;
    RawPeer peer(served.port());
    served.inbox.waitFor(1);
    served.server->disconnectClient();
    EXPECT_FALSE(served.server->isRunning());
    EXPECT_EQ(peer.readUntilClosed(), asio::error::eof);
    EXPECT_EQ(served.server->sendFrame("nobody"), 0);
}
