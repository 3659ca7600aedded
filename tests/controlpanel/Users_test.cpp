// Users and profiles in the main window, driven through its widgets and the
// two user dialogs against a scripted engine and a temporary data folder:
// a headset's first user, temporary profiles, choosing, saving, removing
// and loading profiles, and headsets that leave.

#include "PanelFixture.h"

#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "model/ZuvEngineEvent.h"
#include "support/FullDisk.h"
#include "support/ProfileFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include <algorithm>
#include <filesystem>

using namespace Zuvion;
namespace fs = std::filesystem;

namespace {

class UsersTest : public ZuvTest::PanelFixture {
protected:
    ZuvTest::ProfileFolder profileFiles{data.path()};

    fs::path folder() const { return profileFiles.path(); }
    std::string file(const std::string& name) const { return profileFiles.file(name); }
    std::string contents(const std::string& name) const { return profileFiles.contents(name); }
    void saved(const std::string& name, const std::string& bytes) { profileFiles.save(name, bytes); }
    // Headset 0 on Bob, with Cy saved beside him.
    void startOnBob() { PanelFixture::startOnBob(profileFiles); }
    // The user works on the named profile, and the list shows it.
    bool showsNamedUser(int user, const QString& name) {
        return userOf(user) == name && !window->isTemporaryProfile(user) &&
               profiles()->currentText() == name && ui().removeProfileButton->isEnabled();
    }

    void plugInHeadset(unsigned user) {
        api.pushUserAdded(user);
        pump();
    }
    void unplugHeadset(unsigned user, const std::string& profile = std::string()) {
        api.pushUserRemoved(user, profile);
        pump();
    }

    // Answers of the user dialogs.
    static ZuvTest::UserDialogs::Answer typeName(const QString& name) {
        return [name](QDialog* dialog) {
            auto* line = dialog->findChild<QLineEdit*>("newUserLineEdit");
            QTest::keyClicks(line, name);
            QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        };
    }

    QString userOf(int user) {
        QString name;
        bridge().profileOfUser(user, name);
        return name;
    }
    QComboBox* profiles() { return ui().profileSelect_ComboBox; }
    QStringList profileItems() {
        QStringList items;
        for (int i = 0; i < profiles()->count(); ++i)
            items << profiles()->itemText(i);
        return items;
    }
    bool showsTemporaryUser(int user) {
        return window->isTemporaryProfile(user) && profiles()->currentIndex() == 0 &&
               profiles()->currentText() == QString("<temporary user %1>").arg(user) &&
               profiles()->itemData(0, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red) &&
               profiles()->palette().color(QPalette::Text) == QColor(Qt::red) &&
               !ui().removeProfileButton->isEnabled();
    }
    std::vector<QString> dialogTitles() const {
        std::vector<QString> titles;
        for (const auto& met : userDialogs.met())
            titles.push_back(met.title);
        return titles;
    }
    // The screen once the dialog has been painted.
    static bool keepDialogShot(QDialog* dialog, const QString& name) {
        if (!QTest::qWaitForWindowExposed(dialog, 20000))
            return false;
        QTest::qWait(150);
        return keepScreenshot(name);
    }
    const ZuvTest::RecordingPrompts::Box* lastBox() const {
        return prompts.boxes.empty() ? nullptr : &prompts.boxes.back();
    }
};

TEST_F(UsersTest, TheFirstHeadsetWithNoSavedUserAsksForOneAndCancelMakesItTemporary) {
    showActive();
    bool seen = false;
    userDialogs.then([&](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>("userListWidget");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), "No saved users exist.");
        EXPECT_FALSE(list->isEnabled());
        EXPECT_FALSE(dialog->findChild<QPushButton*>("removeUserButton")->isEnabled());
        EXPECT_FALSE(dialog->findChild<QPushButton*>("okButton")->isEnabled());
        seen = keepDialogShot(dialog, "add_user_dialog");
        dialog->reject();
    });
    api.profiles[0] = "left-over";
    // The Facior tab's sync shows the engine's sensitivities.
    api.faciorSensitivity[ZE_FACIOR_BLINK] = 640;
    plugInHeadset(0);
    EXPECT_TRUE(seen) << "the dialog came up, and its screenshot is not blank";
    EXPECT_EQ(dialogTitles(), std::vector<QString>{"ADD USER"});
    EXPECT_TRUE(showsTemporaryUser(0));
    EXPECT_EQ(api.profiles[0], api.defaultProfile) << "the temporary profile starts empty";
    EXPECT_EQ(ui().facior_blink_sensitivity_slider->value(), 640) << "the Facior tab synced";
    EXPECT_TRUE(ui().actionLoad_User_Profile->isEnabled());
    EXPECT_TRUE(ui().actionSave_User_Profile_As->isEnabled());
    EXPECT_TRUE(ui().actionRefresh_User_List->isEnabled());
    EXPECT_TRUE(keepScreenshot("main_window_temporary_user"));
}

TEST_F(UsersTest, ANameTypedForTheFirstHeadsetMakesItsProfileAndUsesIt) {
    showActive();
    userDialogs.then(typeName("  Ann  Lee "));
    plugInHeadset(0);
    EXPECT_EQ(contents("Ann Lee"), api.defaultProfile);
    EXPECT_TRUE(showsNamedUser(0, "Ann Lee"));
    EXPECT_EQ(profileItems(), QStringList{"Ann Lee"});
    EXPECT_NE(profiles()->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->findChildren<QProgressDialog*>().isEmpty());
    EXPECT_TRUE(keepScreenshot("main_window_named_user"));

    // When the headset leaves, the bytes the engine sends with it are saved.
    unplugHeadset(0, "ann-after-training");
    EXPECT_EQ(contents("Ann Lee"), "ann-after-training");
    EXPECT_EQ(window->selectedHeadset(), -1);
    EXPECT_FALSE(ui().userControl_groupBox->isEnabled());
    EXPECT_FALSE(ui().actionLoad_User_Profile->isEnabled());
    EXPECT_EQ(profiles()->count(), 0);
}

TEST_F(UsersTest, WithSavedUsersAHeadsetChoosesOneOrGoesTemporary) {
    saved("Bob", "bob-profile");
    saved("Cy", "cy-profile");
    showActive();
    bool seen = false;
    userDialogs.then([&](QDialog* dialog) {
        auto* users = dialog->findChild<QComboBox*>("userList_comboBox");
        EXPECT_TRUE(users->isEnabled());
        EXPECT_EQ(users->count(), 2);
        seen = keepDialogShot(dialog, "select_user_dialog");
        ZuvTest::UserDialogs::choose("Cy")(dialog);
    });
    plugInHeadset(0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(dialogTitles(), std::vector<QString>{"Select User"});
    EXPECT_EQ(api.profiles[0], "cy-profile");
    EXPECT_EQ(userOf(0), "Cy");
    EXPECT_EQ(profileItems(), (QStringList{"Bob", "Cy"}));
    EXPECT_EQ(profiles()->currentText(), "Cy");

    // Closing the dialog leaves the next headset on a temporary profile,
    // with the saved users still in its list.
    plugInHeadset(1);
    EXPECT_TRUE(showsTemporaryUser(1));
    EXPECT_EQ(profileItems(), (QStringList{"<temporary user 1>", "Bob", "Cy"}));
}

TEST_F(UsersTest, AUserThatAnotherHeadsetWorksOnIsRefused) {
    saved("Bob", "bob-profile");
    userDialogs.then(ZuvTest::UserDialogs::choose("Bob"));
    plugInHeadset(0);
    ASSERT_EQ(userOf(0), "Bob");

    userDialogs.then(ZuvTest::UserDialogs::choose("Bob")); // the second headset asks for it too
    plugInHeadset(1);
    const ZuvTest::RecordingPrompts::Box* box = lastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "Change User");
    EXPECT_EQ(box->text, "User <b>Bob</b> is currently using another attached headset.");
    EXPECT_EQ(userOf(0), "Bob");
    EXPECT_TRUE(userOf(1).isEmpty());
    EXPECT_EQ(dialogTitles(), (std::vector<QString>{"Select User", "Select User", "Select User"}))
        << "asked again, and closed";
    EXPECT_TRUE(showsTemporaryUser(1));
}

// A headset that arrives while another one's user prompt is up waits its
// turn, unselected: the answer goes to the headset it was asked for, the
// newcomer is asked next, and Cancel does for each what it does for a
// headset alone.
TEST_F(UsersTest, AHeadsetArrivingUnderAnotherOnesPromptIsAskedInItsTurn) {
    using Answer = ZuvTest::UserDialogs::Answer;
    const Answer cancel = [](QDialog* dialog) { dialog->reject(); };
    struct Case {
        const char* what;
        std::vector<std::string> saved;
        Answer first, second;
        QString firstUser, secondUser; // empty: a temporary profile
        std::vector<QString> titles;
    };
    const Case cases[] = {
        {"the first names a user, the second cancels",
         {},
         typeName("Ann"),
         cancel,
         "Ann",
         "",
         {"ADD USER", "Select User"}},
        {"the first cancels, the second names a user",
         {},
         cancel,
         typeName("Bea"),
         "",
         "Bea",
         {"ADD USER", "ADD USER"}},
        {"both choose a saved user",
         {"Cy", "Dan"},
         ZuvTest::UserDialogs::choose("Cy"),
         ZuvTest::UserDialogs::choose("Dan"),
         "Cy",
         "Dan",
         {"Select User", "Select User"}},
    };
    showActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(folder()))
            fs::remove(entry.path());
        for (const std::string& name : c.saved)
            saved(name, name + "-profile");
        userDialogs.forget();
        std::vector<int> askedFor;
        const bool shots = &c == &cases[0];
        // Headset 1 comes while headset 0's prompt is up.
        userDialogs.then([&](QDialog* dialog) {
            api.pushUserAdded(1);
            EXPECT_TRUE(
                ZuvTest::runEventsUntil([&] { return ui().headsetSelect_ComboBox->count() == 2; }, 10000));
            askedFor.push_back(window->selectedHeadset());
            if (shots)
                keepDialogShot(dialog, "user_prompt_of_the_first_headset_while_the_second_arrives");
            c.first(dialog);
        });
        userDialogs.then([&](QDialog* dialog) {
            askedFor.push_back(window->selectedHeadset());
            if (shots)
                keepDialogShot(dialog, "user_prompt_of_the_second_headset_in_its_turn");
            c.second(dialog);
        });
        plugInHeadset(0);
        ASSERT_TRUE(ZuvTest::runEventsUntil(
            [&] { return userDialogs.met().size() >= 2 && QApplication::activeModalWidget() == nullptr; },
            10000));
        ZuvTest::runEventsFor(20); // nobody else is asked
        EXPECT_EQ(askedFor, (std::vector<int>{0, 1}));
        EXPECT_EQ(dialogTitles(), c.titles);
        for (const auto& [user, name] : {std::pair{0, c.firstUser}, std::pair{1, c.secondUser}}) {
            EXPECT_EQ(userOf(user), name) << "headset " << user;
            EXPECT_EQ(window->isTemporaryProfile(user), name.isEmpty()) << "headset " << user;
        }
        EXPECT_EQ(window->selectedHeadset(), 1);
        EXPECT_EQ(profiles()->currentText(),
                  c.secondUser.isEmpty() ? QStringLiteral("<temporary user 1>") : c.secondUser);
        unplugHeadset(0);
        unplugHeadset(1);
    }
}

TEST_F(UsersTest, ADirtyTemporaryProfileAsksBeforeItIsDropped) {
    saved("Bob", "bob-profile");
    plugInHeadset(0); // the select dialog is closed: temporary
    ASSERT_TRUE(window->isTemporaryProfile(0));
    EXPECT_FALSE(window->isTemporaryProfileDirty(0));
    sendState(0, ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD));
    EXPECT_TRUE(window->isTemporaryProfileDirty(0));

    prompts.answers.push_back(QMessageBox::No);
    profiles()->setCurrentIndex(1);
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->title, "Unsaved User Profile Data Exists");
    EXPECT_EQ(lastBox()->text, "<p>Changing the current user will result in the loss of unsaved user "
                               "information.</p><p>Do you wish to proceed?</p>");
    EXPECT_EQ(lastBox()->buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(profiles()->currentIndex(), 0);
    EXPECT_TRUE(showsTemporaryUser(0));
    EXPECT_EQ(api.profiles[0], api.defaultProfile);

    prompts.answers.push_back(QMessageBox::Yes);
    profiles()->setCurrentIndex(1);
    EXPECT_TRUE(showsNamedUser(0, "Bob"));
    EXPECT_EQ(api.profiles[0], "bob-profile");
}

TEST_F(UsersTest, ChangingUserSavesTheCurrentOneFirst) {
    startOnBob();
    api.profiles[0] = "bob-trained";
    profiles()->setCurrentIndex(profiles()->findText("Cy"));
    EXPECT_EQ(contents("Bob"), "bob-trained");
    EXPECT_EQ(api.profiles[0], "cy-profile");
    EXPECT_EQ(userOf(0), "Cy");
}

// A save that fails before a switch would drop the user's changes: the
// window shows why and asks; No keeps the user.
TEST_F(UsersTest, AFailedSaveBeforeAChangeAsksWhetherToSwitchAnyway) {
    startOnBob();
    api.profiles[0] = "bob-unsaved-work";
    api.getProfileCode = ZE_NO_REPLY;

    prompts.answers.push_back(QMessageBox::No);
    profiles()->setCurrentIndex(profiles()->findText("Cy"));
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->title, "Change User");
    EXPECT_TRUE(lastBox()->text.contains("Error in Save User Profile"));
    EXPECT_TRUE(lastBox()->text.contains("requesting the user's current profile data"));
    EXPECT_EQ(lastBox()->buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(userOf(0), "Bob");
    EXPECT_EQ(api.profiles[0], "bob-unsaved-work");
    EXPECT_EQ(profiles()->currentText(), "Bob") << "the list shows the user kept";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window->findChildren<QProgressDialog*>().isEmpty());
    EXPECT_EQ(contents("Bob"), "bob-profile");

    prompts.answers.push_back(QMessageBox::Yes);
    profiles()->setCurrentIndex(profiles()->findText("Cy"));
    EXPECT_EQ(userOf(0), "Cy");
    EXPECT_EQ(api.profiles[0], "cy-profile");
}

TEST_F(UsersTest, TheSaveButtonWritesTheProfileAndComesBack) {
    startOnBob();
    const auto buttonIsBack = [this] {
        return ui().saveProfileButton->text() == "SAVE USER" && ui().saveProfileButton->isEnabled() &&
               QApplication::overrideCursor() == nullptr;
    };
    api.profiles[0] = "bob-now";
    ui().saveProfileButton->click();
    EXPECT_EQ(contents("Bob"), "bob-now");
    EXPECT_TRUE(buttonIsBack());

    // A failed save gives the button back at once and says why.
    const ZuvTest::FullDisk disk;
    bridge().profileStorage().setFileWriteOps(&disk);
    api.profiles[0] = "lost?";
    ui().saveProfileButton->click();
    EXPECT_EQ(contents("Bob"), "bob-now");
    EXPECT_TRUE(buttonIsBack());
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->text,
              "<p>Error in Save User Profile:</p><p>An error occurred while attempting to save "
              "user profile to disk for user Bob: the disk is full. Free some space on the disk.</p>");
    bridge().profileStorage().setFileWriteOps(nullptr);
}

TEST_F(UsersTest, SavingATemporaryProfileAsksForItsName) {
    saved("Bob", "bob-profile");
    plugInHeadset(0); // closed: temporary
    sendState(0, ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD));
    api.profiles[0] = "temporary-work";

    userDialogs.then(typeName("BOB")); // refused: Bob is saved
    userDialogs.then(typeName(" Dee "));
    ui().saveProfileButton->click();
    EXPECT_EQ(dialogTitles(), (std::vector<QString>{"Select User", "Save User", "Save User"}));
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->title, "User Already Exists");
    EXPECT_EQ(contents("Bob"), "bob-profile");
    EXPECT_EQ(contents("Dee"), "temporary-work");
    EXPECT_TRUE(showsNamedUser(0, "Dee"));
    EXPECT_FALSE(window->isTemporaryProfileDirty(0));
}

TEST_F(UsersTest, RemovingTheUsersProfileAsksForAnother) {
    startOnBob();

    prompts.answers.push_back(QMessageBox::No);
    ui().removeProfileButton->click();
    EXPECT_TRUE(fs::exists(file("Bob")));
    EXPECT_EQ(
        lastBox()->text,
        "<p><font color='red'>WARNING : </font>Remove saved profile for user <b>Bob</b> permanently?</p>");

    prompts.answers.push_back(QMessageBox::Yes);
    userDialogs.then(ZuvTest::UserDialogs::choose("Cy"));
    ui().removeProfileButton->click();
    EXPECT_FALSE(fs::exists(file("Bob")));
    EXPECT_EQ(userOf(0), "Cy");
    EXPECT_EQ(profileItems(), QStringList{"Cy"});
}

TEST_F(UsersTest, HeadsetsThatLeaveHandTheSelectionOn) {
    saved("Bob", "bob-profile");
    userDialogs.then(ZuvTest::UserDialogs::choose("Bob"));
    plugInHeadset(0);
    plugInHeadset(1); // closed: temporary
    ui().headsetSelect_ComboBox->setCurrentIndex(0);
    EXPECT_EQ(profiles()->currentText(), "Bob");

    unplugHeadset(0, "bob-final");
    EXPECT_EQ(contents("Bob"), "bob-final");
    EXPECT_EQ(window->selectedHeadset(), 1);
    EXPECT_TRUE(showsTemporaryUser(1));

    // A temporary profile is not saved when its headset leaves.
    unplugHeadset(1, "temporary");
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(folder()))
        kept.push_back(entry.path().filename().string());
    EXPECT_EQ(kept, std::vector<std::string>{"Bob.zvu"});
    EXPECT_EQ(contents("Bob"), "bob-final");
    EXPECT_EQ(window->selectedHeadset(), -1);
    EXPECT_FALSE(ui().userControl_groupBox->isEnabled());
}

TEST_F(UsersTest, AHeadsetThatLeavesWhileItsDialogWaitsClosesIt) {
    plugInHeadset(0);                                            // closed: temporary
    userDialogs.then([&](QDialog*) { api.pushUserRemoved(0); }); // the dialog stays up
    ui().addProfileButton->click();
    EXPECT_FALSE(window->addUserWindow()->isVisible());
    EXPECT_EQ(window->selectedHeadset(), -1);
    EXPECT_FALSE(ui().actionLoad_User_Profile->isEnabled());
    EXPECT_FALSE(ui().userControl_groupBox->isEnabled());
    EXPECT_EQ(profiles()->count(), 0);
}

TEST_F(UsersTest, AReusedHeadsetIdStartsWithCleanFlags) {
    plugInHeadset(0);
    sendState(0, ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD));
    ASSERT_TRUE(window->isTemporaryProfileDirty(0));
    unplugHeadset(0);
    userDialogs.then(typeName("Eve"));
    plugInHeadset(0);
    EXPECT_FALSE(window->isTemporaryProfileDirty(0));
    EXPECT_FALSE(window->isTemporaryProfile(0));
    EXPECT_EQ(userOf(0), "Eve");
}

TEST_F(UsersTest, AComposerKeepsTheProfileFileActionsOff) {
    window->zuvComposerConnect("127.0.0.1", 1726);
    plugInHeadset(0);
    EXPECT_TRUE(showsTemporaryUser(0));
    EXPECT_FALSE(ui().actionLoad_User_Profile->isEnabled());
    EXPECT_FALSE(ui().actionSave_User_Profile_As->isEnabled());
    EXPECT_FALSE(ui().actionRefresh_User_List->isEnabled());
}

TEST_F(UsersTest, ProfileFilesAreLoadedAndSavedThroughTheFileDialogs) {
    plugInHeadset(0);
    api.profiles[0] = "exported";
    const QString copy = QString::fromStdString(data.file("exports/copy.zvu"));
    fs::create_directories(data.path() / "exports");
    files.names.push_back(copy);
    ui().actionSave_User_Profile_As->trigger();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].caption, "Save User Profile As");
    EXPECT_EQ(files.requests[0].filter, "Zuvion User Profile (*.zvu)");
    EXPECT_EQ(ZuvTest::readFile(copy.toStdString()), "exported");
    EXPECT_EQ(window->lastFileDirectory(), QString::fromStdString((data.path() / "exports").string()));

    api.profiles[0] = "other";
    files.names.push_back(copy);
    ui().actionLoad_User_Profile->trigger();
    EXPECT_EQ(files.requests[1].caption, "Load User Profile");
    EXPECT_EQ(files.requests[1].directory, window->lastFileDirectory());
    EXPECT_EQ(api.profiles[0], "exported");

    files.names.push_back(QString::fromStdString(data.file("missing.zvu")));
    ui().actionLoad_User_Profile->trigger();
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_TRUE(lastBox()->text.startsWith("<p>Error in Load User Profile:</p><p>An error occurred while "
                                           "attempting to read from "));
}

TEST_F(UsersTest, RefreshingTheListStartsATemporaryProfileAfresh) {
    plugInHeadset(0);
    api.profiles[0] = "temporary-work";
    saved("Gil", "g");
    ui().actionRefresh_User_List->trigger();
    EXPECT_EQ(profileItems(), (QStringList{"<temporary user 0>", "Gil"}));
    EXPECT_EQ(api.profiles[0], api.defaultProfile);
    EXPECT_TRUE(showsTemporaryUser(0));
}

TEST_F(UsersTest, TheEnginesInternalChangesRefreshThePanelsAndDirtyATemporaryProfile) {
    plugInHeadset(0);
    ui().algorithmTabWidget->setTabText(ZuvionControlPanel::MENTRIX_PAGE, "stale");
    api.suiteCalls.clear();
    // The Facior tab re-reads its sliders and marks the detections that
    // optimization leaves out.
    api.faciorSensitivity[ZE_FACIOR_SMILE] = 250;
    api.optimization.enabled = true;
    api.optimization.faciorVitalBits = ZE_FACIOR_BLINK;
    ZuvEngineEvent changed;
    changed.setInternalStateChanged(0);
    api.push(changed);
    pump();
    // Both Mentrix controllers reread the user's settings; the classic one
    // titles the visible page.
    EXPECT_EQ(std::count(api.suiteCalls.begin(), api.suiteCalls.end(), "mentrixGetTrainingTime 0"), 2);
    EXPECT_EQ(ui().algorithmTabWidget->tabText(ZuvionControlPanel::MENTRIX_PAGE), "Mentrix Suite");
    EXPECT_EQ(ui().facior_smile_sensitivity_slider->value(), 250);
    EXPECT_TRUE(window->faciorSuite()->nonVitalOverlay(ZE_FACIOR_BLINK)->isHidden());
    EXPECT_FALSE(window->faciorSuite()->nonVitalOverlay(ZE_FACIOR_SMILE)->isHidden());
    EXPECT_TRUE(window->isTemporaryProfileDirty(0));
}

// ---- the add-user dialog ----

TEST_F(UsersTest, OkWaitsForANameThatIsNotBlank) {
    plugInHeadset(0);
    QString typed;
    userDialogs.then([&](QDialog* dialog) {
        auto* line = dialog->findChild<QLineEdit*>("newUserLineEdit");
        auto* ok = dialog->findChild<QPushButton*>("okButton");
        EXPECT_FALSE(ok->isEnabled());
        QTest::keyClicks(line, "   ");
        EXPECT_FALSE(ok->isEnabled());
        QTest::keyClicks(line, "x");
        EXPECT_TRUE(ok->isEnabled());
        typed = line->text();
        dialog->reject();
    });
    window->addUserWindow()->setWindowTitle("ADD USER");
    EXPECT_TRUE(window->runAddUserDialog().isEmpty()) << "cancelled";
    EXPECT_EQ(typed, "   x");
}

TEST_F(UsersTest, ANameThatDiffersOnlyInCaseIsRefusedAndCancelAddsNobody) {
    saved("Bob", "bob-profile");
    showActive();
    plugInHeadset(0); // closed: temporary
    bool seen = false;
    userDialogs.then([&](QDialog* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>("newUserLineEdit"), "bob");
        seen = keepDialogShot(dialog, "add_user_dialog_with_users");
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    ui().addProfileButton->click();
    EXPECT_TRUE(seen);
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->title, "User Already Exists");
    EXPECT_EQ(lastBox()->text,
              "<p>Unable to add new user:</p><p>User <b>bob</b> already exists.  Please choose "
              "a unique user name.</p>");
    EXPECT_EQ(userDialogs.met().back().name, "addUserDialog") << "asked again, then cancelled";
    QStringList names;
    bridge().savedProfileNames(names);
    EXPECT_EQ(names, QStringList{"Bob"});
    EXPECT_EQ(contents("Bob"), "bob-profile");
    EXPECT_TRUE(window->isTemporaryProfile(0));
}

TEST_F(UsersTest, RemovingTheLastSavedUserBringsThePlaceholderBack) {
    saved("Bob", "bob-profile");
    plugInHeadset(0); // closed: temporary
    prompts.answers.push_back(QMessageBox::Yes);
    userDialogs.then([&](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>("userListWidget");
        auto* remove = dialog->findChild<QPushButton*>("removeUserButton");
        EXPECT_TRUE(list->isEnabled());
        EXPECT_FALSE(remove->isEnabled());
        list->setCurrentRow(0);
        EXPECT_TRUE(remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton);
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), "No saved users exist.");
        EXPECT_FALSE(list->isEnabled());
        EXPECT_FALSE(remove->isEnabled());
        dialog->reject();
    });
    ui().addProfileButton->click();
    EXPECT_FALSE(fs::exists(file("Bob")));
    EXPECT_TRUE(showsTemporaryUser(0));
    EXPECT_EQ(profileItems(), QStringList{"<temporary user 0>"});
}

TEST_F(UsersTest, TheSelectDialogSaysWhenNoUserIsSaved) {
    window->updateSelectUserDialogUsers();
    QComboBox* users = window->selectUserForm().userList_comboBox;
    ASSERT_EQ(users->count(), 1);
    EXPECT_EQ(users->itemText(0), "No saved users");
    EXPECT_FALSE(users->isEnabled());
    saved("Bob", "b");
    window->updateSelectUserDialogUsers();
    EXPECT_EQ(users->itemText(0), "Bob");
    EXPECT_TRUE(users->isEnabled());
    EXPECT_EQ(window->selectUserWindow()->size(), QSize(350, 101));
    EXPECT_EQ(window->addUserWindow()->size(), QSize(380, 225));
}

} // namespace

namespace {

class UnsavedProfileTest : public UsersTest {
protected:
    // Bob's headset leaves while the disk is full.
    void leaveOnAFullDisk() {
        startOnBob();
        bridge().profileStorage().setFileWriteOps(&disk);
        unplugHeadset(0, "bob-trained");
    }
    std::size_t boxesTitled(const QString& title) const {
        return static_cast<std::size_t>(std::count_if(prompts.boxes.begin(), prompts.boxes.end(),
                                                      [&](const auto& box) { return box.title == title; }));
    }
    const ZuvTest::FullDisk disk;
};

} // namespace

// A profile that cannot be written when its headset leaves is not lost
// without a word: the user is told at once (without a box that waits, since
// this happens inside the engine pump), the bytes are kept, and at exit the
// user is asked to retry before they go.
TEST_F(UnsavedProfileTest, AFailedSaveWhenAHeadsetLeavesIsToldAndAskedAboutAtExit) {
    leaveOnAFullDisk();
    ASSERT_EQ(boxesTitled("Unsaved User Profile"), 1u);
    ASSERT_NE(lastBox(), nullptr);
    const QString cause = "<p>The user profile of <b>Bob</b> could not be saved:</p><p>An error occurred "
                          "while attempting to save user profile to disk for user Bob: the disk is full. "
                          "Free some space on the disk.</p>";
    EXPECT_EQ(lastBox()->text, cause + "<p>It is kept, and saved again when the engine disconnects and "
                                       "when the Control Panel closes.</p>");
    EXPECT_EQ(contents("Bob"), "bob-profile");
    EXPECT_EQ(window->statusBar()->currentMessage(), "User profile Bob could not be saved.");

    // Retry while the disk is still full asks again; Discard quits.
    prompts.answers = {QMessageBox::Retry, QMessageBox::Discard};
    window->close();
    EXPECT_EQ(boxesTitled("Unsaved User Profile"), 3u);
    EXPECT_EQ(lastBox()->buttons, QMessageBox::Retry | QMessageBox::Discard);
    EXPECT_EQ(lastBox()->text, cause + "<p>Choose Retry to try again, or Discard to quit without it.</p>");
    EXPECT_EQ(contents("Bob"), "bob-profile");
    bridge().profileStorage().setFileWriteOps(nullptr);
}

// Once the disk has room the kept bytes are written by the next save of all
// profiles, here the engine's disconnect at exit, and nothing is asked.
TEST_F(UnsavedProfileTest, KeptBytesAreWrittenOnceTheDiskHasRoom) {
    leaveOnAFullDisk();
    bridge().profileStorage().setFileWriteOps(nullptr);
    window->close();
    EXPECT_EQ(contents("Bob"), "bob-trained");
    EXPECT_EQ(boxesTitled("Unsaved User Profile"), 1u) << "only the first telling";
}

// On the simulator too, Retry at exit writes the kept bytes to their file
// in the profile folder.
TEST_F(UnsavedProfileTest, RetryAtExitWritesTheKeptBytesWhileOnTheSimulator) {
    leaveOnAFullDisk();
    window->zuvEngineDisconnect();
    window->zuvComposerConnect("127.0.0.1", 1726);
    ASSERT_TRUE(bridge().isZuvComposerMode());
    ASSERT_EQ(bridge().unsavedProfiles(), QStringList{"Bob"});
    const std::size_t told = boxesTitled("Unsaved User Profile");
    // The user makes room while the exit box is up, then chooses Retry.
    prompts.whileUp = [this](const ZuvTest::RecordingPrompts::Box& box) {
        if (box.title == "Unsaved User Profile")
            bridge().profileStorage().setFileWriteOps(nullptr);
    };
    prompts.answers = {QMessageBox::Retry, QMessageBox::Discard};
    window->close();
    EXPECT_EQ(contents("Bob"), "bob-trained");
    EXPECT_EQ(boxesTitled("Unsaved User Profile"), told + 1) << "asked once";
}

// A temporary profile whose first save cannot be written is told of it;
// the user goes on under the name with the bytes kept, and SAVE USER writes
// them again without asking for the name.
TEST_F(UnsavedProfileTest, AFailedFirstSaveOfATemporaryProfileIsToldAndSaveUserWritesItAgain) {
    plugInHeadset(0); // no saved user, cancelled: temporary
    ASSERT_TRUE(window->isTemporaryProfile(0));
    api.profiles[0] = "temporary-work";
    bridge().profileStorage().setFileWriteOps(&disk);
    userDialogs.then(typeName("Dee"));
    ui().saveProfileButton->click();
    ASSERT_NE(lastBox(), nullptr);
    EXPECT_EQ(lastBox()->text, "<p>Error in Save User Profile:</p><p>An error occurred while attempting to "
                               "save user profile to disk for user Dee: the disk is full. Free some space "
                               "on the disk.</p>");
    EXPECT_FALSE(profileFiles.has("Dee"));
    EXPECT_TRUE(showsNamedUser(0, "Dee"));
    EXPECT_EQ(bridge().unsavedProfiles(), QStringList{"Dee"});

    bridge().profileStorage().setFileWriteOps(nullptr);
    api.profiles[0] = "more-work";
    ui().saveProfileButton->click();
    EXPECT_EQ(contents("Dee"), "more-work");
    EXPECT_TRUE(bridge().unsavedProfiles().isEmpty());
    EXPECT_EQ(dialogTitles(), (std::vector<QString>{"ADD USER", "Save User"})) << "no name asked again";
}

// A save that fails when the engine disconnects, the user still on the
// headset, is told as well, and its bytes wait for the question at exit.
TEST_F(UnsavedProfileTest, AFailedSaveWhenTheEngineDisconnectsIsToldAndWrittenLater) {
    startOnBob();
    api.profiles[0] = "bob-trained";
    bridge().profileStorage().setFileWriteOps(&disk);
    window->zuvEngineDisconnect();
    EXPECT_EQ(boxesTitled("Unsaved User Profile"), 1u);
    EXPECT_EQ(contents("Bob"), "bob-profile");
    // At exit, the disk having room, Retry writes them.
    bridge().profileStorage().setFileWriteOps(nullptr);
    prompts.answers = {QMessageBox::Retry};
    window->close();
    EXPECT_EQ(boxesTitled("Unsaved User Profile"), 2u);
    EXPECT_EQ(lastBox()->buttons, QMessageBox::Retry | QMessageBox::Discard);
    EXPECT_EQ(contents("Bob"), "bob-trained");
}

// A warning that comes while a user prompt is up is not shown under it: it
// waits, and comes once the prompt is answered.
TEST_F(UnsavedProfileTest, AWarningThatComesWhileAPromptIsUpWaitsForIt) {
    startOnBob();
    bridge().profileStorage().setFileWriteOps(&disk);
    std::size_t toldUnderThePrompt = 99;
    userDialogs.then([&](QDialog* prompt) {
        // Bob's headset leaves, its profile unwritable, while headset 1 is
        // asked for its user.
        api.pushUserRemoved(0, "bob-trained");
        EXPECT_TRUE(
            ZuvTest::runEventsUntil([&] { return ui().headsetSelect_ComboBox->findText("0") < 0; }, 20000));
        ZuvTest::runEventsFor(50);
        toldUnderThePrompt = boxesTitled("Unsaved User Profile");
        prompt->reject();
    });
    plugInHeadset(1);
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return boxesTitled("Unsaved User Profile") == 1; }, 20000));
    EXPECT_EQ(toldUnderThePrompt, 0u);
    EXPECT_EQ(dialogTitles(), (std::vector<QString>{"Select User", "Select User"}));
    bridge().profileStorage().setFileWriteOps(nullptr);
}

namespace {

// The window shows real boxes here, which stay up until answered.
class ShownUnsavedProfileTest : public UnsavedProfileTest {
protected:
    void SetUp() override {
        shownPrompts = &boxes;
        open();
        showActive();
    }
    // The box of that title once it is up.
    static QMessageBox* boxUp(const QString& title) {
        QMessageBox* box = nullptr;
        ZuvTest::runEventsUntil(
            [&] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && box->isVisible() && box->windowTitle() == title;
            },
            20000);
        return box && box->windowTitle() == title ? box : nullptr;
    }
    // Keeps the screen once the box is painted.
    static void keepBoxShot(QMessageBox* box, const QString& name) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box, 20000));
        QTest::qWait(150);
        EXPECT_TRUE(keepScreenshot(name));
    }

    Zuvion::MessageBoxPrompts boxes;
};

} // namespace

// What the user can do depends on why the profile could not be written: the
// warning and the question at exit say both.
TEST_F(ShownUnsavedProfileTest, TheExitQuestionSaysWhyTheSaveFailedAndWhatToDo) {
    const QString folder = QString::fromStdString(profileFiles.path().string());
    const struct {
        const char* name;
        ZuvTest::FailingDisk::Step step;
        int error;
        QString reason;
    } causes[] = {
        {"full_disk", ZuvTest::FailingDisk::WRITE, ENOSPC, "the disk is full. Free some space on the disk."},
        {"read_only", ZuvTest::FailingDisk::CREATE, EROFS,
         "the folder " + folder +
             " is on a read-only disk. Make the disk writable (mount it with write access), or ask your "
             "system administrator to."},
        {"not_ours", ZuvTest::FailingDisk::CREATE, EACCES,
         "you have no permission to write in the folder " + folder +
             ". Give your user account write permission on that folder, or ask your system administrator "
             "to."},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.name);
        open();
        showActive();
        startOnBob();
        const ZuvTest::FailingDisk failing(cause.step, cause.error);
        bridge().profileStorage().setFileWriteOps(&failing);
        unplugHeadset(0, "bob-trained");
        QMessageBox* told = boxUp("Unsaved User Profile");
        ASSERT_NE(told, nullptr);
        EXPECT_TRUE(told->text().contains(cause.reason)) << told->text().toStdString();
        QTest::mouseClick(told->button(QMessageBox::Ok), Qt::LeftButton);

        QString asked;
        QMessageBox::StandardButtons buttons;
        ZuvTest::whenModal<QMessageBox>([&](QMessageBox* question) {
            asked = question->text();
            buttons = question->standardButtons();
            keepBoxShot(question, QStringLiteral("exit_question_%1").arg(cause.name));
            QTest::mouseClick(question->button(QMessageBox::Discard), Qt::LeftButton);
        });
        window->close();
        EXPECT_TRUE(asked.contains("for user Bob: " + cause.reason)) << asked.toStdString();
        EXPECT_TRUE(asked.endsWith("<p>Choose Retry to try again, or Discard to quit without it.</p>"))
            << asked.toStdString();
        EXPECT_FALSE(asked.contains("Make room")) << asked.toStdString();
        EXPECT_EQ(buttons, QMessageBox::Retry | QMessageBox::Discard);
        EXPECT_EQ(contents("Bob"), "bob-profile");
        bridge().profileStorage().setFileWriteOps(nullptr);
    }
}

// On connecting to the simulator Bob's profile cannot be written: the
// warning comes first, on top, and the headset that the simulator brings
// (with an id of its own) is asked for its user only once the warning is
// closed.
TEST_F(ShownUnsavedProfileTest, TheWarningAndTheUserPromptComeOneAfterTheOther) {
    startOnBob();
    userDialogs.forget();
    api.profiles[0] = "bob-trained";
    bridge().profileStorage().setFileWriteOps(&disk);
    whenModal([](QDialog* connect) {
        QTest::mouseClick(connect->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    ui().actionConnectToZuvComposer->trigger();
    ASSERT_TRUE(window->isZuvComposerConnected());
    QMessageBox* told = boxUp("Unsaved User Profile");
    ASSERT_NE(told, nullptr);

    bool warningUp = true;
    QObject::connect(told, &QDialog::finished, [&] { warningUp = false; });
    bool warningGoneFirst = false;
    userDialogs.then([&](QDialog* prompt) {
        warningGoneFirst = !warningUp;
        EXPECT_EQ(window->selectedHeadset(), 1) << "asked for the headset that came";
        EXPECT_EQ(QApplication::activeModalWidget(), prompt);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(prompt, 20000));
        QTest::qWait(150);
        EXPECT_TRUE(keepScreenshot("user_prompt_after_the_warning"));
        prompt->reject();
    });
    api.pushUserAdded(1);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return ui().headsetSelect_ComboBox->count() == 1; }, 20000));
    ZuvTest::runEventsFor(200);
    EXPECT_TRUE(userDialogs.met().empty()) << "no prompt under or over the warning";
    ASSERT_TRUE(warningUp);
    EXPECT_EQ(QApplication::activeModalWidget(), told);
    keepBoxShot(told, "unsaved_warning_before_the_user_prompt");

    QTest::mouseClick(told->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return userDialogs.met().size() == 1; }, 20000));
    EXPECT_TRUE(warningGoneFirst);
    EXPECT_EQ(dialogTitles(), std::vector<QString>{"ADD USER"});
    EXPECT_TRUE(showsTemporaryUser(1)) << "cancelled";
    bridge().profileStorage().setFileWriteOps(nullptr);
}
