// The panels the mediator drives: presets and sensor levels, the CQ Status
// combo, states shown in the Detection tab, training results and skills.

#include "ComposerTestSupport.h"

#include "composer/zml/StateSetters.h"

#include <QTest>

using namespace Zuvion;
using namespace Zuvion::Composer;
using ZuvTest::ComposerTest;

namespace {

class PanelTest : public ComposerTest {
protected:
    void SetUp() override {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
        ui->detectTabWidget->setCurrentIndex(Mediator::kContactQualityTab);
    }
    void click(int id) {
        QTest::mouseClick(mediator->overlay()->indicator(id), Qt::LeftButton, Qt::NoModifier, QPoint(18, 18));
    }
    // Stores a state with the levels as user 1's interactive state and shows
    // it by choosing that user.
    void showLevelsAsUser1(const QVector<int>& levels) {
        ZuvState state;
        ZS_Init(&state);
        setContactQualityChannels(&state, ZS_CONTACT_QUALITY_CHANNELS, levels.constData());
        interactiveEngine(1)->setInteractiveState(&state);
        ui->realTimePlayer->setCurrentIndex(1);
    }
    // The indicator levels for 18 channel levels (channels 2 and 17 have none).
    static QVector<int> shown(const QVector<int>& channels) {
        QVector<int> levels;
        for (int id = 0; id < 18; ++id) {
            if (id != 2 && id != 17)
                levels << channels.at(id);
        }
        return levels;
    }
};

} // namespace

TEST_F(PanelTest, PresetsSetTheSensorLevels) {
    const struct {
        int preset;
        int references;
        int sensors;
    } cases[] = {{1, 4, 2}, {2, 1, 0}, {3, 0, 0}, {0, 4, 4}};
    for (const auto& c : cases) {
        ui->generalSettingsCombo->setCurrentIndex(c.preset);
        EXPECT_EQ(level(0), c.references) << c.preset;
        EXPECT_EQ(level(1), c.references) << c.preset;
        for (int id = 3; id <= 16; ++id)
            EXPECT_EQ(level(id), c.sensors) << c.preset << " " << id;
        EXPECT_FALSE(ui->cqStatusComboBox->isEnabled());
    }
    // "Custom" puts the references back to good and keeps the rest.
    ui->generalSettingsCombo->setCurrentIndex(2);
    ui->generalSettingsCombo->setCurrentIndex(4);
    EXPECT_EQ(level(0), 4);
    EXPECT_EQ(level(5), 0);
    // The preset reaches the interactive state.
    ZuvState state;
    interactiveEngine(0)->interactiveState(&state);
    EXPECT_EQ(state.signalQualityData[0], 4);
    EXPECT_EQ(state.signalQualityData[5], 0);
}

TEST_F(PanelTest, CustomLevelsAreEditedThroughCqStatusExceptTheReferences) {
    ui->generalSettingsCombo->setCurrentIndex(4);
    click(0);
    EXPECT_EQ(ui->sensorNameTextLabel->text(), "CMS (reference)");
    EXPECT_FALSE(ui->cqStatusComboBox->isEnabled());
    click(1);
    EXPECT_EQ(ui->sensorNameTextLabel->text(), "DRL (reference)");
    EXPECT_FALSE(ui->cqStatusComboBox->isEnabled());
    click(3);
    EXPECT_EQ(ui->sensorNameTextLabel->text(), "AF3");
    EXPECT_TRUE(ui->cqStatusComboBox->isEnabled());
    EXPECT_EQ(ui->cqStatusComboBox->currentText(), "Good");
    ui->cqStatusComboBox->setCurrentIndex(2); // "Poor"
    EXPECT_EQ(level(3), 2);
    // Other presets keep the combo off.
    ui->generalSettingsCombo->setCurrentIndex(0);
    click(4);
    EXPECT_FALSE(ui->cqStatusComboBox->isEnabled());
    EXPECT_EQ(ui->sensorNameTextLabel->text(), "F7");
}

TEST_F(PanelTest, ClickingBesideEverySensorClearsTheSelection) {
    click(12);
    EXPECT_EQ(ui->sensorNameTextLabel->text(), "T8");
    QTest::mouseClick(mediator->overlay(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(ui->sensorNameTextLabel->text(), "<click sensor to see details>");
    EXPECT_EQ(ui->cqStatusComboBox->currentIndex(), -1);
    EXPECT_FALSE(ui->cqStatusComboBox->isEnabled());
}

TEST_F(PanelTest, ABadSignalTurnsTheHeadsetOffAndEverySensorDead) {
    for (int bad : {1, 2}) {
        ui->wirelessSignalCombo->setCurrentIndex(bad);
        EXPECT_FALSE(ui->wirelessWarning->isHidden());
        EXPECT_EQ(ui->headsetCombo->currentText(), "Off");
        EXPECT_FALSE(ui->headsetCombo->isEnabled());
        EXPECT_EQ(ui->generalSettingsCombo->currentText(), "All Dead");
        EXPECT_FALSE(ui->generalSettingsCombo->isEnabled());
        EXPECT_FALSE(ui->groupBox->isEnabled());
        EXPECT_EQ(allLevels(), QVector<int>(16, 0));
        ui->wirelessSignalCombo->setCurrentIndex(0);
        EXPECT_TRUE(ui->wirelessWarning->isHidden());
        EXPECT_EQ(ui->headsetCombo->currentText(), "On");
        EXPECT_EQ(ui->generalSettingsCombo->currentText(), "All Good");
        EXPECT_TRUE(ui->groupBox->isEnabled());
        EXPECT_EQ(allLevels(), QVector<int>(16, 4));
    }
}

TEST_F(PanelTest, AShownStateSelectsThePresetItsLevelsMatch) {
    QVector<int> noisy(18, 2);
    noisy[0] = noisy[1] = 4;
    showLevelsAsUser1(noisy);
    EXPECT_EQ(ui->generalSettingsCombo->currentText(), "EEG Noisy");
    EXPECT_EQ(allLevels(), shown(noisy));

    QVector<int> partly(18, 4);
    partly[7] = partly[9] = 2;
    ui->realTimePlayer->setCurrentIndex(0);
    showLevelsAsUser1(partly);
    EXPECT_EQ(ui->generalSettingsCombo->currentText(), "Custom");
    EXPECT_EQ(level(7), 2);
    EXPECT_EQ(level(8), 4);

    QVector<int> references(18, 0);
    references[0] = references[1] = 1;
    ui->realTimePlayer->setCurrentIndex(0);
    ui->generalSettingsCombo->setCurrentIndex(0);
    showLevelsAsUser1(references);
    EXPECT_EQ(ui->generalSettingsCombo->currentText(), "References Noisy");
}

TEST_F(PanelTest, AShownStateFillsTheDetectionControls) {
    ZuvState state;
    ZS_Init(&state);
    setFrustrationPair(&state, 0.6f, 0.6f);
    setExcitementScores(&state, 0.3f, 0.2f);
    ZS_MentrixSetCurrentAction(&state, 8);
    ZS_MentrixSetCurrentActionPower(&state, 0.7f);
    ZS_FaciorSetLowerFaceAction(&state, 256); // clench
    ZS_FaciorSetLowerFaceActionPower(&state, 0.4f);
    ZS_FaciorSetLeftWink(&state);
    ZS_SetTimeFromStart(&state, 12.5f);
    interactiveEngine(1)->setInteractiveState(&state);
    ui->realTimePlayer->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(ui->moodraValue5->value(), 0.6);
    EXPECT_DOUBLE_EQ(ui->moodraValue->value(), 0.3);
    EXPECT_DOUBLE_EQ(ui->moodraValue2->value(), 0.2);
    EXPECT_EQ(ui->mentrix->currentText(), "Lift");
    EXPECT_DOUBLE_EQ(ui->mentrixValue->value(), 0.7);
    EXPECT_EQ(ui->lowerFace->currentText(), "Clench");
    EXPECT_DOUBLE_EQ(ui->lowerFaceValue->value(), 0.4);
    EXPECT_EQ(ui->eye->currentText(), "Wink Left");
    EXPECT_TRUE(ui->eyeActive->isChecked());
    EXPECT_EQ(ui->curTime->text(),
              QStringLiteral("%1").arg(static_cast<double>(ZS_GetTimeFromStart(&state))));

    // Frustration 0 after 0.6 shows 0; a neutral state shows Neutral with power 0.
    ZS_Init(&state);
    ZS_MentrixSetCurrentActionPower(&state, 0.9f);
    interactiveEngine(0)->setInteractiveState(&state);
    ui->realTimePlayer->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(ui->moodraValue5->value(), 0.0);
    EXPECT_EQ(ui->mentrix->currentText(), "Neutral");
    EXPECT_DOUBLE_EQ(ui->mentrixValue->value(), 0.0);
    EXPECT_FALSE(ui->mentrixValue->isEnabled());
}

TEST_F(PanelTest, SkillItemsFollowTheActiveActions) {
    speedUpAlgorithms();
    connectClient();
    auto setActive = [this](float mask) {
        const std::size_t updates = inbox.ofType(ENGINE_EVENT, ZE_MENTRIX_EVENT).size();
        request([mask](RequestEvent& r) { r.makeSetParameter(0, "mentrix-activeActions", mask); });
        request([](RequestEvent& r) { r.makeSetParameter(0, "mentrix-rebuildSignature", 1.0f); });
        EXPECT_TRUE(inbox.waitUntil([&](const std::vector<ZuvTest::Arrival>&) {
            return inbox.ofType(ENGINE_EVENT, ZE_MENTRIX_EVENT).size() > updates;
        }));
    };
    setActive(2 | 8 | 64);
    QStringList items;
    for (int i = 0; i < ui->mentrixActionSkill->count(); ++i)
        items << ui->mentrixActionSkill->itemText(i);
    EXPECT_EQ(items, QStringList({"Push skill", "Lift skill", "Right skill"}));
    EXPECT_EQ(ui->mentrixActionSkill->itemData(2).toInt(), 64);
    setActive(0);
    EXPECT_EQ(ui->mentrixActionSkill->count(), 0);

    // A level change of a user not shown changes nothing here.
    interactiveEngine(1)->algorithm()->setActionRating(2, 0.3);
    emit interactiveEngine(1)->mentrixLevelChanged(interactiveEngine(1), 3);
    EXPECT_EQ(ui->mentrixActionSkill->count(), 0);
}

TEST_F(PanelTest, SkillRatingsAreShownWithTwoDecimalsAndStored) {
    VirtualAlgorithm* algorithm = interactiveEngine(0)->algorithm();
    algorithm->setActionRating(2, 0.456);
    ui->mentrixActionSkill->setCurrentIndex(-1);
    ui->mentrixActionSkill->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(ui->mentrixActionSkillValue->value(), 0.46);
    algorithm->setOverallSkillRating(0.456);
    mediator->showOverallSkill();
    EXPECT_DOUBLE_EQ(ui->mentrixOverallSkillValue->value(), 0.46);

    ui->mentrixActionSkillValue->setValue(0.8);
    double rating = 0.0;
    algorithm->actionRating(2, rating);
    EXPECT_DOUBLE_EQ(rating, 0.8);
}

TEST_F(PanelTest, TrainingResultsReachTheCurrentEngine) {
    ui->mtxTrainResult->setCurrentIndex(1);
    EXPECT_EQ(interactiveEngine(0)->trainingResults("mentrix").value(0), 1);
    ui->fcrTrainResult->setCurrentIndex(1);
    EXPECT_EQ(interactiveEngine(0)->trainingResults("facior").value(0), 1);
    // Each engine shows its own pending results.
    interactiveEngine(1)->setTrainingResult("mentrix", 0);
    ui->realTimePlayer->setCurrentIndex(1);
    EXPECT_EQ(ui->mtxTrainResult->currentIndex(), 0);
    ui->realTimePlayer->setCurrentIndex(0);
    EXPECT_EQ(ui->mtxTrainResult->currentIndex(), 1);
}
