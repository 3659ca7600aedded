#include "composer/server/ZuvComposerServer.h"
#include "engine/remote/RemoteTestSupport.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "support/CoreApplication.h"
#include "support/EventLoop.h"
#include "support/StubComposerMediator.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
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

// A request still waiting for the GUI thread when the front goes is freed
// with it, and never handled.
TEST_F(ComposerServerTest, RequestStillWaitingAtShutdownIsNeverHandled) {
    connect();
    sendRequest([](RequestEvent& r) { r.makeSetParameter(0, "mentrix-trainingControl", 1.0f); });
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return front->waitingRequests().requests() >= 1; }));
    ASSERT_EQ(front->waitingRequests().requests(), 1u);
    front.reset();
    ZuvTest::runEventsFor(50);
    EXPECT_TRUE(mediator.handledRequests.isEmpty());
}

namespace {

// A mediator that answers as the simulator's does: a greeting when a client
// comes, a reply of the request's type for each request, both sent through
// the front.
class AnsweringMediator : public StubComposerMediator {
public:
    ZuvComposerServer* front = nullptr;
    void onNewClientConnection() override {
        StubComposerMediator::onNewClientConnection();
        front->sendZuvEvent(ZuvTest::userAdded(0).get());
    }
    void handle(RequestEvent* request) override {
        const std::unique_ptr<ReplyEvent> reply(request->makeReply(0));
        StubComposerMediator::handle(request);
        front->sendZuvEvent(reply.get());
    }
};

class AnsweredServerTest : public ::testing::Test {
protected:
    AnsweredServerTest() { mediator.front = front.get(); }
    void SetUp() override { ASSERT_TRUE(front->isListening()); }
    void connect(ZuvTest::Inbox& inbox, RemoteZuvEventClient& client) {
        client.setEventReceivedCallback([&inbox](ZuvEvent* event) {
            std::unique_ptr<ZuvEvent> owned(event);
            inbox.add(ZuvTest::describe(event));
        });
        client.setErrorCallback([&inbox](const std::string&) { inbox.add("closed"); });
        // The front listens again once it has seen the client before go.
        ASSERT_TRUE(ZuvTest::waitWithoutEvents(
            [&] { return client.connect("127.0.0.1", std::to_string(front->port())); }));
    }
    static void send(RemoteZuvEventClient& client, int count, const std::string& key) {
        for (int i = 0; i < count; ++i) {
            RequestEvent request;
            request.makeSetParameter(0, key, float(i));
            client.send(&request);
        }
    }
    // What the inbox holds once it holds `count` entries, the GUI thread
    // running meanwhile.
    static std::vector<std::string> heard(ZuvTest::Inbox& inbox, std::size_t count) {
        EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return inbox.entries().size() >= count; }));
        return inbox.entries();
    }

    ZuvTest::CoreApplication app;
    AnsweringMediator mediator;
    std::unique_ptr<ZuvComposerServer> front =
        std::make_unique<ZuvComposerServer>(&mediator, nullptr, "127.0.0.1", 0);
};

} // namespace

// While the GUI thread is busy at most 64 requests wait for it; the next
// ones are refused, in their turn, after the replies to those before them.
TEST_F(AnsweredServerTest, RequestsBeyondTheBoundAreRefusedInTheirTurn) {
    ZuvTest::Inbox inbox;
    RemoteZuvEventClient client;
    connect(inbox, client);
    const int bound = static_cast<int>(WaitingRequests::MAX_REQUESTS);
    send(client, bound + 6, "mentrix-activationThreshold");
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return front->waitingRequests().refusals() == 6; }));
    EXPECT_EQ(front->waitingRequests().requests(), static_cast<std::size_t>(bound));
    EXPECT_TRUE(inbox.entries().empty()) << "nothing is answered before its turn";
    const auto answers = heard(inbox, 1 + bound + 6);
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(1 + bound + 6));
    EXPECT_EQ(answers.at(0), "engine 16 user 0");
    for (int i = 1; i <= bound; ++i)
        EXPECT_EQ(answers.at(i), "reply 3 0 ") << i;
    for (int i = bound + 1; i < bound + 7; ++i)
        EXPECT_EQ(answers.at(i), "reply 3 1 ") << i;
    EXPECT_EQ(mediator.handledRequests.size(), bound);
}

// A client that leaves takes its waiting requests with it: none is handled,
// and the next client hears its own greeting first and then only the
// answers to its own requests.
TEST_F(AnsweredServerTest, AClientThatLeavesTakesItsRequestsAndTheNextStartsWithItsGreeting) {
    ZuvTest::Inbox firstInbox;
    auto first = std::make_unique<RemoteZuvEventClient>();
    connect(firstInbox, *first);
    send(*first, 5, "leaving");
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return front->waitingRequests().requests() == 5; }));
    first.reset();
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return front->waitingRequests().empty(); }));

    ZuvTest::Inbox inbox;
    RemoteZuvEventClient next;
    connect(inbox, next);
    send(next, 1, "mine");
    EXPECT_EQ(heard(inbox, 2), (std::vector<std::string>{"engine 16 user 0", "reply 3 0 "}));
    ZuvTest::runEventsFor(50);
    EXPECT_EQ(inbox.entries().size(), 2u);
    EXPECT_EQ(mediator.handledRequests, QStringList{"3 mine 0 0"});
    EXPECT_EQ(mediator.calls.count("onNewClientConnection"), 1) << "the client that left is not greeted";
}

// What the simulator sends before a new client has been greeted (an
// announcement of its window while it starts, a state) does not reach that
// client: it hears its greeting first, then the answers it asked for.
TEST_F(AnsweredServerTest, NothingReachesANewClientAheadOfItsGreeting) {
    ZuvTest::Inbox inbox;
    RemoteZuvEventClient client;
    connect(inbox, client);
    // Taken by the server, its greeting waiting for the GUI thread.
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return !front->waitingRequests().empty(); }));
    front->sendZuvEvent(ZuvTest::userAdded(5).get());
    send(client, 1, "after");
    EXPECT_EQ(heard(inbox, 2), (std::vector<std::string>{"engine 16 user 0", "reply 3 0 "}));
    ZuvTest::runEventsFor(50);
    EXPECT_EQ(inbox.entries().size(), 2u) << inbox.entries().back();
}

// A local client that floods requests while the GUI thread is busy is
// dropped once even the refusals reach their bound; what waited goes with
// it, and the simulator serves the next client.
TEST_F(AnsweredServerTest, AClientThatFloodsRequestsIsDropped) {
    ZuvTest::Inbox inbox;
    RemoteZuvEventClient client;
    connect(inbox, client);
    const std::size_t flood = WaitingRequests::MAX_REQUESTS + WaitingRequests::MAX_REFUSALS + 50;
    std::size_t mostRequests = 0, mostRefusals = 0;
    for (std::size_t i = 0; i < flood && inbox.entries().empty(); ++i) {
        send(client, 1, "flood");
        mostRequests = std::max(mostRequests, front->waitingRequests().requests());
        mostRefusals = std::max(mostRefusals, front->waitingRequests().refusals());
    }
    // It heard nothing but the end of its connection (which each failed
    // write after it reports again).
    const std::vector<std::string> heardByFlooder = inbox.waitFor(1);
    ASSERT_FALSE(heardByFlooder.empty());
    EXPECT_EQ(std::count(heardByFlooder.begin(), heardByFlooder.end(), "closed"),
              static_cast<std::ptrdiff_t>(heardByFlooder.size()));
    EXPECT_LE(mostRequests, WaitingRequests::MAX_REQUESTS);
    EXPECT_LE(mostRefusals, WaitingRequests::MAX_REFUSALS);
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return front->waitingRequests().empty(); }));
    ZuvTest::runEventsFor(50);
    EXPECT_TRUE(mediator.handledRequests.isEmpty());

    ZuvTest::Inbox nextInbox;
    RemoteZuvEventClient next;
    connect(nextInbox, next);
    send(next, 1, "after");
    EXPECT_EQ(heard(nextInbox, 2), (std::vector<std::string>{"engine 16 user 0", "reply 3 0 "}));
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
