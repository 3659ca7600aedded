#include "RemoteTestSupport.h"
#include "engine/remote/RemoteZuvEventServer.h"
#include "support/CapturedLog.h"

#include <asio/error.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

const std::string END_OF_STREAM = "error:" + std::error_code(asio::error::eof).message();
const std::string INVALID = "error:" + std::make_error_code(std::errc::invalid_argument).message();

// A started server on a free loopback port whose callbacks fill an inbox.
struct ServedPort {
    explicit ServedPort(
        std::chrono::milliseconds stalledClientLimit = RemoteZuvEventServer::STALLED_CLIENT_LIMIT)
        : server(std::make_unique<RemoteZuvEventServer>(0, RemoteZuvEventServer::DEFAULT_ADDRESS,
                                                        MAX_REQUEST_BODY, stalledClientLimit)) {
        server->setClientAcceptedCallback([this] { inbox.add("accepted"); });
        server->setEventReceivedCallback([this](ZuvEvent* event) { record(inbox, event); });
        server->setErrorCallback([this](const std::string& message) { inbox.add("error:" + message); });
        server->start();
    }
    unsigned short port() const { return server->port(); }

    Inbox inbox;
    std::unique_ptr<RemoteZuvEventServer> server;
};

} // namespace

TEST(RemoteZuvEventServer, ListensOnLoopbackUnlessTheOwnerNamesAnAddress) {
    RemoteZuvEventServer server(0);
    EXPECT_EQ(server.address(), "127.0.0.1");
    EXPECT_NE(server.port(), 0);
    EXPECT_TRUE(RawPeer::canConnect(server.port()));
    RemoteZuvEventServer wide(0, "0.0.0.0");
    EXPECT_EQ(wide.address(), "0.0.0.0");
    EXPECT_TRUE(RawPeer::canConnect(wide.port()));
}

TEST(RemoteZuvEventServer, PortThatCannotBeBoundFailsTheConstructor) {
    RemoteZuvEventServer first(0);
    EXPECT_THROW(RemoteZuvEventServer(first.port()), std::system_error);
    EXPECT_THROW(RemoteZuvEventServer(0, "not an address"), std::system_error);
}

TEST(RemoteZuvEventServer, SendWithoutAClientSendsNothing) {
    ServedPort served;
    EXPECT_EQ(served.server->send(userAdded(1).get()), 0);
    RawPeer peer(served.port());
    served.inbox.waitFor(1);
    EXPECT_EQ(served.server->send(userAdded(2).get()), 0);
    EXPECT_EQ(describe(eventOf(peer.readFrame()).get()), "engine 16 user 2");
}

TEST(RemoteZuvEventServer, SendsEachEventAsOneFrameInCallOrder) {
    ServedPort served;
    RawPeer peer(served.port());
    served.inbox.waitFor(1);
    served.server->send(userAdded(0).get());
    ReplyEvent reply(GET_PARAMETER, 0x302);
    reply.setText("locked");
    served.server->send(&reply);
    served.server->send(errorEvent(std::string(5000, 'e')).get());
    const std::string userAddedText = "22 serialization::archive 18 0 0 7 0 1 0 0 7 16 0 0 0";
    EXPECT_EQ(peer.readExactly(8 + userAddedText.size()), "      35" + userAddedText);
    EXPECT_EQ(describe(eventOf(peer.readFrame()).get()), "reply 4 770 locked");
    EXPECT_EQ(describe(eventOf(peer.readFrame()).get()), "engine 1 user 0 " + std::string(5000, 'e'));
}

TEST(RemoteZuvEventServer, ClientThatSendsAndLeavesIsReportedAndTheNextOneIsServed) {
    ServedPort served;
    {
        RawPeer peer(served.port());
        peer.write(packageFrame(*parameterRequest("mentrix-activationThreshold", 3)) +
                   packageFrame(*parameterRequest("he-slider_flag", 1, 2)));
    }
    EXPECT_EQ(served.inbox.waitFor(4),
              (std::vector<std::string>{"accepted", "event:request 3 mentrix-activationThreshold 0 3.000000",
                                        "event:request 3 he-slider_flag 2 1.000000", END_OF_STREAM}));
    RawPeer next(served.port());
    next.write(packageFrame(*parameterRequest("again", 0)));
    EXPECT_EQ(served.inbox.waitFor(6)[4], "accepted");
    EXPECT_EQ(served.inbox.waitFor(6)[5], "event:request 3 again 0 0.000000");
}

TEST(RemoteZuvEventServer, HandsOnlyRequestsToTheOwner) {
    ServedPort served;
    RawPeer peer(served.port());
    ZuvEventPackage quit;
    quit.kind = QUIT_EVENT;
    ReplyEvent reply(USER_COUNT, 0);
    peer.write(frame(packageToText(quit)) + packageFrame(reply) + packageFrame(*userAdded(4)) +
               packageFrame(*parameterRequest("wanted", 1)));
    EXPECT_EQ(served.inbox.waitFor(2),
              (std::vector<std::string>{"accepted", "event:request 3 wanted 0 1.000000"}));
}

TEST(RemoteZuvEventServer, AnswersFromInsideTheCallback) {
    RemoteZuvEventServer server(0);
    server.setEventReceivedCallback([&server](ZuvEvent* event) {
        std::unique_ptr<RequestEvent> request(static_cast<RequestEvent*>(event));
        std::unique_ptr<ReplyEvent> reply(request->makeReply(0));
        server.send(reply.get());
    });
    server.start();
    RawPeer peer(server.port());
    RequestEvent request;
    request.makeUserCount();
    peer.write(packageFrame(request));
    EXPECT_EQ(describe(eventOf(peer.readFrame()).get()), "reply 5 0 ");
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

TEST(RemoteZuvEventServer, BadFrameEndsTheReadingAndTheServerListensAgain) {
    const std::string bad[] = {"        ", "not hex!", "ffffffff",
                               frame("22 serialization::archive 18 garbage"), frame("")};
    for (const std::string& frameBytes : bad) {
        ServedPort served;
        RawPeer peer(served.port());
        peer.write(packageFrame(*parameterRequest("fine", 1)) + frameBytes);
        EXPECT_EQ(served.inbox.waitFor(3),
                  (std::vector<std::string>{"accepted", "event:request 3 fine 0 1.000000", INVALID}))
            << frameBytes;
        RawPeer next(served.port());
        EXPECT_EQ(served.inbox.waitFor(4)[3], "accepted") << frameBytes;
    }
}

// The replaced client's unfinished write fails after the new client came; that
// stale failure must neither reach the owner nor open the port again.
TEST(RemoteZuvEventServer, StaleWriteFailureDoesNotDisturbTheNextClient) {
    ServedPort served;
    RawPeer first(served.port());
    served.inbox.waitFor(1);
    // Far more than the socket buffers hold, and the peer never reads it.
    served.server->send(errorEvent(std::string(32 * 1024 * 1024, 'x')).get());
    first.write("garbage!");
    EXPECT_EQ(served.inbox.waitFor(2)[1], INVALID);

    RawPeer second(served.port());
    second.write(packageFrame(*parameterRequest("hello", 1)));
    EXPECT_EQ(served.inbox.waitFor(4)[3], "event:request 3 hello 0 1.000000");
    EXPECT_EQ(served.inbox.entries().size(), 4u) << served.inbox.entries().back();
    EXPECT_FALSE(RawPeer::canConnect(served.port()));
    served.server->send(userAdded(9).get());
    EXPECT_EQ(describe(eventOf(second.readFrame()).get()), "engine 16 user 9");
}

// While a client is connected the port is closed, and another program may
// take it; the server reports that and keeps trying until the port is free.
TEST(RemoteZuvEventServer, PortTakenWhileConnectedIsReportedAndRetried) {
    ServedPort served;
    const unsigned short port = served.port();
    auto first = std::make_unique<RawPeer>(port);
    served.inbox.waitFor(1);
    auto squatter = std::make_unique<RemoteZuvEventServer>(port);
    first.reset();
    const auto heard = served.inbox.waitFor(3);
    EXPECT_EQ(heard[1], END_OF_STREAM);
    EXPECT_EQ(heard[2], "error:" + std::error_code(asio::error::address_in_use).message());
    squatter.reset();
    // The server listens again after its back-off; nothing tells a peer when.
    bool connected = false;
    for (int attempt = 0; attempt < 200 && !connected; ++attempt) {
        connected = RawPeer::canConnect(port);
        if (!connected)
            ZuvThread::sleep(50);
    }
    EXPECT_TRUE(connected);
    served.inbox.waitUntil([](const std::vector<std::string>& entries) {
        return std::count(entries.begin(), entries.end(), "accepted") == 2;
    });
}

TEST(RemoteZuvEventServer, DisconnectClientSendsWhatWasQueuedThenCloses) {
    ServedPort served;
    RawPeer peer(served.port());
    served.inbox.waitFor(1);
    served.server->send(userAdded(5).get());
    served.server->disconnectClient();
    EXPECT_FALSE(served.server->isRunning());
    EXPECT_EQ(describe(eventOf(peer.readFrame()).get()), "engine 16 user 5");
    EXPECT_EQ(peer.readUntilClosed(), asio::error::eof);
    EXPECT_EQ(served.server->send(userAdded(6).get()), 0);
}

// A client that leaves takes its connection with it: what the owner sends
// afterwards is neither archived nor queued, and nothing more is reported.
TEST(RemoteZuvEventServer, AClientThatLeftIsNotFedAndTheNextOneIs) {
    ServedPort served;
    {
        RawPeer peer(served.port());
        served.inbox.waitFor(1);
    }
    EXPECT_EQ(served.inbox.waitFor(2)[1], END_OF_STREAM);
    ZuvState state;
    ZS_Init(&state);
    ZuvEngineEvent update;
    update.setStateUpdated(0, &state);
    for (int i = 0; i < 10000; ++i) {
        served.server->send(&update);
        ASSERT_EQ(served.server->queuedBytes(), 0u) << "event " << i;
    }
    RawPeer next(served.port());
    EXPECT_EQ(served.inbox.waitFor(3)[2], "accepted");
    served.server->send(userAdded(3).get());
    EXPECT_EQ(describe(eventOf(next.readFrame()).get()), "engine 16 user 3");
    EXPECT_EQ(served.inbox.entries().size(), 3u) << served.inbox.entries().back();
}

// A client that stops reading is given up once the bytes waiting for it pass
// the limit; the server then listens and serves the next client.
TEST(RemoteZuvEventServer, AClientThatStopsReadingIsDroppedAtTheLimit) {
    ServedPort served;
    RawPeer stalled(served.port());
    served.inbox.waitFor(1);
    const auto big = errorEvent(std::string(1024 * 1024, 'x'));
    // The limit plus whatever the socket buffers of both ends take in.
    const std::size_t mostSends = MAX_QUEUED_BYTES / (1024 * 1024) + 200;
    std::size_t sends = 0;
    while (served.inbox.entries().size() < 2 && sends < mostSends) {
        served.server->send(big.get());
        ++sends;
    }
    const auto heard = served.inbox.waitFor(2);
    EXPECT_EQ(heard[1], "error:" + std::error_code(asio::error::no_buffer_space).message())
        << "after " << sends << " events of 1 MiB";
    EXPECT_GE(sends, MAX_QUEUED_BYTES / (1024 * 1024));
    EXPECT_EQ(served.server->queuedBytes(), 0u);

    RawPeer next(served.port());
    EXPECT_EQ(served.inbox.waitFor(3)[2], "accepted");
    served.server->send(userAdded(7).get());
    EXPECT_EQ(describe(eventOf(next.readFrame()).get()), "engine 16 user 7");
}

// Each client gets an id of its own, and a reply sent to an id goes to that
// client or nowhere: what was meant for a client that left never reaches the
// one after it.
TEST(RemoteZuvEventServer, AReplyGoesToTheClientThatAskedOrNowhere) {
    ServedPort served;
    std::vector<RemoteZuvEventServer::ClientId> accepted;
    served.server->setClientAcceptedCallback([&] {
        accepted.push_back(served.server->currentClient());
        served.inbox.add("accepted");
    });
    EXPECT_EQ(served.server->currentClient(), RemoteZuvEventServer::NO_CLIENT);
    auto first = std::make_unique<RawPeer>(served.port());
    served.inbox.waitFor(1);
    const RemoteZuvEventServer::ClientId firstId = accepted.at(0);
    EXPECT_NE(firstId, RemoteZuvEventServer::NO_CLIENT);
    served.server->sendTo(firstId, userAdded(1).get());
    EXPECT_EQ(describe(eventOf(first->readFrame()).get()), "engine 16 user 1");
    first.reset();
    served.inbox.waitFor(2);
    EXPECT_EQ(served.server->currentClient(), RemoteZuvEventServer::NO_CLIENT);

    RawPeer second(served.port());
    served.inbox.waitFor(3);
    const RemoteZuvEventServer::ClientId secondId = accepted.at(1);
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(served.server->currentClient(), secondId);
    served.server->sendTo(firstId, userAdded(2).get());
    EXPECT_EQ(served.server->queuedBytes(), 0u) << "nothing is queued for a client that left";
    served.server->sendTo(secondId, userAdded(3).get());
    EXPECT_EQ(describe(eventOf(second.readFrame()).get()), "engine 16 user 3");
}

// The owner may drop a client (one that floods it): the client's connection
// ends, the owner hears of it as of any lost client, and the next client is
// served. An id that is no longer current drops nobody.
TEST(RemoteZuvEventServer, TheOwnerDropsAClientAndTheNextOneIsServed) {
    ServedPort served;
    RawPeer flooding(served.port());
    served.inbox.waitFor(1);
    const RemoteZuvEventServer::ClientId id = served.server->currentClient();
    served.server->dropClient(id);
    EXPECT_EQ(served.inbox.waitFor(2)[1],
              "error:" + std::error_code(asio::error::connection_aborted).message());
    EXPECT_EQ(flooding.readUntilClosed(), asio::error::eof);

    RawPeer next(served.port());
    EXPECT_EQ(served.inbox.waitFor(3)[2], "accepted");
    served.server->dropClient(id);
    served.server->send(userAdded(8).get());
    EXPECT_EQ(describe(eventOf(next.readFrame()).get()), "engine 16 user 8");
    EXPECT_EQ(served.inbox.entries().size(), 3u) << served.inbox.entries().back();
}

// A client's frame may be no longer than a profile file: a longer one ends
// the connection as soon as its header is read, before any body is kept.
TEST(RemoteZuvEventServer, AFrameLongerThanAProfileEndsTheConnectionBeforeItsBody) {
    ServedPort served;
    RawPeer peer(served.port());
    std::string header;
    ASSERT_TRUE(formatFrameHeader(MAX_REQUEST_BODY + 1, MAX_FRAME_BODY, header));
    peer.write(packageFrame(*parameterRequest("fine", 1)) + header + "22 serialization::archive");
    EXPECT_EQ(served.inbox.waitFor(3),
              (std::vector<std::string>{"accepted", "event:request 3 fine 0 1.000000", INVALID}));
    EXPECT_TRUE(peer.readUntilClosed()) << "the connection is closed";
}

// A client that takes nothing of what waits for it is dropped once the output
// has waited the limit, whether it waits in the server's queue or, all
// handed to the kernel, in the send buffer; the log says so once and the next
// client is served.
TEST(RemoteZuvEventServer, AClientThatTakesNothingIsDroppedAfterTheLimitAndTheNextOneIsServed) {
    const std::chrono::milliseconds limit{300};
    struct Case {
        const char* where;
        std::size_t bytes;
        int receiveBuffer;
    };
    // More than the buffers of both ends hold stays queued; a small event for
    // a peer with a tiny receive buffer leaves the queue and waits in the kernel.
    const Case cases[] = {{"queue", 16 * 1024 * 1024, 0}, {"kernel", 64 * 1024, 4096}};
    const std::string timedOut = "error:" + std::error_code(asio::error::timed_out).message();
    ZuvState state;
    ZS_Init(&state);
    ZuvEngineEvent update;
    update.setStateUpdated(0, &state);
    for (const Case& c : cases) {
        const std::string log = logged([&] {
            ServedPort served(limit);
            RawPeer stalled(served.port(), c.receiveBuffer);
            served.inbox.waitFor(1);
            const auto sent = std::chrono::steady_clock::now();
            served.server->send(errorEvent(std::string(c.bytes, 'x')).get());
            EXPECT_EQ(served.inbox.waitFor(2)[1], timedOut) << c.where;
            EXPECT_GE(std::chrono::steady_clock::now() - sent, limit) << c.where;

            RawPeer next(served.port());
            EXPECT_EQ(served.inbox.waitFor(3)[2], "accepted") << c.where;
            served.server->send(&update);
            EXPECT_EQ(describe(eventOf(next.readFrame()).get()),
                      "engine " + std::to_string(ZE_STATE_UPDATED) + " user 0")
                << c.where;
            EXPECT_EQ(served.inbox.entries().size(), 3u) << served.inbox.entries().back();
        });
        EXPECT_EQ(count(log, "it is dropped so that another program can connect"), 1) << c.where << "\n"
                                                                                      << log;
    }
}

// A client that reads a little at a time, more slowly than output comes, is
// kept however long the output waits for it.
TEST(RemoteZuvEventServer, AClientThatReadsALittleAtATimeIsKept) {
    const std::chrono::milliseconds limit{1000};
    ServedPort served(limit);
    RawPeer slow(served.port());
    served.inbox.waitFor(1);
    const RemoteZuvEventServer::ClientId client = served.server->currentClient();
    // Far more than the reads below and the buffers of both ends take in.
    served.server->send(errorEvent(std::string(32 * 1024 * 1024, 'x')).get());
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 4 * limit) {
        slow.readExactly(8 * 1024);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(served.inbox.entries(), std::vector<std::string>{"accepted"});
    EXPECT_EQ(served.server->currentClient(), client);
    EXPECT_GT(served.server->queuedBytes(), 0u) << "output waited for the client all along";
}
