#pragma once
// The main window of the control panel: builds the form, the engine bridge
// and the suite panels, connects to the local engine, keeps the status area
// current for the selected headset, and offers the connection commands, the
// dialog runner and the screenshot. It is closed (and takes everything down)
// like any window.
//
// Users: each headset works on a named profile or, until it gets one, on a
// temporary profile (shown in red as "<temporary user N>"). A headset that
// arrives is asked for a user at once: the add-user dialog when no profile
// is saved, else the select-user dialog.
//
// Threads: GUI thread only.

#include "controlpanel/ZuvStateDialog.h"
#include "controlpanel/bridge/EngineApi.h"
#include "controlpanel/bridge/HostLookup.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "ui_ZuvionControlPanel.h"
#include "ui_addUserDialog.h"
#include "ui_connectZuvComposerDialog.h"
#include "ui_selectUserDialog.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <QMessageBox>

#include <cstdint>
#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QTimer;

namespace Zuvion {

class AdvanceAlgoControlDialog;
class AppPaths;
namespace ZuvKey {
class ZuvMapping;
class ZuvMappingModel;
} // namespace ZuvKey
class FileChooser;
class FaciorSuiteWidget;
class GyroControlWidget;
class KeyInjector;
class KeyboardEventSimulator;
class MentrixSuiteWidget;
class MentrixSuiteWidgetNew;
class MillisecondClock;
class MoodraSuiteWidget;
class PointerDevice;
class Prompts;
class ReplyEvent;
class Sleeper;
class StyleSheetEditor;
class ZuvEngineWidget;

// What the window works with: the engine, the message boxes, the file
// dialogs, the clock of the wireless-signal and gyroscope stamps and of the
// Moodra charts, the data folders in which the users' profiles are kept, the
// system pointer and where remote clients are served. All must outlive the
// window.
struct ControlPanelServices {
    EngineApi& engine;
    Prompts& prompts;
    FileChooser& files;
    const MillisecondClock& clock;
    AppPaths& paths;
    // The pointer that the gyroscope mouse moves; null leaves it alone.
    PointerDevice* pointer = nullptr;
    // None: no remote clients are served.
    std::optional<RemoteServerEndpoint> remoteServer = std::nullopt;
    // ZuvKey's key layer and its waits; null: the desktop's keyboard and
    // real time.
    KeyInjector* keys = nullptr;
    Sleeper* keyWaits = nullptr;
    // How the simulator's host name is looked up, and how long the window
    // waits for the answer; empty: the system's resolver.
    HostLookup::Resolver hostNames = HostLookup::Resolver();
    int hostLookupLimitMs = HostLookup::LIMIT_MS;
};

class ZuvionControlPanel : public QMainWindow {
    Q_OBJECT
public:
    // The window's overlay stays up this long for the suite panels' refusals.
    static constexpr int PANEL_ERROR_MS = 3500;
    // The overlay's first text, and what a refused sensitivity setting shows
    // for SENSITIVITY_ERROR_MS.
    static constexpr const char* OPTIMIZATION_OVERLAY_TEXT =
        "Unable to adjust sensitivity.  This detection was deactivated due to optimization settings.  You "
        "may "
        "re-enable the detection by returning to the Optimization dialog (from the Tool menu).";
    static constexpr int SENSITIVITY_ERROR_MS = 2000;
    // A status-bar line that tells what a user's command did stays this long.
    static constexpr int FEEDBACK_MS = 6000;
    // Weak signal must last this long after the last good state to switch the
    // suite tabs off; good signal this long after the last weak state to
    // switch them on again.
    static constexpr int64_t WEAK_SIGNAL_MS = 500;
    static constexpr int64_t GOOD_SIGNAL_MS = 1000;
    // How often a waiting dialog runner looks for a lost simulator.
    static constexpr int DIALOG_CHECK_MS = 100;
    // The addresses of a simulator's host name that are tried in turn, each
    // within the engine API's connect limit.
    static constexpr int MAX_COMPOSER_ADDRESSES = 3;
    // The tab pages after start-up.
    enum Page { HEADSET_SETUP_PAGE = 0, FACIOR_PAGE = 1, MOODRA_PAGE = 2, MENTRIX_PAGE = 3, MOUSE_PAGE = 4 };

    explicit ZuvionControlPanel(const ControlPanelServices& services, QWidget* parent = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~ZuvionControlPanel() override;

    Ui::ZuvionControlPanelClass& form() { return ui; }
    ZuvEngineWidget* engine() const { return engineWidget; }
    GyroControlWidget* gyroMouse() const { return gyroWidget; }
    MoodraSuiteWidget* moodraSuite() const { return moodraPanel; }
    FaciorSuiteWidget* faciorSuite() const { return faciorPanel; }
    MentrixSuiteWidget* mentrixSuite() const { return mentrixPanel; }
    MentrixSuiteWidgetNew* mentrixSuiteNew() const { return mentrixPanelNew; }
    int selectedHeadset() const { return selectedUser; }
    bool isZuvComposerConnected() const { return zuvComposerConnected; }
    QLabel* errorLabel() const { return errorOverlay; }
    const QString& lastFileDirectory() const { return lastDirectory; }
    // The message boxes and the monotonic clock, which the suite panels use
    // too.
    Prompts& prompts() const { return services.prompts; }
    const MillisecondClock& clock() const { return services.clock; }
    // The tool dialogs kept after their first use; null before it.
    StyleSheetEditor* styleSheetEditor() const;
    AdvanceAlgoControlDialog* advancedControlDialog() const;
    QDialog* addUserWindow() const { return addUserDialog; }
    QDialog* selectUserWindow() const { return selectUserDialog; }
    Ui::addUserDialog& addUserForm() { return addUserDialogUi; }
    Ui::selectUserDialog& selectUserForm() { return selectUserDialogUi; }
    // A present headset on an unnamed profile (never with recorded data).
    bool isTemporaryProfile(int user) const;
    // Whether the temporary profile holds data worth saving.
    bool isTemporaryProfileDirty(int user) const { return temporaryProfileDirty.value(user); }

    ZuvKey::ZuvMappingModel* zuvKeyModel() const { return mappingModel; }
    KeyboardEventSimulator* keyboardSimulator() const { return keySimulator; }
    ZuvStateDialog* zuvStateInspector() const { return stateInspector; }

    // ZuvKey for the suite panels, on each new state of a user: fires the
    // user's mappings whose conditions hold and sends their keys through the
    // key thread; true when any of them holds (see ZuvKey::processMappings).
    bool processMappings(int user, ZuvStateHandle state);
    QList<int> triggeredActions(int user, ZuvStateHandle state);
    // For the selected user only: the keys mapped to an action, and the
    // mapping behind a panel's key button (made when there is none). Empty
    // text and null for any other user.
    QString mappedKeysForAction(int user, int actionType);
    ZuvKey::ZuvMapping* findOrCreateMapping(int user, int actionType);

    // The key-map menu. Plain members, connected by the constructor: their
    // names fit no form object's signal, which the automatic connection by
    // name would complain of.
    void on_actionLoad_ZuvKey();
    void on_actionSave_ZuvKey();
    void on_actionClear_All_ZuvKeys_triggerd();

    // The current text colour of the profile combo box is kept for later.
    void saveProfileComboTextColor();
    void setProfileComboTextColor(const QColor& colour);
    // Enables or disables the headset and user selection; enabling needs a
    // headset to choose and a live one (not a recording's).
    void setUserControlEnabled(bool enabled);
    // Says on the status bar, for FEEDBACK_MS, what a command did.
    void showFeedback(const QString& text);
    // Enables the tab widget with only its Headset Setup page.
    void showSignalQualityTabOnly();
    // The panels forget their last state and read the engine's settings again.
    void reloadSuitePanels();
    // Runs the add-user dialog (its title set by the caller); the name as
    // typed, or an empty text when cancelled. A name that a saved profile has
    // already (blanks simplified, case ignored) is refused there.
    QString runAddUserDialog();
    // Asks, then removes the saved profile; true when removed.
    bool confirmRemoveUser(const QString& name);

    // Runs `work` now or, from inside the engine pump's hand-out of an event,
    // right after the pump's tick (not at all if `context` went meanwhile).
    // The pump's timer does not fire while its slot runs: what waits for the
    // user there would stop the pump, the status display and port 3008's
    // client for as long as it waits.
    void outsidePump(QObject* context, std::function<void()> work);
    // A Yes/No question about `headset` that an engine event or a timer
    // raises: a box over the window, opened outside the engine pump, in its
    // turn behind the boxes that came before it (see showInTurn), and up
    // only while the headset stays and the engine is connected. `answered`
    // gets Yes or No, or NoButton when the question no longer applied (its
    // headset left or the engine went first): nothing is then to be done.
    void askAboutHeadset(int headset, QObject* context, const QString& title, const QString& text,
                         std::function<void(QMessageBox::StandardButton)> answered);
    // A warning that an engine event or a timer raises, shown without
    // waiting and in its turn like the questions: no other box of the window
    // comes up over it until it is closed.
    void tellInTurn(const QString& title, const QString& text);
    // The same for a box its owner keeps and shows again; one that is up
    // already is only raised.
    void showBoxInTurn(QMessageBox* box);

signals:
    void faciorSensitivitySliderToggled(int trace);
    void leftChartDetectionTitle();
    void rightChartDetectionTitle();
    void upTimeUpdated(float time);
    void profileChanged();

public slots:
    // Connection commands.
    void zuvEngineConnect();
    void zuvEngineDisconnect();
    void zuvComposerConnect(QString hostAddress, int port);
    void zuvComposerDisconnect();
    void on_actionConnectToZuvEngine_triggered();
    void on_actionConnectToZuvComposer_triggered();
    void on_actionReconnectEngine_triggered();
    void on_actionSave_Screenshot_triggered();
    // Tool dialogs.
    void on_actionShow_ZuvState_triggered();
    // Shows the dialog centred over the window and waits for it, the window
    // staying live; 0 at once, the dialog hidden, when a simulator connection
    // failed or ended meanwhile.
    int execDialogInCenter(QDialog* dialog);

    // Status display.
    void onZuvEngineZuvStateChanged(int headsetID, ZuvStateHandle eState);
    void init_wirelessSignalIndication();
    void update_wirelessSignalIndication(ZE_SignalStrength_t signalStrength);
    void init_batteryMeterIndication();
    void update_batteryMeterIndication(int batteryLevel);
    void set_algorithmDetectionStatusDisplay(QString status, QColor color);

    // Headsets, users and profiles.
    void onHeadsetPluggedIn(int headsetID);
    void onHeadsetUnplugged(int headsetID);
    void on_headsetSelect_ComboBox_currentIndexChanged(int index);
    void on_profileSelect_ComboBox_currentIndexChanged(int index);
    void changeProfile(QString profile);
    void refreshProfileList();
    void useTemporaryProfile();
    void selectProfile();
    void updateSelectUserDialogUsers();
    bool confirmDiscardUnsaved();
    void on_addProfileButton_clicked();
    void on_removeProfileButton_clicked();
    void on_saveProfileButton_clicked();
    bool saveTemporaryProfileAs(int user);
    void on_actionRefresh_User_List_triggered();
    void on_actionLoad_User_Profile_triggered();
    void on_actionSave_User_Profile_As_triggered();
    void onZuvStateChanged(int headsetID, ZuvStateHandle eState);
    void onInternalStateChangedEvent(int headsetID);
    void saveProfile();
    void onProfileSaved(int headsetID, const QString& profile);

    // The add-user dialog's widgets.
    void onNewUserLineEdit_textChanged(const QString& text);
    void onUserListWidget_itemSelectionChanged();
    void onRemoveUserButton_clicked();

    // Window services.
    void initZuvEngineSignals();
    void error(QString errStr, int lastForMs);
    void showLastZuvEngineError(QString where);
    void initDebugLogging(bool enabled);
    void initDebugLogging();
    void on_actionEnableDebugLogging_triggered(bool checked);

    // After the bridge carried out a remote client's request: the suite
    // panels re-read what it may have changed.
    void zuvComposerModeOnAfterReply(ReplyEvent* pReplyEvent);

    // Tools and help.
    void on_actionManage_Algorithm_triggered();
    void on_actionAdvance_Control_triggered();
    void on_actionEdit_Style_triggered();
    void on_actionAbout_Control_Panel_triggered();
    void on_actionZDK_API_Reference_triggered();
    void on_moodraRecalibrateButton_clicked();

    // The classic and the new Mentrix controls.
    void on_mentrix_trainAction_comboBox_currentIndexChanged(int index);
    void on_mentrix_activationSlider_valueChanged(int value);
    void on_mentrix_resetCubeButton_clicked();
    void on_mentrix_startTrainingButton_clicked();
    void on_mentrix_clearTrainingButton_clicked();
    void on_mentrix_neutralSamplingButton_clicked();
    void on_mentrix_addActionButton_clicked();
    void on_mentrix_removeActionButton_clicked();
    void on_mentrix_editActionButton_clicked();
    void on_mentrix_applyActionButton_clicked();
    void on_mentrix_cancelActionButton_clicked();
    void on_mentrix_enableSignatureCache_groupBox_clicked(bool checked);
    void on_mentrixGoTrainingButton_2_clicked();
    void on_NeutralTrainingButton_clicked();
    void on_clearNeutralTrainingDataButton_clicked();
    void on_mentrixGoTrainingButton_clicked();
    void on_mentrixCancelTrainingButton_clicked();
    void on_TrainMtxNeutralPushButton_clicked();
    void on_ResetMtxNeutralPushButton_clicked();

    // Controls that the suite panels connect themselves: nothing here.
    void on_mentrix_signatureCacheSize_lineEdit_editingFinished();
    void on_faciorStartTrainingButton_clicked();
    void on_faciorClearTrainingButton_clicked();
    void on_actionMouse_Emulator_triggered();
    void on_trainedSigRadioBtn_toggled(bool checked);
    void on_universalSigRadioBtn_toggled(bool checked);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showEmptyState();
    // The simulator command after its dialog: the first of the addresses
    // that answers, in place of the engine in use.
    void connectToComposer(const QStringList& addresses, int port);
    // Looks the simulator's host name up off the GUI thread, then connects;
    // a name not found is told and changes nothing.
    void lookUpComposerHost(const QString& name, int port);
    // A lookup under way is forgotten: its answer leads to nothing.
    void dropHostLookup();
    // The check mark goes back to the connection chosen last.
    void checkConnectionInUse();
    // Every dialog and message box that waits for the user ends as
    // cancelled, so that what it would lead to does not happen.
    void dismissOpenDialogs();
    // The Facior sensitivity sliders and key buttons and the four Mentrix
    // sensitivity sliders, each a row of one table.
    void wireSuiteControls();
    QString aboutText();
    // The saved profile names; empty when there are none.
    QStringList savedNames();
    // After a failed save before a switch: whether to switch anyway.
    bool confirmSwitchAfterFailedSave();
    // The add-user list: the saved names, or its placeholder when none.
    void fillUserList(const QStringList& names);
    void restoreSaveButton();
    void deleteToolDialogs();
    void createZuvKey();
    void stopZuvKey();
    // The keys `user`'s mappings hold are let go (ALL_USERS: every job and
    // key of the key thread).
    static constexpr int ALL_USERS = -1;
    void releaseZuvKeys(int user);
    // The engine went (disconnected, lost or failed): its users' keys are let
    // go, their prompt closes, and profiles that could not be saved are told.
    void onEngineGone();
    // Asks the selected headset for its user: the add-user prompt, else the
    // select-user prompt. From inside the engine pump the prompt is queued
    // after the pump's tick.
    void askForUser(bool addUser);
    void closeUserPrompts();
    // One box at a time, in the order they came, so that none opens under
    // another: a headset that needs its user prompt while another box is up
    // or waiting waits in waitingBoxes (unselected, so that no answer
    // reaches it by mistake) and is selected and asked in its turn; a
    // warning or question raised meanwhile waits there likewise.
    class PromptScope;
    void waitForUserPrompt(int user);
    // Runs `open` now when no box is up or waiting, else in its turn. `open`
    // shows its box with boxUp set, and once the box is gone clears it and
    // calls showNextBoxLater.
    void showInTurn(std::function<void()> open);
    void showNextBoxLater();
    void showNextBox();
    bool boxesBusy() const { return promptUser != -1 || boxUp || !waitingBoxes.isEmpty(); }
    // Forgets the user prompts that wait, for `user` or (ALL_USERS) all.
    void dropWaitingPrompts(int user);
    // Tells of the profiles whose bytes could not be written; at exit asks
    // whether to try again before they are lost.
    void tellUnsavedProfiles();
    bool retryUnsavedProfilesAtExit();
    bool longerAgo(const std::optional<int64_t>& stamp, int64_t milliseconds) const;

    ControlPanelServices services;
    ZuvEngineWidget* engineWidget = nullptr;
    MoodraSuiteWidget* moodraPanel = nullptr;
    FaciorSuiteWidget* faciorPanel = nullptr;
    MentrixSuiteWidget* mentrixPanel = nullptr;
    MentrixSuiteWidgetNew* mentrixPanelNew = nullptr;
    ZuvKey::ZuvMappingModel* mappingModel = nullptr;
    KeyboardEventSimulator* keySimulator = nullptr;
    Ui::ZuvionControlPanelClass ui;
    QColor profileComboTextColor;
    QString lastDirectory;
    Ui::addUserDialog addUserDialogUi;
    Ui::selectUserDialog selectUserDialogUi;
    Ui::connectZuvComposerDialog composerDialogUi;
    bool zuvComposerConnected = false;
    // True while the select-user dialog runs.
    bool selectingUser = false;
    int selectedUser = -1;
    // Per user id, kept for good once a headset arrived: on a temporary
    // profile, and whether that profile holds data worth saving. Maps, since
    // a remote engine may send any id.
    QMap<int, bool> temporaryProfile;
    QMap<int, bool> temporaryProfileDirty;
    // The tool dialogs, made on first use and kept; null until then, and
    // again once the window's close deleted them (they are its children).
    QPointer<ZuvStateDialog> stateInspector;
    QPointer<StyleSheetEditor> styleEditor;
    QPointer<AdvanceAlgoControlDialog> advancedDialog;
    // Stamps of the wireless-signal state machine; unset counts as long ago.
    std::optional<int64_t> lastGoodSignal;
    std::optional<int64_t> lastWeakSignal;
    QDialog* addUserDialog = nullptr;
    QDialog* selectUserDialog = nullptr;
    // The save button's wait cursor is up.
    bool savingCursor = false;
    QLabel* errorOverlay = nullptr;
    GyroControlWidget* gyroWidget = nullptr;
    // One timer hides the overlay; each message restarts it, so an earlier
    // message's timer cannot hide a newer one early.
    QTimer* errorTimer = nullptr;
    bool algorithmTabsEnabled = false;
    bool mentrixTabFed = false;
    // Counts each headset's arrivals and departures: a question about a
    // headset stands only while its count stays.
    QMap<int, unsigned> headsetVisits;
    // The headset the open user prompt asks for; -1 when none is open.
    int promptUser = -1;
    // The boxes waiting for their turn, first first: a headset's user prompt
    // (`user`), or a warning or question (`open`).
    struct WaitingBox {
        int user = -1;
        std::function<void()> open;
    };
    QList<WaitingBox> waitingBoxes;
    // A warning or question shown in its turn is up.
    bool boxUp = false;
    // The next box is to be shown after the current event.
    bool nextBoxQueued = false;
    // The window is being closed: unsaved profiles are asked about there.
    bool closing = false;
    // The simulator's host name being looked up; null when none is.
    QPointer<HostLookup> hostLookup;
    // What the status bar says meanwhile.
    QString lookingUp;
};

} // namespace Zuvion
