#pragma once
// What the two Mentrix tab controllers share: they drive widgets of the main
// window's form, reach the engine only through the bridge's wrappers, and
// show the same dialogs (the wait dialog while the profile is updated, the
// "Training Failed" box, the accept question, the clear-data warning, the
// key settings) and the same refusals in the window's overlay. Message boxes
// go through the window's prompts, the key dialog through an opener, and the
// training clock is the window's monotonic clock, so that tests answer and
// move them.
//
// Every slot that takes a user id does nothing for a user other than the
// window's selected one. Debug texts begin with "Mentrix : ". GUI thread
// only.

#include "controlpanel/suites/zuvkey/dialog/KeySimulationDialogOpener.h"
#include "model/state/ZuvState.h"

#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <cstdint>

class QIcon;
class QLabel;
class QProgressBar;
class QTimer;

namespace Ui {
class ZuvionControlPanelClass;
}

namespace Zuvion {

class MentrixSuiteCubeFrame;
class MentrixWaitDialog;
class ZuvEngineWidget;
class ZuvionControlPanel;

class MentrixSuiteBase : public QObject {
    Q_OBJECT
public:
    // The progress of a running training is shown this often.
    static constexpr int PROGRESS_INTERVAL_MS = 100;
    static constexpr int CONTROL_START = 1;
    static constexpr int CONTROL_ACCEPT = 2;
    static constexpr int CONTROL_REJECT = 3;
    static constexpr int CONTROL_ERASE = 4;
    static constexpr int CONTROL_RESET = 5;

    MentrixSuiteBase(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* window, QObject* parent);
    // Deletes the failure box and the wait dialog and frees the kept state.
    ~MentrixSuiteBase() override;

    void setEngineWidget(ZuvEngineWidget* bridge) { engineWidget = bridge; }
    ZuvEngineWidget* bridge() const { return engineWidget; }
    // How the key-settings dialog is run (tests answer it without a modal loop).
    void setKeyDialogOpener(const ZuvKey::KeySimulationDialogOpener& opener) { keyDialog = opener; }

    bool isInTraining() const { return inTraining; }
    int activeActionMask() const { return activeActions; }
    int trainedActionMask() const { return trainedActions; }
    int currentTrainingAction() const { return trainingAction; }
    unsigned trainingTimeMs() const { return trainingTime; }
    QMessageBox* trainingFailedBox() const { return failureBox; }
    MentrixWaitDialog* waitingDialog() const { return waitDialog; }
    // The copy of the last state shown.
    const ZuvState* lastZuvState() const { return lastState; }

    // The share of the training time that has passed, 0-100. 0 while no
    // training time has been read (the engine's 0 would divide by zero).
    static int trainingProgress(int64_t elapsedMs, unsigned trainingTimeMs);

    // The start of the refusal of an active-action change.
    static constexpr const char* SET_ACTION_REFUSAL = "Unable to set action. The Mentrix detection";
    // A refusal under optimization: "<what> was deactivated due to
    // optimization settings." and how to make the detection vital again,
    // the lines indented by `tabs` tab characters.
    static QString optimizationRefusal(const char* what, int tabs);

public slots:
    // One step of the training progress display.
    virtual void onMentrixInTraining() = 0;

protected:
    // The point size of the status texts.
    static constexpr float STATUS_POINT_SIZE = 8.25f;
    // A row's key field while its mapping fires, and otherwise.
    static constexpr const char* KEY_EDIT_ON_STYLE = "QLineEdit{margin-left:5px;background-color:#ff6600;}";
    static constexpr const char* KEY_EDIT_OFF_STYLE = "QLineEdit{margin-left:5px;background-color:#ffffff;}";

    int selectedUser() const;
    bool isSelected(int user) const;
    void showError(const QString& text);
    static void debug(const QString& text);
    static QIcon trainedIcon(bool trained);
    bool isTrained(int action) const { return (trainedActions & action) != 0; }

    // The engine reads. Active actions: 0 when the read fails; trained
    // actions and training time: kept when it fails.
    void readActiveActions(int user);
    void readTrainedActions(int user);
    bool readTrainingTime(int user);

    // Training action, then control 1; false (after the refusal text) when
    // either is refused.
    bool requestTrainingStart(int user);
    // Control 5; a refusal is shown.
    void requestTrainingAbort(int user);
    // The "Training Completed" question, asked outside the engine pump for
    // as long as the user's headset stays: Yes accepts (and the wait dialog
    // stays up until the profile is updated), No rejects; the answer goes to
    // `user` whichever headset is selected by then.
    void askToAcceptTraining(int user);
    void answerTraining(int user, QMessageBox::StandardButton answer);
    // After the warning, the action's training data is erased.
    void clearTrainingData(int user, int action);
    // The key settings of the user's mapping on the action type (found or
    // made); true when the dialog was accepted.
    bool editKeys(int actionType);

    // What a new state shows: Neutral at power 0 while the "Training Failed"
    // box is up; unless the cube plays the trained action (auto-move during
    // a training), the action drives the cube, the power bar (power 0..1 as
    // 0-100) and the action label, Neutral in `neutralColour` and any other
    // action in green.
    void showCurrentAction(int action, float power, bool cubeAutoMoving, MentrixSuiteCubeFrame* cube,
                           QProgressBar* powerBar, QLabel* label, const QColor& neutralColour);

    // The hidden "Training Failed" box, owned by the controller.
    static QMessageBox* makeTrainingFailedBox();
    void showWaitDialog();
    void hideWaitDialog();
    void showFailureBox();
    // The 100 ms progress timer (ticking onMentrixInTraining), made on first
    // use and running from now.
    void startProgress();
    void stopProgress();
    int64_t trainingElapsedMs() const;
    bool trainingFailedShown() const;

    Ui::ZuvionControlPanelClass* ui;
    ZuvionControlPanel* mainWindow;
    ZuvEngineWidget* engineWidget = nullptr;
    ZuvStateHandle lastState;
    int activeActions = 0;
    int trainedActions = 0;
    int trainingAction = 1;
    bool inTraining = false;
    QTimer* progressTimer = nullptr;
    int64_t trainingStartMs = 0;
    unsigned trainingTime = 0;
    QMessageBox* failureBox = nullptr;
    MentrixWaitDialog* waitDialog = nullptr;
    QMap<int, QString> actionNames;
    ZuvKey::KeySimulationDialogOpener keyDialog;
};

} // namespace Zuvion
