// The main window's commands driven through its widgets against a scripted
// engine: the Facior sliders and key buttons, the Mentrix controls, "RESET
// CALIBRATION", the tool dialogs kept after first use, the About and
// assistance boxes, and the panels' refresh after a remote client's request.

#include "PanelFixture.h"

#include "controlpanel/AdvanceAlgoControlDialog.h"
#include "controlpanel/StyleSheetEditor.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/placeholders/MentrixSuiteWidget.h"
#include "controlpanel/suites/placeholders/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"
#include "controlpanel/suites/zuvkey/dialog/KeySimulationDialogOpener.h"
#include "engine/model/RequestEvent.h"
#include "support/DebugLines.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>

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
    // The engine calls start afresh; the Facior tab's blink mark (blink
    // stays vital here) is shown by hand, so that a redraw of the marks
    // shows as that mark hidden again.
    void clearPanelCalls() {
        for (PlaceholderPanel* panel : panels())
            panel->clearCalls();
        api.suiteCalls.clear();
        window->faciorSuite()->nonVitalOverlay(ZE_FACIOR_BLINK)->show();
    }
    std::vector<PlaceholderPanel*> panels() { return {window->mentrixSuite(), window->mentrixSuiteNew()}; }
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
    clearPanelCalls();
    MentrixSuiteWidget* classic = window->mentrixSuite();
    MentrixSuiteWidgetNew* trainer = window->mentrixSuiteNew();
    const std::vector<std::tuple<QAbstractButton*, PlaceholderPanel*, QString>> clicks = {
        {ui().mentrix_resetCubeButton, classic, "resetCubePosition"},
        {ui().mentrix_startTrainingButton, classic, "onMentrixStartTraining 2"},
        {ui().mentrix_clearTrainingButton, classic, "onMentrixEraseTrainingData 2"},
        {ui().mentrix_neutralSamplingButton, classic, "onMentrixStartSamplingNeutral 2"},
        {ui().mentrix_addActionButton, classic, "onMentrixAddAction 2"},
        {ui().mentrix_removeActionButton, classic, "onMentrixRemoveAction 2"},
        {ui().mentrix_editActionButton, classic, "onMentrixEditAction 2"},
        {ui().mentrix_applyActionButton, classic, "onMentrixApplySelectedAction 2"},
        {ui().mentrix_cancelActionButton, classic, "onMentrixCancelSelectedAction 2"},
        {ui().mentrixGoTrainingButton_2, classic, "onMentrixStartTraining 2"},
        {ui().NeutralTrainingButton, classic, "selectNeutralTraining 2"},
        {ui().clearNeutralTrainingDataButton, classic, "clearNeutralTrainingData 2"},
        {ui().mentrixGoTrainingButton, trainer, "onMentrixStartTraining 2"},
        {ui().mentrixCancelTrainingButton, trainer, "cancelTraining 2"},
        {ui().TrainMtxNeutralPushButton, trainer, "prepareNeutralTraining"},
        {ui().ResetMtxNeutralPushButton, trainer, "clearNeutralTrainingData"},
    };
    for (const auto& [button, panel, call] : clicks) {
        panel->clearCalls();
        button->setEnabled(true);
        button->click();
        EXPECT_EQ(panel->calls(), QStringList{call}) << call.toStdString();
    }

    // While a training or a neutral recording runs, the same buttons end it.
    classic->training = true;
    classic->recordingNeutral = true;
    trainer->training = true;
    classic->clearCalls();
    trainer->clearCalls();
    ui().mentrix_startTrainingButton->click();
    ui().mentrix_neutralSamplingButton->click();
    ui().mentrixGoTrainingButton->click();
    EXPECT_EQ(classic->calls(), (QStringList{"onMentrixResetTraining 2", "onMentrixStopSamplingNeutral 2"}));
    EXPECT_EQ(trainer->calls(), QStringList{"onMentrixResetTraining 2"});

    classic->clearCalls();
    // The classic page is never shown: its group box is clicked by signal.
    emit ui().mentrix_enableSignatureCache_groupBox->clicked(true);
    ui().mentrix_action3SensitivitySlider->setValue(ui().mentrix_action3SensitivitySlider->value() + 1);
    ui().mentrix_trainAction_comboBox->addItems({"Neutral", "Push"});
    ui().mentrix_trainAction_comboBox->setCurrentIndex(1);
    EXPECT_TRUE(classic->calls().contains("onMentrixSignatureCacheToggled 2 1"));
    EXPECT_TRUE(classic->calls().contains("update_mentrix_sensitivitySliders"));
    EXPECT_TRUE(classic->calls().contains("onMentrixTrainingActionChanged"));
}

TEST_F(CommandsTest, ARefusedActivationLevelShowsTheOverlayForTwoSecondsAndRereadsThePanel) {
    window->show();
    plugInHeadset(0);
    QSlider* level = ui().mentrix_activationSlider;
    window->mentrixSuite()->clearCalls();
    level->setValue(6);
    EXPECT_EQ(api.mentrixActivationLevel, 6);
    EXPECT_FALSE(window->errorLabel()->isVisible());
    EXPECT_FALSE(window->mentrixSuite()->calls().contains("syn"));

    api.suiteCodes["mentrixSetActivationLevel"] = ZE_DISABLED_BY_OPTIMIZATION;
    QElapsedTimer shown;
    shown.start();
    level->setValue(2);
    EXPECT_EQ(api.mentrixActivationLevel, 6);
    EXPECT_TRUE(window->errorLabel()->isVisible());
    EXPECT_EQ(window->errorLabel()->text(), ZuvionControlPanel::OPTIMIZATION_OVERLAY_TEXT);
    EXPECT_EQ(window->mentrixSuite()->calls().last(), "syn");
    ZuvTest::runEventsFor(1500);
    EXPECT_TRUE(window->errorLabel()->isVisible());
    EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return !window->errorLabel()->isVisible(); }, 3000));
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

// The Facior marks and the Moodra overlays each reread the optimization
// state from the engine (and, with optimization on, the vital lists); a
// Facior sync rereads the sensitivities too.
TEST_F(CommandsTest, AClientsRequestMakesThePanelsRereadWhatItChanged) {
    api.optimization.enabled = true;
    const std::vector<std::string> overlayReads = {"optimizationIsEnabled 0", "optimizationGetParam 0",
                                                   "optimizationIsEnabled 0", "optimizationGetParam 0"};
    clearPanelCalls();
    ReplyEvent parameter(SET_PARAMETER, ZE_SUCCESS);
    window->zuvComposerModeOnAfterReply(&parameter);
    EXPECT_EQ(window->mentrixSuite()->calls(), QStringList{"syn"});
    EXPECT_EQ(window->mentrixSuiteNew()->calls(), QStringList{"syn"});
    EXPECT_TRUE(faciorSynced());
    EXPECT_EQ(callsOf("optimization"), overlayReads);

    clearPanelCalls();
    ReplyEvent optimization(SET_OPTIMIZATION, ZE_SUCCESS);
    window->zuvComposerModeOnAfterReply(&optimization);
    EXPECT_EQ(window->mentrixSuite()->calls(), QStringList{"updateVitalStatus"});
    EXPECT_FALSE(faciorSynced());
    EXPECT_TRUE(faciorMarksRedrawn());
    EXPECT_EQ(api.suiteCalls, overlayReads);
    EXPECT_TRUE(window->mentrixSuiteNew()->calls().isEmpty());

    clearPanelCalls();
    for (int type : {int(GET_PARAMETER), int(GET_OPTIMIZATION), int(GYRO_DELTA), -1}) {
        ReplyEvent other(type, ZE_SUCCESS);
        window->zuvComposerModeOnAfterReply(&other);
    }
    window->zuvComposerModeOnAfterReply(nullptr);
    for (PlaceholderPanel* panel : panels())
        EXPECT_TRUE(panel->calls().isEmpty());
    EXPECT_TRUE(api.suiteCalls.empty());
    EXPECT_FALSE(faciorMarksRedrawn());
}

TEST_F(CommandsTest, TheAdvancedDialogIsMadeOnceAndRefreshedOnlyWhenItComesUpAgain) {
    showActive();
    EXPECT_EQ(window->advancedControlDialog(), nullptr);
    ui().actionAdvance_Control->trigger();
    AdvanceAlgoControlDialog* dialog = window->advancedControlDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_EQ(dialog->form().blinkGradThreshold->text(), "0");

    // Open: the action changes nothing in it.
    dialog->form().blinkGradThreshold->setText("7");
    ui().actionAdvance_Control->trigger();
    EXPECT_EQ(window->advancedControlDialog(), dialog);
    EXPECT_EQ(dialog->form().blinkGradThreshold->text(), "7");

    // Hidden by OK, it comes back refreshed.
    QTest::mouseClick(dialog->form().okButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    ui().actionAdvance_Control->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->form().blinkGradThreshold->text(), "0");

    // Each of its pages on the screen.
    QTest::mouseClick(dialog->form().addParam_pushButton, Qt::LeftButton);
    dialog->refresh_algoParam_tableWidget_items();
    dialog->form().mentrix_channelSelection_tableWidget->item(2, 1)->setCheckState(Qt::Checked);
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
    ui().actionEdit_Style->trigger();
    StyleSheetEditor* editor = window->styleSheetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    editor->form().styleTextEdit->setPlainText("QLabel { color: #204080; }");
    editor->hide();
    ui().actionEdit_Style->trigger();
    EXPECT_EQ(window->styleSheetEditor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->form().styleTextEdit->toPlainText(), "QLabel { color: #204080; }")
        << "its state is kept";
    editor->raise();
    QTest::qWait(100);
    EXPECT_TRUE(keepScreenshot("style_editor"));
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

} // namespace
