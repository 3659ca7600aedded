// Interactive states: composed in the Detection and Contact Quality tabs,
// sent with "Send" or by Auto Repeat, with the long-term excitement derived
// from the short-term value.

#include "ComposerTestSupport.h"

#include <QTest>

using namespace Zuvion;
using namespace Zuvion::Composer;
using ZuvTest::Arrival;
using ZuvTest::ComposerTest;

namespace {

class InteractiveTest : public ComposerTest {
protected:
    void SetUp() override { connectClient(); }
    // One click on "Send"; the state it sent.
    ZuvState send() {
        const std::size_t before = inbox.states().size();
        ui->actionButton->click();
        EXPECT_TRUE(
            inbox.waitUntil([&](const std::vector<Arrival>&) { return inbox.states().size() > before; }));
        const auto states = inbox.states();
        return states.size() > before ? states.at(before).state : ZuvState{};
    }
    static bool allLevelsAre(const ZuvState& state, int level) {
        for (int i = 0; i < 18; ++i) {
            if (state.signalQualityData[i] != level)
                return false;
        }
        return state.signalQualityLen == 18;
    }
};

} // namespace

TEST_F(InteractiveTest, SendComposesTheStateFromTheDetectionTab) {
    ui->mentrix->setCurrentIndex(3); // Lift
    ui->mentrixValue->setValue(0.6);
    ui->upperFace->setCurrentIndex(1); // Furrow
    ui->upperFaceValue->setValue(0.3);
    ui->lowerFace->setCurrentIndex(4); // Laugh
    ui->lowerFaceValue->setValue(0.9);
    ui->moodraValue3->setValue(0.2);
    ui->moodraValue4->setValue(0.7);
    ui->moodraValue5->setValue(0.5);
    ui->batteryLevelCombo->setCurrentIndex(2);
    ui->generalSettingsCombo->setCurrentIndex(2); // dead sensors, overridden on this tab
    const ZuvState state = send();
    EXPECT_EQ(state.actionLabel, 8);
    EXPECT_FLOAT_EQ(state.actionPower, 0.6f);
    EXPECT_EQ(state.upperFaceType, 64);
    EXPECT_FLOAT_EQ(state.upperFacePower, 0.3f);
    EXPECT_EQ(state.lowerFaceType, 512);
    EXPECT_FLOAT_EQ(state.lowerFacePower, 0.9f);
    EXPECT_FLOAT_EQ(ZS_MoodraGetEngagementBoredomScore(&state), 0.2f);
    EXPECT_FLOAT_EQ(ZS_MoodraGetMeditationScore(&state), 0.7f);
    EXPECT_FLOAT_EQ(ZS_MoodraGetFrustrationScore(&state), 0.5f);
    EXPECT_FLOAT_EQ(state.wirelessSignalStrength, 1.0f);
    EXPECT_EQ(state.headsetOn, 1);
    EXPECT_EQ(state.batteryLevel, 2);
    EXPECT_TRUE(allLevelsAre(state, 4));
    EXPECT_EQ(allLevels(), QVector<int>(16, 4));
    for (int flag : {state.isEyeLidActive, state.isEyeMovementActive, state.isUpperFaceActive,
                     state.isLowerFaceActive, state.isExcitementActive, state.isEngagementBoredomActive,
                     state.isMeditationActive, state.isFrustrationActive, state.isActive})
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(inbox.states().back().user, 0u);
}

TEST_F(InteractiveTest, PowersBelowAHundredthAreSentAsZero) {
    ui->mentrix->setCurrentIndex(1);
    for (double power : {0.004, 0.01}) {
        ui->mentrixValue->setValue(power);
        const ZuvState state = send();
        EXPECT_EQ(state.actionLabel, 2);
        EXPECT_FLOAT_EQ(state.actionPower, power < 0.01 ? 0.0f : 0.01f);
    }
}

TEST_F(InteractiveTest, ABadSignalSendsDeadSensorsAndResetControls) {
    ui->mentrix->setCurrentIndex(1);
    ui->mentrixValue->setValue(0.8);
    ui->moodraValue4->setValue(0.5);
    ui->wirelessSignalCombo->setCurrentIndex(1); // "Bad"
    const ZuvState state = send();
    EXPECT_FLOAT_EQ(state.wirelessSignalStrength, 0.7f);
    EXPECT_EQ(state.headsetOn, 0);
    EXPECT_TRUE(allLevelsAre(state, 0));
    EXPECT_EQ(state.actionLabel, 1);
    EXPECT_FLOAT_EQ(state.actionPower, 0.0f);
    EXPECT_FLOAT_EQ(ZS_MoodraGetMeditationScore(&state), 0.0f);
    EXPECT_EQ(ui->mentrix->currentIndex(), 0);
    ui->wirelessSignalCombo->setCurrentIndex(2); // "No Signal"
    EXPECT_FLOAT_EQ(send().wirelessSignalStrength, 0.0f);
}

TEST_F(InteractiveTest, TheContactQualityTabSendsItsLevelsAndNoDetections) {
    ui->mentrix->setCurrentIndex(1);
    ui->mentrixValue->setValue(0.8);
    ui->detectTabWidget->setCurrentIndex(Mediator::kContactQualityTab);
    ui->generalSettingsCombo->setCurrentIndex(1); // EEG Noisy
    const ZuvState state = send();
    EXPECT_EQ(state.signalQualityData[0], 4);
    EXPECT_EQ(state.signalQualityData[1], 4);
    for (int channel = 2; channel < 18; ++channel)
        EXPECT_EQ(state.signalQualityData[channel], 2) << channel;
    EXPECT_EQ(state.actionLabel, 1);
    EXPECT_FLOAT_EQ(state.actionPower, 0.0f);
}

// Channels 2 and 3 both come from AF3, 16 and 17 both from AF4.
TEST_F(InteractiveTest, CustomLevelsMapOntoTheEighteenChannels) {
    ui->detectTabWidget->setCurrentIndex(Mediator::kContactQualityTab);
    ui->generalSettingsCombo->setCurrentIndex(4);
    for (int id : mediator->overlay()->ids())
        mediator->overlay()->indicator(id)->setLevel(id % 5);
    ui->generalSettingsCombo->setCurrentIndex(0);
    ui->generalSettingsCombo->setCurrentIndex(4); // re-applied: references to 4, the rest kept
    for (int id : mediator->overlay()->ids()) {
        if (id > 1)
            mediator->overlay()->indicator(id)->setLevel(id % 5);
    }
    const ZuvState state = send();
    const int expected[18] = {4, 4, 3, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 1};
    for (int channel = 0; channel < 18; ++channel)
        EXPECT_EQ(state.signalQualityData[channel], expected[channel]) << channel;
}

TEST_F(InteractiveTest, AutoResetPutsTheEyeActionIntoOneStateOnly) {
    ui->eye->setCurrentIndex(0); // Blink
    ui->eyeActive->setChecked(true);
    EXPECT_EQ(send().leftEyelid, 1.0f);
    EXPECT_FALSE(ui->eyeActive->isChecked());
    EXPECT_EQ(send().leftEyelid, 0.0f);

    ui->resetBox->setChecked(false);
    ui->eye->setCurrentIndex(3); // Look Left
    ui->eyeActive->setChecked(true);
    EXPECT_EQ(send().eyeLocX, -1.0f);
    EXPECT_EQ(send().eyeLocX, -1.0f);
    ui->eyeActive->setChecked(false);
    EXPECT_EQ(send().eyeLocX, 0.0f);
}

TEST_F(InteractiveTest, CurTimeGrowsByTheIntervalPerSend) {
    send();
    EXPECT_EQ(ui->curTime->text(), "0.25");
    ui->zuvStateInterval->setValue(1.5);
    EXPECT_FLOAT_EQ(mediator->interval(), 1.5f);
    const ZuvState state = send();
    EXPECT_FLOAT_EQ(state.timeFromStart, 0.25f);
    EXPECT_EQ(ui->curTime->text(), "1.75");
    // Six significant digits: far out, a quarter second is rounded away.
    ui->zuvStateInterval->setValue(0.25);
    ui->curTime->setText("10000");
    send();
    EXPECT_EQ(ui->curTime->text(), "10000.3");
}

TEST_F(InteractiveTest, TheLongTermExcitementFollowsTheShortTermValue) {
    ui->moodraValue->setValue(0.6);
    ui->zuvStateInterval->setValue(1.0);
    ZuvState state{};
    for (int i = 0; i < 200; ++i)
        state = send();
    // One-second sends fill the skipped half-second slots: v (n + 1) / n,
    // shown and sent with the box's two decimals.
    EXPECT_NEAR(ui->moodraValue2->value(), 0.6 * 121.0 / 120.0, 0.0051);
    EXPECT_FLOAT_EQ(ZS_MoodraGetExcitementShortTermScore(&state), 0.6f);
    EXPECT_FLOAT_EQ(ZS_MoodraGetExcitementLongTermScore(&state),
                    static_cast<float>(ui->moodraValue2->value()));
}

TEST_F(InteractiveTest, AChangeOfUserStoresThePanelInTheOldUsersEngine) {
    ui->moodraValue3->setValue(0.4);
    ui->mentrix->setCurrentIndex(5);
    ui->mentrixValue->setValue(0.3);
    ui->realTimePlayer->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(ui->moodraValue3->value(), 0.0);
    ZuvState stored;
    interactiveEngine(0)->interactiveState(&stored);
    EXPECT_FLOAT_EQ(ZS_MoodraGetEngagementBoredomScore(&stored), 0.4f);
    ui->realTimePlayer->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(ui->moodraValue3->value(), 0.4);
    EXPECT_EQ(ui->mentrix->currentIndex(), 5);
    EXPECT_DOUBLE_EQ(ui->mentrixValue->value(), 0.3);
}

TEST_F(InteractiveTest, AutoRepeatSendsEveryIntervalUntilStopped) {
    ui->autoRepeatCheckBox->setChecked(true);
    EXPECT_EQ(ui->actionButton->text(), "Start");
    EXPECT_FALSE(ui->activateButton->isHidden());
    EXPECT_TRUE(ui->eyeActive->isHidden());
    ui->zuvStateInterval->setValue(0.1);
    ui->actionButton->click();
    EXPECT_EQ(ui->actionButton->text(), "Stop");
    EXPECT_FALSE(ui->tabWidget->isTabEnabled(0));
    EXPECT_FALSE(ui->detectTabWidget->isTabEnabled(0));
    EXPECT_TRUE(ui->detectTabWidget->isTabEnabled(1));
    EXPECT_FALSE(ui->realTimePlayer->isEnabled());
    ASSERT_TRUE(inbox.waitUntil([&](const std::vector<Arrival>&) { return inbox.states().size() >= 4; }));
    ui->actionButton->click();
    EXPECT_EQ(ui->actionButton->text(), "Start");
    EXPECT_TRUE(ui->tabWidget->isTabEnabled(0));
    EXPECT_TRUE(ui->detectTabWidget->isTabEnabled(0));
    heardEverythingSent();
    const std::size_t sent = inbox.states().size();
    ZuvTest::runEventsFor(300);
    EXPECT_EQ(inbox.states().size(), sent);
    const auto states = inbox.states();
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_NEAR(states.at(i).state.timeFromStart - states.at(i - 1).state.timeFromStart, 0.1, 1e-4);

    // Leaving Auto Repeat brings "Send" back.
    ui->autoRepeatCheckBox->setChecked(false);
    EXPECT_EQ(ui->actionButton->text(), "Send");
    EXPECT_TRUE(ui->activateButton->isHidden());
    EXPECT_FALSE(ui->eyeActive->isHidden());
}

TEST_F(InteractiveTest, APressOfActivateReachesAtLeastOneState) {
    ui->autoRepeatCheckBox->setChecked(true);
    ui->eye->setCurrentIndex(1); // Wink Left
    QTest::mousePress(ui->activateButton, Qt::LeftButton);
    QTest::mouseRelease(ui->activateButton, Qt::LeftButton);
    // Released before the send: the latch still puts it into this state.
    ui->actionButton->click(); // starts Auto Repeat
    ASSERT_TRUE(inbox.waitUntil([&](const std::vector<Arrival>&) { return inbox.states().size() >= 2; }));
    ui->actionButton->click();
    const auto states = inbox.states();
    EXPECT_EQ(states.at(0).state.leftEyelid, 1.0f);
    EXPECT_EQ(states.at(0).state.rightEyelid, 0.0f);
    EXPECT_EQ(states.at(1).state.leftEyelid, 0.0f);
}

TEST_F(InteractiveTest, TheNeutralActionDisablesThePower) {
    ui->mentrix->setCurrentIndex(2);
    EXPECT_TRUE(ui->mentrixValue->isEnabled());
    ui->mentrixValue->setValue(0.5);
    ui->mentrix->setCurrentIndex(0);
    EXPECT_FALSE(ui->mentrixValue->isEnabled());
    EXPECT_DOUBLE_EQ(ui->mentrixValue->value(), 0.0);
}
