// The main window driven through its widgets against a scripted engine:
// start-up and its form, the status display and the wireless-signal state
// machine, headsets arriving and leaving, the connection commands with the
// composer dialog, the dialog runner, the overlay and error boxes, the
// screenshot and closing.

#include "PanelFixture.h"

#include "controlpanel/QuitOnSignals.h"
#include "controlpanel/StatusText.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/moodra/MoodraSuiteWidget.h"
#include "support/ListeningPorts.h"
#include "support/StandInNameServer.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <functional>
#include <thread>

using namespace Zuvion;
using ZuvTest::stateWith;

namespace {

class PanelTest : public ZuvTest::PanelFixture {
protected:
    QTabWidget* tabs() { return ui().algorithmTabWidget; }
    // Whether exactly the listed pages can be used.
    bool onlyPagesEnabled(std::initializer_list<int> pages) {
        if (!tabs()->isEnabled())
            return false;
        for (int page = 0; page < tabs()->count(); ++page) {
            if (tabs()->isTabEnabled(page) != (std::find(pages.begin(), pages.end(), page) != pages.end()))
                return false;
        }
        return true;
    }
    QString engineStatus() { return ui().ZuvEngineStatusDisplay_label->text(); }
    QString detectionStatus() { return ui().algorithmDetectionStatus_display_2->text(); }
    static QString status(const char* text, QColor colour) { return formatStatusText(text, colour, 8.25f); }
    static bool showsPicture(QLabel* label, const char* name) {
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        return !shown.isNull() && shown.toImage() == QPixmap(QString(":/./Resources/") + name).toImage();
    }

    void plugInHeadset(unsigned user) {
        api.pushUserAdded(user);
        pump();
    }
    void sendSignal(ZE_SignalStrength_t signal, int64_t atMs) {
        clock.setMs(atMs);
        sendState(0, stateWith(atMs / 1000.0f, signal));
    }
    // "Connect to ZuvComposer..." from the menu, OK with the host typed in.
    void connectFromMenu(const QString& host) {
        whenModal([host](QDialog* dialog) {
            QLineEdit* field = dialog->findChild<QLineEdit*>("hostAddress_lineEdit");
            field->clear();
            QTest::keyClicks(field, host);
            QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        choose(ui().applicationMenu, ui().actionConnectToZuvComposer);
    }
    QString statusBarText() { return window->statusBar()->currentMessage(); }
    // The engine calls that connect and disconnect, in order.
    std::vector<std::string> connectionCalls() const {
        std::vector<std::string> calls;
        for (const std::string& call : api.calls)
            if (call == "connect" || call == "remoteConnect" || call == "disconnect")
                calls.push_back(call);
        return calls;
    }
    QString upTimeShown() { return ui().ZuvEngineUpTimeDisplay_label->text(); }
    static QString upTimeOf(const ZuvState& state) {
        return QString::number(ZS_GetTimeFromStart(&state), 'g', 6);
    }
    bool lookupThreadsEnded() {
        return ZuvTest::runEventsUntil([] { return HostLookup::runningThreads() == 0; }, 30000);
    }
};

TEST_F(PanelTest, StartsConnectedWithTheHeadsetSetupPageOnly) {
    EXPECT_EQ(window->windowTitle(), "IXEL Control Panel 1.0.0.0");
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    EXPECT_TRUE(api.isConnected());
    EXPECT_TRUE(onlyPagesEnabled({0}));
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(window->selectedHeadset(), -1);
    EXPECT_FALSE(ui().userControl_groupBox->isEnabled());
    EXPECT_FALSE(ui().actionLoad_User_Profile->isEnabled());
    EXPECT_FALSE(ui().actionSave_User_Profile_As->isEnabled());
    EXPECT_FALSE(ui().actionRefresh_User_List->isEnabled());
    EXPECT_TRUE(ui().actionConnectToZuvEngine->isChecked());
    EXPECT_FALSE(ui().actionReconnectEngine->isEnabled());
    // The no-signal display of the empty start-up state.
    EXPECT_EQ(detectionStatus(), status("No signal...", Qt::darkGray));
    EXPECT_EQ(ui().BatteryPower_Label->text(), "No Battery Meter Detected");
    EXPECT_TRUE(showsPicture(ui().batteryMeterLabel, "noValidMeter.png"));
    EXPECT_TRUE(showsPicture(ui().wirelessSignalLabel, "noSignal.png"));
    // Debug logging is on, and every panel has the bridge.
    EXPECT_TRUE(ui().actionEnableDebugLogging->isChecked());
    EXPECT_EQ(api.diagnostics, (std::vector<std::pair<std::string, int>>{{"ZDK-Debug-Log.txt", 1}}));
    EXPECT_EQ(window->faciorSuite()->engine(), window->engine());
    EXPECT_EQ(window->moodraSuite()->engineWidget(), window->engine());
    EXPECT_EQ(window->mentrixSuite()->bridge(), window->engine());
    EXPECT_EQ(window->mentrixSuiteNew()->bridge(), window->engine());
}

TEST_F(PanelTest, AnEngineThatCannotStartIsShownAndTheWindowStaysUp) {
    window.reset();
    api.connectCode = ZE_FAILURE;
    open();
    EXPECT_EQ(engineStatus(), "Cannot start up Zuvion Engine");
    EXPECT_FALSE(bridge().isConnected());
    EXPECT_TRUE(onlyPagesEnabled({0}));
}

TEST_F(PanelTest, TheFormIsFixedInSizeWithFiveTabsAndItsControls) {
    EXPECT_EQ(window->minimumSize(), QSize(1024, 600));
    EXPECT_EQ(window->maximumSize(), QSize(1024, 600));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    ASSERT_EQ(tabs()->count(), 5);
    const QStringList titles = {"Headset Setup", "Facior Suite", "Moodra Suite", "Mentrix Suite",
                                "Mouse Emulator"};
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(tabs()->tabText(page), titles[page]);
    EXPECT_EQ(tabs()->widget(3), ui().mentrixSuiteTab);
    // The classic page left the tabs but its widgets live on.
    EXPECT_EQ(tabs()->indexOf(ui().mentrixTab), -1);
    EXPECT_NE(ui().mentrix_cubeGLFrame, nullptr);
    EXPECT_FALSE(ui().mentrix_clearTrainingButton->isEnabled());
    for (QSlider* slider : {ui().mentrix_action2SensitivitySlider, ui().mentrix_action3SensitivitySlider,
                            ui().mentrix_action4SensitivitySlider})
        EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(ui().mentrix_activationSlider->value(), 4);
    // A Facior slider reports on release only and steps by pages of 100.
    QSlider* blink = ui().facior_blink_sensitivity_slider;
    EXPECT_EQ(blink->maximum(), 1000);
    EXPECT_FALSE(blink->hasTracking());
    blink->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(blink->value(), 100);
    EXPECT_EQ(ui().facior_trianingTab->count(), 2);
    EXPECT_NE(ui().faciorPlot, nullptr);
    // The menus, with every command and tool; the connection commands keep
    // their shortcuts.
    EXPECT_EQ(ui().menuBar->actions().size(), 4);
    EXPECT_EQ(ZuvTest::menuTexts(ui().applicationMenu),
              QStringList({"Connect to ZuvComposer...", "Use the Built-in Engine", "Reconnect", "",
                           "Save Screenshot", "", "Quit"}));
    EXPECT_EQ(ZuvTest::menuTexts(ui().toolMenu),
              QStringList({"Optimization...", "Advanced Algorithm Control...", "", "Load User Profile...",
                           "Save User Profile As...", "Refresh User List", "", "Show ZuvState...",
                           "Edit Style..."}));
    EXPECT_EQ(ui().actionConnectToZuvComposer->shortcut(), QKeySequence("Ctrl+Alt+F2"));
    EXPECT_EQ(ui().actionConnectToZuvEngine->shortcut(), QKeySequence("Ctrl+Alt+F1"));
    EXPECT_EQ(ui().actionReconnectEngine->shortcut(), QKeySequence("Ctrl+Alt+R"));
    EXPECT_EQ(ui().actionSave_Screenshot->statusTip(), "Save a bitmap of the current screen");
}

// The Application menu reaches the simulator and the built-in engine;
// Reconnect is enabled while the simulator was chosen last, and the check
// marks show the connection chosen last.
TEST_F(PanelTest, TheApplicationMenuConnectsToTheSimulatorAndBack) {
    QMenu* menu = ui().applicationMenu;
    QAction* simulator = ui().actionConnectToZuvComposer;
    QAction* builtIn = ui().actionConnectToZuvEngine;
    QAction* reconnect = ui().actionReconnectEngine;
    const auto enabled = [&] {
        return std::vector<bool>{simulator->isEnabled(), builtIn->isEnabled(), reconnect->isEnabled()};
    };
    const auto acceptOnce = [this](bool& seen) {
        seen = false;
        whenModal([&seen](QDialog* dialog) {
            seen = dialog->findChild<QSpinBox*>("port_spinBox") != nullptr;
            QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
    };
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false})) << "on the built-in engine";

    bool asked = false;
    acceptOnce(asked);
    choose(menu, simulator);
    EXPECT_TRUE(asked);
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");
    EXPECT_TRUE(simulator->isChecked());
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));

    // Cancelling a second dialog leaves the simulator in use and checked.
    whenModal([](QDialog* dialog) { dialog->reject(); });
    choose(menu, simulator);
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");
    EXPECT_TRUE(simulator->isChecked());

    // The simulator quits: the menu is the way back, to it or to the engine.
    api.pushError("connection lost");
    pump();
    EXPECT_EQ(engineStatus(), "Disconnected");
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));
    acceptOnce(asked);
    choose(menu, reconnect);
    EXPECT_TRUE(asked);
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");

    choose(menu, builtIn);
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    EXPECT_FALSE(bridge().isZuvComposerMode());
    EXPECT_TRUE(builtIn->isChecked());
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(api.calls,
              (std::vector<std::string>{"connect", "getDefaultProfile", "disconnect", "remoteConnect",
                                        "getDefaultProfile", "disconnect", "remoteConnect",
                                        "getDefaultProfile", "disconnect", "connect", "getDefaultProfile"}));
}

// "Use the Built-in Engine" starts an engine that could not start, and
// restarts the engine in use, from the menu and by its shortcut.
TEST_F(PanelTest, TheBuiltInEngineEntryStartsTheEngineOrRestartsItWhileInUse) {
    window.reset();
    api.connectCode = ZE_FAILURE;
    open();
    api.connectCode = ZE_SUCCESS;
    choose(ui().applicationMenu, ui().actionConnectToZuvEngine);
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    EXPECT_TRUE(ui().actionConnectToZuvEngine->isChecked());

    api.calls.clear();
    ASSERT_TRUE(ui().actionConnectToZuvEngine->isEnabled());
    choose(ui().applicationMenu, ui().actionConnectToZuvEngine);
    showActive();
    QTest::keyClick(window.get(), Qt::Key_F1, Qt::ControlModifier | Qt::AltModifier);
    const std::vector<std::string> restart = {"disconnect", "connect", "getDefaultProfile"};
    std::vector<std::string> twice = restart;
    twice.insert(twice.end(), restart.begin(), restart.end());
    EXPECT_EQ(api.calls, twice);
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    EXPECT_TRUE(ui().actionConnectToZuvEngine->isChecked());
    EXPECT_FALSE(ui().actionReconnectEngine->isEnabled());
}

TEST_F(PanelTest, TheOverlaySitsInTheMiddleAndComesAndGoesWithErrors) {
    QLabel* overlay = window->errorLabel();
    EXPECT_EQ(overlay->geometry(), QRect(103, 275, 819, 50));
    EXPECT_TRUE(overlay->text().startsWith("Unable to adjust sensitivity.  This detection was deactivated"));
    window->show();
    EXPECT_FALSE(overlay->isVisible());

    window->error("first", 300);
    EXPECT_TRUE(overlay->isVisible());
    ZuvTest::runEventsFor(150);
    // A second message restarts the time: the first one's end must not hide it.
    QElapsedTimer second;
    second.start();
    window->error("second", 600);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return !overlay->isVisible(); }));
    // A coarse timer may end up to a twentieth early.
    EXPECT_GE(second.elapsed(), 560) << "the first message's end hid the second";
    EXPECT_EQ(overlay->text(), "second");

    window->error("gone at once", 0);
    EXPECT_TRUE(overlay->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(PanelTest, AGoodStateSwitchesTheTabsOnAndShowsTheEngineArea) {
    QSignalSpy upTime(window.get(), &ZuvionControlPanel::upTimeUpdated);
    ZuvState state = stateWith(12.5f, ZE_SIGNAL_GOOD);
    state.batteryLevel = 3;
    sendState(0, state); // no headset selected yet: another user's state
    EXPECT_TRUE(onlyPagesEnabled({0}));

    plugInHeadset(0);
    tabs()->setTabText(ZuvionControlPanel::MENTRIX_PAGE, "stale");
    sendState(0, state);
    EXPECT_TRUE(onlyPagesEnabled({0, 1, 2, 3, 4}));
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    EXPECT_EQ(ui().ZuvEngineUpTimeDisplay_label->text(),
              QString::number(ZS_GetTimeFromStart(&state), 'g', 6));
    ASSERT_GE(upTime.count(), 1);
    EXPECT_FLOAT_EQ(upTime.last().at(0).toFloat(), ZS_GetTimeFromStart(&state));
    EXPECT_EQ(ui().SignalPower_Label->text(), "Good");
    EXPECT_TRUE(showsPicture(ui().wirelessSignalLabel, "goodSignal.png"));
    EXPECT_EQ(ui().BatteryPower_Label->text(), "High");
    EXPECT_TRUE(showsPicture(ui().batteryMeterLabel, "status_lites_3grn.png"));
    EXPECT_EQ(detectionStatus(), status("OK...", Qt::blue));
    EXPECT_EQ(ui().algorithmDetectionStatus_display->text(), detectionStatus());
    EXPECT_EQ(ui().algorithmDetectionStatus_display_4->text(), detectionStatus());
    // The classic Mentrix controller titled the visible Mentrix page.
    EXPECT_EQ(tabs()->tabText(ZuvionControlPanel::MENTRIX_PAGE), "Mentrix Suite");
}

TEST_F(PanelTest, TheTabsSwitchedOffByAnotherHeadsetComeBackWithTheNextGoodState) {
    plugInHeadset(0);
    sendSignal(ZE_SIGNAL_GOOD, 0);
    ASSERT_TRUE(onlyPagesEnabled({0, 1, 2, 3, 4}));

    // A second headset arrives under a question about the first: it waits
    // for its turn unselected, and its arrival shows the setup page only, as
    // any arrival does. The first headset's next good state brings the
    // suite tabs back, while the question is still up.
    bool backUnderTheQuestion = false;
    prompts.whileUp = [&](const ZuvTest::RecordingPrompts::Box&) {
        plugInHeadset(1);
        EXPECT_EQ(window->selectedHeadset(), 0);
        EXPECT_TRUE(onlyPagesEnabled({0}));
        sendSignal(ZE_SIGNAL_GOOD, 2000);
        backUnderTheQuestion = onlyPagesEnabled({0, 1, 2, 3, 4});
    };
    bool answered = false;
    window->askAboutHeadset(0, window.get(), "Question", "Go on?",
                            [&](QMessageBox::StandardButton) { answered = true; });
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return answered; }, 20000));
    prompts.whileUp = nullptr;
    EXPECT_TRUE(backUnderTheQuestion) << "the signal stayed good all along";
}

TEST_F(PanelTest, BatteryLevelsOutsideTheMeterShowNoMeter) {
    plugInHeadset(0);
    const std::vector<std::tuple<int, const char*, const char*>> cases = {
        {0, "status_lites_off.png", "Critical"},
        {1, "status_lites_1grn.png", "Low"},
        {2, "status_lites_2grn.png", "Low"},
        {4, "status_lites_4grn.png", "High"},
        {5, "battery5.png", "High"},
        {7, "noValidMeter.png", "No Battery Meter Detected"},
        {-1, "noValidMeter.png", "No Battery Meter Detected"}};
    for (const auto& [level, picture, text] : cases) {
        ZuvState state = stateWith(1.0f, ZE_SIGNAL_GOOD);
        state.batteryLevel = level;
        sendState(0, state);
        EXPECT_EQ(ui().BatteryPower_Label->text(), text) << level;
        EXPECT_TRUE(showsPicture(ui().batteryMeterLabel, picture)) << level;
    }
}

// Weak signal must last over 500 ms after the last good state to switch the
// tabs off; they come back only with good signal over 1000 ms after the last
// weak state.
TEST_F(PanelTest, TheWirelessSignalSwitchesTheTabsWithItsDelays) {
    plugInHeadset(0);
    sendSignal(ZE_SIGNAL_GOOD, 0);
    ASSERT_TRUE(onlyPagesEnabled({0, 1, 2, 3, 4}));

    sendSignal(ZE_SIGNAL_WEAK, 200);
    EXPECT_TRUE(onlyPagesEnabled({0, 1, 2, 3, 4})) << "weak for 200 ms only";
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    EXPECT_EQ(ui().SignalPower_Label->text(), "Bad");

    sendSignal(ZE_SIGNAL_WEAK, 600);
    EXPECT_TRUE(onlyPagesEnabled({0})) << "on the Headset Setup page only that page stays";
    EXPECT_EQ(engineStatus(), "<b><font color='red'>Poor Signal Strength</font></b>");
    EXPECT_EQ(detectionStatus(),
              status("Wireless signal strength is weak. All algorithms are deactivated.", Qt::red));

    sendSignal(ZE_SIGNAL_GOOD, 900);
    EXPECT_TRUE(onlyPagesEnabled({0})) << "good again only 300 ms after the last weak state";
    sendSignal(ZE_SIGNAL_GOOD, 1700);
    EXPECT_TRUE(onlyPagesEnabled({0, 1, 2, 3, 4})) << "1100 ms after the last weak state";

    // Away from the Headset Setup page weak signal disables the whole widget.
    tabs()->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
    sendSignal(ZE_SIGNAL_WEAK, 2300);
    EXPECT_FALSE(tabs()->isEnabled());
}

TEST_F(PanelTest, NoSignalKeepsTheSetupPageOnItOrDisablesTheWholeWidget) {
    plugInHeadset(0);
    sendSignal(ZE_SIGNAL_GOOD, 0);
    sendSignal(ZE_SIGNAL_NONE, 10);
    EXPECT_TRUE(onlyPagesEnabled({0}));
    EXPECT_EQ(engineStatus(), "<b>No Signal</font></b>");
    EXPECT_EQ(detectionStatus(), status("No signal...", Qt::darkGray));
    EXPECT_EQ(ui().BatteryPower_Label->text(), "No Battery Meter Detected");

    sendSignal(ZE_SIGNAL_GOOD, 2000);
    tabs()->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
    sendSignal(ZE_SIGNAL_NONE, 2010);
    EXPECT_FALSE(tabs()->isEnabled());
}

TEST_F(PanelTest, BothMapsShowTheLevelsOnlyWithWirelessSignal) {
    plugInHeadset(0);
    ZuvState state = stateWith(1.0f, ZE_SIGNAL_GOOD);
    std::vector<int> levels(ZS_CONTACT_QUALITY_CHANNELS);
    for (int i = 0; i < ZS_CONTACT_QUALITY_CHANNELS; ++i)
        levels[i] = i % 5;
    ZS_SetContactQuality(&state, ZS_CONTACT_QUALITY_CHANNELS, levels.data());
    sendState(0, state);
    const QVector<int> shown = QVector<int>(levels.begin(), levels.end());
    EXPECT_EQ(ui().signalQualitySensorFrame->contactQuality(), shown);
    EXPECT_EQ(ui().signalQualitySensorMiniFrame->contactQuality(), shown);

    state.wirelessSignalStrength = ZuvTest::signalStrengthOf(ZE_SIGNAL_NONE);
    sendState(0, state);
    const QVector<int> zeros(ZS_CONTACT_QUALITY_CHANNELS, 0);
    EXPECT_EQ(ui().signalQualitySensorFrame->contactQuality(), zeros);
    EXPECT_EQ(ui().signalQualitySensorMiniFrame->contactQuality(), zeros);
}

TEST_F(PanelTest, TheMentrixPagesGetOneStateEachTimeTheirPageComesUp) {
    plugInHeadset(0);
    sendSignal(ZE_SIGNAL_GOOD, 0);
    // Each controller keeps a copy of the last state it was given; the
    // states' Mentrix parts are alike, so the bridge sends none of them.
    const auto fedAt = [](const MentrixSuiteBase* panel) {
        return ZS_GetTimeFromStart(panel->lastZuvState());
    };
    tabs()->setCurrentIndex(ZuvionControlPanel::MENTRIX_PAGE);
    sendSignal(ZE_SIGNAL_GOOD, 10);
    sendSignal(ZE_SIGNAL_GOOD, 20);
    EXPECT_NEAR(fedAt(window->mentrixSuite()), 0.01, 0.001);
    EXPECT_NEAR(fedAt(window->mentrixSuiteNew()), 0.01, 0.001);
    tabs()->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
    sendSignal(ZE_SIGNAL_GOOD, 30);
    EXPECT_NEAR(fedAt(window->mentrixSuite()), 0.01, 0.001);
    tabs()->setCurrentIndex(ZuvionControlPanel::MENTRIX_PAGE);
    sendSignal(ZE_SIGNAL_GOOD, 40);
    sendSignal(ZE_SIGNAL_GOOD, 50);
    EXPECT_NEAR(fedAt(window->mentrixSuite()), 0.04, 0.001);
    EXPECT_NEAR(fedAt(window->mentrixSuiteNew()), 0.04, 0.001);
}

TEST_F(PanelTest, TheMoodraPageSaysWhichDetectionsNoiseSwitchedOff) {
    plugInHeadset(0);
    sendSignal(ZE_SIGNAL_GOOD, 0);
    tabs()->setCurrentIndex(ZuvionControlPanel::MOODRA_PAGE);
    const std::vector<std::tuple<int, int, QString>> cases = {
        {0, 1, status("Signal is noisy!! Excitement detection deactivated...", Qt::red)},
        {0, 0, status("Signal is noisy!! Moodra detections deactivated...", Qt::red)},
        {1, 0, status("Signal is noisy!! Engagement detection deactivated...", Qt::red)},
        {1, 1, status("OK...", Qt::blue)}};
    for (const auto& [excitement, engagement, expected] : cases) {
        ZuvState state = stateWith(1.0f, ZE_SIGNAL_GOOD);
        state.isExcitementActive = excitement;
        state.isEngagementBoredomActive = engagement;
        sendState(0, state);
        EXPECT_EQ(ui().algorithmDetectionStatus_display->text(), expected) << excitement << engagement;
    }
}

TEST_F(PanelTest, HeadsetsArriveAndLeaveThroughTheHeadsetList) {
    QComboBox* headsets = ui().headsetSelect_ComboBox;
    plugInHeadset(0);
    EXPECT_EQ(window->selectedHeadset(), 0);
    EXPECT_TRUE(ui().userControl_groupBox->isEnabled());
    EXPECT_TRUE(onlyPagesEnabled({0}));

    plugInHeadset(1);
    EXPECT_EQ(headsets->count(), 2);
    EXPECT_EQ(headsets->currentText(), "1");
    EXPECT_EQ(window->selectedHeadset(), 1);

    // Choosing a headset in the list shows it from an empty state on.
    ZuvState state = stateWith(7.0f, ZE_SIGNAL_GOOD);
    sendState(0, state);
    headsets->setCurrentIndex(0);
    EXPECT_EQ(window->selectedHeadset(), 0);
    EXPECT_EQ(bridge().currentZuvState()->timeFromStart, 0.0f);

    api.pushUserRemoved(0);
    pump();
    EXPECT_EQ(headsets->count(), 1);
    EXPECT_EQ(window->selectedHeadset(), 1) << "the remaining headset is selected";

    api.pushUserRemoved(1);
    pump();
    EXPECT_EQ(headsets->count(), 0);
    EXPECT_EQ(window->selectedHeadset(), -1);
    EXPECT_FALSE(ui().userControl_groupBox->isEnabled());
    EXPECT_EQ(detectionStatus(), status("No signal...", Qt::darkGray));
}

TEST_F(PanelTest, RecordedDataShowsItsHeadsetAsOfflineData) {
    ZuvEngineEvent preloaded;
    preloaded.setPreloadedProfile(0);
    api.push(preloaded);
    plugInHeadset(0);
    EXPECT_EQ(window->selectedHeadset(), 0);
    EXPECT_EQ(ui().headsetSelect_ComboBox->currentText(), "0");
    EXPECT_EQ(ui().profileSelect_ComboBox->currentText(), "OFFLINE DATA");
    EXPECT_FALSE(ui().userControl_groupBox->isEnabled());
}

TEST_F(PanelTest, TheComposerDialogConnectsToPort1726OrCancelsBack) {
    showActive();
    // Cancel: the check mark goes back and nothing is connected.
    bool seen = false;
    whenModal([&](QDialog* dialog) {
        auto* port = dialog->findChild<QSpinBox*>("port_spinBox");
        auto* host = dialog->findChild<QLineEdit*>("hostAddress_lineEdit");
        ASSERT_NE(port, nullptr);
        ASSERT_NE(host, nullptr);
        EXPECT_FALSE(port->isEnabled());
        EXPECT_EQ(port->value(), 1726);
        EXPECT_EQ(host->text(), "127.0.0.1");
        EXPECT_EQ(host->maxLength(), 15);
        EXPECT_TRUE(ui().actionConnectToZuvComposer->isChecked());
        seen = keepScreenshot("composer_dialog");
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    });
    QTest::keyClick(window.get(), Qt::Key_F2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(seen) << "the dialog came up, and its screenshot is not blank";
    EXPECT_TRUE(ui().actionConnectToZuvEngine->isChecked());
    EXPECT_EQ(api.calls, (std::vector<std::string>{"connect", "getDefaultProfile"}));
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");

    // OK: the local engine goes and the simulator comes.
    showActive();
    whenModal([](QDialog* dialog) {
        QLineEdit* host = dialog->findChild<QLineEdit*>("hostAddress_lineEdit");
        host->clear();
        QTest::keyClicks(host, "10.0.0.7");
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    QTest::keyClick(window.get(), Qt::Key_F2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(api.calls, (std::vector<std::string>{"connect", "getDefaultProfile", "disconnect",
                                                   "remoteConnect", "getDefaultProfile"}));
    EXPECT_EQ(api.remoteHost, "10.0.0.7");
    EXPECT_EQ(api.remotePort, 1726u);
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");
    EXPECT_TRUE(window->isZuvComposerConnected());
    EXPECT_TRUE(ui().actionReconnectEngine->isEnabled());

    // Its headset shows, and a dropped connection ends in "Disconnected".
    plugInHeadset(0);
    sendSignal(ZE_SIGNAL_GOOD, 0);
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");
    EXPECT_EQ(ui().headsetSelect_ComboBox->currentText(), "0");
    api.pushError("connection lost");
    pump();
    EXPECT_EQ(engineStatus(), "Disconnected");
    EXPECT_FALSE(window->isZuvComposerConnected());
    EXPECT_EQ(ui().headsetSelect_ComboBox->count(), 0);
    EXPECT_TRUE(onlyPagesEnabled({0}));
}

// A host name is looked up off the GUI thread: the window goes on (states
// arrive, the up time moves) until the answer, whose addresses are tried in
// turn.
TEST_F(PanelTest, AHostNameIsLookedUpWhileTheWindowGoesOnAndItsAddressesAreTriedInTurn) {
    ZuvTest::StandInNameServer names({{"::1", "127.0.0.1"}, ""});
    hostNames = names.resolver();
    open();
    plugInHeadset(0);
    api.refusedHosts = {"::1"};
    api.calls.clear();
    connectFromMenu("simhost");
    EXPECT_EQ(statusBarText(), "Looking up simhost ...");
    EXPECT_FALSE(bridge().isZuvComposerMode());
    EXPECT_TRUE(connectionCalls().empty());

    for (const float time : {12.5f, 13.75f}) {
        const ZuvState state = stateWith(time, ZE_SIGNAL_GOOD);
        sendState(0, state);
        EXPECT_EQ(upTimeShown(), upTimeOf(state));
    }
    EXPECT_TRUE(keepScreenshot("host_lookup"));

    names.release();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return engineStatus() == "ZuvComposer connected"; }, 20000));
    EXPECT_EQ(connectionCalls(), (std::vector<std::string>{"disconnect", "remoteConnect", "remoteConnect"}));
    EXPECT_EQ(api.remoteHost, "127.0.0.1");
    EXPECT_EQ(api.remotePort, 1726u);
    EXPECT_TRUE(statusBarText().isEmpty());
    ASSERT_EQ(names.threads().size(), 1u);
    EXPECT_NE(names.threads()[0], std::this_thread::get_id());
}

// A name that is not found, or not answered within the limit, is told and
// leaves the engine in use as it was.
TEST_F(PanelTest, AHostNameNotFoundIsToldAndTheEngineInUseStays) {
    const struct {
        Zuvion::HostNameAnswer answer;
        bool answersAtOnce;
        int limitMs;
        const char* told;
    } cases[] = {
        {{{}, "Name or service not known"}, true, HostLookup::LIMIT_MS, "Name or service not known"},
        {{{"10.0.0.9"}, ""}, false, 300, "The name server gave no answer within 0.3 s."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.told);
        ZuvTest::StandInNameServer names(each.answer, each.answersAtOnce);
        hostNames = names.resolver();
        hostLookupLimitMs = each.limitMs;
        open();
        prompts.boxes.clear();
        api.calls.clear();
        connectFromMenu("nosuchhost");
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return !prompts.boxes.empty(); }, 20000));
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(prompts.boxes[0].title, "Connect to ZuvComposer");
        EXPECT_EQ(prompts.boxes[0].text, QString("<p>The host <b>nosuchhost</b> was not found: %1</p><p>The "
                                                 "connection in use is kept.</p>")
                                             .arg(each.told));
        EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
        EXPECT_TRUE(ui().actionConnectToZuvEngine->isChecked());
        EXPECT_FALSE(ui().actionReconnectEngine->isEnabled());
        EXPECT_TRUE(statusBarText().isEmpty());
        names.release();
        ASSERT_TRUE(lookupThreadsEnded());
        // What an ended lookup thread posted is delivered now.
        QCoreApplication::processEvents();
        EXPECT_TRUE(api.calls.empty()) << "a late answer connected";
    }
}

// The built-in engine chosen, or the window closed, while a name is looked
// up: its answer connects nothing.
TEST_F(PanelTest, ALookupOvertakenByTheBuiltInEngineOrTheCloseConnectsNothing) {
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"the built-in engine", [this] { choose(ui().applicationMenu, ui().actionConnectToZuvEngine); }},
        {"the close", [this] { EXPECT_TRUE(window->close()); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ZuvTest::StandInNameServer names({{"10.0.0.9"}, ""});
        hostNames = names.resolver();
        open();
        connectFromMenu("simhost");
        ASSERT_EQ(statusBarText(), "Looking up simhost ...");
        each.act();
        EXPECT_TRUE(statusBarText().isEmpty());
        names.release();
        ASSERT_TRUE(lookupThreadsEnded());
        // What an ended lookup thread posted is delivered now.
        QCoreApplication::processEvents();
        EXPECT_EQ(std::count(api.calls.begin(), api.calls.end(), "remoteConnect"), 0);
        EXPECT_FALSE(bridge().isZuvComposerMode());
    }
}

// SIGTERM while a dialog waits for the user ends the program as main() runs
// it: the dialog goes with the window, the event loop ends, nothing that
// the dialog would lead to happens, and the port for remote clients closes
// with the window.
TEST_F(PanelTest, AQuitSignalEndsTheProgramWhateverDialogIsUp) {
    const struct {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"the connect dialog", [this] { choose(ui().applicationMenu, ui().actionConnectToZuvComposer); }},
        {"the About box", [this] { ui().actionAbout_Control_Panel->trigger(); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        open(nullptr, RemoteServerEndpoint{"127.0.0.1", 0, {}});
        showActive();
        const unsigned short port = bridge().remoteServerPort();
        ASSERT_TRUE(ZuvTest::portListens(port));
        api.calls.clear();

        // As main() does.
        QObject scope;
        QObject::connect(&app, &QApplication::lastWindowClosed, &scope, &QApplication::quit);
        bool stillUp = false;
        whenModal([&stillUp](QDialog* dialog) {
            ASSERT_EQ(::raise(SIGTERM), 0);
            // What the user would do next, were the dialog still there.
            QTimer::singleShot(2000, dialog, [dialog, &stillUp] {
                if (!dialog->isVisible())
                    return;
                stillUp = true;
                dialog->accept();
            });
        });
        bool ran = true;
        QTimer::singleShot(0, &scope, each.open);
        QTimer::singleShot(30000, &scope, [&] {
            ran = false;
            QCoreApplication::exit(1);
        });
        {
            QuitOnSignals quit([this] { window->close(); });
            ASSERT_TRUE(quit.isInstalled());
            app.exec();
        }
        EXPECT_TRUE(ran) << "the event loop ended";
        EXPECT_FALSE(stillUp);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(std::count(api.calls.begin(), api.calls.end(), "remoteConnect"), 0);
        EXPECT_FALSE(api.isConnected());
        window.reset();
        EXPECT_FALSE(ZuvTest::portListens(port));
    }
}

TEST_F(PanelTest, ReconnectAsksForTheComposerAgainOnlyWhenConnectedToIt) {
    ui().actionReconnectEngine->setEnabled(true);
    int dialogs = 0;
    whenModal([&](QDialog* dialog) {
        ++dialogs;
        dialog->reject();
    });
    ui().actionReconnectEngine->trigger();
    ZuvTest::runEventsFor(100);
    EXPECT_EQ(dialogs, 0) << "connected to the local engine: nothing happens";

    window->zuvComposerConnect("127.0.0.1", 1726);
    ui().actionConnectToZuvComposer->setChecked(true);
    ui().actionReconnectEngine->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(ui().actionConnectToZuvComposer->isChecked()) << "cancelled: still the simulator";
    EXPECT_TRUE(window->isZuvComposerConnected());

    // Back to the local engine.
    ui().actionConnectToZuvEngine->trigger();
    EXPECT_FALSE(bridge().isZuvComposerMode());
    EXPECT_FALSE(window->isZuvComposerConnected());
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    EXPECT_FALSE(ui().actionReconnectEngine->isEnabled());
}

// Centred over the window, and still when the window is placed only after
// the dialog came up, as a window manager places a window on a first start.
TEST_F(PanelTest, TheDialogRunnerCentresTheDialogAndKeepsTheWindowLive) {
    window->move(0, 0);
    window->show();
    QDialog dialog(window.get());
    dialog.resize(200, 100);
    const auto offCentre = [&] {
        return (dialog.frameGeometry().center() - window->frameGeometry().center()).manhattanLength();
    };
    int offWhenUp = -1, offWhenPlaced = -1;
    QTimer::singleShot(50, [&] {
        api.pushUserAdded(0); // the pump runs while the dialog waits
        offWhenUp = offCentre();
        window->move(160, 120);
    });
    QTimer::singleShot(300, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return offCentre() <= 2; }, 20000));
        offWhenPlaced = offCentre();
        // Closed once the pump has taken the headset, or at the limit.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->selectedHeadset() == 0; }, 20000));
        dialog.accept();
    });
    const int result = window->execDialogInCenter(&dialog);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(window->selectedHeadset(), 0);
    EXPECT_LE(offWhenUp, 2);
    EXPECT_LE(offWhenPlaced, 2) << "the dialog followed the window";
}

TEST_F(PanelTest, AfterAFailedComposerConnectionTheDialogRunnerAnswersZeroAtOnce) {
    api.remoteConnectCode = ZE_REMOTE_CONNECT_FAILED;
    window->zuvEngineDisconnect();
    window->zuvComposerConnect("127.0.0.1", 1726);
    EXPECT_EQ(engineStatus(), "Cannot connect to ZuvComposer");
    EXPECT_FALSE(window->isZuvComposerConnected());

    QDialog dialog(window.get());
    QTimer::singleShot(20000, &dialog, &QDialog::accept); // never needed
    // At once: the runner never waits for events, however fast they come.
    int waits = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] { ++waits; });
    EXPECT_EQ(window->execDialogInCenter(&dialog), 0);
    QObject::disconnect(counting);
    EXPECT_EQ(waits, 0);
    EXPECT_FALSE(dialog.isVisible());

    // The local engine ends it.
    window->on_actionConnectToZuvEngine_triggered();
    QTimer::singleShot(50, &dialog, &QDialog::accept);
    EXPECT_EQ(window->execDialogInCenter(&dialog), QDialog::Accepted);
}

TEST_F(PanelTest, AComposerLostWhileADialogWaitsRejectsIt) {
    window->zuvComposerConnect("127.0.0.1", 1726);
    ASSERT_TRUE(window->isZuvComposerConnected());
    QDialog dialog(window.get());
    QTimer::singleShot(50, [&] { api.pushError("gone"); });
    // Accepted only if the loss went unnoticed.
    QTimer::singleShot(20000, &dialog, &QDialog::accept);
    EXPECT_EQ(window->execDialogInCenter(&dialog), 0);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PanelTest, TheEngineErrorBoxNamesThePlaceAndTheBridgesText) {
    window->showLastZuvEngineError("Change User");
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.boxes[0].title, "Error");
    EXPECT_EQ(prompts.boxes[0].text, "<p>Error in Change User:</p><p></p>");
}

TEST_F(PanelTest, TheStatusTextIsBoldRichTextInTheColour) {
    EXPECT_EQ(
        formatStatusText("OK...", Qt::blue, 8.25f),
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">p, li { white-space: "
        "pre-wrap; }</style></head><body style=\" font-family:MS Shell Dlg 2; font-size:8.25pt; "
        "font-weight:400; font-style:normal; text-decoration:none;\"><p style=\" margin-top:0px; "
        "margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; "
        "font-family:MS; font-size:8pt;\"><span style=\" font-weight:600; "
        "color:#0000ff;\">OK...</span></p></body></html>");
}

TEST_F(PanelTest, TheProfileListTextColourIsKeptAndSet) {
    const QColor normal = ui().profileSelect_ComboBox->palette().color(QPalette::Text);
    window->setProfileComboTextColor(Qt::red);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(ui().profileSelect_ComboBox->palette().color(group, QPalette::Text), QColor(Qt::red));
    window->saveProfileComboTextColor();
    window->setProfileComboTextColor(normal);
    EXPECT_EQ(ui().profileSelect_ComboBox->palette().color(QPalette::Text), normal);
}

TEST_F(PanelTest, TheDebugLoggingActionSwitchesTheLog) {
    ui().actionEnableDebugLogging->trigger();
    EXPECT_FALSE(ui().actionEnableDebugLogging->isChecked());
    ui().actionEnableDebugLogging->trigger();
    EXPECT_EQ(api.diagnostics,
              (std::vector<std::pair<std::string, int>>{
                  {"ZDK-Debug-Log.txt", 1}, {"ZDK-Debug-Log.txt", 0}, {"ZDK-Debug-Log.txt", 1}}));
}

TEST_F(PanelTest, TheScreenshotIsABitmapOrAWarningWhenItCannotBeSaved) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
    QTemporaryDir folder;
    const QString name = folder.filePath("panel.bmp");
    files.names = {name};
    ui().actionSave_Screenshot->trigger();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].caption, "Save As");
    EXPECT_EQ(files.requests[0].directory, QDir::currentPath() + "/screenshot.bmp");
    EXPECT_EQ(files.requests[0].filter, "Bitmap Files (*.bmp)");
    const QImage saved(name, "BMP");
    EXPECT_EQ(saved.size(), QSize(1024, 600));

    // Cancelled: nothing is written.
    ui().actionSave_Screenshot->trigger();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(prompts.boxes.empty());

    // A place that cannot be written is reported.
    files.names = {folder.filePath("missing/panel.bmp")};
    ui().actionSave_Screenshot->trigger();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(prompts.boxes[0].text.contains("missing/panel.bmp"));
}

TEST_F(PanelTest, ClosingDisconnectsTheEngine) {
    window->show();
    plugInHeadset(0);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(api.isConnected());
    EXPECT_EQ(engineStatus(), "Disconnected");
    EXPECT_EQ(ui().headsetSelect_ComboBox->count(), 0);
}

TEST_F(PanelTest, ClosingWithoutAnEngineStillEnds) {
    window.reset();
    api.connectCode = ZE_FAILURE;
    open();
    window->show();
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(api.eventsCreated(), api.eventsFreed());
}

// The Application menu while the simulator is in use and the Tool menu,
// each open over the window, kept as X server pictures.
TEST_F(PanelTest, TheMenusShowOnTheScreen) {
    window->zuvComposerConnect("127.0.0.1", 1726);
    ui().actionConnectToZuvComposer->setChecked(true);
    ui().actionReconnectEngine->setEnabled(true);
    showActive();
    for (QMenu* menu : {ui().applicationMenu, ui().toolMenu}) {
        QTest::mouseClick(ui().menuBar, Qt::LeftButton, Qt::NoModifier,
                          ui().menuBar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 20000));
        QTest::qWait(100);
        EXPECT_TRUE(keepScreenshot(menu == ui().toolMenu ? "tool_menu" : "application_menu"));
        menu->hide();
    }
}

// The five pages of the running window, each kept as an X server picture.
TEST_F(PanelTest, EveryPageShowsOnTheScreen) {
    showActive();
    plugInHeadset(0);
    ZuvState state = stateWith(42.0f, ZE_SIGNAL_GOOD);
    state.batteryLevel = 4;
    std::vector<int> levels(ZS_CONTACT_QUALITY_CHANNELS, 4);
    levels[7] = 1;
    levels[9] = 2;
    levels[12] = 3;
    levels[15] = 0;
    ZS_SetContactQuality(&state, ZS_CONTACT_QUALITY_CHANNELS, levels.data());
    sendSignal(ZE_SIGNAL_GOOD, 0);
    sendState(0, state);
    const QStringList names = {"headset_setup", "facior", "moodra", "mentrix", "mouse_emulator"};
    for (int page = 0; page < 5; ++page) {
        tabs()->setCurrentIndex(page);
        QTest::qWait(100);
        EXPECT_TRUE(keepScreenshot("main_window_" + names[page])) << names[page].toStdString();
    }
}

} // namespace
