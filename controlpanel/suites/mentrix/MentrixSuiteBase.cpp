#include "controlpanel/suites/mentrix/MentrixSuiteBase.h"

#include "controlpanel/Prompts.h"
#include "controlpanel/StatusText.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/mentrix/MentrixWaitDialog.h"
#include "controlpanel/suites/mentrix/core/MentrixActions.h"
#include "controlpanel/suites/mentrix/cube/MentrixResources.h"
#include "controlpanel/suites/mentrix/cube/MentrixSuiteCubeFrame.h"
#include "controlpanel/suites/zuvkey/ZuvMapping.h"
#include "foundation/MillisecondClock.h"

#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace Zuvion {

MentrixSuiteBase::MentrixSuiteBase(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* window,
                                   QObject* parent)
    : QObject(parent), ui(form), mainWindow(window), lastState(ZS_Create()),
      actionNames(mentrixActionNames()) {
    MentrixResources::registerResources();
}

MentrixSuiteBase::~MentrixSuiteBase() {
    delete failureBox;
    delete waitDialog;
    ZS_Free(lastState);
}

int MentrixSuiteBase::trainingProgress(int64_t elapsedMs, unsigned trainingTimeMs) {
    if (trainingTimeMs == 0)
        return 0;
    const double percent = static_cast<double>(elapsedMs) / static_cast<double>(trainingTimeMs) * 100.0;
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

QString MentrixSuiteBase::optimizationRefusal(const char* what, int tabs) {
    const QString indent = QString(tabs, QLatin1Char('\t')) + QStringLiteral("  ");
    return QStringLiteral(
               "%1 was deactivated due to optimization settings.\n%2You may re-enable the detection by "
               "returning to the Optimization dialog (from the Tool menu) %2and marking this detection "
               "as being Vital.")
        .arg(QLatin1String(what), indent);
}

int MentrixSuiteBase::selectedUser() const {
    return mainWindow->selectedHeadset();
}

bool MentrixSuiteBase::isSelected(int user) const {
    return user == selectedUser();
}

void MentrixSuiteBase::showError(const QString& text) {
    mainWindow->error(text, ZuvionControlPanel::PANEL_ERROR_MS);
}

void MentrixSuiteBase::debug(const QString& text) {
    qDebug().noquote() << text;
}

QIcon MentrixSuiteBase::trainedIcon(bool trained) {
    return QIcon(
        QString::fromLatin1(trained ? MentrixResources::TRAINED_MARK : MentrixResources::UNTRAINED_MARK));
}

void MentrixSuiteBase::readActiveActions(int user) {
    int mask = 0;
    if (engineWidget && engineWidget->mentrixGetActiveActions(user, &mask)) {
        debug(QStringLiteral("Mentrix : Got active actions setting"));
        activeActions = mask;
    } else {
        activeActions = 0;
    }
}

void MentrixSuiteBase::readTrainedActions(int user) {
    int mask = 0;
    if (engineWidget && engineWidget->mentrixGetTrainedSignatureActions(user, &mask)) {
        debug(QStringLiteral("Mentrix : Got trained signature actions setting"));
        trainedActions = mask;
    }
}

bool MentrixSuiteBase::readTrainingTime(int user) {
    unsigned ms = 0;
    if (!engineWidget || !engineWidget->mentrixGetTrainingTime(user, &ms))
        return false;
    debug(QStringLiteral("Mentrix : Got training time setting"));
    trainingTime = ms;
    return true;
}

bool MentrixSuiteBase::requestTrainingStart(int user) {
    if (engineWidget && engineWidget->mentrixSetTrainingAction(user, trainingAction) &&
        engineWidget->mentrixSetTrainingControl(user, CONTROL_START))
        return true;
    showError(QStringLiteral("Fail to start training. Algorithm is deactivated due to optimization."));
    return false;
}

void MentrixSuiteBase::requestTrainingAbort(int user) {
    if (!engineWidget || !engineWidget->mentrixSetTrainingControl(user, CONTROL_RESET))
        showError(QStringLiteral("Fail to abort training. Algorithm is deactivated due to optimization"));
}

void MentrixSuiteBase::askToAcceptTraining(int user) {
    const unsigned run = trainingRun;
    mainWindow->askAboutHeadset(
        user, this, QStringLiteral("Training Completed"),
        QStringLiteral("<p>Training on <b>%1</b> is completed.</p><p>Accept this training?</p>")
            .arg(actionNames.value(trainingAction)),
        [this, user, run](QMessageBox::StandardButton answer) { answerTraining(user, run, answer); });
}

void MentrixSuiteBase::answerTraining(int user, unsigned run, QMessageBox::StandardButton answer) {
    // Unanswered: the headset or the engine went, and the training with it.
    if (answer != QMessageBox::NoButton && engineWidget) {
        const bool accept = answer == QMessageBox::Yes;
        if (engineWidget->mentrixSetTrainingControl(user, accept ? CONTROL_ACCEPT : CONTROL_REJECT)) {
            // The engine's reply ends the training on the tab.
            if (accept)
                showWaitDialog(user, WaitFor::AcceptedTraining);
            return;
        }
        showError(
            accept ? QStringLiteral("Fail to accept training. Algorithm is deactivated due to optimization")
                   : QStringLiteral("Fail to reject training. Algorithm is deactivated due to optimization"));
    }
    if (run == trainingRun && user == trainingHeadset)
        leaveTraining();
}

void MentrixSuiteBase::clearTrainingData(int user, int action) {
    if (!isSelected(user))
        return;
    const QMessageBox::StandardButton answer = mainWindow->prompts().warning(
        mainWindow, QStringLiteral("Confirm clear training data"),
        QStringLiteral("Are you sure to remove all training data for <b>%1</b>?")
            .arg(actionNames.value(action)),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (!engineWidget || !engineWidget->mentrixSetTrainingAction(user, action) ||
        !engineWidget->mentrixSetTrainingControl(user, CONTROL_ERASE))
        showError(
            QStringLiteral("Fail to clear training data. Algorithm is deactivated due to optimization"));
}

bool MentrixSuiteBase::editKeys(int actionType) {
    ZuvKey::ZuvMapping* mapping = mainWindow->findOrCreateMapping(selectedUser(), actionType);
    if (!mapping)
        return false;
    return keyDialog.open(*mapping) == QDialog::Accepted;
}

void MentrixSuiteBase::showCurrentAction(int action, float power, bool cubeAutoMoving,
                                         MentrixSuiteCubeFrame* cube, QProgressBar* powerBar, QLabel* label,
                                         const QColor& neutralColour) {
    // While the user reads that the training failed, the tab shows no action.
    if (trainingFailedShown()) {
        action = MTX_NEUTRAL;
        power = 0.0f;
    }
    if (cubeAutoMoving)
        return;
    const QColor colour = action == MTX_NEUTRAL ? neutralColour : QColor(Qt::green);
    cube->setAction(action, power * 100.0);
    powerBar->setValue(static_cast<int>(power * 100.0f));
    label->setText(formatStatusText(QStringLiteral("Current Action: %1").arg(actionNames.value(action)),
                                    colour, STATUS_POINT_SIZE));
}

QMessageBox* MentrixSuiteBase::makeTrainingFailedBox() {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Training Failed"),
                                QStringLiteral("<p>Last training section failed as signal was noisy.</p>"
                                               "<p>Please try again.</p>"),
                                QMessageBox::Ok, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->hide();
    return box;
}

void MentrixSuiteBase::setEngineWidget(ZuvEngineWidget* bridge) {
    for (const QMetaObject::Connection& connection : bridgeConnections)
        disconnect(connection);
    bridgeConnections.clear();
    engineWidget = bridge;
    if (!bridge)
        return;
    bridgeConnections
        << connect(bridge, &ZuvEngineWidget::headsetDisconnected, this, &MentrixSuiteBase::headsetGone)
        << connect(bridge, &ZuvEngineWidget::engineDisconnected, this, &MentrixSuiteBase::engineGone)
        << connect(bridge, &ZuvEngineWidget::zuvComposerDisconnected, this, &MentrixSuiteBase::engineGone);
}

void MentrixSuiteBase::headsetGone(int user) {
    endWait(user);
    if (user == trainingHeadset)
        leaveTraining();
}

void MentrixSuiteBase::engineGone() {
    endAllWaits();
    if (trainingHeadset != -1)
        leaveTraining();
}

void MentrixSuiteBase::showWaitDialog(int user, WaitFor what) {
    waits.insert(user, Wait{mainWindow->clock().nowMs(), what});
    if (!waitCheck) {
        waitCheck = new QTimer(this);
        waitCheck->setInterval(WAIT_CHECK_MS);
        connect(waitCheck, &QTimer::timeout, this, &MentrixSuiteBase::checkWaitLimit);
    }
    waitCheck->start();
    waitDialog->showCentredOn(mainWindow);
}

bool MentrixSuiteBase::endWait(int user) {
    const bool waited = waits.remove(user) > 0;
    hideWhenNobodyWaits();
    return waited;
}

void MentrixSuiteBase::endAllWaits() {
    waits.clear();
    hideWhenNobodyWaits();
}

void MentrixSuiteBase::hideWhenNobodyWaits() {
    if (!waits.isEmpty())
        return;
    if (waitCheck)
        waitCheck->stop();
    waitDialog->hide();
}

bool MentrixSuiteBase::takeEndOf(int user) {
    // Both run: the wait ends even for the headset the tab acts on.
    const bool waited = endWait(user);
    return ownsTraining(user) || (trainingHeadset == -1 && waited);
}

bool MentrixSuiteBase::ownsTraining(int user) const {
    return trainingHeadset == -1 ? isSelected(user) : user == trainingHeadset;
}

void MentrixSuiteBase::beginTraining(int user) {
    trainingHeadset = user;
    ++trainingRun;
}

void MentrixSuiteBase::checkWaitLimit() {
    // Taken down from outside (the window's close dismisses every dialog).
    if (!waitDialog->isVisible()) {
        endAllWaits();
        return;
    }
    const int64_t now = mainWindow->clock().nowMs();
    for (const int user : waits.keys()) {
        // A training left on the way ends the selected headset's wait.
        if (!waits.contains(user))
            continue;
        const Wait wait = waits.value(user);
        if (now - wait.sinceMs < WAIT_LIMIT_MS)
            continue;
        endWait(user);
        // Nothing else will end the accepted training on the tab; the
        // message tells the user to look and train again.
        if (wait.what == WaitFor::AcceptedTraining && user == trainingHeadset)
            leaveTraining();
        const char* change = wait.what == WaitFor::AcceptedTraining ? "the accepted training"
                             : wait.what == WaitFor::ActionChoice   ? "the new choice of actions"
                                                                    : "the neutral recording";
        mainWindow->tellInTurn(
            QString::fromLatin1(WAIT_LIMIT_TITLE),
            QStringLiteral("<p>The engine did not finish updating the Mentrix profile of headset %1 within "
                           "%2 seconds, so %3 may not have been saved.</p><p>Check the Mentrix tab of "
                           "headset %1, and do it again if it did not take effect.</p>")
                .arg(user)
                .arg(WAIT_LIMIT_MS / 1000)
                .arg(QLatin1String(change)));
    }
}

void MentrixSuiteBase::showFailureBox() {
    mainWindow->showBoxInTurn(failureBox);
}

void MentrixSuiteBase::startProgress() {
    if (!progressTimer) {
        progressTimer = new QTimer(this);
        progressTimer->setInterval(PROGRESS_INTERVAL_MS);
        connect(progressTimer, &QTimer::timeout, this, &MentrixSuiteBase::onMentrixInTraining);
    }
    trainingStartMs = mainWindow->clock().nowMs();
    progressTimer->start();
}

void MentrixSuiteBase::stopProgress() {
    if (progressTimer)
        progressTimer->stop();
}

int64_t MentrixSuiteBase::trainingElapsedMs() const {
    return mainWindow->clock().nowMs() - trainingStartMs;
}

bool MentrixSuiteBase::trainingFailedShown() const {
    return failureBox && failureBox->isVisible();
}

} // namespace Zuvion
