// The simulator as a client sees it: a real RemoteZuvEventClient on its own
// thread, connected over loopback to the real window and front, receives
// the states a script plays and runs a Mentrix training.

#include "ComposerTestSupport.h"

#include <iostream>

using namespace Zuvion;
using namespace Zuvion::Composer;
using ZuvTest::Arrival;
using ZuvTest::ComposerTest;

namespace {

class EndToEndTest : public ComposerTest {
protected:
    void SetUp() override { connectClient(); }
    bool waitForPlaybackEnd() {
        return ZuvTest::runEventsUntil([this] { return ui->startButton->text() == "Start"; });
    }
    std::vector<int> mentrixEvents() const {
        std::vector<int> codes;
        for (const Arrival& a : inbox.ofType(ENGINE_EVENT, ZE_MENTRIX_EVENT))
            codes.push_back(a.mentrixEvent);
        return codes;
    }
    void expectFixedFields(const ZuvState& s) {
        EXPECT_EQ(s.wirelessSignalStrength, 1.0f);
        EXPECT_EQ(s.batteryLevel, 4);
        EXPECT_EQ(s.headsetOn, 1);
        for (int flag : {s.isEyeLidActive, s.isEyeMovementActive, s.isUpperFaceActive, s.isLowerFaceActive,
                         s.isExcitementActive, s.isEngagementBoredomActive, s.isMeditationActive,
                         s.isFrustrationActive, s.isActive})
            EXPECT_EQ(flag, 1);
        EXPECT_EQ(s.signalQualityLen, 18);
        for (int channel = 0; channel < 18; ++channel)
            EXPECT_EQ(s.signalQualityData[channel], 4);
    }
};

} // namespace

// three_changes.zuv: push 0.5 at 0s; lift 0.25 with meditation 0.75 at 0s3t;
// smile 1 at 0s6t; eight ticks in all.
TEST_F(EndToEndTest, AClientReceivesTheScriptsStatesAndTrainsMentrix) {
    // The user-added event came first, for user 0.
    ASSERT_FALSE(inbox.all().empty());
    EXPECT_EQ(inbox.all().front().type, ZE_USER_ADDED);
    EXPECT_EQ(inbox.all().front().user, 0u);

    loadScript(dataFile("three_changes.zuv"));
    ASSERT_TRUE(dialogs.criticalTexts.isEmpty());
    ui->startButton->click();
    ASSERT_TRUE(waitForPlaybackEnd());
    heardEverythingSent();

    const auto states = inbox.states();
    ASSERT_EQ(states.size(), 3u);
    const ZuvState& first = states.at(0).state;
    const ZuvState& second = states.at(1).state;
    const ZuvState& third = states.at(2).state;
    for (const Arrival& a : states) {
        EXPECT_EQ(a.user, 0u);
        expectFixedFields(a.state);
    }
    EXPECT_EQ(first.timeFromStart, 0.0f);
    EXPECT_EQ(first.actionLabel, 2);
    EXPECT_EQ(first.actionPower, 0.5f);
    EXPECT_EQ(first.meditationScore, 0.0f);
    EXPECT_EQ(first.lowerFaceType, 0);

    EXPECT_EQ(second.timeFromStart, 0.09375f);
    EXPECT_EQ(second.actionLabel, 8);
    EXPECT_EQ(second.actionPower, 0.25f);
    EXPECT_EQ(second.meditationScore, 0.75f);
    EXPECT_EQ(second.instScaledSwp, 0.0f);
    EXPECT_EQ(second.frustrationScore2, 0.0f);
    EXPECT_EQ(second.lowerFaceType, 0);

    EXPECT_EQ(third.timeFromStart, 0.1875f);
    EXPECT_EQ(third.actionLabel, 8);
    EXPECT_EQ(third.actionPower, 0.25f);
    EXPECT_EQ(third.meditationScore, 0.75f);
    EXPECT_EQ(third.lowerFaceType, 128);
    EXPECT_EQ(third.lowerFacePower, 1.0f);

    // A Mentrix training of Push, the delays at a tenth (800 ms of training).
    for (Engine* engine : engines())
        engine->algorithm()->scaleDelays(0.1);
    EXPECT_EQ(request([](RequestEvent& r) { r.makeSetParameter(0, "mentrix-trainingAction", 2.0f); }).code,
              0);
    const qint64 askedMs = inbox.nowMs();
    EXPECT_EQ(request([](RequestEvent& r) { r.makeSetParameter(0, "mentrix-trainingControl", 1.0f); }).code,
              0);
    ASSERT_TRUE(inbox.waitUntil([this](const std::vector<Arrival>&) { return mentrixEvents().size() >= 2; }));
    const auto training = inbox.ofType(ENGINE_EVENT, ZE_MENTRIX_EVENT);
    EXPECT_EQ(mentrixEvents(),
              std::vector<int>({ZE_MENTRIX_TRAINING_STARTED, ZE_MENTRIX_TRAINING_SUCCEEDED}));
    // Timed from the asking: a start that arrives late would shorten the
    // span between the two arrivals on a busy machine.
    EXPECT_GE(training.at(1).arrivedMs - askedMs, 750);
    EXPECT_EQ(request([](RequestEvent& r) { r.makeSetParameter(0, "mentrix-trainingControl", 2.0f); }).code,
              0);
    ASSERT_TRUE(inbox.waitUntil([this](const std::vector<Arrival>&) { return mentrixEvents().size() >= 3; }));
    EXPECT_EQ(mentrixEvents().back(), ZE_MENTRIX_TRAINING_COMPLETED);
    EXPECT_FLOAT_EQ(request([](RequestEvent& r) { r.makeGetParameter(0, "mentrix-trainedActions"); }).value,
                    2.0f);

    const QString log = requestListTexts().join('\n');
    for (const char* line :
         {"[Request] MENTRIX_SET.", "[Request] MENTRIX_START.", "[Request] MENTRIX_ACCEPT.",
          "[Request] MENTRIX_GET.", "[MtxResult] Sending \"training data saved\"."})
        EXPECT_TRUE(log.contains(line)) << line;

    // Closing the window ends the client's connection, without a
    // user-removed event.
    ASSERT_TRUE(inbox.errors().empty());
    window->close();
    window.reset();
    EXPECT_TRUE(ZuvTest::runEventsUntil([this] { return !inbox.errors().empty(); }));
    EXPECT_TRUE(inbox.ofType(ENGINE_EVENT, ZE_USER_REMOVED).empty());
}

// Every tick of every_tick.zuv differs, so every tick is sent: the spacing
// of the arrivals is the playback period (31 ms, restarted after each tick).
TEST_F(EndToEndTest, PlaybackRateOfAScriptThatChangesEveryTick) {
    loadScript(dataFile("every_tick.zuv"));
    ASSERT_EQ(scriptEngine(0)->scriptLength(), 65u);
    ui->startButton->click();
    ASSERT_TRUE(waitForPlaybackEnd());
    heardEverythingSent();
    const auto states = inbox.states();
    ASSERT_EQ(states.size(), 64u);
    for (std::size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(states.at(i).state.timeFromStart, static_cast<float>(i) * 0.03125f) << i;
    const double spanMs = static_cast<double>(states.back().arrivedMs - states.front().arrivedMs);
    const double periodMs = spanMs / static_cast<double>(states.size() - 1);
    const double ticksPerSecond = 1000.0 / periodMs;
    RecordProperty("playback_period_ms", QString::number(periodMs, 'f', 2).toStdString());
    RecordProperty("playback_ticks_per_second", QString::number(ticksPerSecond, 'f', 2).toStdString());
    std::cout << "playback: " << states.size() << " ticks, " << periodMs << " ms per tick, " << ticksPerSecond
              << " ticks per second (script time: 32 ticks per second)\n";
}
