// Requests that TCP clients send, answered by the mediator from the
// simulated engines, and the per-user log they leave.

#include "ComposerTestSupport.h"

#include "model/EngineErrorCodes.h"
#include "model/ProfileManager.h"

#include <cmath>

using namespace Zuvion;
using namespace Zuvion::Composer;
using ZuvTest::Arrival;
using ZuvTest::ComposerTest;

namespace {

class RequestTest : public ComposerTest {
protected:
    void SetUp() override {
        speedUpAlgorithms();
        connectClient();
    }
    Arrival set(unsigned user, const std::string& key, float value) {
        return request([&](RequestEvent& r) { r.makeSetParameter(user, key, value); });
    }
    Arrival get(unsigned user, const std::string& key) {
        return request([&](RequestEvent& r) { r.makeGetParameter(user, key); });
    }
};

} // namespace

TEST_F(RequestTest, ParameterRequestsAreAnsweredAndLogged) {
    const struct {
        const char* key;
        float value;
        int code;
        const char* logged;
    } cases[] = {
        {"mentrix", 1.0f, ZE_INVALID_ARGUMENT, "FACIOR_SET"},
        {"mentrix-trainingControl", 1.7f, ZE_SUCCESS, "MENTRIX_START"},
        {"mentrix-trainingControl", 6.0f, -1, "error: unknown training control [6]"},
        {"mentrix-trainingControl", NAN, ZE_VALUE_OUT_OF_RANGE, "error: unknown training control [nan]"},
        {"excitement-scale", 1.0f, ZE_SUCCESS, "MOODRA_SET"},
    };
    for (const auto& c : cases) {
        const int before = mediator->logCounter(0);
        const Arrival reply = set(0, c.key, c.value);
        if (c.code >= 0)
            EXPECT_EQ(reply.code, c.code) << c.key;
        else
            EXPECT_NE(reply.code, ZE_SUCCESS) << c.key;
        const QStringList lines = mediator->logLines(0);
        // The request, possibly the algorithm's lines, then the reply.
        EXPECT_EQ(lines.at(before), QString("%1: [Request] %2.").arg(before + 1).arg(c.logged));
        int replyLine = before + 1;
        while (replyLine < lines.size() && !lines.at(replyLine).contains("[Reply]"))
            ++replyLine;
        ASSERT_LT(replyLine, lines.size());
        EXPECT_EQ(lines.at(replyLine),
                  QString("%1: [Reply] with error code %2.").arg(replyLine + 1).arg(reply.code));
        EXPECT_EQ(ui->requestList->item(replyLine)->foreground().color(),
                  reply.code == 0 ? QColor(Qt::green) : QColor(Qt::red))
            << c.key;
        EXPECT_EQ(requestListTexts(), lines);
    }
    // 1.7 reached the algorithm as "1": a training started.
    ASSERT_TRUE(inbox.waitUntil(
        [&](const std::vector<Arrival>&) { return !inbox.ofType(ENGINE_EVENT, ZE_MENTRIX_EVENT).empty(); }));
    EXPECT_EQ(inbox.ofType(ENGINE_EVENT, ZE_MENTRIX_EVENT).at(0).mentrixEvent, ZE_MENTRIX_TRAINING_STARTED);
}

TEST_F(RequestTest, RequestsThatCannotReachAnEngineAreRefusedWithoutOne) {
    const std::string longKey = "mentrix-" + std::string(300, 'x');
    EXPECT_EQ(set(0, longKey, 1.0f).code, ZE_INVALID_ARGUMENT);
    EXPECT_EQ(get(0, longKey).code, ZE_INVALID_ARGUMENT);
    EXPECT_EQ(set(0, "mentrix-activeActions", 1.0e30f).code, ZE_VALUE_OUT_OF_RANGE);
    EXPECT_EQ(set(0, "mentrix-activeActions", -INFINITY).code, ZE_VALUE_OUT_OF_RANGE);
    const int counter = mediator->logCounter(0);
    EXPECT_EQ(set(2, "mentrix-activeActions", 2.0f).code, ZE_NO_SUCH_USER);
    EXPECT_EQ(get(5, "mentrix-activeActions").code, ZE_NO_SUCH_USER);
    EXPECT_EQ(mediator->logCounter(0), counter); // other users' lines are not written
    EXPECT_EQ(mediator->logCounter(1), 0);
    // Nothing of the above was stored.
    EXPECT_EQ(get(0, "mentrix-activeActions").value, 2.0f);
}

TEST_F(RequestTest, GetParameterCarriesTheValueOnlyWhenTheEngineAnswers) {
    const Arrival time = get(0, "mentrix-trainingTimeInSec");
    EXPECT_EQ(time.code, ZE_SUCCESS);
    EXPECT_FLOAT_EQ(time.value, 8.0f);
    const Arrival unknown = get(0, "mentrix-noSuchParameter");
    EXPECT_NE(unknown.code, ZE_SUCCESS);
    EXPECT_FLOAT_EQ(unknown.value, 0.0f);
    EXPECT_EQ(mediator->logLines(0).at(mediator->logLines(0).size() - 2).section(": ", 1),
              QString("[Request] MENTRIX_GET."));
}

TEST_F(RequestTest, ParameterRequestsFollowTheModeButShareTheProfile) {
    EXPECT_EQ(set(1, "mentrix-activeActions", 6.0f).code, 0); // user 1's interactive engine
    ui->tabWidget->setCurrentIndex(0);
    EXPECT_FLOAT_EQ(get(1, "mentrix-activeActions").value, 6.0f); // through the script engine
    EXPECT_FLOAT_EQ(get(0, "mentrix-activeActions").value, 2.0f);
}

TEST_F(RequestTest, ProfileGetReturnsAnEmptyProfileForAnyUser) {
    BoostProfileManager manager;
    std::unique_ptr<HashTableProfile> empty(manager.newProfile());
    std::string expected;
    ASSERT_EQ(manager.profileToStr(empty.get(), expected), 0);
    for (unsigned user : {0u, 7u}) {
        const Arrival reply = request([user](RequestEvent& r) { r.makeGetUserProfile(user); });
        EXPECT_EQ(reply.code, 0);
        EXPECT_EQ(reply.integer, 0u);
        EXPECT_EQ(reply.text, expected);
    }
    const Arrival set = request([](RequestEvent& r) { r.makeSetUserProfile(0, new HashTableProfile); });
    EXPECT_EQ(set.code, 0);
    EXPECT_EQ(mediator->logLines(0).at(mediator->logLines(0).size() - 2), "3: [Request] PROFILE_SET.");
}

TEST_F(RequestTest, UserCountCountsTheAnnouncedUsers) {
    auto count = [this] { return request([](RequestEvent& r) { r.makeUserCount(); }).integer; };
    EXPECT_EQ(count(), 1u);
    ui->realTimePlayer->setCurrentIndex(1);
    ASSERT_TRUE(inbox.waitUntil(
        [&](const std::vector<Arrival>&) { return inbox.ofType(ENGINE_EVENT, ZE_USER_ADDED).size() == 2; }));
    EXPECT_EQ(inbox.ofType(ENGINE_EVENT, ZE_USER_ADDED).at(1).user, 1u);
    EXPECT_EQ(count(), 2u);
    ui->realTimePlayer->setCurrentIndex(0); // already announced: no event
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(inbox.ofType(ENGINE_EVENT, ZE_USER_ADDED).size(), 2u);
}

TEST_F(RequestTest, OptimizationIsKeptBetweenSetAndGet) {
    auto get = [this] { return request([](RequestEvent& r) { r.makeGetOptimization(); }).optimization; };
    const OptimizationParam_s initial = get();
    EXPECT_FALSE(initial.enabled);
    EXPECT_EQ(initial.faciorVitalBits, 0xffffffffu);
    EXPECT_EQ(initial.moodraVitalBits, 0xffffffffu);
    EXPECT_EQ(initial.mentrixVitalBits, 0xffffffffu);
    const OptimizationParam_s chosen{true, 0x6u, 0x1u, 0x400u};
    const Arrival set = request([&](RequestEvent& r) { r.makeSetOptimization(chosen); });
    EXPECT_EQ(set.code, 0);
    EXPECT_EQ(set.optimization, OptimizationParam_s()); // the reply itself is left as it was
    EXPECT_EQ(get(), chosen);
    EXPECT_EQ(mediator->optimizationParam(), chosen);
}

// Types 5, 10 and 11 write their request and reply lines to every user.
TEST_F(RequestTest, SharedRequestsAdvanceEveryUsersCounterByTwo) {
    for (auto make : {+[](RequestEvent& r) { r.makeUserCount(); },
                      +[](RequestEvent& r) { r.makeSetOptimization(OptimizationParam_s()); },
                      +[](RequestEvent& r) { r.makeGetOptimization(); }}) {
        const int before0 = mediator->logCounter(0);
        const int before1 = mediator->logCounter(1);
        request(make);
        EXPECT_EQ(mediator->logCounter(0), before0 + 2);
        EXPECT_EQ(mediator->logCounter(1), before1 + 2);
    }
    EXPECT_EQ(mediator->logLines(1),
              QStringList({"1: [Request] GET_NUMBER_OF_USER.", "2: [Reply] with error code 0.",
                           "3: [Request] SET_OPTIMIZATION_PARAM.", "4: [Reply] with error code 0.",
                           "5: [Request] GET_OPTIMIZATION_PARAM.", "6: [Reply] with error code 0."}));
}

TEST_F(RequestTest, OtherTypesAreAnsweredWithZero) {
    for (auto make :
         {+[](RequestEvent& r) { r.makeInputDeviceCommand(0, 2); },
          +[](RequestEvent& r) { r.makeHardwareInfo(0); }, +[](RequestEvent& r) { r.makeGyroReZero(0); }}) {
        const Arrival reply = request(make);
        EXPECT_EQ(reply.code, 0);
        EXPECT_EQ(reply.integer, 0u);
    }
    EXPECT_EQ(mediator->logLines(0).at(4), "5: [Request] HEADSET_GYRO_REZERO.");
}

TEST_F(RequestTest, GyroDeltaIsAnsweredWithoutALogLine) {
    const Arrival reply = request([](RequestEvent& r) { r.makeGyroDelta(0); });
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(reply.x, 0);
    EXPECT_EQ(reply.y, 0);
    // The mediator's own answer, for a front that hands it on.
    auto* direct = new RequestEvent;
    direct->makeGyroDelta(1);
    mediator->handle(direct);
    ASSERT_TRUE(
        inbox.waitUntil([&](const std::vector<Arrival>&) { return inbox.replies(GYRO_DELTA).size() == 2; }));
    EXPECT_EQ(inbox.replies(GYRO_DELTA).at(1).x, 0);
    EXPECT_EQ(mediator->logCounter(0), 0);
    EXPECT_EQ(mediator->logCounter(1), 0);
}

TEST_F(RequestTest, TheUserAddedEventComesBeforeTheFirstReplies) {
    newClient();
    inbox.clear();
    ASSERT_TRUE(connectWithRetry());
    sendRequest([](RequestEvent& r) { r.makeUserCount(); });
    ASSERT_TRUE(inbox.waitForCount(2));
    ZuvTest::runEventsFor(100);
    const auto arrivals = inbox.all();
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals.at(0).type, ZE_USER_ADDED);
    EXPECT_EQ(arrivals.at(0).user, 0u);
    EXPECT_EQ(arrivals.at(1).kind, REPLY_EVENT);
    EXPECT_EQ(arrivals.at(1).integer, 1u); // the new connection counts its own announcement only
}

TEST_F(RequestTest, ALogKeepsItsLast250LinesAndClears) {
    Engine* engine = interactiveEngine(0);
    mediator->algUpdateLogDisplay(engine, QString());
    mediator->algUpdateLogDisplay(engine);
    EXPECT_EQ(mediator->logCounter(0), 0); // empty texts write nothing
    for (int i = 1; i <= 251; ++i)
        mediator->algUpdateLogDisplay(engine, QString("line %1").arg(i));
    QStringList lines = mediator->logLines(0);
    ASSERT_EQ(lines.size(), 250);
    EXPECT_EQ(lines.first(), "2: line 2");
    EXPECT_EQ(lines.last(), "251: line 251");
    EXPECT_EQ(requestListTexts(), lines);
    EXPECT_EQ(ui->requestList->item(0)->foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(ui->requestList->currentRow(), 249);

    // User 1 is not shown: its lines stay out of the list.
    for (int i = 1; i <= 251; ++i)
        mediator->algUpdateLogDisplay(interactiveEngine(1), QString("other %1").arg(i));
    EXPECT_EQ(mediator->logLines(1).size(), 250);
    EXPECT_EQ(requestListTexts(), lines);
    // A script engine's line goes to its user too; an unknown engine's nowhere.
    mediator->algUpdateLogDisplay(scriptEngine(1), "from the script engine");
    EXPECT_EQ(mediator->logLines(1).last(), "252: from the script engine");
    mediator->algUpdateLogDisplay(nullptr, "nobody's");
    EXPECT_EQ(mediator->logCounter(0), 251);

    ui->clearButton->click();
    EXPECT_EQ(ui->requestList->count(), 0);
    EXPECT_TRUE(mediator->logLines(0).isEmpty());
    EXPECT_EQ(mediator->logCounter(1), 252);
    mediator->algUpdateLogDisplay(engine, "after clearing");
    EXPECT_EQ(requestListTexts(), QStringList{"1: after clearing"});
    // Switching users shows the other log.
    ui->realTimePlayer->setCurrentIndex(1);
    EXPECT_EQ(requestListTexts(), mediator->logLines(1));
    EXPECT_EQ(ui->requestList->count(), 250);
}

TEST_F(RequestTest, AlgorithmEventsGoToTheEnginesUser) {
    mediator->algSendMentrixEvent(scriptEngine(1), ZE_MENTRIX_TRAINING_COMPLETED);
    mediator->algSendFaciorEvent(interactiveEngine(0), ZE_FACIOR_TRAINING_REJECTED);
    mediator->algSendMentrixEvent(nullptr, ZE_MENTRIX_TRAINING_STARTED); // unknown engine: dropped
    ASSERT_TRUE(inbox.waitUntil([&](const std::vector<Arrival>&) {
        return inbox.ofType(ENGINE_EVENT, ZE_FACIOR_EVENT).size() == 1;
    }));
    ZuvTest::runEventsFor(50);
    const auto mentrix = inbox.ofType(ENGINE_EVENT, ZE_MENTRIX_EVENT);
    ASSERT_EQ(mentrix.size(), 1u);
    EXPECT_EQ(mentrix.at(0).user, 1u);
    EXPECT_EQ(mentrix.at(0).mentrixEvent, ZE_MENTRIX_TRAINING_COMPLETED);
    EXPECT_EQ(inbox.ofType(ENGINE_EVENT, ZE_FACIOR_EVENT).at(0).faciorEvent, ZE_FACIOR_TRAINING_REJECTED);
}
