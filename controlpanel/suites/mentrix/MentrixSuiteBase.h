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

#include <QList>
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
    // An open wait dialog that nothing ended closes after this long, and the
    // user is told why. The engine folds a training or a new choice of
    // actions into the profile within a few seconds (a training itself lasts
    // about 8 s); an update not done after 30 s, even on a loaded machine,
    // means that its end was lost or that the engine stalled.
    static constexpr int64_t WAIT_LIMIT_MS = 30000;
    // How often an open wait dialog compares the window's clock with the limit.
    static constexpr int WAIT_CHECK_MS = 250;
    // The title of the box that tells of a wait that reached the limit.
    static constexpr const char* WAIT_LIMIT_TITLE = "Mentrix Profile Update";

    MentrixSuiteBase(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* window, QObject* parent);
    // Deletes the failure box and the wait dialog and frees the kept state.
    ~MentrixSuiteBase() override;

    // Also follows the bridge's headset departures and engine losses, which
    // end the waits of the wait dialog and the training they take with them.
    void setEngineWidget(ZuvEngineWidget* bridge);
    ZuvEngineWidget* bridge() const { return engineWidget; }
    // How the key-settings dialog is run (tests answer it without a modal loop).
    void setKeyDialogOpener(const ZuvKey::KeySimulationDialogOpener& opener) { keyDialog = opener; }

    bool isInTraining() const { return inTraining; }
    // The headset whose training the tab shows, from its start until the
    // tab is idle again; -1 while none is.
    int trainingHeadsetId() const { return trainingHeadset; }
    int activeActionMask() const { return activeActions; }
    int trainedActionMask() const { return trainedActions; }
    int currentTrainingAction() const { return trainingAction; }
    unsigned trainingTimeMs() const { return trainingTime; }
    QMessageBox* trainingFailedBox() const { return failureBox; }
    MentrixWaitDialog* waitingDialog() const { return waitDialog; }
    // Whether the wait dialog waits for the headset's profile update.
    bool waitsFor(int user) const { return waits.contains(user); }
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
    // `user` whichever headset is selected by then. A question withdrawn
    // (its headset or its engine went) or an answer the engine refused
    // leaves the training: no reply of the engine will end it.
    void askToAcceptTraining(int user);
    void answerTraining(int user, unsigned run, QMessageBox::StandardButton answer);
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

    // What the wait dialog waits for the engine to put into a profile.
    enum class WaitFor { AcceptedTraining, ActionChoice, NeutralRecording };

    // The hidden "Training Failed" box, owned by the controller.
    static QMessageBox* makeTrainingFailedBox();
    // Shows the wait dialog until the update of `user`'s profile ends.
    void showWaitDialog(int user, WaitFor what);
    // The update of `user`'s profile ended: the dialog goes down once it
    // waits for nobody. True when it waited for `user`.
    bool endWait(int user);
    void endAllWaits();
    // An engine event that ends `user`'s training or update: ends the wait
    // for it, and true when the tab acts on it (the tab shows the headset's
    // training; with no training on the tab, the headset is selected or the
    // wait dialog waited for it).
    bool takeEndOf(int user);
    // Whether a training event of `user` is the tab's: the headset whose
    // training the tab shows, or with none on the tab the selected one.
    bool ownsTraining(int user) const;
    // The headset whose training the tab shows, or `user` with none on it.
    int trainingHeadsetOr(int user) const { return trainingHeadset != -1 ? trainingHeadset : user; }
    // The tab shows the training of `user` from now on.
    void beginTraining(int user);
    // The tab shows no training any more (its idle page).
    void forgetTraining() { trainingHeadset = -1; }
    // The tab's training can no longer end by a reply of its engine: the
    // tab goes back to its idle page for the headset selected now.
    virtual void leaveTraining() = 0;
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
    int trainingHeadset = -1;
    // Counts the trainings the tab started, so that the late answer to an
    // earlier one's question leaves a later one alone.
    unsigned trainingRun = 0;
    QTimer* progressTimer = nullptr;
    int64_t trainingStartMs = 0;
    unsigned trainingTime = 0;
    QMessageBox* failureBox = nullptr;
    MentrixWaitDialog* waitDialog = nullptr;
    QMap<int, QString> actionNames;
    ZuvKey::KeySimulationDialogOpener keyDialog;

private:
    struct Wait {
        int64_t sinceMs;
        WaitFor what;
    };
    void hideWhenNobodyWaits();
    // The headset left or the engine went: its waits end, and the training
    // on the tab with them.
    void headsetGone(int user);
    void engineGone();
    // Closes the waits that reached the limit and tells the user of each.
    void checkWaitLimit();

    // Per headset the wait dialog waits for: since when and what for.
    QMap<int, Wait> waits;
    QTimer* waitCheck = nullptr;
    QList<QMetaObject::Connection> bridgeConnections;
};

} // namespace Zuvion
