// The panels that the mediator drives: the form's start state, the sensor
// indicators with the "General Settings" presets and the "CQ Status" combo,
// the display of a state in the Detection tab, the training results and the
// Mentrix skill ratings.

#include "composer/ZuvComposerMediator_v1.h"

#include "model/HardwareConfig.h"
#include "ui_ZuvComposer.h"

#include <QSignalBlocker>

#include <cmath>

namespace Zuvion::Composer {

namespace {

struct IndicatorPlace {
    int id;
    int x;
    int y;
};

// Top-left corners on the head picture; ids 2 and 17 have no sensor.
const IndicatorPlace kIndicatorPlaces[] = {{0, 73, 230},   {1, 309, 230},  {3, 123, 60},   {4, 75, 111},
                                           {5, 156, 105},  {6, 105, 142},  {7, 55, 185},   {8, 101, 284},
                                           {9, 152, 332},  {10, 230, 332}, {11, 279, 284}, {12, 325, 185},
                                           {13, 277, 142}, {14, 226, 105}, {15, 307, 111}, {16, 259, 60}};
constexpr int kIndicatorSize = 36;

bool harnessHasIndicators() {
    const int harness = hardwareConfig().harness;
    return harness == 0 || harness == 2 || harness == 3;
}

bool isReference(int id) {
    return id == 0 || id == 1;
}

double roundedRating(double rating) {
    return std::floor(rating * 100.0 + 0.5) / 100.0;
}

} // namespace

QString ZuvComposerMediator_v1::sensorName(int id) {
    switch (id) {
    case 0:
        return QStringLiteral("CMS (reference)");
    case 1:
        return QStringLiteral("DRL (reference)");
    case 3:
        return QStringLiteral("AF3");
    case 4:
        return QStringLiteral("F7");
    case 5:
        return QStringLiteral("F3");
    case 6:
        return QStringLiteral("FC5");
    case 7:
        return QStringLiteral("T7");
    case 8:
        return QStringLiteral("P7");
    case 9:
        return QStringLiteral("O1");
    case 10:
        return QStringLiteral("O2");
    case 11:
        return QStringLiteral("P8");
    case 12:
        return QStringLiteral("T8");
    case 13:
        return QStringLiteral("FC6");
    case 14:
        return QStringLiteral("F4");
    case 15:
        return QStringLiteral("F8");
    case 16:
        return QStringLiteral("AF4");
    default:
        return QStringLiteral("Unknown input channel");
    }
}

// The window's slots are connected already, so the first items put into the
// player, action and training-result combos run their operations (the
// script player's enters script mode), and the interval box sets 0.25.
void ZuvComposerMediator_v1::initUi() {
    initContactQualityOverlay();
    for (int i = 0; i < m_userCount; ++i) {
        m_ui->realTimePlayer->insertItem(i, QString::number(i));
        m_ui->zmlPlayer->insertItem(i, QString::number(i));
    }
    const QVector<ZuvAction*>* lists[] = {&m_eyeActions, &m_upperFaceActions, &m_lowerFaceActions,
                                          &m_mentrixActions};
    QComboBox* combos[] = {m_ui->eye, m_ui->upperFace, m_ui->lowerFace, m_ui->mentrix};
    for (int i = 0; i < 4; ++i) {
        for (const ZuvAction* action : *lists[i])
            combos[i]->addItem(action->name());
    }
    m_ui->fileName->setEnabled(false);
    m_ui->zuvStateInterval->setMinimum(0.01);
    m_ui->zuvStateInterval->setValue(0.25);
    m_ui->zuvStateInterval->setSingleStep(0.5);
    for (QDoubleSpinBox* box :
         {m_ui->mentrixValue, m_ui->mentrixActionSkillValue, m_ui->mentrixOverallSkillValue,
          m_ui->moodraValue, m_ui->moodraValue2, m_ui->moodraValue3, m_ui->moodraValue4, m_ui->moodraValue5,
          m_ui->upperFaceValue, m_ui->lowerFaceValue}) {
        box->setRange(0.0, 1.0);
        box->setSingleStep(0.1);
    }
    for (QComboBox* combo : {m_ui->mtxTrainResult, m_ui->fcrTrainResult}) {
        combo->addItem(QStringLiteral("OK"));
        combo->addItem(QStringLiteral("Not enough data"));
    }
    int selected = -1;
    m_ui->cqStatusComboBox->setEnabled(m_overlay && m_overlay->selectedId(selected) &&
                                       !isReference(selected));
    m_ui->activateButton->setCheckable(true);
    m_ui->activateButton->hide();
    m_ui->resetBox->setChecked(true);
    m_ui->wirelessWarning->hide();
    m_ui->wirelessSignalCombo->setCurrentIndex(0);
    m_ui->headsetCombo->setCurrentIndex(0);
    m_ui->batteryLevelCombo->setCurrentIndex(0);
    fillActionSkillCombo(2);
    showOverallSkill();
}

void ZuvComposerMediator_v1::initContactQualityOverlay() {
    QLabel* label = m_ui->brainMapPixel_label;
    m_overlay = new ContactQualityOverlay(label);
    m_overlay->setGeometry(label->rect());
    for (const IndicatorPlace& place : kIndicatorPlaces)
        m_overlay->addIndicator(place.id, place.x, place.y, kIndicatorSize, kIndicatorSize, true);
    connect(m_overlay.data(), &ContactQualityOverlay::selectionChanged, this,
            &ZuvComposerMediator_v1::onContactQualitySelectionChanged);
}

// ---- Contact quality ----

void ZuvComposerMediator_v1::applyGeneralSettings() {
    if (!m_overlay)
        return;
    auto setReferences = [this](int level) {
        for (int id : {0, 1}) {
            if (ContactQualityIndicator* indicator = m_overlay->indicator(id))
                indicator->setLevel(level);
        }
    };
    switch (m_ui->generalSettingsCombo->currentIndex()) {
    case AllGood:
        m_overlay->setAllLevels(ZE_CQ_GOOD);
        m_ui->cqStatusComboBox->setEnabled(false);
        break;
    case EegNoisy:
        m_overlay->setAllLevels(ZE_CQ_POOR);
        setReferences(ZE_CQ_GOOD);
        m_ui->cqStatusComboBox->setEnabled(false);
        break;
    case ReferencesNoisy:
        m_overlay->setAllLevels(ZE_CQ_NO_SIGNAL);
        setReferences(ZE_CQ_VERY_BAD);
        m_ui->cqStatusComboBox->setEnabled(false);
        break;
    case AllDead:
        m_overlay->setAllLevels(ZE_CQ_NO_SIGNAL);
        m_ui->cqStatusComboBox->setEnabled(false);
        break;
    case Custom:
        setReferences(ZE_CQ_GOOD);
        if (onInteractiveTab())
            updateCqStatusEnabled(true);
        else
            m_ui->cqStatusComboBox->setEnabled(false);
        break;
    default:
        break;
    }
    onContactQualitySelectionChanged();
    onCqStatusChanged();
    if (onInteractiveTab())
        buildInteractiveState();
}

void ZuvComposerMediator_v1::updateCqStatusEnabled(bool allowed) {
    int id = -1;
    const bool selected = m_overlay && m_overlay->selectedId(id);
    m_ui->cqStatusComboBox->setEnabled(allowed && selected && !isReference(id));
}

void ZuvComposerMediator_v1::onContactQualitySelectionChanged() {
    int id = -1;
    if (m_overlay && m_overlay->selectedId(id)) {
        m_ui->sensorNameTextLabel->setText(sensorName(id));
        if (ContactQualityIndicator* indicator = m_overlay->indicator(id))
            m_ui->cqStatusComboBox->setCurrentIndex(4 - indicator->level());
        if (m_ui->generalSettingsCombo->currentIndex() == Custom)
            m_ui->cqStatusComboBox->setEnabled(onInteractiveTab() && !isReference(id));
        return;
    }
    m_ui->sensorNameTextLabel->setText(tr("<click sensor to see details>"));
    m_ui->cqStatusComboBox->setCurrentIndex(-1);
    m_ui->cqStatusComboBox->setEnabled(false);
}

void ZuvComposerMediator_v1::onCqStatusChanged() {
    int id = -1;
    if (!m_overlay || !m_overlay->selectedId(id))
        return;
    if (ContactQualityIndicator* indicator = m_overlay->indicator(id))
        indicator->setLevel(4 - m_ui->cqStatusComboBox->currentIndex());
}

void ZuvComposerMediator_v1::onWirelessSignalChanged() {
    const bool good = m_ui->wirelessSignalCombo->currentIndex() == 0;
    m_ui->wirelessWarning->setVisible(!good);
    m_ui->headsetCombo->setCurrentIndex(good ? 0 : 1);
    m_ui->headsetCombo->setEnabled(good);
    m_ui->groupBox->setEnabled(good);
    m_ui->generalSettingsCombo->setEnabled(good);
}

void ZuvComposerMediator_v1::onHeadsetChanged() {
    const bool on = m_ui->headsetCombo->currentIndex() == 0;
    m_ui->generalSettingsCombo->setCurrentIndex(on ? AllGood : AllDead);
    m_ui->groupBox->setEnabled(on);
    m_ui->generalSettingsCombo->setEnabled(on);
    applyGeneralSettings();
}

// ---- Showing a state ----

void ZuvComposerMediator_v1::displayZuvState(const zuvState_t& constState) {
    // The actions read through a handle; nothing is written.
    ZuvState copy = constState;
    ZuvStateHandle state = &copy;
    m_ui->curTime->setText(numberText(static_cast<double>(ZS_GetTimeFromStart(state))));
    m_ui->eyeActive->setChecked(false);
    m_ui->activateButton->setChecked(false);
    for (QDoubleSpinBox* box :
         {m_ui->upperFaceValue, m_ui->lowerFaceValue, m_ui->moodraValue, m_ui->moodraValue2,
          m_ui->moodraValue3, m_ui->moodraValue4, m_ui->moodraValue5, m_ui->mentrixValue})
        box->setValue(0.0);

    for (int i = 0; i < m_eyeActions.size(); ++i) {
        if (m_eyeActions.at(i)->readValue(state).toInt() != 0) {
            m_ui->eye->setCurrentIndex(i);
            m_ui->eyeActive->setChecked(true);
            m_ui->activateButton->setChecked(true);
            break;
        }
    }
    auto showFace = [state](const QVector<ZuvAction*>& actions, QComboBox* combo, QDoubleSpinBox* box) {
        for (int i = 0; i < actions.size(); ++i) {
            const double value = actions.at(i)->readValue(state).toDouble();
            if (value != 0.0) {
                combo->setCurrentIndex(i);
                box->setValue(value);
                return;
            }
        }
    };
    showFace(m_upperFaceActions, m_ui->upperFace, m_ui->upperFaceValue);
    showFace(m_lowerFaceActions, m_ui->lowerFace, m_ui->lowerFaceValue);
    for (int i = 0; i < m_mentrixActions.size(); ++i) {
        const double value = m_mentrixActions.at(i)->readValue(state).toDouble();
        if (value != 0.0) {
            m_ui->mentrix->setCurrentIndex(i);
            m_ui->mentrixValue->setValue(m_mentrixActions.at(i)->actionType() == ZuvAction::Neutral ? 0.0
                                                                                                    : value);
            break;
        }
    }
    for (const ZuvAction* action : qAsConst(m_moodraActions)) {
        const QVariant value = action->readValue(state);
        switch (action->actionType()) {
        case ZuvAction::Excitement: {
            const QStringList scores = value.toString().split(QLatin1Char(','));
            const double shortTerm = scores.value(0).toDouble();
            const double longTerm = scores.value(1).toDouble();
            if (shortTerm != 0.0 || longTerm != 0.0) {
                m_ui->moodraValue->setValue(shortTerm);
                m_ui->moodraValue2->setValue(longTerm);
            }
            break;
        }
        case ZuvAction::EngagementBoredom:
            if (value.toDouble() != 0.0)
                m_ui->moodraValue3->setValue(value.toDouble());
            break;
        case ZuvAction::Meditation:
            if (value.toDouble() != 0.0)
                m_ui->moodraValue4->setValue(value.toDouble());
            break;
        case ZuvAction::Frustration:
            if (value.toDouble() != 0.0)
                m_ui->moodraValue5->setValue(value.toDouble());
            break;
        default:
            break;
        }
    }

    int levels[ZS_CONTACT_QUALITY_CHANNELS] = {};
    ZS_GetContactQualityFromAllChannels(state, levels, ZS_CONTACT_QUALITY_CHANNELS);
    showContactQuality(levels);
    int id = -1;
    if (!onInteractiveTab() && m_overlay && m_overlay->selectedId(id) && id >= 0 &&
        id < ZS_CONTACT_QUALITY_CHANNELS)
        m_ui->cqStatusComboBox->setCurrentIndex(4 - levels[id]);
    deriveGeneralSetting(levels);
}

void ZuvComposerMediator_v1::showContactQuality(const int* levels) {
    if (!harnessHasIndicators() || !m_overlay)
        return;
    for (const IndicatorPlace& place : kIndicatorPlaces) {
        if (ContactQualityIndicator* indicator = m_overlay->indicator(place.id))
            indicator->setLevel(levels[place.id]);
    }
}

// The preset a state's levels match; L0 and L1 are the references.
void ZuvComposerMediator_v1::deriveGeneralSetting(const int* levels) {
    if (m_ui->generalSettingsCombo->currentIndex() == Custom) {
        int id = -1;
        const bool selected = m_overlay && m_overlay->selectedId(id);
        m_ui->cqStatusComboBox->setEnabled(onInteractiveTab() && selected && !isReference(id));
        return;
    }
    auto sensorsAre = [levels](int level) {
        for (int i = 2; i < ZS_CONTACT_QUALITY_CHANNELS; ++i) {
            if (levels[i] != level)
                return false;
        }
        return true;
    };
    auto referencesAre = [levels](int level) { return levels[0] == level && levels[1] == level; };
    int preset = -1;
    if (referencesAre(ZE_CQ_GOOD) && sensorsAre(ZE_CQ_GOOD))
        preset = AllGood;
    else if (referencesAre(ZE_CQ_NO_SIGNAL) && sensorsAre(ZE_CQ_NO_SIGNAL))
        preset = AllDead;
    else if (referencesAre(ZE_CQ_GOOD) && sensorsAre(ZE_CQ_POOR))
        preset = EegNoisy;
    else if (referencesAre(ZE_CQ_VERY_BAD) && sensorsAre(ZE_CQ_NO_SIGNAL))
        preset = ReferencesNoisy;
    else if (onInteractiveTab())
        preset = Custom;
    if (preset >= 0)
        m_ui->generalSettingsCombo->setCurrentIndex(preset);
}

// ---- Training results ----

void ZuvComposerMediator_v1::updateTrainingResultCombos() {
    VirtualZuvEngine* engine = currentEngine();
    if (!engine)
        return;
    const QVector<int> mentrix = engine->trainingResults(QStringLiteral("mentrix"));
    m_ui->mtxTrainResult->setCurrentIndex(mentrix.isEmpty() ? 0 : mentrix.first());
    const QVector<int> facior = engine->trainingResults(QStringLiteral("facior"));
    m_ui->fcrTrainResult->setCurrentIndex(facior.isEmpty() ? 0 : facior.first());
}

void ZuvComposerMediator_v1::popTrainingResults(const QString&) {
    updateTrainingResultCombos();
}

void ZuvComposerMediator_v1::onMtxTrainResultChanged(int index) {
    if (VirtualZuvEngine* engine = currentEngine())
        engine->setTrainingResult(QStringLiteral("mentrix"), index);
}

void ZuvComposerMediator_v1::onFcrTrainResultChanged(int index) {
    if (VirtualZuvEngine* engine = currentEngine())
        engine->setTrainingResult(QStringLiteral("facior"), index);
}

// ---- Skill ratings ----

void ZuvComposerMediator_v1::showOverallSkill() {
    if (VirtualAlgorithm* algorithm = currentAlgorithm()) {
        double rating = 0.0;
        algorithm->overallSkillRating(rating);
        m_ui->mentrixOverallSkillValue->setValue(roundedRating(rating));
    }
}

void ZuvComposerMediator_v1::showActionSkill() {
    if (VirtualAlgorithm* algorithm = currentAlgorithm()) {
        const int bit = m_ui->mentrixActionSkill->currentData().toInt();
        double rating = 0.0;
        algorithm->actionRating(bit, rating);
        m_ui->mentrixActionSkillValue->setValue(roundedRating(rating));
    }
}

void ZuvComposerMediator_v1::setActionSkill() {
    if (VirtualAlgorithm* algorithm = currentAlgorithm())
        algorithm->setActionRating(m_ui->mentrixActionSkill->currentData().toInt(),
                                   m_ui->mentrixActionSkillValue->value());
}

void ZuvComposerMediator_v1::fillActionSkillCombo(unsigned activeActions) {
    const QSignalBlocker blocker(m_ui->mentrixActionSkill);
    m_ui->mentrixActionSkill->clear();
    for (unsigned bit = 2; bit <= 8192; bit <<= 1) {
        if (activeActions & bit)
            m_ui->mentrixActionSkill->addItem(
                QStringLiteral("%1 skill").arg(m_mentrixActionNames.value(static_cast<int>(bit))),
                static_cast<int>(bit));
    }
    m_ui->mentrixActionSkill->setCurrentIndex(0);
    showActionSkill();
}

void ZuvComposerMediator_v1::onMentrixLevelChanged(VirtualZuvEngine* engine, int) {
    if (!engine || findEngineIndex(engine) != m_currentUser)
        return;
    fillActionSkillCombo(engine->algorithm()->activeActions());
    showOverallSkill();
    ZuvState state;
    ZS_Init(&state);
    engine->interactiveState(&state);
    displayZuvState(state);
}

} // namespace Zuvion::Composer
