// Script playback: one tick per 31 ms, a state sent only when it differs
// from the previous tick's, the time slider, and the end of a script.

#include "ComposerTestSupport.h"

using namespace Zuvion;
using namespace Zuvion::Composer;
using ZuvTest::Arrival;
using ZuvTest::ComposerTest;

namespace {

class PlaybackTest : public ComposerTest {
protected:
    void SetUp() override { connectClient(); }
    void play() { ui->startButton->click(); }
    bool waitForEnd() {
        return ZuvTest::runEventsUntil([this] { return ui->startButton->text() == "Start"; });
    }
    static float storedTime(const Arrival& arrival) { return arrival.state.timeFromStart; }
};

} // namespace

TEST_F(PlaybackTest, AStillScriptSendsOneStateThenNothing) {
    loadScript(dataFile("still.zuv"));
    ASSERT_EQ(scriptEngine(0)->scriptLength(), 34u);
    play();
    EXPECT_EQ(ui->startButton->text(), "Stop");
    EXPECT_FALSE(ui->tabWidget->isTabEnabled(1));
    EXPECT_FALSE(ui->zmlPlayer->isEnabled());
    ASSERT_TRUE(waitForEnd());
    heardEverythingSent();
    const auto states = inbox.states();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(storedTime(states.at(0)), 0.0f);
    EXPECT_EQ(states.at(0).state.actionLabel, 2);
    // The end shows tick 0 again and re-enables the controls.
    EXPECT_EQ(ui->timeSlider->value(), 0);
    EXPECT_TRUE(ui->tabWidget->isTabEnabled(1));
    EXPECT_TRUE(ui->zmlPlayer->isEnabled());
    EXPECT_EQ(scriptEngine(0)->currentTick(), -1);
}

TEST_F(PlaybackTest, AfterTheLastTickStartPlaysFromTheBeginning) {
    loadScript(dataFile("three_changes.zuv"));
    play();
    ASSERT_TRUE(waitForEnd());
    play();
    ASSERT_TRUE(waitForEnd());
    heardEverythingSent();
    const auto states = inbox.states();
    ASSERT_EQ(states.size(), 6u);
    const float times[] = {0.0f, 0.09375f, 0.1875f};
    for (std::size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(storedTime(states.at(i)), times[i % 3]) << i;
}

TEST_F(PlaybackTest, MovingTheSliderWhilePlayingSendsTheNextTickUnconditionally) {
    loadScript(dataFile("still.zuv"));
    play();
    ASSERT_TRUE(inbox.waitUntil([&](const std::vector<Arrival>&) { return inbox.states().size() == 1; }));
    ui->timeSlider->setValue(20); // what dragging the slider does
    ASSERT_TRUE(waitForEnd());
    heardEverythingSent();
    const auto states = inbox.states();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(storedTime(states.at(1)), 21 * 0.03125f);
    EXPECT_EQ(states.at(1).state.actionLabel, 2); // the same state as before, sent anyway
}

TEST_F(PlaybackTest, MovingTheSliderWhileIdleShowsButSendsNothing) {
    loadScript(dataFile("three_changes.zuv"));
    ui->timeSlider->setValue(4);
    EXPECT_EQ(ui->mentrix->currentText(), "Lift");
    EXPECT_DOUBLE_EQ(ui->mentrixValue->value(), 0.25);
    EXPECT_DOUBLE_EQ(ui->moodraValue4->value(), 0.75);
    // The time shown is the record's reading of tick 4's 0.125 s.
    ZuvState shown;
    ZS_Init(&shown);
    ZS_SetTimeFromStart(&shown, 0.125f);
    EXPECT_EQ(ui->curTime->text(), QString("%1").arg(static_cast<double>(ZS_GetTimeFromStart(&shown))));
    ZuvTest::runEventsFor(150);
    heardEverythingSent();
    EXPECT_TRUE(inbox.states().empty());
    // Starting now continues after the slider's tick.
    play();
    ASSERT_TRUE(waitForEnd());
    heardEverythingSent();
    const auto states = inbox.states();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(storedTime(states.at(0)), 5 * 0.03125f);
    EXPECT_EQ(storedTime(states.at(1)), 6 * 0.03125f);
}

TEST_F(PlaybackTest, StopEndsPlaybackWhereItIs) {
    loadScript(dataFile("every_tick.zuv"));
    play();
    ASSERT_TRUE(inbox.waitUntil([&](const std::vector<Arrival>&) { return inbox.states().size() >= 3; }));
    ui->startButton->click();
    EXPECT_EQ(ui->startButton->text(), "Start");
    heardEverythingSent();
    const std::size_t sent = inbox.states().size();
    ZuvTest::runEventsFor(300);
    EXPECT_EQ(inbox.states().size(), sent);
    EXPECT_GT(ui->timeSlider->value(), 0);
}

TEST_F(PlaybackTest, AnEmptyScriptSendsTheDefaultStateOnceAndStops) {
    loadScript(dataFile("empty.zuv"));
    EXPECT_TRUE(scriptEngine(0)->hasScript());
    EXPECT_EQ(scriptEngine(0)->scriptLength(), 0u);
    EXPECT_EQ(ui->timeSlider->maximum(), 0);
    EXPECT_EQ(ui->maxTimeSliderLabel->text(), "0");
    play();
    ASSERT_TRUE(waitForEnd());
    heardEverythingSent();
    const auto states = inbox.states();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states.at(0).state.signalQualityLen, 18);
    EXPECT_EQ(states.at(0).state.signalQualityData[9], 4);
    EXPECT_EQ(states.at(0).state.actionLabel, 1);
}

TEST_F(PlaybackTest, TheOtherPlayerPlaysItsOwnScriptAndIsAnnounced) {
    ui->tabWidget->setCurrentIndex(0);
    ui->zmlPlayer->setCurrentIndex(1);
    ASSERT_TRUE(inbox.waitUntil(
        [&](const std::vector<Arrival>&) { return inbox.ofType(ENGINE_EVENT, ZE_USER_ADDED).size() == 2; }));
    loadScript(dataFile("still.zuv"));
    EXPECT_TRUE(scriptEngine(1)->hasScript());
    EXPECT_FALSE(scriptEngine(0)->hasScript());
    play();
    ASSERT_TRUE(waitForEnd());
    heardEverythingSent();
    ASSERT_EQ(inbox.states().size(), 1u);
    EXPECT_EQ(inbox.states().at(0).user, 1u);
    ui->zmlPlayer->setCurrentIndex(0);
    // Player 0 has no script.
    EXPECT_FALSE(ui->startButton->isEnabled());
    EXPECT_FALSE(ui->timeSlider->isEnabled());
}
