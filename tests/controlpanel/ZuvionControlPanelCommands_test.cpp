// The main window's commands driven through its widgets against a scripted
// engine: the Facior sliders and key buttons, the Mentrix controls, "RESET
// CALIBRATION", the tool dialogs kept after first use, the About and
// assistance boxes, and the panels' refresh after a remote client's request.

#include "PanelFixture.h"

#include "controlpanel/AdvanceAlgoControlDialog.h"
#include "controlpanel/AlgoManagementDialog.h"
#include "controlpanel/StyleSheetEditor.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/mentrix/cube/CubeGLWidget.h"
#include "controlpanel/suites/mentrix/cube/MentrixSuiteCubeFrame.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"
#include "controlpanel/suites/zuvkey/dialog/KeySimulationDialogOpener.h"
#include "model/RequestEvent.h"
#include "support/ClientInbox.h"
#include "support/DebugLines.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTextDocument>

#include <algorithm>
#include <iterator>
#include <map>

using namespace Zuvion;

namespace {

class CommandsTest : public ZuvTest::PanelFixture {
protected:
    void plugInHeadset(unsigned user) {
        api.pushUserAdded(user);
        pump();
    }
    // A headset with good signal: every page of the window can be used.
    void openAllPages(unsigned user) {
        plugInHeadset(user);
        sendState(user, ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD));
        ASSERT_TRUE(ui().algorithmTabWidget->isTabEnabled(ZuvionControlPanel::MENTRIX_PAGE));
    }
    // The engine forgets its calls; the Mentrix page's title is spoilt so
    // that a vital-status update shows, and the Facior tab's blink mark
    // (blink stays vital here) is shown by hand, so that a redraw of the
    // marks shows as that mark hidden again.
    void clearPanelCalls() {
        api.suiteCalls.clear();
        ui().algorithmTabWidget->setTabText(ZuvionControlPanel::MENTRIX_PAGE, "stale");
        window->faciorSuite()->nonVitalOverlay(ZE_FACIOR_BLINK)->show();
    }
    // Each Mentrix refresh (syn) reads the training time once.
    int mentrixRefreshes() const {
        return static_cast<int>(
            std::count_if(api.suiteCalls.begin(), api.suiteCalls.end(),
                          [](const std::string& c) { return c.rfind("mentrixGetTrainingTime", 0) == 0; }));
    }
    // The engine calls whose name starts so, in order.
    std::vector<std::string> callsOf(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : api.suiteCalls) {
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        }
        return found;
    }
    // A sync of the Facior tab reads the sensitivities.
    bool faciorSynced() const { return !callsOf("faciorGetThreshold ").empty(); }
    bool faciorMarksRedrawn() const {
        return window->faciorSuite()->nonVitalOverlay(ZE_FACIOR_BLINK)->isHidden();
    }
    // The engine calls other than the Mentrix settings' reads.
    std::vector<std::string> otherThanMentrix() const {
        std::vector<std::string> calls;
        std::copy_if(api.suiteCalls.begin(), api.suiteCalls.end(), std::back_inserter(calls),
                     [](const std::string& c) { return c.rfind("mentrix", 0) != 0; });
        return calls;
    }
    QString mentrixTitle() { return ui().algorithmTabWidget->tabText(ZuvionControlPanel::MENTRIX_PAGE); }
    // How far a dialog's frame centre lies from the window's.
    int offCentre(const QWidget* dialog) const {
        return (dialog->frameGeometry().center() - window->frameGeometry().center()).manhattanLength();
    }
    // Triggers the action and answers with the text and title of the modal
    // box it shows, after keeping its picture; the box is closed with Ok.
    std::pair<QString, QString> boxOf(QAction* action, const QString& screenshot,
                                      QPixmap* picture = nullptr) {
        std::pair<QString, QString> shown;
        whenModal([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return;
            shown = {box->windowTitle(), box->text()};
            if (picture)
                *picture = box->iconPixmap();
            QTest::qWait(50);
            EXPECT_TRUE(keepScreenshot(screenshot));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        action->trigger();
        return shown;
    }
};

TEST_F(CommandsTest, TheFaciorSlidersSendTheirValueOnceAndHighlightTheirTrace) {
    QSignalSpy traces(window.get(), &ZuvionControlPanel::faciorSensitivitySliderToggled);
    ZuvTest::DebugLines debug;
    const std::vector<std::tuple<QSlider*, int, int, const char*>> sliders = {
        {ui().facior_blink_sensitivity_slider, ZE_FACIOR_BLINK, 0, "blink activated"},
        {ui().facior_wink_left_sensitivity_slider, ZE_FACIOR_WINK_LEFT, 1, "wink (left) activated"},
        {ui().facior_wink_right_sensitivity_slider, ZE_FACIOR_WINK_RIGHT, 1, "wink (right) activated"},
        {ui().facior_horiEye_sensitivity_slider, ZE_FACIOR_HORIEYE, 2, "horieye activated"},
        {ui().facior_smile_sensitivity_slider, ZE_FACIOR_SMILE, 3, "smile activated"},
        {ui().facior_clench_sensitivity_slider, ZE_FACIOR_CLENCH, 4, "clench activated"},
        {ui().facior_eyebrow_sensitivity_slider, ZE_FACIOR_EYEBROW, 5, "eyebrow activated"},
        {ui().facior_furrow_sensitivity_slider, ZE_FACIOR_FURROW, 6, "furrow activated"},
        {ui().facior_lsmirk_sensitivity_slider, ZE_FACIOR_SMIRK_LEFT, 7, "left smirk activated"},
        {ui().facior_rsmirk_sensitivity_slider, ZE_FACIOR_SMIRK_RIGHT, 7, "right smirk activated"},
        {ui().facior_laugh_sensitivity_slider, ZE_FACIOR_LAUGH, 8, "laugh activated"},
    };
    plugInHeadset(0);
    for (const auto& [slider, expression, trace, line] : sliders) {
        const int before = traces.count();
        slider->setValue(0);
        api.suiteCalls.clear();
        // A page click: one write of the new value, the sensitivity kind.
        slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(api.suiteCalls,
                  std::vector<std::string>{"faciorSetThreshold 0 " + std::to_string(expression) + " 0 100"})
            << line;
        ASSERT_EQ(traces.count(), before + 1) << line;
        EXPECT_EQ(traces.last().at(0).toInt(), trace) << line;
        EXPECT_TRUE(debug.contains(line)) << line;
    }
}

TEST_F(CommandsTest, TheKeyButtonsConfigureTheirExpressions) {
    openAllPages(0);
    // The key dialog is cancelled at once: each button has made its
    // expression's mapping for the headset by then.
    int dialogs = 0;
    window->faciorSuite()->setKeyDialogOpener(ZuvKey::KeySimulationDialogOpener([&](auto&) {
        ++dialogs;
        return int(QDialog::Rejected);
    }));
    const std::vector<std::pair<QPushButton*, int>> buttons = {
        {ui().BlinkButton, 0},     {ui().LeftWinkButton, 1}, {ui().RightWinkButton, 2},
        {ui().RaiseBrowButton, 3}, {ui().HoriEyeButton, 5},  {ui().SmileButton, 7},
        {ui().ClenchButton, 8}};
    std::vector<int> expected, made;
    for (const auto& [button, expression] : buttons) {
        button->click();
        expected.push_back(expression);
    }
    EXPECT_EQ(dialogs, 7);
    const ZuvKey::ZuvMappingModel* model = window->zuvKeyModel();
    for (int i = 0; i < model->count(); ++i) {
        EXPECT_EQ(model->mapping(i)->playerNum, 0);
        made.push_back(model->mapping(i)->condition(0)->action()->actionType());
    }
    EXPECT_EQ(made, expected);
}

TEST_F(CommandsTest, TheMentrixControlsReachTheirPanelWithTheSelectedUser) {
    openAllPages(2);
    MentrixSuiteWidget* classic = window->mentrixSuite();
    MentrixSuiteWidgetNew* trainer = window->mentrixSuiteNew();
    api.mentrixActiveActions = 2 | 8; // Push and Lift
    api.mentrixTrainedActions = 1 | 2;
    classic->syn();
    trainer->syn();
    // Each click starts from no engine calls and no boxes.
    const auto click = [&](QAbstractButton* button) {
        api.suiteCalls.clear();
        prompts.boxes.clear();
        button->setEnabled(true);
        button->click();
    };
    const auto sent = [&](const char* call) {
        return std::count(api.suiteCalls.begin(), api.suiteCalls.end(), std::string(call)) == 1;
    };
    const auto warned = [&](const char* title, const char* about) {
        return prompts.boxes.size() == 1 && prompts.boxes[0].title == title &&
               prompts.boxes[0].text.contains(QString::fromLatin1(about));
    };

    // The classic page's training: start, then (while it runs) abort.
    for (QAbstractButton* start : {static_cast<QAbstractButton*>(ui().mentrix_startTrainingButton),
                                   static_cast<QAbstractButton*>(ui().mentrixGoTrainingButton_2)}) {
        click(start);
        EXPECT_TRUE(sent("mentrixSetTrainingAction 2 1") && sent("mentrixSetTrainingControl 2 1"))
            << start->objectName().toStdString();
        classic->onMentrixTrainingStarted(2);
        click(ui().mentrix_startTrainingButton);
        EXPECT_TRUE(sent("mentrixSetTrainingControl 2 5"));
        classic->onMentrixTrainingReset(2);
    }
    // Neutral recording: start, then stop.
    click(ui().mentrix_neutralSamplingButton);
    EXPECT_TRUE(sent("mentrixStartSamplingNeutral 2"));
    click(ui().mentrix_neutralSamplingButton);
    EXPECT_TRUE(sent("mentrixStopSamplingNeutral 2"));
    classic->onMentrixNeutralSamplingCompleted(2);
    // Neutral chosen for training, its data and the chosen action's cleared
    // after a warning (answered No).
    ui().mentrixTrainingBoardWidget_2->hide();
    click(ui().NeutralTrainingButton);
    EXPECT_EQ(classic->currentTrainingAction(), 1);
    EXPECT_FALSE(ui().mentrixTrainingBoardWidget_2->isHidden());
    click(ui().clearNeutralTrainingDataButton);
    EXPECT_TRUE(warned("Confirm clear training data", "<b>Neutral</b>"));
    click(ui().mentrix_clearTrainingButton);
    EXPECT_TRUE(warned("Confirm clear training data", "<b>Neutral</b>"));
    // The actions table: add and cancel, edit and apply, remove after a question.
    click(ui().mentrix_addActionButton);
    EXPECT_EQ(ui().mentrix_actionsTable->rowCount(), 3);
    click(ui().mentrix_cancelActionButton);
    EXPECT_EQ(ui().mentrix_actionsTable->rowCount(), 2);
    ui().mentrix_actionsTable->setCurrentCell(1, 1);
    click(ui().mentrix_editActionButton);
    EXPECT_TRUE(classic->isEditing());
    click(ui().mentrix_applyActionButton);
    EXPECT_TRUE(sent("mentrixSetActiveActions 2 10"));
    classic->syn();
    ui().mentrix_actionsTable->setCurrentCell(1, 1);
    prompts.answers.push_back(QMessageBox::Yes);
    click(ui().mentrix_removeActionButton);
    EXPECT_TRUE(warned("Remove action", "<b>Lift</b>"));
    EXPECT_TRUE(sent("mentrixSetActiveActions 2 2"));
    // The classic cube goes back to its start.
    float x = 0;
    ui().mentrix_cubeGLFrame->view()->setState(3, 0, 0, 0, 0, 0);
    click(ui().mentrix_resetCubeButton);
    ui().mentrix_cubeGLFrame->view()->state(&x);
    EXPECT_EQ(x, 0.0f);

    // The visible page: GO starts, GO while training aborts, and so does
    // cancel; outside a training cancel only closes the board.
    click(ui().mentrixGoTrainingButton);
    EXPECT_TRUE(sent("mentrixSetTrainingControl 2 1"));
    trainer->onMentrixTrainingStarted(2);
    click(ui().mentrixGoTrainingButton);
    EXPECT_TRUE(sent("mentrixSetTrainingControl 2 5"));
    click(ui().mentrixCancelTrainingButton);
    EXPECT_TRUE(sent("mentrixSetTrainingControl 2 5"));
    trainer->onMentrixTrainingReset(2);
    click(ui().TrainMtxNeutralPushButton);
    EXPECT_EQ(ui().MentrixActionTrainingName->text(), "WE ARE CALIBRATING YOUR SIGNAL FOR [NEUTRAL]");
    EXPECT_FALSE(ui().mentrixTrainingBoardWidget->isHidden());
    click(ui().mentrixCancelTrainingButton);
    EXPECT_TRUE(api.suiteCalls.empty());
    EXPECT_TRUE(ui().mentrixTrainingBoardWidget->isHidden());
    click(ui().ResetMtxNeutralPushButton);
    EXPECT_TRUE(warned("Confirm clear training data", "<b>Neutral</b>"));

    // The classic page is never shown: its group box is clicked by signal.
    api.suiteCalls.clear();
    emit ui().mentrix_enableSignatureCache_groupBox->clicked(true);
    EXPECT_TRUE(sent("mentrixSetSignatureCaching 2 1"));
    QSlider* third = ui().mentrix_action3SensitivitySlider;
    third->setEnabled(true);
    third->setValue(third->value() + 1);
    EXPECT_EQ(api.mentrixSensitivity[2], third->value());
    // A new choice of the action to train refreshes what the chosen
    // (trained) action allows.
    ui().mentrix_clearTrainingButton->setEnabled(false);
    ui().mentrix_trainAction_comboBox->setCurrentIndex(1);
    EXPECT_TRUE(ui().mentrix_clearTrainingButton->isEnabled());
}

TEST_F(CommandsTest, ARefusedActivationLevelShowsTheOverlayForTwoSecondsAndRereadsThePanel) {
    window->show();
    plugInHeadset(0);
    QSlider* level = ui().mentrix_activationSlider;
    api.suiteCalls.clear();
    level->setValue(6);
    EXPECT_EQ(api.mentrixActivationLevel, 6);
    EXPECT_FALSE(window->errorLabel()->isVisible());
    EXPECT_EQ(mentrixRefreshes(), 0);

    api.suiteCodes["mentrixSetActivationLevel"] = ZE_DISABLED_BY_OPTIMIZATION;
    QElapsedTimer shown;
    shown.start();
    level->setValue(2);
    EXPECT_EQ(api.mentrixActivationLevel, 6);
    EXPECT_TRUE(window->errorLabel()->isVisible());
    EXPECT_EQ(window->errorLabel()->text(), ZuvionControlPanel::OPTIMIZATION_OVERLAY_TEXT);
    EXPECT_EQ(mentrixRefreshes(), 1);
    EXPECT_EQ(level->value(), 6) << "reread from the engine";
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return !window->errorLabel()->isVisible(); }));
    // Two seconds, less the twentieth a coarse timer may end early.
    EXPECT_GE(shown.elapsed(), 1900);
}

TEST_F(CommandsTest, ResetCalibrationResetsEveryMoodraDetectionOrNamesTheFailure) {
    openAllPages(1);
    api.suiteCalls.clear(); // what the tabs read when the headset came
    ui().moodraRecalibrateButton->click();
    EXPECT_EQ(api.suiteCalls, std::vector<std::string>{"resetDetection 1 1 0"});
    EXPECT_TRUE(prompts.boxes.empty());

    api.suiteCodes["resetDetection"] = ZE_NO_SUCH_USER;
    ui().moodraRecalibrateButton->click();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, "Error");
    EXPECT_EQ(prompts.boxes[0].text, "<p>Error in Recalibrate Moodra Detections:</p>"
                                     "<p>ZuvEngine was unable to reset one or more detections.</p>");
}

// The Facior marks, the Moodra tab's overlays and the classic Mentrix
// controller's vital status (which titles the Mentrix page) each reread the
// optimization state from the engine (and, with optimization on, the vital
// lists); a Facior sync rereads the sensitivities, and the Mentrix
// controllers reread their settings. The requests come from a real client
// of the window's server.
TEST_F(CommandsTest, AClientsRequestMakesThePanelsRereadWhatItChanged) {
    Zuvion::RemoteServerEndpoint server;
    server.port = 0;
    open(nullptr, server);
    ASSERT_TRUE(bridge().hasRemoteServer());
    ZuvTest::ClientInbox inbox;
    auto client = ZuvTest::newClientOf(inbox);
    ASSERT_TRUE(ZuvTest::connectWithRetry(client, inbox, bridge().remoteServerPort()));
    ASSERT_TRUE(ZuvTest::runEventsUntil([this] { return bridge().isRemoteClientConnected(); }));
    // The engine answers each with success.
    const auto request = [&](const std::function<void(RequestEvent&)>& make) {
        RequestEvent asked;
        make(asked);
        api.replies.push_back(ReplyEvent(asked.getType(), ZE_SUCCESS));
        const ZuvTest::Arrival reply = ZuvTest::requestReply(*client, inbox, make);
        EXPECT_EQ(reply.code, ZE_SUCCESS);
    };

    api.optimization.enabled = true;
    plugInHeadset(0);
    const std::vector<std::string> optimizationReads = {"optimizationIsEnabled 0", "optimizationGetParam 0",
                                                        "optimizationIsEnabled 0", "optimizationGetParam 0",
                                                        "optimizationIsEnabled 0", "optimizationGetParam 0"};
    clearPanelCalls();
    request([](RequestEvent& r) { r.makeSetParameter(0, "moodra-sensitivity", 0.5f); });
    EXPECT_EQ(mentrixRefreshes(), 2) << "both Mentrix controllers";
    EXPECT_EQ(mentrixTitle(), "Mentrix Suite");
    EXPECT_TRUE(faciorSynced());
    EXPECT_EQ(callsOf("optimization"), optimizationReads);

    clearPanelCalls();
    request([](RequestEvent& r) { r.makeSetOptimization(OptimizationParam_s{}); });
    EXPECT_EQ(mentrixTitle(), "Mentrix Suite");
    EXPECT_EQ(mentrixRefreshes(), 0);
    EXPECT_FALSE(faciorSynced());
    EXPECT_TRUE(faciorMarksRedrawn());
    EXPECT_EQ(otherThanMentrix(), optimizationReads);

    // Questions change nothing: nothing is reread.
    clearPanelCalls();
    request([](RequestEvent& r) { r.makeGetParameter(0, "moodra-sensitivity"); });
    request([](RequestEvent& r) { r.makeUserCount(); });
    EXPECT_TRUE(api.suiteCalls.empty());
    EXPECT_FALSE(faciorMarksRedrawn());
    EXPECT_EQ(mentrixTitle(), "stale");
    window->zuvComposerModeOnAfterReply(nullptr);
    EXPECT_TRUE(api.suiteCalls.empty());
    client->disconnect();
}

TEST_F(CommandsTest, TheAdvancedDialogIsMadeOnceAndRefreshedOnlyWhenItComesUpAgain) {
    showActive();
    EXPECT_EQ(window->advancedControlDialog(), nullptr);
    choose(ui().toolMenu, ui().actionAdvance_Control);
    AdvanceAlgoControlDialog* dialog = window->advancedControlDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_TRUE(dialog->form().noAccessLabel->isVisible());
    EXPECT_EQ(dialog->form().blinkGradThreshold->text(), "");

    // Open: the action changes nothing in it.
    dialog->form().blinkGradThreshold->setText("7");
    choose(ui().toolMenu, ui().actionAdvance_Control);
    EXPECT_EQ(window->advancedControlDialog(), dialog);
    EXPECT_EQ(dialog->form().blinkGradThreshold->text(), "7");

    // Hidden by OK, it comes back refreshed.
    QTest::mouseClick(dialog->form().okButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    choose(ui().toolMenu, ui().actionAdvance_Control);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->form().blinkGradThreshold->text(), "");

    // Each of its pages on the screen.
    dialog->raise();
    const QStringList pages = {"facior", "moodra", "mentrix", "advanced"};
    for (int page = 0; page < 4; ++page) {
        dialog->form().advanceConfigTabWidget->setCurrentIndex(page);
        QTest::qWait(100);
        EXPECT_TRUE(keepScreenshot("advanced_dialog_" + pages[page])) << pages[page].toStdString();
    }
}

TEST_F(CommandsTest, TheStyleEditorIsMadeOnceAndShownAgain) {
    showActive();
    choose(ui().toolMenu, ui().actionEdit_Style);
    StyleSheetEditor* editor = window->styleSheetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    editor->form().styleTextEdit->setPlainText("QLabel { color: #204080; }");
    editor->hide();
    choose(ui().toolMenu, ui().actionEdit_Style);
    EXPECT_EQ(window->styleSheetEditor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->form().styleTextEdit->toPlainText(), "QLabel { color: #204080; }")
        << "its state is kept";
    editor->raise();
    QTest::qWait(100);
    EXPECT_TRUE(keepScreenshot("style_editor"));
}

// As main runs the window: every dialog of the Tool and ZuvKey menus
// opened through the menus, Quit, the event loop's last turn, then the
// window goes. Each kept tool dialog ends once, and nothing touches one
// after its end (a dangling pointer to one crashed the program here).
TEST_F(CommandsTest, QuittingAfterEveryToolAndZuvKeyDialogEndsEachDialogOnce) {
    showActive();
    plugInHeadset(0);
    int optimizationRuns = 0;
    for (QMenu* menu : {ui().toolMenu, ui().menuZuvKey}) {
        for (QAction* entry : menu->actions()) {
            if (entry->isSeparator())
                continue;
            SCOPED_TRACE(entry->text().toStdString());
            ASSERT_TRUE(entry->isEnabled());
            if (entry == ui().actionManage_Algorithm)
                ZuvTest::whenModal<AlgoManagementDialog>([&](AlgoManagementDialog* dialog) {
                    ++optimizationRuns;
                    dialog->reject();
                });
            choose(menu, entry);
        }
    }
    EXPECT_EQ(optimizationRuns, 1);
    EXPECT_GE(files.requests.size(), 4u) << "both profile and both key-map file dialogs";

    std::map<QString, int> ends;
    for (QWidget* dialog : std::initializer_list<QWidget*>{
             window->zuvStateInspector(), window->styleSheetEditor(), window->advancedControlDialog()}) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        const QString name = dialog->metaObject()->className();
        ends[name] = 0;
        QObject::connect(dialog, &QObject::destroyed, [&ends, name] { ++ends[name]; });
    }
    choose(ui().applicationMenu, ui().actionExit);
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.reset();
    for (const auto& [name, count] : ends)
        EXPECT_EQ(count, 1) << name.toStdString();
}

TEST_F(CommandsTest, TheAboutBoxNamesTheReleaseTheHardwareAndEachHeadsetsVersions) {
    showActive();
    QPixmap picture;
    const auto [title, text] = boxOf(ui().actionAbout_Control_Panel, "about_box_no_headset", &picture);
    EXPECT_EQ(title, "About IXEL Control Panel");
    EXPECT_TRUE(text.startsWith("<p><b><font color='orange' size=4>Zuvion Control Panel</font></b></p>"
                                "<p><b>Release version 1.0.0.0 (build 25199)</b><br>Consumer 1.5.1, Velcor, "
                                "SF Mapping, SQ Off</p><p><b>Hardware information:</b><br>[Not available]</p>"
                                "<p><font color='blue'>IXEL Control panel</font></p>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Qwt"));
    EXPECT_FALSE(picture.isNull()) << "the resource picture";
    EXPECT_EQ(window->statusBar()->currentMessage(), "About IXEL Control Panel...");

    // Two headsets in list order; the second's query fails and shows zeros.
    plugInHeadset(4);
    plugInHeadset(1);
    api.hardwareVersions[4] = (2561u << 16) | 0x1cu;
    const QString two = boxOf(ui().actionAbout_Control_Panel, "about_box").second;
    EXPECT_TRUE(two.contains("<p><b>Hardware information:</b><br>User 4: Headset [0xa01], Dongle [0x1c]<br>"
                             "User 1: Headset [0x0], Dongle [0x0]<br></p>"))
        << two.toStdString();
    api.suiteCodes["hardwareGetVersion"] = ZE_FAILURE;
    const QString failed = boxOf(ui().actionAbout_Control_Panel, "about_box_failed").second;
    EXPECT_TRUE(
        failed.contains("User 4: Headset [0x0], Dongle [0x0]<br>User 1: Headset [0x0], Dongle [0x0]<br>"));
}

TEST_F(CommandsTest, FurtherAssistanceShowsTheAssistanceBox) {
    showActive();
    const auto [title, text] = boxOf(ui().actionZDK_API_Reference, "assistance_box");
    EXPECT_EQ(title, "IXEL Assistance");
    EXPECT_TRUE(text.contains("assistance"));
}

// The KEY dialog, About and Further assistance have no parent: each opens
// centred over the window, as every other dialog does, not at the screen's
// centre when the window is elsewhere.
TEST_F(CommandsTest, TheKeyAboutAndAssistanceBoxesOpenCentredOverTheWindow) {
    window->move(0, 0);
    openAllPages(0);
    showActive();
    ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    ASSERT_GT((window->frameGeometry().center() - screenCentre).manhattanLength(), 200);
    const struct {
        const char* screenshot;
        QString title;
        std::function<void()> open;
    } boxes[] = {
        {"key_dialog_over_the_window", "KeySimulationConfigureDialog", [&] { ui().BlinkButton->click(); }},
        {"about_box_over_the_window", "About IXEL Control Panel",
         [&] { ui().actionAbout_Control_Panel->trigger(); }},
        {"assistance_box_over_the_window", "IXEL Assistance",
         [&] { ui().actionZDK_API_Reference->trigger(); }},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.screenshot);
        int off = -1;
        int fromScreenCentre = -1;
        QString title;
        whenModal([&](QDialog* dialog) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre(dialog) <= 2; }, 20000));
            off = offCentre(dialog);
            fromScreenCentre = (dialog->frameGeometry().center() - screenCentre).manhattanLength();
            title = dialog->windowTitle();
            QTest::qWait(100);
            EXPECT_TRUE(keepScreenshot(box.screenshot));
            dialog->reject();
        });
        box.open();
        EXPECT_EQ(title, box.title);
        EXPECT_LE(off, 2);
        EXPECT_GT(fromScreenCentre, 200);
    }
}

// Advanced Algorithm Control opens centred over the window on every open,
// the first one included, wherever the window was moved before. Each place
// leaves room around the window, so that no screen edge moves the dialog.
TEST_F(CommandsTest, TheAdvancedDialogOpensCentredOverTheWindowEachTime) {
    showActive();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint screenCentre = room.center();
    const struct {
        const char* open;
        QPoint window;
    } opens[] = {{"first", QPoint(250, 380)}, {"second", QPoint(20, 40)}};
    for (const auto& open : opens) {
        SCOPED_TRACE(open.open);
        window->move(open.window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == open.window; }, 20000));
        ASSERT_GT((window->frameGeometry().center() - screenCentre).manhattanLength(), 200);
        choose(ui().toolMenu, ui().actionAdvance_Control);
        AdvanceAlgoControlDialog* dialog = window->advancedControlDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 20000));
        QRect centred = dialog->frameGeometry();
        centred.moveCenter(window->frameGeometry().center());
        ASSERT_TRUE(room.contains(centred)) << "the place leaves the dialog room";
        EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre(dialog) <= 2; }, 20000))
            << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y();
        QTest::qWait(100);
        EXPECT_LE(offCentre(dialog), 2) << "and stays there";
        EXPECT_TRUE(keepScreenshot(QStringLiteral("advanced_dialog_%1_open_over_the_window").arg(open.open)));
        QTest::mouseClick(dialog->form().okButton, Qt::LeftButton);
        ASSERT_FALSE(dialog->isVisible());
    }
}

// Advanced Algorithm Control stays on the screen, its title bar in sight and
// every label whole, wherever the window is, also when it was left taller
// than the screen.
TEST_F(CommandsTest, TheAdvancedDialogFitsTheScreenWithEveryLabelWhole) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* where;
        QPoint window;
        bool leftTall;
    } places[] = {
        {"above_left", QPoint(-300, -200), false},
        {"below_right", QPoint(600, 500), false},
        {"left_taller_than_the_screen", QPoint(0, 0), true},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        window->move(place.window);
        showActive();
        if (AdvanceAlgoControlDialog* kept = window->advancedControlDialog()) {
            kept->hide();
            if (place.leftTall)
                kept->resize(kept->width(), room.height() + 200);
        }
        choose(ui().toolMenu, ui().actionAdvance_Control);
        AdvanceAlgoControlDialog* dialog = window->advancedControlDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return room.contains(dialog->frameGeometry()); }, 20000))
            << dialog->frameGeometry().y() << " " << dialog->frameGeometry().height();
        dialog->raise();
        for (int page = 0; page < dialog->form().advanceConfigTabWidget->count(); ++page) {
            dialog->form().advanceConfigTabWidget->setCurrentIndex(page);
            QTest::qWait(50);
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (!label->isVisible() || label->wordWrap())
                    continue;
                SCOPED_TRACE(label->objectName().toStdString());
                EXPECT_GE(label->width(), label->sizeHint().width());
                if (!Qt::mightBeRichText(label->text())) {
                    EXPECT_GE(label->contentsRect().width(),
                              label->fontMetrics().horizontalAdvance(label->text()));
                }
                const QRect shown(label->mapToGlobal(QPoint(0, 0)), label->size());
                EXPECT_TRUE(room.contains(shown)) << "off the screen";
            }
        }
        dialog->form().advanceConfigTabWidget->setCurrentIndex(0);
        QTest::qWait(100);
        EXPECT_TRUE(keepScreenshot(QStringLiteral("advanced_dialog_on_screen_%1").arg(place.where)));
    }
}

} // namespace
