// How the mediator produces states: script playback (one tick per 31 ms,
// a state sent only when it differs from the previous tick's) and
// interactive states composed in the window (sent on "Send" or by Auto
// Repeat).

#include "composer/ZuvComposerMediator_v1.h"

#include "composer/zml/StateSetters.h"
#include "model/HardwareConfig.h"
#include "ui_ZuvComposer.h"

#include <QSignalBlocker>
#include <QVariant>

namespace Zuvion::Composer {

namespace {

// Harness codes whose sensors the indicators show.
bool harnessHasIndicators() {
    const int harness = hardwareConfig().harness;
    return harness == 0 || harness == 2 || harness == 3;
}

// What every sent state carries besides the script's or the panel's fields.
void setActiveFlags(ZuvStateHandle state) {
    ZS_FaciorSetEyeActive(state, 1);
    ZS_FaciorSetHorizontalEyeActive(state, 1);
    ZS_FaciorSetUpperFaceActive(state, 1);
    ZS_FaciorSetLowerFaceActive(state, 1);
    setExcitementActive(state, 1);
    setEngagementBoredomActive(state, 1);
    ZS_MoodraSetMeditationActive(state, 1);
    ZS_MoodraSetFrustrationActive(state, 1);
    ZS_MentrixSetActive(state, 1);
}

const float kWirelessByIndex[] = {1.0f, 0.7f, 0.0f}; // "Good", "Bad", "No Signal"

} // namespace

bool ZuvComposerMediator_v1::onInteractiveTab() const {
    return m_ui && m_ui->tabWidget->currentIndex() == kInteractiveTab;
}

bool ZuvComposerMediator_v1::showsContactQuality() const {
    return m_ui && m_ui->detectTabWidget->currentIndex() == kContactQualityTab;
}

bool ZuvComposerMediator_v1::isPlaying() const {
    return m_playbackTimer && m_playbackTimer->isActive();
}

float ZuvComposerMediator_v1::curTime() const {
    return m_ui->curTime->text().toFloat();
}

QString ZuvComposerMediator_v1::numberText(double value) {
    return QStringLiteral("%1").arg(value);
}

VirtualZuvEngine* ZuvComposerMediator_v1::zmlEngineOfPlayer() const {
    return engineAt(m_zmlEngines, m_ui->zmlPlayer->currentIndex());
}

// ---- Script mode ----

void ZuvComposerMediator_v1::enterZmlMode() {
    stopAutoRepeat();
    stopZmlPlayback();
    m_currentEngines = &m_zmlEngines;
    m_ui->generalSettingsCombo->hide();
    m_ui->ZuvScriptCQLabel->show();
    m_ui->cqStatusComboBox->setEnabled(false);
    if (m_overlay)
        m_overlay->clearSelection();
    if (!m_ui->activateButton->isHidden()) {
        m_ui->activateButton->hide();
        m_ui->eyeActive->show();
    }
    m_ui->wirelessSignalCombo->setCurrentIndex(0);
    m_ui->wirelessSignalCombo->setEnabled(false);
    onWirelessSignalChanged();
    m_ui->headsetCombo->setCurrentIndex(0);
    m_ui->headsetCombo->setEnabled(false);
    m_ui->batteryLevelCombo->setCurrentIndex(0);
    m_ui->batteryLevelCombo->setEnabled(false);
    m_ui->groupBox->setEnabled(false);
    m_ui->generalSettingsCombo->setEnabled(false);

    m_currentUser = m_ui->zmlPlayer->currentIndex();
    VirtualZuvEngine* engine = currentEngine();
    ZuvState state;
    ZS_Init(&state);
    if (engine && engine->hasScript()) {
        m_ui->timeSlider->setEnabled(true);
        m_ui->startButton->setEnabled(true);
        // An empty script has no tick to show beyond 0.
        setTimeSliderRange(0, qMax(0, static_cast<int>(engine->scriptLength()) - 1));
        {
            const QSignalBlocker blocker(m_ui->timeSlider);
            m_ui->timeSlider->setValue(0);
        }
        engine->stateAtTick(&state, 0);
        engine->setCurrentTick(-1);
        displayZuvState(state);
        m_ui->fileName->setText(engine->scriptFileName());
    } else {
        displayZuvState(state);
        setTimeSliderRange(0, 0);
        m_ui->timeSlider->setEnabled(false);
        m_ui->startButton->setEnabled(false);
        m_ui->fileName->clear();
    }
    showUserPanels(engine);
}

void ZuvComposerMediator_v1::showUserPanels(VirtualZuvEngine* engine) {
    updateTrainingResultCombos();
    refreshLogView();
    if (engine)
        fillActionSkillCombo(engine->algorithm()->activeActions());
    showOverallSkill();
}

void ZuvComposerMediator_v1::loadZmlFile() {
    if (VirtualZuvEngine* engine = zmlEngineOfPlayer())
        engine->loadScript(m_ui->fileName->text());
    enterZmlMode();
}

void ZuvComposerMediator_v1::onZmlPlayerChanged() {
    enterZmlMode();
    const int user = m_ui->zmlPlayer->currentIndex();
    if (isUser(user) && !m_announcedUsers.at(user))
        announce(user);
}

void ZuvComposerMediator_v1::setTimeSliderRange(int first, int last) {
    m_ui->timeSlider->setMinimum(first);
    m_ui->timeSlider->setMaximum(last);
    m_ui->timeSlider->setTickInterval((last - first) / 20);
    m_ui->minTimeSliderLabel->setText(numberText(first * static_cast<double>(kTickSeconds)));
    m_ui->maxTimeSliderLabel->setText(numberText(last * static_cast<double>(kTickSeconds)));
}

void ZuvComposerMediator_v1::startZmlPlayback() {
    if (m_ui->startButton->text() != QLatin1String("Start"))
        return;
    const VirtualZuvEngine* engine = zmlEngineOfPlayer();
    if (!engine || !engine->hasScript())
        return;
    m_ui->startButton->setText(QStringLiteral("Stop"));
    m_ui->zmlPlayer->setEnabled(false);
    m_ui->tabWidget->setTabEnabled(kInteractiveTab, false);
    m_playbackTimer->start(kPlaybackInterval);
}

void ZuvComposerMediator_v1::stopZmlPlayback() {
    if (m_ui->startButton->text() == QLatin1String("Start"))
        return;
    m_ui->startButton->setText(QStringLiteral("Start"));
    m_ui->zmlPlayer->setEnabled(true);
    m_ui->tabWidget->setTabEnabled(kInteractiveTab, true);
    m_playbackTimer->stop();
}

void ZuvComposerMediator_v1::zmlUpdateZuvState() {
    const int user = m_ui->zmlPlayer->currentIndex();
    VirtualZuvEngine* engine = engineAt(m_zmlEngines, user);
    if (!engine) {
        stopZmlPlayback();
        return;
    }
    const int tick = engine->currentTick();
    const int next = tick + 1;
    ZuvState current;
    ZuvState previous;
    ZS_Init(&current);
    ZS_Init(&previous);
    if (tick != -1 && !m_forceSend)
        engine->stateAtTick(&previous, tick);
    engine->stateAtTick(&current, next);
    ZS_SetTimeFromStart(&current, static_cast<float>(next) * kTickSeconds);
    {
        const QSignalBlocker blocker(m_ui->timeSlider);
        m_ui->timeSlider->setValue(next);
    }
    displayZuvState(current);
    // The change test compares the script's states as given, before the
    // fixed fields; the time does not count.
    if (m_forceSend || tick == -1 || !ZS_Equal(&current, &previous)) {
        ZS_SetWirelessSignalStrength(&current, 1.0f);
        setBatteryLevel(&current, 4);
        ZS_SetHeadsetOn(&current, 1);
        setActiveFlags(&current);
        engine->setInteractiveState(&current);
        sendZuvState(user, current);
        m_forceSend = false;
    }
    if (static_cast<unsigned>(next) < engine->scriptLength()) {
        m_playbackTimer->start(kPlaybackInterval);
    } else {
        stopZmlPlayback();
        enterZmlMode();
    }
}

void ZuvComposerMediator_v1::onTimeSliderMoved() {
    VirtualZuvEngine* engine = zmlEngineOfPlayer();
    if (!engine)
        return;
    const int tick = m_ui->timeSlider->value();
    ZuvState state;
    ZS_Init(&state);
    engine->stateAtTick(&state, tick);
    m_forceSend = true;
    ZS_SetTimeFromStart(&state, static_cast<float>(tick) * kTickSeconds);
    displayZuvState(state);
}

void ZuvComposerMediator_v1::prepareZmlMode() {
    buildInteractiveState();
}

void ZuvComposerMediator_v1::prepareRealTimeMode() {}

// ---- Interactive mode ----

void ZuvComposerMediator_v1::enterRealTimeMode() {
    stopZmlPlayback();
    m_currentEngines = &m_realTimeEngines;
    if (!m_realTimeInitialised) {
        for (const QPointer<VirtualZuvEngine>& engine : qAsConst(m_realTimeEngines)) {
            if (!engine)
                continue;
            ZuvState state;
            ZS_Init(&state);
            engine->interactiveState(&state);
            int levels[ZS_CONTACT_QUALITY_CHANNELS];
            std::fill(std::begin(levels), std::end(levels), static_cast<int>(ZE_CQ_GOOD));
            setContactQualityChannels(&state, ZS_CONTACT_QUALITY_CHANNELS, levels);
            engine->setInteractiveState(&state);
            engine->setTrainingResult(QStringLiteral("mentrix"), 0);
            engine->setTrainingResult(QStringLiteral("facior"), 0);
        }
        m_realTimeInitialised = true;
    }
    m_ui->ZuvScriptCQLabel->hide();
    m_ui->generalSettingsCombo->show();
    if (m_overlay) {
        m_overlay->setEnabled(true);
        m_overlay->clearSelection();
    }
    m_ui->wirelessSignalCombo->setEnabled(true);
    m_ui->headsetCombo->setEnabled(true);
    m_ui->batteryLevelCombo->setEnabled(true);
    m_ui->groupBox->setEnabled(true);
    m_ui->generalSettingsCombo->setEnabled(true);
    if (m_ui->activateButton->isHidden() && m_ui->autoRepeatCheckBox->isChecked()) {
        m_ui->activateButton->show();
        m_ui->eyeActive->hide();
    }
    m_excitementSmoother.clear();

    m_currentUser = m_ui->realTimePlayer->currentIndex();
    VirtualZuvEngine* engine = currentEngine();
    ZuvState state;
    ZS_Init(&state);
    if (engine)
        engine->interactiveState(&state);
    displayZuvState(state);
    onMentrixActionChanged();
    showUserPanels(engine);
}

void ZuvComposerMediator_v1::onRealTimePlayerChanged() {
    stopAutoRepeat();
    // The panel still belongs to the previous user.
    buildInteractiveState();
    m_currentUser = m_ui->realTimePlayer->currentIndex();
    m_excitementSmoother.clear();
    VirtualZuvEngine* engine = engineAt(m_realTimeEngines, m_currentUser);
    ZuvState state;
    ZS_Init(&state);
    if (engine)
        engine->interactiveState(&state);
    displayZuvState(state);
    showUserPanels(engine);
    if (isUser(m_currentUser) && !m_announcedUsers.at(m_currentUser))
        announce(m_currentUser);
}

// The 18 levels from the indicators: each reference from its own, the two
// channels beside AF3 and AF4 from those sensors. Harnesses without
// indicators keep every channel at the best level, as the default state.
void ZuvComposerMediator_v1::readContactQuality(int* levels) const {
    std::fill(levels, levels + ZS_CONTACT_QUALITY_CHANNELS, static_cast<int>(ZE_CQ_GOOD));
    if (!harnessHasIndicators() || !m_overlay)
        return;
    auto level = [this](int id) {
        ContactQualityIndicator* indicator = m_overlay->indicator(id);
        return indicator ? indicator->level() : static_cast<int>(ZE_CQ_GOOD);
    };
    levels[0] = level(0);
    levels[1] = level(1);
    levels[2] = level(3);
    levels[3] = level(3);
    for (int channel = 4; channel <= 15; ++channel)
        levels[channel] = level(channel);
    levels[16] = level(16);
    levels[17] = level(16);
}

void ZuvComposerMediator_v1::buildInteractiveState() {
    if (!m_ui)
        return;
    const int mentrixResult = m_ui->mtxTrainResult->currentIndex();
    const int faciorResult = m_ui->fcrTrainResult->currentIndex();
    if (!onInteractiveTab()) {
        if (VirtualZuvEngine* engine = engineAt(m_zmlEngines, m_currentUser)) {
            engine->setTrainingResult(QStringLiteral("mentrix"), mentrixResult);
            engine->setTrainingResult(QStringLiteral("facior"), faciorResult);
        }
        return;
    }
    VirtualZuvEngine* engine = engineAt(m_realTimeEngines, m_currentUser);
    if (!engine)
        return;
    ZuvState state;
    ZS_Init(&state);
    engine->interactiveState(&state);
    ZS_SetTimeFromStart(&state, curTime());
    int levels[ZS_CONTACT_QUALITY_CHANNELS];
    readContactQuality(levels);
    setContactQualityChannels(&state, ZS_CONTACT_QUALITY_CHANNELS, levels);
    setActiveFlags(&state);

    const int mentrix = m_ui->mentrix->currentIndex();
    if (mentrix >= 0 && mentrix < m_mentrixActions.size()) {
        const float power = static_cast<float>(m_ui->mentrixValue->value());
        m_mentrixActions.at(mentrix)->apply(&state, QVariant(power < 0.01f ? 0.0f : power));
    }
    const int upper = m_ui->upperFace->currentIndex();
    if (upper >= 0 && upper < m_upperFaceActions.size())
        m_upperFaceActions.at(upper)->apply(&state,
                                            QVariant(static_cast<float>(m_ui->upperFaceValue->value())));
    const int lower = m_ui->lowerFace->currentIndex();
    if (lower >= 0 && lower < m_lowerFaceActions.size())
        m_lowerFaceActions.at(lower)->apply(&state,
                                            QVariant(static_cast<float>(m_ui->lowerFaceValue->value())));
    clearEyelidState(&state);
    ZS_FaciorSetLookingCenter(&state);
    setVerticalEyePosition(&state, 0.0f);
    const bool eyeOn =
        m_ui->activateButton->isDown() || m_ui->activateButton->isChecked() || m_ui->eyeActive->isChecked();
    const int eye = m_ui->eye->currentIndex();
    if (eyeOn && eye >= 0 && eye < m_eyeActions.size())
        m_eyeActions.at(eye)->apply(&state, QVariant());
    QVariantList excitement;
    excitement << QVariant(static_cast<float>(m_ui->moodraValue->value()))
               << QVariant(static_cast<float>(m_ui->moodraValue2->value()));
    m_moodraActions.at(0)->apply(&state, excitement);
    m_moodraActions.at(1)->apply(&state, QVariant(static_cast<float>(m_ui->moodraValue3->value())));
    m_moodraActions.at(2)->apply(&state, QVariant(static_cast<float>(m_ui->moodraValue4->value())));
    m_moodraActions.at(3)->apply(&state, QVariant(static_cast<float>(m_ui->moodraValue5->value())));
    engine->setInteractiveState(&state);
    engine->setTrainingResult(QStringLiteral("mentrix"), mentrixResult);
    engine->setTrainingResult(QStringLiteral("facior"), faciorResult);
}

void ZuvComposerMediator_v1::sendInteractiveState() {
    const bool signalLost =
        m_ui->wirelessSignalCombo->currentIndex() != 0 || m_ui->headsetCombo->currentIndex() == 1;
    if (signalLost) {
        if (m_overlay)
            m_overlay->setAllLevels(ZE_CQ_NO_SIGNAL);
        resetInteractiveControls();
    } else if (!showsContactQuality()) {
        if (m_overlay)
            m_overlay->setAllLevels(ZE_CQ_GOOD);
    } else {
        resetInteractiveControls();
    }
    const float longTerm = m_excitementSmoother.push(static_cast<float>(m_ui->moodraValue->value()),
                                                     static_cast<float>(m_ui->zuvStateInterval->value()));
    m_ui->moodraValue2->setValue(longTerm);
    if (m_ui->resetBox->isChecked() && !m_activatePressed && !m_activateLatched)
        m_ui->activateButton->setChecked(false);
    buildInteractiveState();

    VirtualZuvEngine* engine = engineAt(m_realTimeEngines, m_currentUser);
    ZuvState state;
    ZS_Init(&state);
    if (engine)
        engine->interactiveState(&state);
    const int wireless = m_ui->wirelessSignalCombo->currentIndex();
    ZS_SetWirelessSignalStrength(&state, wireless >= 0 && wireless < 3 ? kWirelessByIndex[wireless] : 0.0f);
    ZS_SetHeadsetOn(&state, m_ui->headsetCombo->currentIndex() == 0 ? 1 : 0);
    setBatteryLevel(&state, m_ui->batteryLevelCombo->currentText().toInt());
    sendZuvState(m_currentUser, state);

    m_activateLatched = false;
    if (m_ui->resetBox->isChecked())
        m_ui->eyeActive->setChecked(false);
    m_ui->curTime->setText(numberText(static_cast<double>(curTime() + m_interval)));
}

void ZuvComposerMediator_v1::resetInteractiveControls() {
    for (QComboBox* combo :
         {m_ui->mentrix, m_ui->mentrixActionSkill, m_ui->upperFace, m_ui->lowerFace, m_ui->eye})
        combo->setCurrentIndex(0);
    for (QDoubleSpinBox* box :
         {m_ui->mentrixValue, m_ui->mentrixActionSkillValue, m_ui->mentrixOverallSkillValue,
          m_ui->moodraValue, m_ui->moodraValue2, m_ui->moodraValue3, m_ui->moodraValue4, m_ui->moodraValue5,
          m_ui->upperFaceValue, m_ui->lowerFaceValue})
        box->setValue(0.0);
    m_ui->eyeActive->setChecked(false);
    m_ui->activateButton->setChecked(false);
}

// ---- Auto Repeat and the activate button ----

void ZuvComposerMediator_v1::onAutoRepeatToggled() {
    if (m_ui->autoRepeatCheckBox->isChecked()) {
        m_ui->actionButton->setText(QStringLiteral("Start"));
        m_ui->activateButton->show();
        m_ui->eyeActive->hide();
        m_ui->eyeActive->setChecked(false);
    } else {
        stopAutoRepeat();
        m_ui->actionButton->setText(QStringLiteral("Send"));
        m_ui->activateButton->hide();
        m_ui->activateButton->setChecked(false);
        m_ui->eyeActive->show();
    }
}

void ZuvComposerMediator_v1::startAutoRepeat() {
    if (m_ui->actionButton->text() == QLatin1String("Stop"))
        return;
    m_ui->actionButton->setText(QStringLiteral("Stop"));
    m_ui->zuvStateInterval->setEnabled(false);
    m_ui->autoRepeatCheckBox->setEnabled(false);
    m_ui->realTimePlayer->setEnabled(false);
    m_ui->tabWidget->setTabEnabled(kScriptTab, false);
    const int current = m_ui->detectTabWidget->currentIndex();
    m_ui->detectTabWidget->setTabEnabled(current == kContactQualityTab ? kDetectionTab : kContactQualityTab,
                                         false);
    m_realTimeTimer->start(static_cast<int>(m_interval * 1000.0f));
}

void ZuvComposerMediator_v1::stopAutoRepeat() {
    if (!m_ui || !m_ui->autoRepeatCheckBox->isChecked() ||
        m_ui->actionButton->text() != QLatin1String("Stop"))
        return;
    m_ui->actionButton->setText(QStringLiteral("Start"));
    m_ui->zuvStateInterval->setEnabled(true);
    m_ui->autoRepeatCheckBox->setEnabled(true);
    m_ui->realTimePlayer->setEnabled(true);
    m_ui->tabWidget->setTabEnabled(kScriptTab, true);
    m_ui->detectTabWidget->setTabEnabled(kContactQualityTab, true);
    m_ui->detectTabWidget->setTabEnabled(kDetectionTab, true);
    m_realTimeTimer->stop();
}

void ZuvComposerMediator_v1::sendRealTimeEvent() {
    sendInteractiveState();
}

void ZuvComposerMediator_v1::setZuvStateInterval() {
    m_interval = static_cast<float>(m_ui->zuvStateInterval->value());
}

void ZuvComposerMediator_v1::setActivatePressed(bool pressed) {
    m_activatePressed = pressed;
    if (pressed)
        m_activateLatched = true;
}

// ---- Detection tabs and the Mentrix power ----

void ZuvComposerMediator_v1::onDetectTab0() {
    stopAutoRepeat();
    m_ui->mtxTrainResult->setCurrentIndex(0);
    m_ui->fcrTrainResult->setCurrentIndex(0);
    buildInteractiveState();
}

void ZuvComposerMediator_v1::onDetectTab1() {
    stopAutoRepeat();
    if (onInteractiveTab()) {
        if (m_ui->activateButton->isHidden() && m_ui->autoRepeatCheckBox->isChecked()) {
            m_ui->activateButton->show();
            m_ui->eyeActive->hide();
            m_ui->eyeActive->setChecked(false);
        }
        buildInteractiveState();
    } else if (!m_ui->activateButton->isHidden()) {
        m_ui->activateButton->hide();
        m_ui->activateButton->setChecked(false);
        m_ui->eyeActive->show();
    }
}

void ZuvComposerMediator_v1::onMentrixActionChanged() {
    if (!onInteractiveTab())
        return;
    const bool neutral = m_ui->mentrix->currentIndex() == 0;
    m_ui->mentrixValue->setEnabled(!neutral);
    if (neutral)
        m_ui->mentrixValue->setValue(0.0);
}

} // namespace Zuvion::Composer
