#include "composer/server/ZuvComposerServer.h"
#include "engine/remote/RemoteTestSupport.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "support/CoreApplication.h"
#include "support/EventLoop.h"
#include "support/StubComposerMediator.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::Composer;
using ZuvTest::Inbox;
using ZuvTest::StubComposerMediator;

namespace {

// A front on a free loopback port and a real client of the remote-event
// protocol, whose arrivals fill an inbox; replies carry their value pair and
// state events their record.
class ComposerServerTest : public ::testing::Test {
protected:
    ComposerServerTest() : front(std::make_unique<ZuvComposerServer>(&mediator, nullptr, "127.0.0.1", 0)) {
        client.setEventReceivedCallback([this](ZuvEvent* event) {
            std::unique_ptr<ZuvEvent> owned(event);
            std::string text = ZuvTest::describe(event);
            if (auto* reply = dynamic_cast<ReplyEvent*>(event)) {
                int x = -1, y = -1;
                reply->getValuePair(x, y);
                text += "pair " + std::to_string(x) + " " + std::to_string(y);
            }
            if (auto* engineEvent = dynamic_cast<ZuvEngineEvent*>(event);
                engineEvent && engineEvent->getZuvState()) {
                std::lock_guard<std::mutex> lock(statesMutex);
                states.push_back(*engineEvent->getZuvState());
            }
            inbox.add(text);
        });
    }

    void connect() {
        ASSERT_TRUE(front->isListening()) << qPrintable(front->listenError());
        ASSERT_TRUE(client.connect("127.0.0.1", std::to_string(front->port())));
    }
    void sendRequest(const std::function<void(RequestEvent&)>& make) {
        RequestEvent request;
        make(request);
        client.send(&request);
    }

    // The client goes first (its thread fills the inbox), then the front.
    ZuvTest::CoreApplication app;
    StubComposerMediator mediator;
    Inbox inbox;
    std::mutex statesMutex;
    std::vector<ZuvState> states; // guarded by statesMutex
    std::unique_ptr<ZuvComposerServer> front;
    RemoteZuvEventClient client;
};

} // namespace

TEST_F(ComposerServerTest, ListensOnTheLoopbackAddress) {
    EXPECT_TRUE(front->isListening());
    EXPECT_TRUE(front->listenError().isEmpty());
    EXPECT_NE(front->port(), 0);
    EXPECT_EQ(ZuvComposerServer::kDefaultPort, 1726);
    EXPECT_TRUE(ZuvTest::RawPeer::canConnect(front->port()));
}

// The GUI thread runs no event loop here, as during a modal dialog: the
// gyro-delta reply still comes, and nothing reaches the mediator meanwhile.
TEST_F(ComposerServerTest, GyroDeltaIsAnsweredWhileTheGuiThreadIsBlocked) {
    connect();
    sendRequest([](RequestEvent& r) { r.makeGyroDelta(1); });
    sendRequest([](RequestEvent& r) { r.makeSetParameter(0, "mentrix-activeActions", 6.0f); });
    sendRequest([](RequestEvent& r) { r.makeGyroDelta(0); });
    const auto replies = inbox.waitFor(2);
    EXPECT_EQ(replies, std::vector<std::string>(2, "reply 8 0 pair 0 0"));
    EXPECT_TRUE(mediator.calls.isEmpty());

    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return mediator.calls.size() >= 2; }));
    EXPECT_EQ(mediator.calls, QStringList({"onNewClientConnection", "handle"}));
    EXPECT_EQ(mediator.handledRequests, QStringList{"3 mentrix-activeActions 0 6"});
    EXPECT_TRUE(mediator.logTexts.isEmpty());
}

// Each request reaches handle() once, on the GUI thread, in arrival order,
// after the connection; what is not a request is dropped.
TEST_F(ComposerServerTest, RequestsReachTheMediatorOnceEachInOrderOnTheGuiThread) {
    connect();
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        if (i % 3 == 0) {
            sendRequest(
                [i](RequestEvent& r) { r.makeGetParameter(1, "ntfacior-Class_" + std::to_string(i)); });
            expected << QString("4 ntfacior-Class_%1 1 0").arg(i);
        } else {
            sendRequest([i](RequestEvent& r) { r.makeSetParameter(0, "mentrix-trainingAction", float(i)); });
            expected << QString("3 mentrix-trainingAction 0 %1").arg(i);
        }
        if (i == 20)
            client.send(ZuvTest::userAdded(3).get()); // not a request
    }
    sendRequest([](RequestEvent& r) { r.makeUserCount(); });
    expected << "5  0 0";
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return mediator.handledRequests.size() >= expected.size(); }));
    ZuvTest::runEventsFor(100);
    EXPECT_EQ(mediator.handledRequests, expected);
    EXPECT_EQ(mediator.calls.count("onNewClientConnection"), 1);
    EXPECT_EQ(mediator.calls.first(), "onNewClientConnection");
    for (QThread* thread : mediator.handleThreads)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST_F(ComposerServerTest, SendsEventsAndStampedStatesToTheClient) {
    ZuvState state;
    ZS_Init(&state);
    front->sendZuvState(&state); // no client yet: dropped
    connect();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return !mediator.calls.isEmpty(); }));

    ReplyEvent reply(GET_PARAMETER, 0x302);
    front->sendZuvEvent(&reply);
    front->sendZuvEvent(nullptr);
    ZS_MentrixSetCurrentAction(&state, 8);
    QThread::msleep(20);
    front->sendZuvState(&state);
    front->sendZuvState(nullptr);
    const auto arrived = inbox.waitFor(2);
    EXPECT_EQ(arrived, std::vector<std::string>({"reply 4 770 pair 0 0", "engine 64 user 0"}));

    std::lock_guard<std::mutex> lock(statesMutex);
    ASSERT_EQ(states.size(), 1u);
    const ZuvState& sent = states.front();
    EXPECT_EQ(sent.signalQualityLen, 18);
    EXPECT_GE(sent.timeFromStart, 0.02f);
    EXPECT_LT(sent.timeFromStart, 60.0f);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(&sent), 8);
    ZuvState rest = sent; // all else as given
    ZS_SetTimeFromStart(&rest, 0.0f);
    rest.signalQualityLen = 0;
    EXPECT_EQ(std::memcmp(&rest, &state, sizeof rest), 0);
}

// The keep-alive timer runs but sends nothing: a client sees traffic only
// when something is sent.
TEST_F(ComposerServerTest, SendsNoKeepAliveTraffic) {
    connect();
    ZuvTest::runEventsFor(3 * ZuvComposerServer::kKeepAliveInterval + 200);
    EXPECT_TRUE(inbox.entries().empty());
    front->sendZuvEvent(ZuvTest::userAdded(0).get());
    EXPECT_EQ(inbox.waitFor(1), std::vector<std::string>{"engine 16 user 0"});
}

TEST_F(ComposerServerTest, ClosingTheFrontClosesTheClientSocket) {
    ZuvTest::RawPeer peer(front->port());
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return !mediator.calls.isEmpty(); }));
    front.reset();
    EXPECT_TRUE(peer.readUntilClosed()); // the stream ends without a frame
}

// A request still queued for the GUI thread when the front goes is freed
// with it, and never handled.
TEST_F(ComposerServerTest, RequestStillQueuedAtShutdownIsFreed) {
    std::mutex seenMutex;
    std::vector<std::weak_ptr<std::unique_ptr<RequestEvent>>> seen; // guarded by seenMutex
    QObject::connect(
        front.get(), &ZuvComposerServer::newZuvRequest, front.get(),
        [&](const QueuedRequest& request) {
            std::lock_guard<std::mutex> lock(seenMutex);
            seen.push_back(request);
            inbox.add("queued");
        },
        Qt::DirectConnection);
    connect();
    sendRequest([](RequestEvent& r) { r.makeSetParameter(0, "mentrix-trainingControl", 1.0f); });
    inbox.waitFor(1);
    front.reset();
    ZuvTest::runEventsFor(50);
    EXPECT_TRUE(mediator.handledRequests.isEmpty());
    std::lock_guard<std::mutex> lock(seenMutex);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.front().expired());
}

// Another program holds the port: the front says why it does not listen and
// drops what it is asked to send.
TEST_F(ComposerServerTest, PortAlreadyTakenLeavesTheFrontNotListening) {
    ZuvComposerServer second(&mediator, nullptr, "127.0.0.1", front->port());
    EXPECT_FALSE(second.isListening());
    EXPECT_FALSE(second.listenError().isEmpty());
    EXPECT_EQ(second.port(), 0);
    ZuvState state;
    ZS_Init(&state);
    second.sendZuvState(&state);
    second.sendZuvEvent(ZuvTest::userAdded(0).get());

    ZuvComposerServer nowhere(&mediator, nullptr, "not an address", 0);
    EXPECT_FALSE(nowhere.isListening());
    EXPECT_FALSE(nowhere.listenError().isEmpty());
    EXPECT_TRUE(front->isListening()); // the first one is unharmed
}

// Without a mediator the front still answers gyro deltas and frees requests.
TEST_F(ComposerServerTest, RequestsWithoutAMediatorAreFreed) {
    front = std::make_unique<ZuvComposerServer>(nullptr, nullptr, "127.0.0.1", 0);
    connect();
    sendRequest([](RequestEvent& r) { r.makeSetParameter(0, "mentrix-trainingControl", 1.0f); });
    sendRequest([](RequestEvent& r) { r.makeGyroDelta(0); });
    EXPECT_EQ(inbox.waitFor(1), std::vector<std::string>{"reply 8 0 pair 0 0"});
    ZuvTest::runEventsFor(50);
    EXPECT_TRUE(mediator.calls.isEmpty());
}
