#include "SimulatedUser.h"
#include "support/CapturedLog.h"

#include <QElapsedTimer>

#include <cmath>

using namespace Zuvion::Composer;
using ZuvTest::runEventsFor;

namespace {

class VirtualAlgorithmTest : public ZuvTest::SimulatedUser {};

// The longest scaled dialogue delay, with room to spare: waiting this long
// shows that a silenced timer did nothing.
constexpr int kQuiet = 300;

} // namespace

// The mask is checked as it will be read back: 4294967295 (a value of -1 on
// the wire) is refused, not stored as every action.
TEST_F(VirtualAlgorithmTest, ActiveActionMaskIsCheckedAsItIsReadBack) {
    const struct {
        const char* mask;
        int code;
        const char* log;
    } cases[] = {
        {"1", 774, "[MtxResult] Error : Invalid active action(s)."},
        {"16384", 774, "[MtxResult] Error : Invalid active action(s)."},
        {"4294967295", 774, "[MtxResult] Error : Invalid active action(s)."},
        {"62", 775, "[MtxResult] Error : Max active actions reached."},
    };
    for (const auto& c : cases) {
        const int mark = mediator.logTexts.size();
        EXPECT_EQ(mentrix("activeActions", c.mask), c.code) << c.mask;
        EXPECT_EQ(logSince(mark), QStringList{c.log}) << c.mask;
        EXPECT_EQ(profile.value("mentrix-activeActions"), "2") << c.mask;
    }
    EXPECT_EQ(mentrix("activeActions", "30"), 0);
    EXPECT_EQ(algorithm.activeActions(), 30u);
    EXPECT_EQ(algorithm.activeActionCount(), 4);
    EXPECT_EQ(mentrix("maxActiveActions", "5"), 1); // not settable on this path
    profile.setValue("mentrix-maxActiveActions", "5");
    EXPECT_EQ(mentrix("activeActions", "62"), 0);
    EXPECT_EQ(mentrix("activeActions", "0"), 0);
    EXPECT_EQ(algorithm.activeActionCount(), 0);
}

TEST_F(VirtualAlgorithmTest, StartNeedsAnActiveOrNeutralActionAndAnExactControlText) {
    profile.setValue("mentrix-trainingAction", "4"); // the mask is 2
    EXPECT_EQ(mentrix("trainingControl", "1"), 772);
    EXPECT_EQ(mediator.logTexts, QStringList{"[MtxResult] Error: received unexpected training action."});
    for (const char* control : {"1.0", "6", "", "01"}) {
        EXPECT_EQ(mentrix("trainingControl", control), 773) << control;
        EXPECT_EQ(mediator.logTexts.last(), "[MtxResult] Error: received unexpected training request.");
    }
    EXPECT_EQ(profile.value("mentrix-trainingControl"), "0"); // refusals store nothing
    runEventsFor(kQuiet);
    EXPECT_TRUE(mediator.algEvents.isEmpty());

    EXPECT_EQ(mentrix("trainingAction", "1"), 0); // neutral is always allowed
    EXPECT_EQ(trainMentrix(), "mentrix 2");
}

// A whole dialogue: the exact log, the events with their spacing, and the
// trained action saved; early accepts are refused.
TEST_F(VirtualAlgorithmTest, MentrixTrainingIsAcceptedAndSaved) {
    EXPECT_EQ(mentrix("trainingAction", "2"), 0);
    EXPECT_EQ(mentrix("trainingControl", "1"), 0);
    EXPECT_EQ(profile.value("mentrix-trainingControl"), "1");
    EXPECT_EQ(mentrix("trainingControl", "2"), 773); // the start is still pending
    EXPECT_EQ(mentrix("trainingControl", "1"), 773);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(mentrix("trainingControl", "2"), 773); // training
    EXPECT_EQ(mentrix("trainingControl", "4"), 773);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_GE(between(0, 1), 80);
    QElapsedTimer accepted;
    accepted.start();
    EXPECT_EQ(mentrix("trainingControl", "2"), 0);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_GE(accepted.elapsed(), 5);

    EXPECT_EQ(mediator.algEvents, QStringList({"mentrix 1", "mentrix 2", "mentrix 4"}));
    EXPECT_EQ(mediator.eventEngines, QList<VirtualZuvEngine*>({&engine, &engine, &engine}));
    EXPECT_EQ(mediator.poppedResults, QStringList{"mentrix"});
    const QString unexpected = "[MtxResult] Error: received unexpected training request.";
    EXPECT_EQ(
        mediator.logTexts,
        QStringList({"[MtxResult] Resetting Mentrix flags for training.", unexpected, unexpected,
                     "[MtxResult] Sending \"training started\".", unexpected, unexpected,
                     "[MtxResult] Sending \"sufficient training data received\".",
                     "[MtxResult] Sending \"training data saved\".", "[MtxResult] Ready for training."}));
    EXPECT_EQ(profile.value("mentrix-trainedActions"), "2");
    EXPECT_EQ(profile.value("mentrix-trainingControl"), "0");
    EXPECT_EQ(profile.value("mentrix-trainingAction"), "1");
}

TEST_F(VirtualAlgorithmTest, ResultQueueDecidesEachTraining) {
    EXPECT_EQ(trainMentrix(), "mentrix 2"); // an empty queue: enough data
    EXPECT_EQ(trainMentrix(), "mentrix 2");
    EXPECT_EQ(logSince(mediator.logTexts.size() - 2),
              QStringList({"[MtxResult] Sending \"training rejected\".", "[MtxResult] Ready for training."}));

    algorithm.setTrainingResults("mentrix", {0, 1});
    EXPECT_EQ(algorithm.trainingResults("mentrix"), QVector<int>({0, 1}));
    EXPECT_EQ(trainMentrix(), "mentrix 2");
    EXPECT_EQ(algorithm.trainingResults("mentrix"), QVector<int>({1}));
    const int mark = mediator.logTexts.size();
    EXPECT_EQ(trainMentrix(), "mentrix 3");
    EXPECT_EQ(logSince(mark).mid(2),
              QStringList({"[MtxResult] Sending \"insufficient training data received\".",
                           "[MtxResult] Ready for training."}));
    EXPECT_TRUE(algorithm.trainingResults("mentrix").isEmpty());
    EXPECT_EQ(trainMentrix(), "mentrix 2");
    algorithm.rewindTrainingResults("mentrix");
    EXPECT_EQ(algorithm.trainingResults("mentrix"), QVector<int>({0, 1}));

    algorithm.pushTrainingResult("mentrix", 1);
    EXPECT_EQ(trainMentrix(), "mentrix 3");
    EXPECT_EQ(trainMentrix(), "mentrix 3");
    EXPECT_EQ(algorithm.trainingResults("mentrix"), QVector<int>({1}));
    algorithm.pushTrainingResult("mentrix", 0);
    EXPECT_EQ(trainMentrix(), "mentrix 2");

    // Each suite has its own queue; other words name none.
    EXPECT_TRUE(algorithm.trainingResults("facior").isEmpty());
    algorithm.setTrainingResults("moodra", {1});
    EXPECT_TRUE(algorithm.trainingResults("moodra").isEmpty());
    EXPECT_EQ(mediator.poppedResults.count("mentrix"), 8);
}

TEST_F(VirtualAlgorithmTest, ResetDuringATrainingSilencesItsCompletion) {
    EXPECT_EQ(mentrix("trainingControl", "1"), 0);
    ASSERT_TRUE(waitForEvents(1));
    const int mark = mediator.logTexts.size();
    EXPECT_EQ(mentrix("trainingControl", "5"), 0);
    EXPECT_EQ(logSince(mark),
              QStringList({"[MtxResult] Ready for training.", "[MtxResult] Sending \"training aborted\"."}));
    EXPECT_EQ(profile.value("mentrix-trainingControl"), "5");
    runEventsFor(kQuiet);
    EXPECT_EQ(mediator.algEvents, QStringList({"mentrix 1", "mentrix 7"}));

    EXPECT_EQ(trainMentrix(), "mentrix 2"); // the next training is not silenced
    EXPECT_EQ(mediator.algEvents.count("mentrix 2"), 1);
}

// A reset before the start's own timer has fired cancels the start, and a
// second start while one is pending is refused: one start, one training.
TEST_F(VirtualAlgorithmTest, ResetCancelsAStartThatIsStillPending) {
    EXPECT_EQ(mentrix("trainingControl", "1"), 0);
    EXPECT_EQ(mentrix("trainingControl", "5"), 0);
    runEventsFor(kQuiet);
    EXPECT_EQ(mediator.algEvents, QStringList({"mentrix 7"}));

    EXPECT_EQ(mentrix("trainingControl", "1"), 0);
    EXPECT_EQ(mentrix("trainingControl", "5"), 0);
    EXPECT_EQ(mentrix("trainingControl", "1"), 0);
    ASSERT_TRUE(waitForEvents(4));
    runEventsFor(kQuiet);
    EXPECT_EQ(mediator.algEvents, QStringList({"mentrix 7", "mentrix 7", "mentrix 1", "mentrix 2"}));
}

TEST_F(VirtualAlgorithmTest, EraseWaitsForReadyAndClearsTheTrainingActionBit) {
    profile.setValue("mentrix-trainedActions", "7");
    EXPECT_EQ(mentrix("trainingControl", "1"), 0);
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(mentrix("trainingControl", "4"), 773);
    EXPECT_EQ(mentrix("trainingControl", "5"), 0);
    EXPECT_EQ(mentrix("trainingAction", "2"), 0);
    EXPECT_EQ(mentrix("trainingControl", "4"), 0);
    EXPECT_EQ(mentrix("trainingControl", "4"), 773); // erase pending
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(mediator.algEvents.last(), "mentrix 5");
    EXPECT_EQ(profile.value("mentrix-trainedActions"), "5");
    EXPECT_EQ(
        logSince(mediator.logTexts.size() - 2),
        QStringList({"[MtxResult] Sending \"training data erased\".", "[MtxResult] Ready for training."}));
}

TEST_F(VirtualAlgorithmTest, AutoSamplingEndsBeforeATrainingStarts) {
    EXPECT_EQ(mentrix("autoSamplingNeutral", "0"), 773);
    EXPECT_EQ(mediator.logTexts,
              QStringList{"[MtxResult] Error: received unexpected auto-sampling request."});
    EXPECT_FALSE(profile.contains("mentrix-autoSamplingNeutral"));
    EXPECT_EQ(mentrix("autoSamplingNeutral", "1"), 0);
    EXPECT_EQ(mediator.logTexts.last(), "[MtxResult] Auto-sampling started.");
    EXPECT_EQ(profile.value("mentrix-autoSamplingNeutral"), "1");
    EXPECT_EQ(mentrix("autoSamplingNeutral", "1"), 773);

    EXPECT_EQ(mentrix("trainingControl", "1"), 0);
    EXPECT_EQ(mediator.algEvents, QStringList{"mentrix 8"}); // at once
    EXPECT_EQ(profile.value("mentrix-trainedActions"), "1");
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(mediator.algEvents.at(1), "mentrix 1");
    EXPECT_EQ(mentrix("autoSamplingNeutral", "0"), 773); // the training ended it

    EXPECT_EQ(mentrix("trainingControl", "5"), 0);
    EXPECT_EQ(mentrix("autoSamplingNeutral", "1"), 0);
    const int mark = mediator.algEvents.size();
    EXPECT_EQ(mentrix("autoSamplingNeutral", "0"), 0);
    EXPECT_EQ(mediator.algEvents.size(), mark); // completes after a delay
    ASSERT_TRUE(waitForEvents(mark + 1));
    EXPECT_EQ(mediator.algEvents.last(), "mentrix 8");
    EXPECT_EQ(mediator.logTexts.last(), "[MtxResult] Sending \"auto-sampling completed\".");
}

TEST_F(VirtualAlgorithmTest, SignatureRebuildReportsTheLevel) {
    QList<int> levels;
    QObject::connect(&engine, &VirtualZuvEngine::mentrixLevelChanged, [&](VirtualZuvEngine* from, int level) {
        EXPECT_EQ(from, &engine);
        levels << level;
    });
    EXPECT_EQ(mentrix("rebuildSignature", "0"), 0);
    EXPECT_FALSE(profile.contains("mentrix-rebuildSignature"));
    runEventsFor(kQuiet);
    EXPECT_TRUE(mediator.algEvents.isEmpty());

    EXPECT_EQ(mentrix("activeActions", "6"), 0);
    EXPECT_EQ(mentrix("rebuildSignature", "1"), 0);
    EXPECT_EQ(profile.value("mentrix-rebuildSignature"), "1");
    EXPECT_TRUE(levels.isEmpty());
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(mediator.algEvents, QStringList{"mentrix 9"});
    EXPECT_EQ(levels, QList<int>{2});
    EXPECT_EQ(profile.value("mentrix-rebuildSignature"), "0");
    EXPECT_EQ(mediator.logTexts, QStringList{"[MtxResult] Sending \"level updated\"."});
}

// The overall rating averages the active actions' ratings, and is 0, not
// 0/0, when no action is active.
TEST_F(VirtualAlgorithmTest, OverallRatingAveragesTheActiveActions) {
    EXPECT_EQ(mentrix("activeActions", "6"), 0);
    algorithm.setActionRating(2, 0.5);
    double overall = -1;
    algorithm.overallSkillRating(overall);
    EXPECT_DOUBLE_EQ(overall, 0.25); // action 4 still rates 0
    algorithm.setActionRating(4, 0.25);
    algorithm.overallSkillRating(overall);
    EXPECT_DOUBLE_EQ(overall, 0.375);
    EXPECT_EQ(profile.value("mentrix-overallSkillRating"), "0.375");
    algorithm.setActionRating(8, 2.0 / 3.0); // not active: no new average
    EXPECT_EQ(profile.value("mentrix-actionRating8"), "0.666667");
    EXPECT_EQ(profile.value("mentrix-overallSkillRating"), "0.375");
    double rating = 0;
    algorithm.actionRating(8, rating);
    EXPECT_DOUBLE_EQ(rating, 0.666667);

    EXPECT_EQ(mentrix("activeActions", "0"), 0);
    EXPECT_EQ(profile.value("mentrix-overallSkillRating"), "0.375"); // the mask alone changes nothing
    EXPECT_EQ(mentrix("rebuildSignature", "1"), 0);
    ASSERT_TRUE(waitForEvents(1));
    algorithm.overallSkillRating(overall);
    EXPECT_FALSE(std::isnan(overall));
    EXPECT_EQ(overall, 0.0);
    EXPECT_EQ(profile.value("mentrix-overallSkillRating"), "0");
}

TEST_F(VirtualAlgorithmTest, MentrixParametersAreCheckedByName) {
    const struct {
        const char* name;
        const char* value;
        int code;
        const char* log; // empty: no user log line
    } sets[] = {
        {"enableCachedClassifiers", "2", 770, "[MtxResult] Invalid signature cache parameter."},
        {"enableCachedClassifiers", "0", 0, "[MtxResult] Disable signature caching."},
        {"enableCachedClassifiers", "1", 0, "[MtxResult] Enable signature caching."},
        {"maxCachedClassifiers", "-1", 769, "[MtxResult] Invalid signature cache parameter."},
        {"maxCachedClassifiers", "5", 0, "[MtxResult] Setting signature cache size."},
        {"action3Threshold", "9", 0, ""},
        {"activationThreshold", "7", 0, ""},
        {"trainingTimeInSec", "1", 1, ""},
        {"overallSkillRating", "1", 1, ""},
        {"actionRating2", "1", 1, ""},
    };
    for (const auto& s : sets) {
        const int mark = mediator.logTexts.size();
        EXPECT_EQ(mentrix(s.name, s.value), s.code) << s.name << " " << s.value;
        EXPECT_EQ(logSince(mark), *s.log ? QStringList{s.log} : QStringList()) << s.name;
    }
    const struct {
        const char* name;
        int code;
        const char* value;
    } gets[] = {
        {"maxCachedClassifiers", 0, "5"}, {"enableCachedClassifiers", 0, "1"}, {"action3Threshold", 0, "9"},
        {"activationThreshold", 0, "7"},  {"trainingTimeInSec", 0, "8"},       {"actionRating8192", 0, "0"},
        {"rebuildSignature", 1, ""},      {"autoSamplingNeutral", 1, ""},
    };
    for (const auto& g : gets) {
        QString value = "stale";
        EXPECT_EQ(engine.getParameter("mentrix", g.name, value), g.code) << g.name;
        EXPECT_EQ(value, g.value) << g.name;
    }
    const std::string log = ZuvTest::logged([&] { mentrix("bogus", "1"); });
    EXPECT_NE(
        log.find("Error in VirtualAlgorithm::mtxSetAlgorithmParameter() : unsupported parameter [bogus]"),
        std::string::npos)
        << log;
}

TEST_F(VirtualAlgorithmTest, MoodraAndUnknownSuiteWordsAnswerZeroAndTouchNothing) {
    const int keys = profile.keyCount();
    for (const char* suite : {"moodra", "excitement", "", "facior", "Mentrix", "MENTRIX"}) {
        EXPECT_EQ(engine.setParameter(suite, "activeActions", "30"), 0) << suite;
        QString value = "kept";
        EXPECT_EQ(engine.getParameter(suite, "activeActions", value), 0) << suite;
        EXPECT_EQ(value, "kept") << suite;
    }
    EXPECT_EQ(profile.keyCount(), keys);
    EXPECT_EQ(profile.value("mentrix-activeActions"), "2");
    EXPECT_TRUE(mediator.logTexts.isEmpty());
}

// Facior: 2 s to start, 8 s of training, 1.5 s to save (scaled); refusals
// only log and still answer 0.
TEST_F(VirtualAlgorithmTest, FaciorTrainingIsAcceptedAndSaved) {
    EXPECT_EQ(facior("trainingExpression", "2"), 0);
    EXPECT_EQ(profile.value("ntfacior-trainingExpression"), "2");
    QElapsedTimer started;
    started.start();
    EXPECT_EQ(facior("trainingControl", "1"), 0);
    EXPECT_EQ(facior("trainingControl", "1"), 0); // refused, logged
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_GE(started.elapsed(), 20);
    EXPECT_EQ(facior("trainingControl", "2"), 0); // before the completion: refused
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_GE(between(0, 1), 80);
    QElapsedTimer accepted;
    accepted.start();
    EXPECT_EQ(facior("trainingControl", "2"), 0);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_GE(accepted.elapsed(), 15);

    EXPECT_EQ(mediator.algEvents, QStringList({"facior 1", "facior 2", "facior 4"}));
    EXPECT_EQ(mediator.poppedResults, QStringList{"facior"});
    const QString unexpected = "[FcrResult] Error: received unexpected training request.";
    EXPECT_EQ(mediator.logTexts, QStringList({"[FcrResult] Resetting Facior flags for training.", unexpected,
                                              "[FcrResult] Sending \"training started.\"", unexpected,
                                              "[FcrResult] Sending \"sufficient training data received.\"",
                                              "[FcrResult] Sending \"training data saved.\"",
                                              "[FcrResult] Ready for training."}));
    EXPECT_EQ(profile.value("ntfacior-trainedActions"), "2");
    EXPECT_EQ(profile.value("ntfacior-trainedSigEnabled"), "0"); // no neutral yet
    EXPECT_FALSE(profile.contains("ntfacior-trainingControl"));  // controls are not stored

    EXPECT_EQ(facior("trainingExpression", "1"), 0);
    EXPECT_EQ(trainFacior(), "facior 2");
    EXPECT_EQ(profile.value("ntfacior-trainedActions"), "3");
    EXPECT_EQ(profile.value("ntfacior-trainedSigEnabled"), "1");

    profile.setValue("ntfacior-useUniversalSig", "0");
    EXPECT_EQ(facior("trainingExpression", "2"), 0);
    EXPECT_EQ(facior("trainingControl", "4"), 0);
    const int mark = mediator.algEvents.size();
    ASSERT_TRUE(waitForEvents(mark + 1));
    EXPECT_EQ(mediator.algEvents.last(), "facior 5");
    EXPECT_EQ(profile.value("ntfacior-trainedActions"), "1");
    EXPECT_EQ(profile.value("ntfacior-useUniversalSig"), "1");
    EXPECT_EQ(profile.value("ntfacior-trainedSigEnabled"), "0");
    EXPECT_EQ(
        mediator.logTexts.mid(mediator.logTexts.size() - 2),
        QStringList({"[FcrResult] Sending \"training data erased.\"", "[FcrResult] Ready for training."}));
}

// A reset after a finished completion raises no skip, so the next training
// still completes; a reset during the training silences that completion.
TEST_F(VirtualAlgorithmTest, FaciorResetSilencesOnlyATimerStillPending) {
    EXPECT_EQ(facior("trainingControl", "1"), 0);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(mediator.algEvents.last(), "facior 2");
    int mark = mediator.logTexts.size();
    EXPECT_EQ(facior("trainingControl", "5"), 0);
    EXPECT_EQ(logSince(mark), QStringList({"[FcrResult] Ready for training.",
                                           "[FcrResult] Sending \"training flags reset.\""}));
    EXPECT_EQ(trainFacior(), "facior 2");

    mark = mediator.algEvents.size();
    EXPECT_EQ(facior("trainingControl", "1"), 0);
    ASSERT_TRUE(waitForEvents(mark + 1));
    EXPECT_EQ(facior("trainingControl", "5"), 0);
    runEventsFor(kQuiet);
    EXPECT_EQ(eventsSince(mark), QStringList({"facior 1", "facior 7"}));
    EXPECT_EQ(trainFacior(), "facior 2");

    EXPECT_EQ(facior("trainingControl", "1"), 0);
    EXPECT_EQ(facior("trainingControl", "5"), 0); // during the start delay
    runEventsFor(kQuiet);
    EXPECT_EQ(mediator.algEvents.last(), "facior 7");
}

TEST_F(VirtualAlgorithmTest, FaciorRejectAndFailedTraining) {
    EXPECT_EQ(facior("trainingControl", "1"), 0);
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(facior("trainingControl", "3"), 0);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(mediator.algEvents.last(), "facior 6");
    EXPECT_EQ(
        mediator.logTexts.mid(mediator.logTexts.size() - 2),
        QStringList({"[FcrResult] Ready for training.", "[FcrResult] Sending \"training data rejected.\""}));

    engine.setTrainingResult("facior", 1);
    EXPECT_EQ(trainFacior(), "facior 3");
    EXPECT_EQ(mediator.logTexts.mid(mediator.logTexts.size() - 2),
              QStringList({"[FcrResult] Sending \"insufficient training data received.\"",
                           "[FcrResult] Ready for training."}));
    EXPECT_EQ(profile.value("ntfacior-trainedActions"), "0");

    // A text that is no control is stored like any other parameter.
    EXPECT_EQ(facior("trainingControl", "7"), 0);
    EXPECT_EQ(profile.value("ntfacior-trainingControl"), "7");
}

TEST_F(VirtualAlgorithmTest, FaciorParametersAreStoredUnderTheirSuiteWord) {
    EXPECT_EQ(engine.setParameter("smile", "smile_sensitivity", "700"), 0);
    EXPECT_EQ(engine.setParameter("blinkWinkG3", "blink_sensitivity", "12"), 0);
    EXPECT_EQ(engine.setParameter("he", "anything", "3"), 0);
    EXPECT_EQ(profile.value("smile-smile_sensitivity"), "700");
    EXPECT_EQ(profile.value("blinkWinkG3-blink_sensitivity"), "12");
    EXPECT_EQ(profile.value("he-anything"), "3");
    QString value;
    EXPECT_EQ(engine.getParameter("wink", "wink_sensitivity", value), 0);
    EXPECT_EQ(value, "999");
    EXPECT_EQ(engine.getParameter("EyeMovement", "unknown", value), 0);
    EXPECT_EQ(value, "");
    EXPECT_TRUE(profile.contains("EyeMovement-unknown"));
}

// The flag stays up for the whole time after the last set, then falls and
// stays down; nothing goes into the profile.
TEST_F(VirtualAlgorithmTest, CalibrationFlagFallsAFullPeriodAfterTheLastSet) {
    algorithm.scaleDelays(0.05); // 500 ms
    auto flag = [&](const char* suite) {
        QString value;
        EXPECT_EQ(engine.getParameter(suite, "calibrate_flag", value), 0);
        return value;
    };
    EXPECT_EQ(flag("smile"), "0");
    EXPECT_EQ(engine.setParameter("smile", "calibrate_flag", "1"), 0);
    EXPECT_EQ(flag("smile"), "1");
    EXPECT_EQ(flag("eyebrow"), "0");
    runEventsFor(250);
    // Started before the set, which starts the half second again.
    QElapsedTimer sinceLastSet;
    sinceLastSet.start();
    EXPECT_EQ(engine.setParameter("smile", "calibrate_flag", "1"), 0);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return flag("smile") == "0"; }));
    EXPECT_GE(sinceLastSet.elapsed(), 500);
    runEventsFor(700);
    EXPECT_EQ(flag("smile"), "0");

    EXPECT_EQ(engine.setParameter("eyebrow", "calibrate_flag", "0"), 0);
    EXPECT_EQ(flag("eyebrow"), "1");
    EXPECT_FALSE(profile.contains("smile-calibrate_flag"));
    EXPECT_FALSE(profile.contains("eyebrow-calibrate_flag"));
}
