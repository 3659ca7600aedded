// The Facior tab's training page: training one expression at a time, the
// answer to a finished training, clearing, aborting, and the signature
// choice with its marks on the sliders.

#include "controlpanel/Prompts.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/facior/FaciorStaticAnimation.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "detection/facior/NTFaciorParameters.h"
#include "foundation/MillisecondClock.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace Zuvion {

namespace {

using Form = Ui::ZuvionControlPanelClass;

struct TrainingChoice {
    const char* text;
    int expression;
};
constexpr TrainingChoice TRAINING_CHOICES[] = {
    {"Neutral", ZE_FACIOR_NEUTRAL},       {"Raise Brow", ZE_FACIOR_EYEBROW},
    {"Furrow Brow", ZE_FACIOR_FURROW},    {"Smile", ZE_FACIOR_SMILE},
    {"Clench", ZE_FACIOR_CLENCH},         {"Right Smirk", ZE_FACIOR_SMIRK_RIGHT},
    {"Left Smirk", ZE_FACIOR_SMIRK_LEFT}, {"Laugh", ZE_FACIOR_LAUGH},
};

// The trained expressions' marks: each expression's slider and mark label,
// in the order they are refreshed.
struct SignatureMark {
    int expression;
    QSlider* Form::*slider;
    QLabel* Form::*mark;
};
constexpr SignatureMark SIGNATURE_MARKS[] = {
    {ZE_FACIOR_EYEBROW, &Form::facior_eyebrow_sensitivity_slider, &Form::faciorSigTypeLabel_eyebrow},
    {ZE_FACIOR_SMILE, &Form::facior_smile_sensitivity_slider, &Form::faciorSigTypeLabel_smile},
    {ZE_FACIOR_CLENCH, &Form::facior_clench_sensitivity_slider, &Form::faciorSigTypeLabel_clench},
    {ZE_FACIOR_FURROW, &Form::facior_furrow_sensitivity_slider, &Form::faciorSigTypeLabel_furrow},
    {ZE_FACIOR_SMIRK_LEFT, &Form::facior_lsmirk_sensitivity_slider, &Form::faciorSigTypeLabel_lsmirk},
    {ZE_FACIOR_SMIRK_RIGHT, &Form::facior_rsmirk_sensitivity_slider, &Form::faciorSigTypeLabel_rsmirk},
    {ZE_FACIOR_LAUGH, &Form::facior_laugh_sensitivity_slider, &Form::faciorSigTypeLabel_laugh},
};
constexpr QLabel* Form::*ALL_MARKS[] = {
    &Form::faciorSigTypeLabel_blink,   &Form::faciorSigTypeLabel_rwink,   &Form::faciorSigTypeLabel_lwink,
    &Form::faciorSigTypeLabel_horieye, &Form::faciorSigTypeLabel_eyebrow, &Form::faciorSigTypeLabel_furrow,
    &Form::faciorSigTypeLabel_smile,   &Form::faciorSigTypeLabel_clench,  &Form::faciorSigTypeLabel_rsmirk,
    &Form::faciorSigTypeLabel_lsmirk,  &Form::faciorSigTypeLabel_laugh,
};
const char* const MARK_UNIVERSAL = ":/./Resources/facior_sig_universal.png";
const char* const MARK_TRAINED = ":/./Resources/facior_sig_trained.png";
const char* const MARK_UNTRAINED = ":/./Resources/facior_sig_untrained.png";

constexpr int SENSITIVITY_PAGE = 0;
constexpr int PROGRESS_DONE = 100;

const char* const TRAINING_TIP =
    "Expression <b>%1</b> will take %2 seconds to train.  Tip: for best results, "
    "keep your eyes centered and try not to blink during training.";
const char* const START_REFUSED =
    "Fail to start training because algorithm is deactivated due to optimization";
const char* const ABORT_REFUSED = "Fail to abort training. Algorithm is deactivated due to optimization";
const char* const CLEAR_REFUSED = "Fail to clear training data. Algorithm is deactivated due to optimization";
const char* const ACCEPT_REFUSED = "Fail to accept training. Algorithm is deactivated due to optimization";
const char* const REJECT_REFUSED = "Fail to reject training. Algorithm is deactivated due to optimization";
const char* const SWITCH_REFUSED =
    "Fail to switch the type of signature. Algorithm is deactivated due to optimization.";

} // namespace

void FaciorSuiteWidget::setEngineWidget(ZuvEngineWidget* engine) {
    for (const QMetaObject::Connection& connection : bridgeConnections)
        disconnect(connection);
    bridgeConnections.clear();
    engineWidget = engine;
    if (!engine)
        return;
    const auto engineGone = [this] {
        if (trainingActive)
            leaveTraining(
                tr("Training on <b>%1</b> ended: the engine was disconnected.").arg(currentChoice()));
    };
    bridgeConnections << connect(engine, &ZuvEngineWidget::headsetDisconnected, this,
                                 [this](int user) {
                                     if (trainingActive && user == trainingHeadset)
                                         leaveTraining(tr("Training on <b>%1</b> ended: its headset left.")
                                                           .arg(currentChoice()));
                                 })
                      << connect(engine, &ZuvEngineWidget::engineDisconnected, this, engineGone)
                      << connect(engine, &ZuvEngineWidget::zuvComposerDisconnected, this, engineGone);
}

int FaciorSuiteWidget::expressionBit(const QString& choice) {
    for (const TrainingChoice& row : TRAINING_CHOICES) {
        if (choice == QLatin1String(row.text))
            return row.expression;
    }
    return ZE_FACIOR_NEUTRAL;
}

QString FaciorSuiteWidget::currentChoice() const {
    return ui->faciorTrainingSelect_comboBox->currentText();
}

void FaciorSuiteWidget::showRefusal(const char* text) {
    mainWindow->error(tr(text), ZuvionControlPanel::PANEL_ERROR_MS);
}

void FaciorSuiteWidget::setTrainingMessage(const QString& text) {
    ui->faciorTrainingMessage_label->setText(text);
}

bool FaciorSuiteWidget::readTrainedMask(int& mask) {
    return engineWidget && engineWidget->faciorGetTrainedSignatureActions(selectedUser(), &mask);
}

bool FaciorSuiteWidget::readSignatureAvailable(int& available) {
    return engineWidget && engineWidget->faciorGetTrainedSignatureAvailable(selectedUser(), &available);
}

bool FaciorSuiteWidget::readSignatureType(int& type) {
    return engineWidget && engineWidget->faciorGetSignatureType(selectedUser(), &type);
}

void FaciorSuiteWidget::initTrainingPage() {
    // Every expression starts on the universal signature; the eye
    // detections' marks never change.
    const QPixmap universal{QString::fromLatin1(MARK_UNIVERSAL)};
    for (QLabel* Form::*mark : ALL_MARKS)
        (ui->*mark)->setPixmap(universal);
    QComboBox* choices = ui->faciorTrainingSelect_comboBox;
    choices->clear();
    for (const TrainingChoice& row : TRAINING_CHOICES)
        choices->addItem(tr(row.text));
    ui->faciorTrainingProgressBar->hide();
    ui->faciorAbortTrainingButton->hide();
    trainingTimer = new QTimer(this);
    trainingTimer->setInterval(TRAINING_INTERVAL_MS);
    connect(trainingTimer, &QTimer::timeout, this, &FaciorSuiteWidget::inTraining);
    onCurrentIndexChanged(0);
    updateSignatureStatus();
    refreshSignatureDisplay();
}

void FaciorSuiteWidget::onCurrentIndexChanged(int) {
    setTrainingMessage(
        tr(TRAINING_TIP).arg(currentChoice()).arg(static_cast<double>(trainingTime) / 1000.0, 0, 'g'));
    updateClearButton();
}

void FaciorSuiteWidget::updateClearButton() {
    int mask = 0;
    const bool read = readTrainedMask(mask);
    ui->faciorClearTrainingButton->setEnabled(read && (mask & expressionBit(currentChoice())) != 0);
}

void FaciorSuiteWidget::startTraining() {
    const int user = selectedUser();
    const int expression = expressionBit(currentChoice());
    if (!engineWidget || !engineWidget->faciorSetTrainingAction(user, expression) ||
        !engineWidget->faciorSetTrainingControl(user, FCR_START)) {
        showRefusal(START_REFUSED);
        return;
    }
    trainingActive = true;
    trainingHeadset = user;
    ++trainingRun;
    animation->animateForTraining(expression);
    ui->facior_trianingTab->setTabEnabled(SENSITIVITY_PAGE, false);
}

void FaciorSuiteWidget::onFaciorTrainingStarted(int) {
    ui->faciorTrainingSelect_comboBox->setEnabled(false);
    ui->faciorStartTrainingButton->setEnabled(false);
    ui->faciorClearTrainingButton->setEnabled(false);
    ui->signatureControl_groupBox->setEnabled(false);
    trainingClock = clock.nowMs();
    trainingTimer->start();
    ui->faciorTrainingProgressBar->setValue(0);
    ui->faciorTrainingProgressBar->show();
    ui->faciorAbortTrainingButton->show();
    setTrainingMessage(tr("Training In Progress..."));
}

void FaciorSuiteWidget::inTraining() {
    // Until the training time is known the bar stays at 0; it never runs
    // past the end.
    int percent = 0;
    if (trainingTime > 0)
        percent = static_cast<int>(elapsedMs(trainingClock) * PROGRESS_DONE / trainingTime);
    ui->faciorTrainingProgressBar->setValue(std::clamp(percent, 0, PROGRESS_DONE));
}

void FaciorSuiteWidget::onFaciorTrainingSucceeded(int headsetID) {
    acceptTraining(headsetID);
}

void FaciorSuiteWidget::acceptTraining(int user) {
    trainingTimer->stop();
    ui->faciorTrainingProgressBar->setValue(PROGRESS_DONE);
    const QString choice = currentChoice();
    const unsigned run = trainingRun;
    mainWindow->askAboutHeadset(
        user, this, tr("Training Completed"),
        tr("<p>Training on <b>%1</b> is completed.</p><p>Accept this training?</p>").arg(choice),
        [this, user, run, choice](QMessageBox::StandardButton answer) {
            answerTraining(user, run, choice, answer);
        });
}

void FaciorSuiteWidget::answerTraining(int user, unsigned run, const QString& choice,
                                       QMessageBox::StandardButton answer) {
    const bool current = run == trainingRun && trainingActive;
    if (answer == QMessageBox::Yes || answer == QMessageBox::No) {
        const bool accept = answer == QMessageBox::Yes;
        if (engineWidget && engineWidget->faciorSetTrainingControl(user, accept ? FCR_ACCEPT : FCR_REJECT)) {
            // The engine's reply ends the training on the page.
            setTrainingMessage(accept ? tr("Training on <b>%1</b> accepted.").arg(choice)
                                      : tr("Training on <b>%1</b> rejected.").arg(choice));
            return;
        }
        showRefusal(accept ? ACCEPT_REFUSED : REJECT_REFUSED);
        if (current)
            leaveTraining(tr("Training on <b>%1</b> ended: the engine refused the answer.").arg(choice));
        return;
    }
    // Unanswered: the headset or the engine went, and the training with it.
    // (The page mostly left it already, when they went.) Any other answer
    // leaves the training waiting.
    if (answer == QMessageBox::NoButton && current)
        leaveTraining(tr("Training on <b>%1</b> ended unanswered.").arg(choice));
}

void FaciorSuiteWidget::trainingEnded(const QString& message) {
    if (!message.isEmpty())
        setTrainingMessage(message);
    afterTraining();
}

void FaciorSuiteWidget::onFaciorTrainingFailed(int) {
    trainingEnded(tr("Error: Insufficient data.  Training failed.\n Please try again."));
}

void FaciorSuiteWidget::onFaciorTrainingCompleted(int) {
    trainingEnded(tr("Training on <b>%1</b> saved.").arg(currentChoice()));
}

void FaciorSuiteWidget::onFaciorTrainingDataErased(int) {
    trainingEnded(tr("Training data for <b>%1</b> erased.").arg(currentChoice()));
}

void FaciorSuiteWidget::onFaciorTrainingReset(int) {
    trainingEnded(tr("Training on <b>%1</b> aborted.").arg(currentChoice()));
}

void FaciorSuiteWidget::onFaciorTrainingRejected(int) {
    trainingEnded(QString());
}

void FaciorSuiteWidget::leaveTraining(const QString& why) {
    setTrainingMessage(why);
    afterTraining();
}

void FaciorSuiteWidget::afterTraining() {
    trainingActive = false;
    trainingHeadset = -1;
    trainingTimer->stop();
    ui->faciorTrainingSelect_comboBox->setEnabled(true);
    ui->faciorStartTrainingButton->setEnabled(true);
    updateClearButton();
    ui->signatureControl_groupBox->setEnabled(true);
    updateSignatureStatus();
    refreshSignatureDisplay();
    ui->faciorTrainingProgressBar->hide();
    ui->faciorTrainingProgressBar->setValue(0);
    ui->faciorAbortTrainingButton->hide();
    ui->facior_trianingTab->setTabEnabled(SENSITIVITY_PAGE, true);
}

void FaciorSuiteWidget::abortTraining() {
    // The training on the page is aborted, whichever headset is selected.
    const int user = trainingHeadset != -1 ? trainingHeadset : selectedUser();
    if (!engineWidget || !engineWidget->faciorSetTrainingControl(user, FCR_RESET))
        showRefusal(ABORT_REFUSED);
}

void FaciorSuiteWidget::clearTraining() {
    const int user = selectedUser();
    if (!engineWidget || !engineWidget->faciorSetTrainingAction(user, expressionBit(currentChoice())) ||
        !engineWidget->faciorSetTrainingControl(user, FCR_ERASE)) {
        showRefusal(CLEAR_REFUSED);
        return;
    }
    updateSignatureStatus();
    refreshSignatureDisplay();
}

void FaciorSuiteWidget::onFaciorTrainingTriggered(bool active) {
    setTrainingControlsEnabled(!active);
    if (!active) {
        refreshSignatureDisplay();
        updateSignatureStatus();
    }
}

void FaciorSuiteWidget::setTrainingControlsEnabled(bool on) {
    ui->faciorTrainingSelect_comboBox->setEnabled(on);
    ui->faciorStartTrainingButton->setEnabled(on);
    if (on)
        updateClearButton();
    else
        ui->faciorClearTrainingButton->setEnabled(false);
    ui->signatureControl_groupBox->setEnabled(on);
}

// ---- signature ----

void FaciorSuiteWidget::updateSignatureStatus() {
    int available = 0;
    if (readSignatureAvailable(available) && available) {
        ui->trainedSigRadioBtn->setEnabled(true);
        ui->faciorSignatureMessage_label->setText(
            tr("The Trained Signature will detect trained actions plus eye movements."));
    } else {
        ui->trainedSigRadioBtn->setEnabled(false);
        int mask = 0;
        if (readTrainedMask(mask)) {
            if (mask == 0)
                ui->faciorSignatureMessage_label->setText(
                    tr("Train <b>Neutral</b> and at least one additional action to enable the Trained "
                       "Signature."));
            else if (mask & ZE_FACIOR_NEUTRAL)
                ui->faciorSignatureMessage_label->setText(
                    tr("Train one additional action in order to enable the Trained Signature."));
            else
                ui->faciorSignatureMessage_label->setText(
                    tr("Train <b>Neutral</b> to enable the Trained Signature."));
        }
    }
    // Not blocked: the radio buttons' own slots follow the engine's choice.
    int type = ZE_FACIOR_SIG_UNIVERSAL;
    const bool trained = readSignatureType(type) && type == ZE_FACIOR_SIG_TRAINED;
    QRadioButton* off = trained ? ui->universalSigRadioBtn : ui->trainedSigRadioBtn;
    QRadioButton* on = trained ? ui->trainedSigRadioBtn : ui->universalSigRadioBtn;
    off->setChecked(false);
    on->setChecked(true);
}

void FaciorSuiteWidget::onTrainedSigRadioBtnToggled(bool checked) {
    useTrainedSignature(checked);
    refreshSignatureDisplay();
}

void FaciorSuiteWidget::useTrainedSignature(bool bEnable) {
    const int user = selectedUser();
    if (bEnable) {
        int available = 0;
        if (!readSignatureAvailable(available) || !available)
            return;
        if (engineWidget->faciorSetSignatureType(user, ZE_FACIOR_SIG_TRAINED))
            return;
        showRefusal(SWITCH_REFUSED);
        const QSignalBlocker quietUniversal(ui->universalSigRadioBtn);
        const QSignalBlocker quietTrained(ui->trainedSigRadioBtn);
        ui->universalSigRadioBtn->setChecked(true);
        ui->trainedSigRadioBtn->setChecked(false);
        return;
    }
    if (engineWidget && engineWidget->faciorSetSignatureType(user, ZE_FACIOR_SIG_UNIVERSAL))
        return;
    showRefusal(SWITCH_REFUSED);
    const QSignalBlocker quietTrained(ui->trainedSigRadioBtn);
    ui->trainedSigRadioBtn->setChecked(true);
}

void FaciorSuiteWidget::refreshSignatureDisplay() {
    int time = 0;
    if (trainingTime == 0 && engineWidget && engineWidget->faciorGetTrainingTime(selectedUser(), &time)) {
        trainingTime = time;
        onCurrentIndexChanged(0);
    }
    int type = ZE_FACIOR_SIG_UNIVERSAL;
    const bool trained = readSignatureType(type) && type == ZE_FACIOR_SIG_TRAINED;
    int mask = 0;
    if (!readTrainedMask(mask)) {
        ui->faciorClearTrainingButton->setEnabled(false);
        return;
    }
    ui->faciorClearTrainingButton->setEnabled((mask & expressionBit(currentChoice())) != 0);
    for (const SignatureMark& row : SIGNATURE_MARKS) {
        const bool inMask = (mask & row.expression) != 0;
        const char* picture = !trained ? MARK_UNIVERSAL : inMask ? MARK_TRAINED : MARK_UNTRAINED;
        (ui->*row.slider)->setEnabled(!trained || inMask);
        (ui->*row.mark)->setPixmap(QPixmap(QLatin1String(picture)));
    }
}

} // namespace Zuvion
