// The bridge's server for remote clients, against a scripted engine and a
// real client on the loopback address: engine events reach the client
// unless the GUI started them, requests are carried out on the GUI thread
// and answered, gyroscope requests are answered from the pump's records,
// and a misbehaving client or a taken port does not disturb the bridge.

#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "engine/remote/FrameFormat.h"
#include "engine/remote/RemoteZuvEventServer.h"
#include "model/Archives.h"
#include "model/ZuvEventPackage.h"
#include "platform/ScriptedAppPaths.h"
#include "support/BridgeSetUp.h"
#include "support/CapturedLog.h"
#include "support/ClientInbox.h"
#include "support/CoreApplication.h"
#include "support/Emissions.h"
#include "support/FakeEngineApi.h"
#include "support/Fifo.h"
#include "support/ProfileFolder.h"
#include "support/StateRecords.h"
#include "support/TempDir.h"

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace Zuvion;
using ZuvTest::Arrival;

namespace {

// What the gyroscope poll told the gyroscope mouse.
struct RecordingGyro : GyroListener {
    std::vector<std::tuple<int, int, int>> deltas;
    std::vector<std::pair<int, int>> statuses;
    void onGyroDelta(int user, int dx, int dy) override { deltas.emplace_back(user, dx, dy); }
    void setStatus(int user, int code) override { statuses.emplace_back(user, code); }
};

// A plain socket on the server's port, for bytes no real client sends.
class RawSocket {
public:
    explicit RawSocket(unsigned short port) : m_socket(m_io) {
        m_socket.connect({asio::ip::make_address("127.0.0.1"), port});
    }
    void write(const std::string& bytes) { asio::write(m_socket, asio::buffer(bytes)); }
    void writeFrame(const ZuvEvent& event) {
        const std::string body = packageToText(ZuvEventPackage(const_cast<ZuvEvent*>(&event)));
        std::string header;
        ASSERT_TRUE(formatFrameHeader(body.size(), MAX_FRAME_BODY, header));
        write(header + body);
    }
    void close() { m_socket.close(); }

private:
    asio::io_context m_io;
    asio::ip::tcp::socket m_socket;
};

class RemoteClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bridge.hasRemoteServer()) << qPrintable(bridge.remoteServerProblem());
        // The test's ticks are the only polls: the event loop runs while a
        // test waits for its client, and the pump's timer would poll too.
        QTimer* pump = bridge.findChild<QTimer*>();
        ASSERT_NE(pump, nullptr);
        pump->stop();
    }
    void TearDown() override { client.reset(); }

    void tick(int times = 1) {
        for (int i = 0; i < times; ++i)
            bridge.getNextEngineEvent();
    }
    // Connects a client and waits until the GUI thread knows of it.
    void connectClient() {
        ASSERT_TRUE(ZuvTest::connectWithRetry(client, inbox, bridge.remoteServerPort()));
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return bridge.isRemoteClientConnected(); }));
    }
    // A user that the engine announced, so that it has a gyroscope record.
    void addUser(unsigned user) {
        api.pushUserAdded(user);
        tick();
    }
    // A user on a named profile: its saved file and the mapping.
    void onProfile(unsigned user, const std::string& name, const std::string& bytes) {
        profileFiles.save(name, bytes);
        addUser(user);
        ASSERT_TRUE(bridge.changeUserProfile(static_cast<int>(user), QString::fromStdString(name)));
    }
    std::vector<Arrival> engineEvents(int type) const { return inbox.ofType(ENGINE_EVENT, type); }
    Arrival gyroRequest(int type, unsigned user) {
        return ZuvTest::requestReply(*client, inbox, [&](RequestEvent& request) {
            if (type == GYRO_DELTA)
                request.makeGyroDelta(user);
            else
                request.makeGyroReZero(user);
        });
    }
    void sendParameter(const std::string& key, float value, unsigned user = 0) {
        RequestEvent request;
        request.makeSetParameter(user, key, value);
        client->send(&request);
    }
    std::vector<int> engineTypes() const {
        std::vector<int> types;
        for (const Arrival& arrival : inbox.all())
            if (arrival.kind == ENGINE_EVENT)
                types.push_back(arrival.type);
        return types;
    }

    ZuvTest::CoreApplication app;
    ZuvTest::FakeEngineApi api;
    RecordingGyro gyro;
    ZuvTest::TempDir data;
    ZuvTest::ProfileFolder profileFiles{data.path()};
    ScriptedAppPaths paths = ZuvTest::dataFolder(data);
    ZuvEngineWidget bridge{api, paths, &gyro, ZuvTest::freeLoopbackPort()};
    ZuvTest::ClientInbox inbox;
    std::unique_ptr<RemoteZuvEventClient> client = ZuvTest::newClientOf(inbox);
};

TEST_F(RemoteClientTest, ListensOnLoopbackAndTracksItsClient) {
    EXPECT_NE(bridge.remoteServerPort(), 0);
    EXPECT_FALSE(bridge.isRemoteClientConnected());
    connectClient();
    client->disconnect();
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return !bridge.isRemoteClientConnected(); }));
}

// The pump sends every engine event it takes, except the suite events of
// training that the GUI started; a client's own training events reach it.
TEST_F(RemoteClientTest, EngineEventsReachTheClientUnlessTheGuiStartedThem) {
    connectClient();
    ASSERT_TRUE(bridge.connectEngine());
    api.pushUserAdded(0);
    api.pushState(0, ZuvTest::stateWith(1.5f, ZE_SIGNAL_GOOD));
    bridge.addPendingMentrixEvents(0, 1);
    api.pushMentrix(0, ZE_MENTRIX_TRAINING_STARTED); // the GUI's
    api.pushMentrix(0, ZE_MENTRIX_TRAINING_FAILED);  // a client's
    api.pushFacior(0, ZE_FACIOR_TRAINING_RESET);     // a client's
    ZuvEngineEvent changed;
    changed.setInternalStateChanged(0);
    api.push(changed);
    tick(7);

    ASSERT_TRUE(inbox.waitForCount(5));
    EXPECT_EQ(engineTypes(), (std::vector<int>{ZE_USER_ADDED, ZE_STATE_UPDATED, ZE_MENTRIX_EVENT,
                                               ZE_FACIOR_EVENT, ZE_INTERNAL_STATE_CHANGED}));
    const std::vector<Arrival> all = inbox.all();
    EXPECT_EQ(all.at(2).mentrixEvent, ZE_MENTRIX_TRAINING_FAILED);
    ASSERT_TRUE(all.at(1).hasState);
    EXPECT_FLOAT_EQ(all.at(1).state.timeFromStart, 1.5f);
}

// Settings made through the bridge reach the client as internal-state
// events, but only once the GUI thread knows the client is there.
TEST_F(RemoteClientTest, SettingsChangedInTheGuiAreAnnounced) {
    emit bridge.internalStateChanged(2);
    connectClient();
    emit bridge.internalStateChanged(-1);
    emit bridge.internalStateChanged(3);
    ASSERT_TRUE(inbox.waitForCount(2));
    const std::vector<Arrival> all = inbox.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at(0).type, ZE_INTERNAL_STATE_CHANGED);
    EXPECT_EQ(all.at(0).user, static_cast<unsigned>(-1));
    EXPECT_EQ(all.at(1).user, 3u);
}

// A client that comes while users are on named profiles hears of them
// before anything else, in user order; a user on a temporary profile is not
// announced.
TEST_F(RemoteClientTest, AClientIsGreetedWithTheUsersOnNamedProfiles) {
    ASSERT_TRUE(bridge.connectEngine());
    onProfile(2, "Bea", "b");
    addUser(1);
    onProfile(0, "Al", "a");
    connectClient();
    api.pushState(1, ZuvTest::stateWith(2.0f, ZE_SIGNAL_GOOD));
    tick();
    ASSERT_TRUE(inbox.waitForCount(3));
    const std::vector<Arrival> all = inbox.all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(std::make_pair(all[0].type, all[0].user), std::make_pair(int(ZE_USER_ADDED), 0u));
    EXPECT_EQ(std::make_pair(all[1].type, all[1].user), std::make_pair(int(ZE_USER_ADDED), 2u));
    EXPECT_EQ(std::make_pair(all[2].type, all[2].user), std::make_pair(int(ZE_STATE_UPDATED), 1u));
}

// The server takes a client on its own thread and the GUI thread greets it
// later: what the pump takes in between must not overtake the greeting, or
// the client would get states of a user it has not heard of.
TEST_F(RemoteClientTest, EventsTakenBeforeTheGreetingDoNotOvertakeIt) {
    ASSERT_TRUE(bridge.connectEngine());
    onProfile(0, "Al", "a");
    ASSERT_TRUE(ZuvTest::connectWithRetry(client, inbox, bridge.remoteServerPort()));
    // No events run: the server has taken the client, and its greeting waits
    // for the GUI thread.
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return !bridge.waitingRequests().empty(); }));
    ASSERT_FALSE(bridge.isRemoteClientConnected());
    api.pushState(0, ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD));
    tick();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return bridge.isRemoteClientConnected(); }));
    api.pushState(0, ZuvTest::stateWith(2.0f, ZE_SIGNAL_GOOD));
    tick();

    ASSERT_TRUE(inbox.waitForCount(2));
    const std::vector<Arrival> all = inbox.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(std::make_pair(all[0].type, all[0].user), std::make_pair(int(ZE_USER_ADDED), 0u));
    EXPECT_EQ(all[1].type, ZE_STATE_UPDATED);
    ASSERT_TRUE(all[1].hasState);
    EXPECT_FLOAT_EQ(all[1].state.timeFromStart, 2.0f);
}

// When the engine goes, the client hears that every user on a named profile
// left, each with the whole profile just saved, binary bytes and all.
TEST_F(RemoteClientTest, DisconnectingTheEngineSaysGoodbyeWithEachNamedUsersWholeProfile) {
    ASSERT_TRUE(bridge.connectEngine());
    onProfile(3, "Cy", "c");
    onProfile(0, "Al", "a");
    addUser(1);
    connectClient();
    ASSERT_TRUE(inbox.waitForCount(2));
    std::string large(200 * 1024, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 251);
    api.profiles[0] = large;
    api.profiles[3] = std::string("c-final\0end", 11);

    bridge.disconnectEngine();
    ASSERT_TRUE(inbox.waitUntil(
        [&](const std::vector<Arrival>&) { return engineEvents(ZE_USER_REMOVED).size() == 2; }));
    const std::vector<Arrival> removed = engineEvents(ZE_USER_REMOVED);
    EXPECT_EQ(removed[0].user, 0u);
    EXPECT_EQ(removed[0].text, large) << "the whole profile";
    EXPECT_EQ(removed[1].user, 3u);
    EXPECT_EQ(removed[1].text, std::string("c-final\0end", 11));
    EXPECT_EQ(profileFiles.contents("Al"), large) << "what the client got is what was saved";
}

// The bridge's end disconnects the engine too: its goodbye still reaches
// the client before the connection closes.
TEST(RemoteGoodbyeTest, TheGoodbyeGoesOutBeforeTheServerStops) {
    ZuvTest::CoreApplication app;
    ZuvTest::FakeEngineApi api;
    ZuvTest::TempDir data;
    ZuvTest::ProfileFolder profileFiles{data.path()};
    profileFiles.save("Dee", "d");
    ScriptedAppPaths paths = ZuvTest::dataFolder(data);
    auto bridge = std::make_unique<ZuvEngineWidget>(api, paths, nullptr, ZuvTest::freeLoopbackPort());
    ASSERT_TRUE(bridge->connectEngine());
    api.pushUserAdded(5);
    bridge->getNextEngineEvent();
    ASSERT_TRUE(bridge->changeUserProfile(5, "Dee"));
    api.profiles[5] = "d-last";
    ZuvTest::ClientInbox inbox;
    auto client = ZuvTest::newClientOf(inbox);
    ASSERT_TRUE(ZuvTest::connectWithRetry(client, inbox, bridge->remoteServerPort()));
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return bridge->isRemoteClientConnected(); }));

    bridge.reset();
    ASSERT_TRUE(inbox.waitUntil([&](const std::vector<Arrival>&) {
        return inbox.ofType(ENGINE_EVENT, ZE_USER_REMOVED).size() == 1;
    }));
    EXPECT_EQ(inbox.ofType(ENGINE_EVENT, ZE_USER_REMOVED)[0].text, "d-last");
}

// The records follow the pump's polls: deltas add up until a client reads
// them, and each failure leaves the code that a client then gets.
TEST_F(RemoteClientTest, GyroRequestsAreAnsweredFromThePollsRecords) {
    connectClient();
    ASSERT_TRUE(bridge.connectEngine());
    api.gyroDx = 3;
    api.gyroDy = -2;
    addUser(0);
    EXPECT_EQ(gyroRequest(GYRO_DELTA, 7).code, ZE_NO_SUCH_USER);
    tick(2);
    Arrival first = gyroRequest(GYRO_DELTA, 0);
    EXPECT_EQ(first.code, ZE_SUCCESS);
    EXPECT_EQ(std::make_pair(first.x, first.y), std::make_pair(9, -6)) << "three polls since the user came";
    // No poll in between: the pair was handed out and nothing came since.
    Arrival second = gyroRequest(GYRO_DELTA, 0);
    EXPECT_EQ(second.code, ZE_SUCCESS);
    EXPECT_EQ(std::make_pair(second.x, second.y), std::make_pair(0, 0));

    struct Case {
        int engineCode;
        int status;    // what the gyroscope mouse shows
        int replyCode; // what a client gets
    };
    for (const Case c :
         {Case{ZE_NO_GYRO_DATA, 4, ZE_NO_GYRO_DATA}, Case{ZE_GYRO_NOT_READY, 5, ZE_GYRO_NOT_READY},
          Case{ZE_NO_SUCH_USER, 2, ZE_GYRO_NOT_READY}, Case{ZE_SUCCESS, -1, ZE_SUCCESS}}) {
        api.gyroCode = c.engineCode;
        gyro.statuses.clear();
        tick();
        if (c.status >= 0) {
            EXPECT_EQ(gyro.statuses, (std::vector<std::pair<int, int>>{{0, c.status}})) << c.engineCode;
        }
        EXPECT_EQ(gyroRequest(GYRO_DELTA, 0).code, c.replyCode) << c.engineCode;
    }
    EXPECT_EQ(std::get<1>(gyro.deltas.back()), 3) << "the mouse gets each tick's own delta";

    // Gone users have no record.
    api.pushUserRemoved(0);
    tick();
    EXPECT_EQ(gyroRequest(GYRO_DELTA, 0).code, ZE_NO_SUCH_USER);
    EXPECT_EQ(gyroRequest(GYRO_REZERO, 0).code, ZE_NO_SUCH_USER);
}

TEST_F(RemoteClientTest, AReZeroRequestIsCarriedOutByTheNextPoll) {
    connectClient();
    ASSERT_TRUE(bridge.connectEngine());
    addUser(1);
    api.gyroDx = 5;
    tick(2);
    api.calls.clear();
    EXPECT_EQ(gyroRequest(GYRO_REZERO, 1).code, ZE_SUCCESS);
    ZuvEngineWidget::GyroRecord record;
    ASSERT_TRUE(bridge.gyroRecord(1, record));
    EXPECT_TRUE(record.reZeroRequested);
    EXPECT_EQ(record.deltaX, 0);
    EXPECT_TRUE(api.calls.empty()) << "gyroscope requests never reach the engine";

    tick();
    EXPECT_EQ(api.calls, (std::vector<std::string>{"gyroReZero", "gyroDelta"}));
    ASSERT_TRUE(bridge.gyroRecord(1, record));
    EXPECT_FALSE(record.reZeroRequested);
    EXPECT_EQ(record.deltaX, 5) << "the delta of the poll after the re-zero";
}

TEST_F(RemoteClientTest, ARequestIsCarriedOutOnTheGuiThreadAndAnswered) {
    ZuvTest::Emissions<ReplyEvent*> answered(&bridge, &ZuvEngineWidget::afterReply);
    std::vector<int> codesSeen;
    QObject::connect(&bridge, &ZuvEngineWidget::afterReply,
                     [&](ReplyEvent* reply) { codesSeen.push_back(reply->getCode()); });
    connectClient();
    ASSERT_TRUE(bridge.connectEngine());
    ReplyEvent locked(SET_PARAMETER, ZE_PARAMETER_LOCKED);
    api.replies.push_back(locked);

    const Arrival reply = ZuvTest::requestReply(*client, inbox, [](RequestEvent& request) {
        request.makeSetParameter(0, "moodra-sensitivity", 0.25f);
    });
    EXPECT_EQ(reply.code, ZE_PARAMETER_LOCKED);
    ASSERT_EQ(api.requests.size(), 1u);
    unsigned user = 9;
    std::string key;
    float value = 0;
    api.requests.at(0)->getParameterArgs(user, key, value);
    EXPECT_EQ(key, "moodra-sensitivity");
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_EQ(answered.count(), 1);
    EXPECT_EQ(codesSeen, std::vector<int>{ZE_PARAMETER_LOCKED});
}

// Without an engine the request would wait for ever on the client's side.
TEST_F(RemoteClientTest, ARequestWhileDisconnectedIsAnsweredWithNoEngine) {
    ZuvTest::Emissions<ReplyEvent*> answered(&bridge, &ZuvEngineWidget::afterReply);
    connectClient();
    const Arrival reply =
        ZuvTest::requestReply(*client, inbox, [](RequestEvent& request) { request.makeUserCount(); });
    EXPECT_EQ(reply.type, USER_COUNT);
    EXPECT_EQ(reply.code, ZE_NO_ENGINE);
    EXPECT_TRUE(api.requests.empty());
    EXPECT_EQ(answered.count(), 0);
}

// A client's reject of a Mentrix training is announced before the engine
// hears of it; other values of the training control are not.
TEST_F(RemoteClientTest, AMentrixRejectFromAClientIsAnnouncedFirst) {
    connectClient();
    ASSERT_TRUE(bridge.connectEngine());
    std::vector<size_t> requestsWhenTriggered;
    std::vector<bool> triggered;
    QObject::connect(&bridge, &ZuvEngineWidget::MentrixTrainingTriggered, &bridge, [&](bool inTraining) {
        triggered.push_back(inTraining);
        requestsWhenTriggered.push_back(api.requests.size());
    });
    sendParameter("mentrix-trainingControl", 2.0f);
    sendParameter("mentrix-trainingControl", 3.0f);
    sendParameter("ntfacior-trainingControl", 3.0f);
    // Their replies, whatever else the client hears.
    ASSERT_TRUE(inbox.waitUntil(
        [&](const std::vector<Arrival>&) { return inbox.replies(SET_PARAMETER).size() >= 3; }));
    EXPECT_EQ(triggered, std::vector<bool>{false});
    EXPECT_EQ(requestsWhenTriggered, std::vector<size_t>{1}) << "only the value 2.0 had reached the engine";
    EXPECT_EQ(api.requests.size(), 3u);

    RequestEvent other;
    other.makeGetParameter(0, "mentrix-trainingControl");
    EXPECT_FALSE(ZuvEngineWidget::isMentrixRejectRequest(&other));
    EXPECT_FALSE(ZuvEngineWidget::isMentrixRejectRequest(nullptr));
    RequestEvent almost;
    almost.makeSetParameter(0, "mentrix-trainingControl", 3.9f);
    EXPECT_TRUE(ZuvEngineWidget::isMentrixRejectRequest(&almost)) << "the value is truncated";
}

// While the GUI thread is busy, at most 64 requests wait for it; the next
// ones are refused, but in their turn: the client reads every answer in the
// order it asked, the refusals after the replies to the requests before
// them. The queue takes requests again once the GUI thread has worked
// through it.
TEST_F(RemoteClientTest, TooManyWaitingRequestsAreRefusedInTheirTurn) {
    connectClient();
    const int sent = ZuvEngineWidget::MAX_WAITING_REQUESTS + 6;
    for (int i = 0; i < sent; ++i) {
        RequestEvent request;
        request.makeHardwareInfo(0);
        client->send(&request);
    }
    // The GUI thread does not run until all of them wait.
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return bridge.waitingRequests().refusals() >= 6; }));
    EXPECT_EQ(bridge.waitingRequests().requests(),
              static_cast<size_t>(ZuvEngineWidget::MAX_WAITING_REQUESTS));
    ASSERT_EQ(bridge.waitingRequests().refusals(), 6u);
    ASSERT_TRUE(inbox.waitForCount(sent));
    const std::vector<Arrival> answers = inbox.all();
    for (int i = 0; i < sent; ++i) {
        EXPECT_EQ(answers.at(i).type, HARDWARE_INFO) << i;
        EXPECT_EQ(answers.at(i).code, i < ZuvEngineWidget::MAX_WAITING_REQUESTS ? ZE_NO_ENGINE : ZE_FAILURE)
            << "answer " << i;
    }
    EXPECT_EQ(
        ZuvTest::requestReply(*client, inbox, [](RequestEvent& request) { request.makeUserCount(); }).code,
        ZE_NO_ENGINE);
}

// A client that leaves while its requests wait for the GUI thread takes
// them with it: none reaches the engine, and the next client hears its
// greeting first and then only the answers to its own requests.
TEST_F(RemoteClientTest, AClientThatLeavesTakesItsWaitingRequestsWithIt) {
    ASSERT_TRUE(bridge.connectEngine());
    onProfile(0, "alice", "alice's whole profile");
    const size_t before = api.requests.size();
    connectClient();
    for (int i = 0; i < 5; ++i) {
        RequestEvent request;
        request.makeGetUserProfile(0);
        client->send(&request);
    }
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return bridge.waitingRequests().requests() >= 5; }));
    ASSERT_EQ(bridge.waitingRequests().requests(), 5u);
    client.reset();
    EXPECT_TRUE(ZuvTest::waitWithoutEvents([&] { return bridge.waitingRequests().empty(); }))
        << "dropped on the server thread as the client left";

    ZuvTest::ClientInbox next;
    auto nextClient = ZuvTest::newClientOf(next);
    ASSERT_TRUE(ZuvTest::connectWithRetry(nextClient, next, bridge.remoteServerPort()));
    RequestEvent mine;
    mine.makeHardwareInfo(0);
    nextClient->send(&mine);
    ASSERT_TRUE(next.waitUntil([](const std::vector<Arrival>& a) { return a.size() >= 2; }));
    ZuvTest::runEventsFor(50);
    const std::vector<Arrival> heard = next.all();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard.at(0).kind, ENGINE_EVENT);
    EXPECT_EQ(heard.at(0).type, ZE_USER_ADDED);
    EXPECT_EQ(heard.at(1).type, HARDWARE_INFO);
    EXPECT_EQ(next.replies(GET_USER_PROFILE).size(), 0u);
    EXPECT_EQ(api.requests.size(), before + 1) << "only the new client's request reached the engine";
}

// A client that keeps sending while the GUI thread is busy is dropped once
// even the refusals reach their bound: the waiting requests stay bounded and
// go with it, and the next client is served.
TEST_F(RemoteClientTest, AClientThatFloodsRequestsIsDroppedAndItsRequestsGo) {
    connectClient();
    const size_t flood = WaitingRequests::MAX_REQUESTS + WaitingRequests::MAX_REFUSALS + 50;
    size_t mostRequests = 0, mostRefusals = 0;
    for (size_t i = 0; i < flood && client->isConnected() && inbox.errors().empty(); ++i) {
        RequestEvent request;
        request.makeUserCount();
        client->send(&request);
        mostRequests = std::max(mostRequests, bridge.waitingRequests().requests());
        mostRefusals = std::max(mostRefusals, bridge.waitingRequests().refusals());
    }
    ASSERT_TRUE(ZuvTest::waitWithoutEvents([&] { return !inbox.errors().empty(); }))
        << "the server closed the flooding client's connection";
    EXPECT_LE(mostRequests, WaitingRequests::MAX_REQUESTS);
    EXPECT_LE(mostRefusals, WaitingRequests::MAX_REFUSALS);
    EXPECT_TRUE(ZuvTest::waitWithoutEvents([&] { return bridge.waitingRequests().empty(); }));

    ZuvTest::runEventsFor(50);
    ZuvTest::ClientInbox next;
    auto nextClient = ZuvTest::newClientOf(next);
    ASSERT_TRUE(ZuvTest::connectWithRetry(nextClient, next, bridge.remoteServerPort()));
    EXPECT_EQ(
        ZuvTest::requestReply(*nextClient, next, [](RequestEvent& request) { request.makeUserCount(); }).code,
        ZE_NO_ENGINE);
}

// One client at a time: a second one is refused while the first keeps its
// stream.
TEST_F(RemoteClientTest, ASecondClientIsRefusedAndTheFirstKeepsItsStream) {
    connectClient();
    ZuvTest::ClientInbox otherInbox;
    auto other = ZuvTest::newClientOf(otherInbox);
    EXPECT_FALSE(other->connect("127.0.0.1", std::to_string(bridge.remoteServerPort())));
    ASSERT_TRUE(bridge.connectEngine());
    api.pushUserAdded(4);
    tick();
    ASSERT_TRUE(inbox.waitForCount(1));
    EXPECT_EQ(inbox.all().at(0).user, 4u);
    EXPECT_TRUE(bridge.isRemoteClientConnected());
}

// Garbage instead of a frame header ends that connection only; the bridge
// hears of it as a disconnect and the next client is served.
TEST_F(RemoteClientTest, GarbageFromAClientEndsOnlyItsConnection) {
    RawSocket raw(bridge.remoteServerPort());
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return bridge.isRemoteClientConnected(); }));
    raw.write("not a frame header at all");
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return !bridge.isRemoteClientConnected(); }));

    connectClient();
    ASSERT_TRUE(bridge.connectEngine());
    api.pushUserAdded(1);
    tick();
    ASSERT_TRUE(inbox.waitForCount(1));
    EXPECT_EQ(inbox.all().at(0).type, ZE_USER_ADDED);
}

// A client that leaves before its reply: the reply goes nowhere, and the
// next client gets only what is sent after it came.
TEST_F(RemoteClientTest, AClientThatLeavesBeforeItsReplyDisturbsNothing) {
    ASSERT_TRUE(bridge.connectEngine());
    int departures = 0;
    // Counted on this thread (the server's thread emits), and only while
    // the test runs: the bridge outlives the count.
    const QObject counting;
    QObject::connect(&bridge, &ZuvEngineWidget::clientDisconnected, &counting, [&] { ++departures; });
    {
        RawSocket leaving(bridge.remoteServerPort());
        RequestEvent request;
        request.makeUserCount();
        leaving.writeFrame(request);
        leaving.close();
    }
    // The server has seen the client go, and listens again.
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return departures == 1; }));
    connectClient();
    const Arrival reply =
        ZuvTest::requestReply(*client, inbox, [](RequestEvent& next) { next.makeHardwareInfo(0); });
    EXPECT_EQ(reply.type, HARDWARE_INFO);
    EXPECT_EQ(inbox.replies(USER_COUNT).size(), 0u);
}

TEST(RemoteServerPortTest, ATakenPortLeavesTheBridgeWithoutAServer) {
    ZuvTest::CoreApplication app;
    ZuvTest::FakeEngineApi api;
    ZuvTest::TempDir data;
    ScriptedAppPaths paths = ZuvTest::dataFolder(data);
    RemoteZuvEventServer other(0);
    RemoteServerEndpoint taken;
    taken.port = other.port();
    std::unique_ptr<ZuvEngineWidget> bridge;
    const std::string log =
        ZuvTest::logged([&] { bridge = std::make_unique<ZuvEngineWidget>(api, paths, nullptr, taken); });
    EXPECT_FALSE(bridge->hasRemoteServer());
    EXPECT_EQ(bridge->remoteServerPort(), 0);
    EXPECT_TRUE(bridge->remoteServerProblem().contains(QString::number(taken.port)));
    EXPECT_NE(log.find(" E ZuvEngineWidget::ZuvEngineWidget : Remote clients cannot connect"),
              std::string::npos)
        << log;

    // The bridge runs on; its sends go nowhere.
    ASSERT_TRUE(bridge->connectEngine());
    ZuvTest::Emissions<int> arrived(bridge.get(), &ZuvEngineWidget::headsetConnected);
    api.pushUserAdded(0);
    bridge->getNextEngineEvent();
    EXPECT_EQ(arrived.count(), 1);
}

TEST(RemoteServerSettingsTest, TheAddressComesFromTheSettingsFileAndFallsBackToLoopback) {
    struct Case {
        const char* file; // the settings file's text; null: no file
        const char* address;
        const char* warning; // part of the one warning; null: none
    };
    const Case cases[] = {
        {nullptr, "127.0.0.1", nullptr},
        {"[RemoteServer]\nport=4000\n", "127.0.0.1", nullptr},
        {"[RemoteServer]\naddress=::1\n", "::1", nullptr},
        {"[RemoteServer]\naddress=\" 127.0.0.2 \"\n", "127.0.0.2", nullptr},
        {"[RemoteServer]\naddress=0.0.0.0\n", "0.0.0.0", "which other computers may reach"},
        {"[RemoteServer]\naddress=192.168.1.20\n", "192.168.1.20", "which other computers may reach"},
        {"[RemoteServer]\naddress=panel.example\n", "127.0.0.1",
         "\"panel.example\" of RemoteServer/address does not parse"},
        {"[RemoteServer]\naddress=\n", "127.0.0.1", "does not parse"},
    };
    for (const Case& c : cases) {
        ZuvTest::TempDir dir;
        const std::string path = dir.file("controlpanel.conf");
        if (c.file)
            ZuvTest::writeFile(path, c.file);
        const RemoteServerEndpoint endpoint = configuredRemoteServer(QString::fromStdString(path));
        EXPECT_EQ(endpoint.address, c.address) << (c.file ? c.file : "no file");
        EXPECT_EQ(endpoint.port, 3008);
        if (c.warning) {
            ASSERT_EQ(endpoint.warnings.size(), 1u) << c.file;
            EXPECT_NE(endpoint.warnings[0].find(c.warning), std::string::npos) << endpoint.warnings[0];
        } else {
            EXPECT_TRUE(endpoint.warnings.empty()) << c.file;
        }
    }
}

// A FIFO in place of the settings file would stop the program before its
// window exists: it is not read, the address falls back to loopback, and
// the warning says why.
TEST(RemoteServerSettingsTest, AFifoInPlaceOfTheSettingsFileIsNotWaitedFor) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("controlpanel.conf");
    ZuvTest::makeFifo(path);
    RemoteServerEndpoint endpoint;
    EXPECT_TRUE(ZuvTest::finishesWithoutAWriter(
        path, [&] { endpoint = configuredRemoteServer(QString::fromStdString(path)); }));
    EXPECT_EQ(endpoint.address, "127.0.0.1");
    ASSERT_EQ(endpoint.warnings.size(), 1u);
    EXPECT_NE(endpoint.warnings[0].find("is not read"), std::string::npos) << endpoint.warnings[0];
}

// A client's frame may be no longer than a profile file: a set-profile
// request announced longer ends the client's connection before its body is
// read or kept, and nothing reaches the engine.
TEST_F(RemoteClientTest, ARequestLongerThanAProfileEndsTheConnectionUnread) {
    ASSERT_TRUE(bridge.connectEngine());
    int departures = 0;
    // Counted on this thread (the server's thread emits), and only while
    // the test runs: the bridge outlives the count.
    const QObject counting;
    QObject::connect(&bridge, &ZuvEngineWidget::clientDisconnected, &counting, [&] { ++departures; });
    RawSocket huge(bridge.remoteServerPort());
    std::string header;
    ASSERT_TRUE(formatFrameHeader(MAX_REQUEST_BODY + 1, MAX_FRAME_BODY, header));
    huge.write(header + "22 serialization::archive 18 0 0 5");
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return departures == 1; }));
    EXPECT_TRUE(api.requests.empty());
    connectClient();
    EXPECT_EQ(
        ZuvTest::requestReply(*client, inbox, [](RequestEvent& next) { next.makeHardwareInfo(0); }).type,
        HARDWARE_INFO);
}

TEST(RemoteServerSettingsTest, TheSettingsFileLiesInTheUsersConfigurationFolder) {
    qputenv("XDG_CONFIG_HOME", "/tmp/zuv-config-probe");
    EXPECT_EQ(controlPanelSettingsPath(), "/tmp/zuv-config-probe/zuvion/controlpanel.conf");
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
