// The main window's headsets, users and profiles: the user-control group,
// the add-user and select-user dialogs, and the temporary profiles of
// headsets without a named user.

#include "controlpanel/FileChooser.h"
#include "controlpanel/GyroControlWidget.h"
#include "controlpanel/Prompts.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/moodra/MoodraSuiteWidget.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

namespace Zuvion {

namespace {

const char* const PROFILE_FILTER = "Zuvion User Profile (*.zvu)";
const char* const SAVE_BUTTON_TEXT = "SAVE USER";

// Fills a list of the two user dialogs with the names, or with its
// placeholder, disabled, when there are none.
template <typename List> void showNames(List* list, const QStringList& names, const QString& placeholder) {
    list->clear();
    if (names.isEmpty()) {
        list->addItem(placeholder);
        list->setEnabled(false);
    } else {
        list->addItems(names);
        list->setEnabled(true);
    }
}

} // namespace

// Marks the user prompt open for its headset while it runs; when the
// outermost one ends, the boxes that wait are shown in their turn.
class ZuvionControlPanel::PromptScope {
public:
    PromptScope(ZuvionControlPanel& window, int user) : m_window(window), m_outer(window.promptUser) {
        window.promptUser = user;
    }
    ~PromptScope() {
        m_window.promptUser = m_outer;
        if (m_outer == -1)
            m_window.showNextBoxLater();
    }
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;

private:
    ZuvionControlPanel& m_window;
    const int m_outer;
};

bool ZuvionControlPanel::isTemporaryProfile(int user) const {
    return user != -1 && !engineWidget->hasOfflineData() && temporaryProfile.value(user);
}

QStringList ZuvionControlPanel::savedNames() {
    QStringList names;
    engineWidget->savedProfileNames(names);
    return names;
}

void ZuvionControlPanel::reloadSuitePanels() {
    mentrixPanel->resetLastZuvState();
    mentrixPanelNew->resetLastZuvState();
    faciorPanel->resetLastZuvState();
    moodraPanel->resetLastZuvState();
    mentrixPanel->syn();
    mentrixPanelNew->syn();
    faciorPanel->syncWithEngine();
    moodraPanel->refresh();
}

// ---- headsets ----

void ZuvionControlPanel::onHeadsetPluggedIn(int headsetID) {
    ++headsetVisits[headsetID];
    ui.userControl_groupBox->setEnabled(true);
    showSignalQualityTabOnly();
    const QString id = QString::number(headsetID);
    if (engineWidget->hasOfflineData()) {
        // Recorded data: the user's profile came with the recording.
        selectedUser = headsetID;
        ui.userControl_groupBox->setEnabled(false);
        const QSignalBlocker headsets(ui.headsetSelect_ComboBox);
        const QSignalBlocker profiles(ui.profileSelect_ComboBox);
        ui.headsetSelect_ComboBox->addItem(id);
        ui.headsetSelect_ComboBox->setCurrentIndex(ui.headsetSelect_ComboBox->count() - 1);
        ui.profileSelect_ComboBox->addItem(tr("OFFLINE DATA"));
        ui.profileSelect_ComboBox->setCurrentIndex(ui.profileSelect_ComboBox->count() - 1);
        return;
    }
    // An id may come again after its headset left: it starts afresh.
    temporaryProfile[headsetID] = false;
    temporaryProfileDirty[headsetID] = false;
    if (boxesBusy()) {
        // Another box is up or waiting: this headset waits its turn, since
        // selecting it now would hand it another headset's answer or open
        // its prompt over that box.
        const QSignalBlocker headsets(ui.headsetSelect_ComboBox);
        ui.headsetSelect_ComboBox->addItem(id);
        waitForUserPrompt(headsetID);
    } else {
        // Selecting it asks for its user at once, in a dialog that waits.
        ui.headsetSelect_ComboBox->addItem(id);
        ui.headsetSelect_ComboBox->setCurrentIndex(ui.headsetSelect_ComboBox->count() - 1);
    }
    // The headset may have left while the dialog waited.
    if (!engineWidget->isZuvComposerMode() && ui.headsetSelect_ComboBox->findText(id) >= 0) {
        ui.actionLoad_User_Profile->setEnabled(true);
        ui.actionSave_User_Profile_As->setEnabled(true);
        ui.actionRefresh_User_List->setEnabled(true);
    }
}

void ZuvionControlPanel::on_headsetSelect_ComboBox_currentIndexChanged(int) {
    selectedUser = ui.headsetSelect_ComboBox->currentText().toInt();
    gyroWidget->setSelectedUser(selectedUser);
    // Every listener shows the new headset from an empty state on.
    ZuvState empty;
    ZS_Init(&empty);
    engineWidget->dispatchZuvState(selectedUser, &empty);
    if (isTemporaryProfile(selectedUser)) {
        useTemporaryProfile();
        return;
    }
    refreshProfileList();
    if (!isTemporaryProfile(selectedUser))
        ui.removeProfileButton->setEnabled(true);
}

void ZuvionControlPanel::onHeadsetUnplugged(int headsetID) {
    ++headsetVisits[headsetID];
    // The bytes that came with the user-removed event are staged: write them.
    // A failed write keeps them for a later save, and the user hears of it.
    QString name;
    if (!isTemporaryProfile(headsetID) && engineWidget->profileOfUser(headsetID, name) &&
        !engineWidget->saveUserProfile(headsetID, true)) {
        // The bytes' arrival announced a save that did not happen.
        showFeedback(tr("User profile %1 could not be saved.").arg(name));
        tellUnsavedProfiles();
    }
    // Nothing the user's mappings hold may stay down once the user is gone,
    // and a prompt for the user has nobody left to ask for.
    releaseZuvKeys(headsetID);
    dropWaitingPrompts(headsetID);
    if (headsetID == promptUser)
        closeUserPrompts();
    const QSignalBlocker headsets(ui.headsetSelect_ComboBox);
    const int entry = ui.headsetSelect_ComboBox->findText(QString::number(headsetID));
    if (entry >= 0)
        ui.headsetSelect_ComboBox->removeItem(entry);
    if (ui.headsetSelect_ComboBox->count() == 0) {
        selectedUser = -1;
        ui.userControl_groupBox->setEnabled(false);
        ui.actionLoad_User_Profile->setEnabled(false);
        ui.actionSave_User_Profile_As->setEnabled(false);
        ui.actionRefresh_User_List->setEnabled(false);
        showSignalQualityTabOnly();
        selectUserDialog->close();
        addUserDialog->close();
        showEmptyState();
        gyroWidget->setStatus(headsetID, GyroListener::STATUS_NO_HEADSET);
    } else {
        selectedUser = ui.headsetSelect_ComboBox->currentText().toInt();
        gyroWidget->setSelectedUser(selectedUser);
        if (isTemporaryProfile(selectedUser))
            useTemporaryProfile();
    }
    if (!isTemporaryProfile(selectedUser))
        refreshProfileList();
}

// ---- the profile list ----

void ZuvionControlPanel::refreshProfileList() {
    const QSignalBlocker blocker(ui.profileSelect_ComboBox);
    if (ui.headsetSelect_ComboBox->count() == 0) {
        ui.profileSelect_ComboBox->clear();
        return;
    }
    if (isTemporaryProfile(selectedUser)) {
        useTemporaryProfile();
        return;
    }
    const QStringList names = savedNames();
    ui.profileSelect_ComboBox->clear();
    if (names.isEmpty()) {
        askForUser(true); // the first user name
        return;
    }
    QString name;
    engineWidget->profileOfUser(selectedUser, name);
    if (name.isEmpty()) {
        askForUser(false);
        return;
    }
    ui.profileSelect_ComboBox->addItems(names);
    setProfileComboTextColor(profileComboTextColor);
    const int index = ui.profileSelect_ComboBox->findText(name);
    if (index < 0) {
        ui.profileSelect_ComboBox->clear();
        askForUser(false);
        return;
    }
    ui.profileSelect_ComboBox->setCurrentIndex(index);
    reloadSuitePanels();
}

void ZuvionControlPanel::useTemporaryProfile() {
    {
        const QSignalBlocker blocker(ui.profileSelect_ComboBox);
        ui.profileSelect_ComboBox->clear();
        ui.profileSelect_ComboBox->addItems(savedNames());
        ui.profileSelect_ComboBox->insertItem(0, tr("<temporary user %1>").arg(selectedUser));
        ui.profileSelect_ComboBox->setCurrentIndex(0);
        ui.profileSelect_ComboBox->setItemData(0, QColor(Qt::red), Qt::ForegroundRole);
        setProfileComboTextColor(Qt::red);
    }
    temporaryProfile[selectedUser] = true;
    ui.removeProfileButton->setEnabled(false);
    reloadSuitePanels();
}

void ZuvionControlPanel::askForUser(bool addUser) {
    if (!engineWidget->isDispatching()) {
        if (addUser)
            on_addProfileButton_clicked();
        else
            selectProfile();
        return;
    }
    // The pump's timer does not fire while its slot runs: a prompt opened
    // there would stop the pump, the status display and port 3008's client
    // for as long as it is up. So it comes after the tick, for this headset,
    // if that still needs a user then.
    waitForUserPrompt(selectedUser);
}

void ZuvionControlPanel::waitForUserPrompt(int user) {
    const bool waiting = std::any_of(waitingBoxes.cbegin(), waitingBoxes.cend(),
                                     [user](const WaitingBox& box) { return !box.open && box.user == user; });
    if (!waiting)
        waitingBoxes.append({user, {}});
    showNextBoxLater();
}

void ZuvionControlPanel::dropWaitingPrompts(int user) {
    waitingBoxes.erase(std::remove_if(waitingBoxes.begin(), waitingBoxes.end(),
                                      [user](const WaitingBox& box) {
                                          return !box.open && (user == ALL_USERS || box.user == user);
                                      }),
                       waitingBoxes.end());
}

void ZuvionControlPanel::showInTurn(std::function<void()> open) {
    if (!boxesBusy()) {
        open();
        return;
    }
    waitingBoxes.append({-1, std::move(open)});
    showNextBoxLater();
}

void ZuvionControlPanel::showNextBoxLater() {
    if (waitingBoxes.isEmpty() || nextBoxQueued)
        return;
    nextBoxQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            nextBoxQueued = false;
            showNextBox();
        },
        Qt::QueuedConnection);
}

void ZuvionControlPanel::showNextBox() {
    // The box that is up shows the next one when it goes.
    if (promptUser != -1 || boxUp)
        return;
    while (!waitingBoxes.isEmpty()) {
        const WaitingBox next = waitingBoxes.takeFirst();
        if (next.open) {
            next.open();
            break;
        }
        const int entry = ui.headsetSelect_ComboBox->findText(QString::number(next.user));
        if (entry < 0)
            continue; // it left meanwhile
        // Selecting a headset asks for its user when it needs one. The first
        // entry of an empty list became current unannounced when it came.
        if (entry != ui.headsetSelect_ComboBox->currentIndex())
            ui.headsetSelect_ComboBox->setCurrentIndex(entry);
        else if (selectedUser != next.user)
            on_headsetSelect_ComboBox_currentIndexChanged(entry);
        else
            refreshProfileList();
        break;
    }
    showNextBoxLater();
}

void ZuvionControlPanel::closeUserPrompts() {
    for (QDialog* prompt : {selectUserDialog, addUserDialog}) {
        if (prompt->isVisible())
            prompt->reject();
    }
}

void ZuvionControlPanel::selectProfile() {
    if (selectUserDialog->isVisible() || selectUserDialog->hasFocus())
        return;
    selectingUser = true;
    updateSelectUserDialogUsers();
    const int askedFor = selectedUser;
    const PromptScope prompting(*this, askedFor);
    for (;;) {
        // The placeholder of an empty list names no user.
        if (execDialogInCenter(selectUserDialog) == QDialog::Accepted &&
            selectUserDialogUi.userList_comboBox->isEnabled())
            break;
        // Its headset left, or the engine went, while it asked.
        if (askedFor != selectedUser || !engineWidget->isConnected()) {
            selectingUser = false;
            return;
        }
        if (selectedUser != -1 && ui.profileSelect_ComboBox->count() == 0) {
            useTemporaryProfile();
        } else if ((zuvComposerConnected || !engineWidget->isZuvComposerMode()) && selectedUser != -1 &&
                   ui.profileSelect_ComboBox->currentText().isEmpty()) {
            continue;
        }
        selectingUser = false;
        return;
    }
    changeProfile(selectUserDialogUi.userList_comboBox->currentText());
    selectingUser = false;
}

void ZuvionControlPanel::updateSelectUserDialogUsers() {
    showNames(selectUserDialogUi.userList_comboBox, savedNames(), tr("No saved users"));
}

bool ZuvionControlPanel::confirmSwitchAfterFailedSave() {
    return services.prompts.warning(this, tr("Change User"),
                                    tr("<p>Error in Save User Profile:</p><p>%1</p><p>The current user "
                                       "profile could not be saved. "
                                       "Changing the current user will result in the loss of its unsaved "
                                       "information.</p><p>Do you "
                                       "wish to proceed?</p>")
                                        .arg(engineWidget->lastErrorText()),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void ZuvionControlPanel::changeProfile(QString profile) {
    if (engineWidget->isProfileInUse(profile)) {
        services.prompts.warning(
            this, tr("Change User"),
            tr("User <b>%1</b> is currently using another attached headset.").arg(profile.toHtmlEscaped()));
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QProgressDialog progress(this);
        progress.setBar(new QProgressBar(&progress));
        progress.setRange(0, 100);
        progress.setCancelButton(nullptr);
        progress.setWindowTitle(tr("Update User"));
        progress.setLabelText(tr("<b>Loading user profile...</b>"));
        progress.setMinimumDuration(1500);
        progress.setValue(0);
        progress.show();

        bool switching = true;
        QString current;
        if (!isTemporaryProfile(selectedUser)) {
            // A failed save would drop the user's changes: ask first.
            if (engineWidget->profileOfUser(selectedUser, current) &&
                !engineWidget->saveUserProfile(selectedUser, false))
                switching = confirmSwitchAfterFailedSave();
        } else {
            temporaryProfile[selectedUser] = false;
        }
        if (switching) {
            progress.setValue(50);
            if (engineWidget->changeUserProfile(selectedUser, profile))
                ui.removeProfileButton->setEnabled(true);
            else
                showLastZuvEngineError(tr("Change User"));
            progress.setValue(100);
        }
        QApplication::restoreOverrideCursor();
    }
    emit profileChanged();
    refreshProfileList();
}

void ZuvionControlPanel::on_profileSelect_ComboBox_currentIndexChanged(int) {
    if (isTemporaryProfile(selectedUser) && temporaryProfileDirty.value(selectedUser) &&
        !confirmDiscardUnsaved()) {
        const QSignalBlocker blocker(ui.profileSelect_ComboBox);
        ui.profileSelect_ComboBox->setCurrentIndex(0);
        return;
    }
    changeProfile(ui.profileSelect_ComboBox->currentText());
}

bool ZuvionControlPanel::confirmDiscardUnsaved() {
    return services.prompts.warning(this, tr("Unsaved User Profile Data Exists"),
                                    tr("<p>Changing the current user will result in the loss of unsaved user "
                                       "information.</p><p>Do you wish to proceed?</p>"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// ---- adding, saving and removing ----

void ZuvionControlPanel::on_addProfileButton_clicked() {
    if (addUserDialog->isVisible() || addUserDialog->hasFocus())
        return;
    if (isTemporaryProfile(selectedUser) && temporaryProfileDirty.value(selectedUser) &&
        !confirmDiscardUnsaved())
        return;
    addUserDialog->setWindowTitle(tr("ADD USER"));
    const int askedFor = selectedUser;
    const PromptScope prompting(*this, askedFor);
    const QString name = runAddUserDialog().simplified();
    // Its headset left, or the engine went, while it asked: the answer has
    // nobody to go to.
    if (askedFor != selectedUser || !engineWidget->isConnected())
        return;
    if (!name.isEmpty()) {
        if (engineWidget->createUserProfile(name)) {
            changeProfile(name);
            return;
        }
        // The headset still needs a profile: as if cancelled.
        showLastZuvEngineError(tr("Adding New User"));
    }
    if (selectedUser == -1)
        return;
    if (savedNames().isEmpty()) {
        if (!isTemporaryProfile(selectedUser)) {
            useTemporaryProfile();
            engineWidget->applyBaseProfile(selectedUser);
            reloadSuitePanels();
            emit profileChanged();
        } else {
            refreshProfileList(); // users removed in the dialog leave the list
        }
        return;
    }
    refreshProfileList();
    if (selectingUser)
        updateSelectUserDialogUsers(); // the select-user dialog waits underneath
}

void ZuvionControlPanel::restoreSaveButton() {
    if (savingCursor) {
        savingCursor = false;
        QApplication::restoreOverrideCursor();
    }
    ui.saveProfileButton->setText(tr(SAVE_BUTTON_TEXT));
    ui.saveProfileButton->setEnabled(true);
}

void ZuvionControlPanel::on_saveProfileButton_clicked() {
    if (isTemporaryProfile(selectedUser)) {
        saveTemporaryProfileAs(selectedUser);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    savingCursor = true;
    ui.saveProfileButton->setEnabled(false);
    ui.saveProfileButton->setText(tr("Saving..."));
    // A save that fails emits no profileSaved: the button comes back here.
    if (selectedUser == -1 || !engineWidget->saveUserProfile(selectedUser, false)) {
        restoreSaveButton();
        if (selectedUser != -1)
            showLastZuvEngineError(tr("Save User Profile"));
    }
}

bool ZuvionControlPanel::saveTemporaryProfileAs(int user) {
    addUserDialog->setWindowTitle(tr("Save User"));
    const PromptScope prompting(*this, user);
    // The same name as adding a user would make.
    const QString name = runAddUserDialog().simplified();
    if (name.isEmpty())
        return false;
    const bool saved = engineWidget->saveUserProfileAs(user, name);
    if (!saved)
        showLastZuvEngineError(tr("Save User Profile"));
    // A file that could not be written leaves the user on the name with its
    // bytes kept, as any failed save of a named profile does: SAVE USER
    // writes them again, and the exit asks about them.
    QString named;
    if (!saved && !engineWidget->profileOfUser(user, named))
        return false;
    temporaryProfile[user] = false;
    refreshProfileList();
    temporaryProfileDirty[user] = false;
    ui.removeProfileButton->setEnabled(true);
    return saved;
}

void ZuvionControlPanel::on_removeProfileButton_clicked() {
    const QString name = ui.profileSelect_ComboBox->currentText();
    if (name.isEmpty() || !confirmRemoveUser(name))
        return;
    refreshProfileList();
    if (isTemporaryProfile(selectedUser)) {
        engineWidget->applyBaseProfile(selectedUser);
        reloadSuitePanels();
    }
}

void ZuvionControlPanel::on_actionRefresh_User_List_triggered() {
    refreshProfileList();
    if (isTemporaryProfile(selectedUser)) {
        engineWidget->applyBaseProfile(selectedUser);
        reloadSuitePanels();
    }
}

void ZuvionControlPanel::on_actionLoad_User_Profile_triggered() {
    const QString path =
        services.files.openFileName(this, tr("Load User Profile"), lastDirectory, tr(PROFILE_FILTER));
    if (path.isEmpty())
        return;
    if (engineWidget->loadProfileFromFile(selectedUser, path)) {
        lastDirectory = QFileInfo(path).absolutePath();
        reloadSuitePanels();
    } else {
        showLastZuvEngineError(tr("Load User Profile"));
    }
}

void ZuvionControlPanel::on_actionSave_User_Profile_As_triggered() {
    const QString path =
        services.files.saveFileName(this, tr("Save User Profile As"), lastDirectory, tr(PROFILE_FILTER));
    if (path.isEmpty())
        return;
    if (engineWidget->saveProfileToFile(selectedUser, path))
        lastDirectory = QFileInfo(path).absolutePath();
    else
        showLastZuvEngineError(tr("Save User Profile"));
}

void ZuvionControlPanel::onZuvStateChanged(int headsetID, ZuvStateHandle eState) {
    if (isTemporaryProfile(headsetID))
        temporaryProfileDirty[headsetID] = true;
    if (headsetID == selectedUser && stateInspector && stateInspector->isVisible())
        stateInspector->updateState(eState);
}

void ZuvionControlPanel::onInternalStateChangedEvent(int headsetID) {
    mentrixPanel->syn();
    mentrixPanelNew->syn();
    faciorPanel->syncWithEngine();
    moodraPanel->refresh();
    mentrixPanel->updateVitalStatus();
    faciorPanel->updateOptimizationOverlays();
    moodraPanel->updateOptimizationOverlays();
    if (isTemporaryProfile(headsetID))
        temporaryProfileDirty[headsetID] = true;
}

void ZuvionControlPanel::saveProfile() {
    if (selectedUser != -1)
        engineWidget->saveUserProfile(selectedUser, false);
}

void ZuvionControlPanel::onProfileSaved(int, const QString& profile) {
    restoreSaveButton();
    // Against the simulator the profiles live in memory, for the connection.
    showFeedback(
        engineWidget->isZuvComposerMode()
            ? tr("User profile %1 is kept for this connection only: it is not written to disk.").arg(profile)
            : tr("User profile %1 saved.").arg(profile));
}

namespace {

QString unsavedText(const QStringList& names, const QString& reason) {
    QStringList escaped;
    for (const QString& name : names)
        escaped << QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped());
    return ZuvionControlPanel::tr("<p>The user profile of %1 could not be saved:</p><p>%2</p>")
        .arg(escaped.join(QStringLiteral(", ")), reason.toHtmlEscaped());
}

} // namespace

void ZuvionControlPanel::tellUnsavedProfiles() {
    const QStringList names = engineWidget->unsavedProfiles();
    if (names.isEmpty())
        return;
    const QString text = unsavedText(names, engineWidget->lastErrorText()) +
                         tr("<p>It is kept, and saved again when the engine disconnects and when "
                            "the Control Panel closes.</p>");
    // Told without waiting (this may come from inside the engine pump), and
    // not under a prompt that is up: after it.
    tellInTurn(tr("Unsaved User Profile"), text);
}

void ZuvionControlPanel::tellInTurn(const QString& title, const QString& text) {
    showInTurn([this, title, text] {
        boxUp = true;
        services.prompts.tell(this, title, text, [this] {
            boxUp = false;
            showNextBoxLater();
        });
    });
}

void ZuvionControlPanel::showBoxInTurn(QMessageBox* box) {
    if (box->isVisible()) {
        box->raise();
        return;
    }
    const QPointer<QMessageBox> kept(box);
    showInTurn([this, kept] {
        if (!kept || kept->isVisible())
            return;
        boxUp = true;
        auto closed = std::make_shared<QMetaObject::Connection>();
        *closed = connect(kept, &QDialog::finished, this, [this, closed] {
            disconnect(*closed);
            boxUp = false;
            showNextBoxLater();
        });
        kept->show();
        kept->raise();
        kept->activateWindow();
    });
}

bool ZuvionControlPanel::retryUnsavedProfilesAtExit() {
    for (;;) {
        const QStringList names = engineWidget->unsavedProfiles();
        if (names.isEmpty())
            return true;
        const auto answer = services.prompts.warning(
            this, tr("Unsaved User Profile"),
            unsavedText(names, engineWidget->lastErrorText()) +
                tr("<p>Choose Retry to try again, or Discard to quit without it.</p>"),
            QMessageBox::Retry | QMessageBox::Discard, QMessageBox::Retry);
        if (answer != QMessageBox::Retry)
            return false;
        engineWidget->saveUnsavedProfiles();
    }
}

// ---- the add-user dialog ----

void ZuvionControlPanel::fillUserList(const QStringList& names) {
    showNames(addUserDialogUi.userListWidget, names, tr("No saved users exist."));
}

QString ZuvionControlPanel::runAddUserDialog() {
    fillUserList(savedNames());
    addUserDialogUi.okButton->setEnabled(false);
    addUserDialogUi.removeUserButton->setEnabled(false);
    addUserDialogUi.newUserLineEdit->clear();
    addUserDialogUi.newUserLineEdit->setFocus();
    if (execDialogInCenter(addUserDialog) != QDialog::Accepted)
        return QString();
    for (;;) {
        const QString name = addUserDialogUi.newUserLineEdit->text();
        // Compared as the profile would be named, so that no new user takes
        // the file of a saved one.
        if (!savedNames().contains(name.simplified(), Qt::CaseInsensitive))
            return name;
        services.prompts.warning(this, tr("User Already Exists"),
                                 tr("<p>Unable to add new user:</p><p>User <b>%1</b> already exists.  Please "
                                    "choose a unique user name.</p>")
                                     .arg(name.toHtmlEscaped()),
                                 QMessageBox::Ok);
        addUserDialogUi.newUserLineEdit->clear();
        addUserDialogUi.newUserLineEdit->setFocus();
        if (execDialogInCenter(addUserDialog) != QDialog::Accepted)
            return QString();
    }
}

void ZuvionControlPanel::onNewUserLineEdit_textChanged(const QString& text) {
    addUserDialogUi.okButton->setEnabled(!text.simplified().isEmpty());
}

void ZuvionControlPanel::onUserListWidget_itemSelectionChanged() {
    addUserDialogUi.removeUserButton->setEnabled(addUserDialogUi.userListWidget->currentRow() >= 0);
}

void ZuvionControlPanel::onRemoveUserButton_clicked() {
    QListWidget* list = addUserDialogUi.userListWidget;
    QListWidgetItem* item = list->currentItem();
    if (!item || !confirmRemoveUser(item->text()))
        return;
    delete list->takeItem(list->currentRow());
    if (list->count() == 0) {
        fillUserList(QStringList());
        addUserDialogUi.removeUserButton->setEnabled(false);
    }
}

bool ZuvionControlPanel::confirmRemoveUser(const QString& name) {
    if (services.prompts.warning(this, tr("Remove User"),
                                 tr("<p><font color='red'>WARNING : </font>Remove saved profile for user "
                                    "<b>%1</b> permanently?</p>")
                                     .arg(name.toHtmlEscaped()),
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    if (!engineWidget->removeUserProfile(name)) {
        showLastZuvEngineError(tr("Remove User"));
        return false;
    }
    return true;
}

} // namespace Zuvion
