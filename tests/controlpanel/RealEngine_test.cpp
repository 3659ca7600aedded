// The main window over the real engine API: the local engine playing a
// synthetic recording that zdk.cfg names, and a remote engine played by a
// test server that speaks the remote-event protocol.

#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZeEngineApi.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "engine/model/ZuvEngineEvent.h"
#include "engine/remote/RemoteZuvEventServer.h"
#include "foundation/MillisecondClock.h"
#include "support/EventLoop.h"
#include "support/RecordingPrompts.h"
#include "support/SharedGuiApplication.h"
#include "support/StateRecords.h"
#include "support/TempDir.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Zuvion;

namespace {

class RealEngineTest : public ::testing::Test {
protected:
    void open() {
        window =
            std::make_unique<ZuvionControlPanel>(ControlPanelServices{api, prompts, files, processClock()});
        window->show();
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
    }
    QString engineStatus() { return window->form().ZuvEngineStatusDisplay_label->text(); }
    float upTime() { return window->form().ZuvEngineUpTimeDisplay_label->text().toFloat(); }

    QApplication& app = ZuvTest::sharedGuiApplication();
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    ZeEngineApi api;
    ZuvTest::RecordingPrompts prompts;
    ZuvTest::ScriptedFileChooser files;
    std::unique_ptr<ZuvionControlPanel> window;
};

TEST_F(RealEngineTest, TheLocalEnginePlaysTheRecordingThatZdkCfgNames) {
    Synthetic::writeRecording(Synthetic::generate(Synthetic::demoPlan(20)), dir.file("short.csv"));
    ZuvTest::writeFile(dir.file("zdk.cfg"), "isofflinestreamon 1\nisrealtime 1\ndatafile short.csv\n");
    open();
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return window->selectedHeadset() == 0; }, 10000));
    EXPECT_EQ(window->form().headsetSelect_ComboBox->currentText(), "0");

    // The recording's states come in: the signal is good, the suite tabs open
    // and the up time grows.
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return upTime() > 0.5f; }, 10000));
    const float first = upTime();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return upTime() > first + 1.0f; }, 10000));
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    EXPECT_EQ(window->form().SignalPower_Label->text(), "Good");
    EXPECT_TRUE(window->form().algorithmTabWidget->isTabEnabled(ZuvionControlPanel::FACIOR_PAGE));

    window->close();
    EXPECT_EQ(engineStatus(), "Disconnected");
    EXPECT_FALSE(api.hasEngineInstance());
}

// A test server stands in for a remote engine such as the simulator: it
// announces a headset and sends its states, then goes away.
TEST_F(RealEngineTest, ARemoteEngineShowsItsHeadsetUntilItGoes) {
    open(); // the local engine first, as at start-up

    auto server = std::make_unique<RemoteZuvEventServer>(0);
    std::atomic<bool> accepted{false};
    server->setClientAcceptedCallback([&] { accepted = true; });
    server->start();

    window->zuvEngineDisconnect();
    window->zuvComposerConnect("127.0.0.1", server->port());
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");
    EXPECT_TRUE(window->isZuvComposerConnected());
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return accepted.load(); }, 5000));

    ZuvEngineEvent added;
    added.setUserAdded(0);
    server->send(&added);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return window->selectedHeadset() == 0; }, 5000));
    const ZuvState good = ZuvTest::stateWith(3.0f, ZE_SIGNAL_GOOD);
    ZuvEngineEvent state;
    state.setStateUpdated(0, &good);
    server->send(&state);
    ASSERT_TRUE(ZuvTest::runEventsUntil(
        [&] { return window->form().algorithmTabWidget->isTabEnabled(ZuvionControlPanel::FACIOR_PAGE); },
        5000));
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");
    EXPECT_EQ(window->form().headsetSelect_ComboBox->currentText(), "0");

    server.reset();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return engineStatus() == "Disconnected"; }, 5000));
    EXPECT_FALSE(window->isZuvComposerConnected());
    EXPECT_EQ(window->form().headsetSelect_ComboBox->count(), 0);
    EXPECT_FALSE(api.hasEngineInstance());
}

} // namespace
