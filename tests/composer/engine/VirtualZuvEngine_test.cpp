#include "SimulatedUser.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <QElapsedTimer>

#include <cstring>
#include <string>

using namespace Zuvion::Composer;
using ZuvTest::SimulatedUser;

namespace {

class VirtualZuvEngineTest : public SimulatedUser {
protected:
    QString writeScript(const std::string& name, const std::string& document) {
        const std::string path = dir.file(name);
        ZuvTest::writeFile(path, document);
        return QString::fromStdString(path);
    }

    ZuvTest::TempDir dir;
};

bool sameRecord(const ZuvState& a, const ZuvState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

const std::string kPushAtOneSecond = "<ZML version=\"1.0\" language=\"en_US\"><sequence>"
                                     "<time value=\"1s\"><mentrix event=\"push\" value=\"0.5\"/></time>"
                                     "</sequence></ZML>";

} // namespace

// Script ticks without a frame get the default state; the interactive state
// starts as a plain ZS_Init record.
TEST_F(VirtualZuvEngineTest, NewEngineServesTheDefaultStateAndAnInitRecord) {
    EXPECT_FALSE(engine.hasScript());
    EXPECT_TRUE(engine.scriptFileName().isEmpty());
    EXPECT_EQ(engine.scriptLength(), 0u);
    EXPECT_EQ(engine.currentTick(), -1);

    for (int tick : {0, 100, -1}) {
        ZuvState state;
        std::memset(&state, 0x5A, sizeof state);
        engine.stateAtTick(&state, tick);
        EXPECT_EQ(engine.currentTick(), tick);
        EXPECT_EQ(state.signalQualityLen, 18) << tick;
        for (int channel = 0; channel < 18; ++channel)
            EXPECT_EQ(ZS_GetContactQuality(&state, channel), ZE_CQ_GOOD) << channel;
        EXPECT_EQ(ZS_MentrixGetCurrentAction(&state), 1);
        EXPECT_EQ(state.batteryLevel, -1);
        EXPECT_EQ(state.timeFromStart, 0.0f);
        EXPECT_EQ(ZS_GetHeadsetOn(&state), 0);
        ZuvState expected;
        VirtualZuvEngine::defaultZuvState(&expected);
        EXPECT_TRUE(sameRecord(state, expected));
    }

    ZuvState init;
    ZS_Init(&init);
    ZuvState interactive;
    engine.interactiveState(&interactive);
    EXPECT_TRUE(sameRecord(interactive, init));
    EXPECT_EQ(interactive.signalQualityLen, 0);

    ZuvState built = init;
    ZS_SetTimeFromStart(&built, 12.5f);
    engine.setInteractiveState(&built);
    built.batteryLevel = 3; // the engine keeps its own copy
    engine.interactiveState(&interactive);
    EXPECT_EQ(interactive.timeFromStart, 12.5f);
    EXPECT_EQ(interactive.batteryLevel, -1);
}

TEST_F(VirtualZuvEngineTest, LoadedScriptServesItsTicksFromTickMinusOne) {
    const QString path = writeScript("push.zuv", kPushAtOneSecond);
    ZuvState state;
    engine.stateAtTick(&state, 5);
    ASSERT_TRUE(engine.loadScript(path));
    EXPECT_TRUE(engine.hasScript());
    EXPECT_EQ(engine.scriptFileName(), path);
    EXPECT_EQ(engine.scriptLength(), 34u);
    EXPECT_EQ(engine.currentTick(), -1);

    engine.stateAtTick(&state, 40);
    EXPECT_EQ(engine.currentTick(), 40);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(&state), 2);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&state), 0.5f);
    engine.stateAtTick(&state, 31); // before the first key frame
    ZuvState expected;
    VirtualZuvEngine::defaultZuvState(&expected);
    EXPECT_TRUE(sameRecord(state, expected));
}

// The box goes through the prompt; a failed load leaves no script, even
// after a good one.
TEST_F(VirtualZuvEngineTest, FailedLoadPromptsAndLeavesNoScript) {
    QStringList prompts;
    engine.setPrompt([&](const QString& title, const QString& text) { prompts << title << text; });
    ASSERT_TRUE(engine.loadScript(writeScript("good.zuv", kPushAtOneSecond)));
    ZuvState state;
    engine.stateAtTick(&state, 40);

    const QString bad =
        writeScript("bad.zuv", "<ZML version=\"1.0\"><sequence><time value=\"0s\">"
                               "<mentrix event=\"bogus\" value=\"1\"/></time></sequence></ZML>");
    EXPECT_FALSE(engine.loadScript(bad));
    EXPECT_FALSE(engine.hasScript());
    EXPECT_TRUE(engine.scriptFileName().isEmpty());
    EXPECT_EQ(engine.currentTick(), 40);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts.at(0), "ZML Parse Error");
    EXPECT_TRUE(prompts.at(1).startsWith("ZML parse error on line 1, column ")) << qPrintable(prompts.at(1));

    const QString missing = QString::fromStdString(dir.file("absent.zuv"));
    EXPECT_FALSE(engine.loadScript(missing));
    EXPECT_EQ(prompts.at(3), QString("The file %1 could not be opened.").arg(missing));

    engine.setPrompt(nullptr); // without a prompt the error is logged
    const std::string log = ZuvTest::logged([&] { engine.loadScript(missing); });
    EXPECT_NE(log.find("ZML Parse Error: The file "), std::string::npos) << log;
}

// Both engines of a user read and write one profile, but each plays its own
// dialogues from its own result queues and names itself in its events.
TEST_F(VirtualZuvEngineTest, EnginesOfOneUserShareTheProfileNotTheirDialogues) {
    VirtualZuvEngine other(&mediator, &profile);
    other.algorithm()->scaleDelays(kScale);
    EXPECT_EQ(other.setParameter("mentrix", "activeActions", "6"), 0);
    QString value;
    EXPECT_EQ(engine.getParameter("mentrix", "activeActions", value), 0);
    EXPECT_EQ(value, "6");
    EXPECT_EQ(engine.setParameter("smile", "smile_range", "70"), 0);
    EXPECT_EQ(other.getParameter("smile", "smile_range", value), 0);
    EXPECT_EQ(value, "70");

    other.setTrainingResult("facior", 1);
    EXPECT_EQ(other.trainingResults("facior"), QVector<int>{1});
    EXPECT_TRUE(engine.trainingResults("facior").isEmpty());
    EXPECT_TRUE(engine.trainingResults("ntfacior").isEmpty());

    EXPECT_EQ(engine.setParameter("mentrix", "trainingControl", "1"), 0);
    ASSERT_TRUE(waitForEvents(1));
    // The other engine is still ready while this one trains.
    EXPECT_EQ(other.setParameter("mentrix", "trainingControl", "1"), 0);
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(mediator.algEvents.count("mentrix 1"), 2);
    EXPECT_EQ(mediator.algEvents.count("mentrix 2"), 2);
    EXPECT_EQ(mediator.eventEngines.count(&engine), 2);
    EXPECT_EQ(mediator.eventEngines.count(&other), 2);

    for (int run = 0; run < 2; ++run) {
        const int mark = mediator.algEvents.size();
        EXPECT_EQ(other.setParameter("ntfacior", "trainingControl", "1"), 0);
        ASSERT_TRUE(waitForEvents(mark + 2));
        EXPECT_EQ(eventsSince(mark), QStringList({"facior 1", "facior 3"})) << run;
    }
    EXPECT_EQ(other.trainingResults("facior"), QVector<int>{1});
    EXPECT_EQ(trainFacior(), "facior 2");
    other.rewindTrainingResults("facior");
    EXPECT_EQ(other.trainingResults("facior"), QVector<int>{1});
}

TEST_F(VirtualZuvEngineTest, SetProfileMovesBothEngineAndAlgorithm) {
    VirtualProfile second("Player-1");
    engine.setProfile(&second);
    EXPECT_EQ(engine.setParameter("mentrix", "activationThreshold", "9"), 0);
    EXPECT_EQ(second.value("mentrix-activationThreshold"), "9");
    EXPECT_EQ(profile.value("mentrix-activationThreshold"), "4");
}

// Once with the program's own delays: started at once, the outcome after the
// 8 s of training, and the save half a second after the accept.
TEST_F(VirtualZuvEngineTest, MentrixDialogueAtRealTiming) {
    algorithm.scaleDelays(1.0);
    EXPECT_EQ(engine.setParameter("mentrix", "trainingControl", "1"), 0);
    // At once: on the event loop's first pass, however late that comes.
    QCoreApplication::processEvents();
    ASSERT_EQ(mediator.algEvents, QStringList{"mentrix 1"});
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_GE(between(0, 1), 8000);
    EXPECT_LT(between(0, 1), 12000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(engine.setParameter("mentrix", "trainingControl", "2"), 0);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(mediator.algEvents, QStringList({"mentrix 1", "mentrix 2", "mentrix 4"}));
    EXPECT_EQ(profile.value("mentrix-trainedActions"), "1");
}
