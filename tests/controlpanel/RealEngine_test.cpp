// The main window over the real engine API: the local engine playing a
// synthetic recording that zdk.cfg names, with the gyroscope mouse and a
// remote client of the panel, and a remote engine played by a test server
// that speaks the remote-event protocol.

#include "DialogDriving.h"
#include "StateTreeRows.h"
#include "controlpanel/AlgoManagementDialog.h"
#include "controlpanel/GyroControlWidget.h"
#include "controlpanel/ZuvStateDialog.h"
#include "controlpanel/ZuvStatePlotter.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZeEngineApi.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/charts/RealTimeChart.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "engine/remote/RemoteZuvEventServer.h"
#include "foundation/MillisecondClock.h"
#include "platform/AppPaths.h"
#include "platform/RecordingKeyInjector.h"
#include "platform/RecordingPointerDevice.h"
#include "support/ClientInbox.h"
#include "support/EventLoop.h"
#include "support/ProfileFolder.h"
#include "support/RecordingPrompts.h"
#include "support/SharedGuiApplication.h"
#include "support/StateRecords.h"
#include "support/TempDir.h"
#include "support/UserDialogs.h"
#include "tools/SyntheticRecording.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sys/stat.h>

using namespace Zuvion;

namespace {

struct EngineSetting {
    bool enabled = false;
    int masks[3] = {0, 0, 0};
};

EngineSetting engineSetting() {
    EngineSetting setting;
    OptimizationParamHandle param = ZE_OptimizationParamCreate();
    EXPECT_EQ(ZE_OptimizationGetParam(param), ZE_SUCCESS);
    for (int suite = 0; suite < 3; ++suite)
        ZE_OptimizationParamGetVitalBits(param, suite, &setting.masks[suite]);
    ZE_OptimizationParamFree(param);
    EXPECT_EQ(ZE_OptimizationIsEnabled(&setting.enabled), ZE_SUCCESS);
    return setting;
}

class RealEngineTest : public ::testing::Test {
protected:
    // The profiles go to the data folder inside the test's folder.
    void SetUp() override {
        oldDataHome = qgetenv("XDG_DATA_HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("data")));
    }
    void open(PointerDevice* pointer = nullptr, std::optional<RemoteServerEndpoint> server = std::nullopt) {
        window.reset();
        keys = std::make_unique<RecordingKeyInjector>();
        window = std::make_unique<ZuvionControlPanel>(ControlPanelServices{
            api, prompts, files, processClock(), paths, pointer, server, keys.get(), keys.get()});
        window->show();
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString engineStatus() { return window->form().ZuvEngineStatusDisplay_label->text(); }
    float upTime() { return window->form().ZuvEngineUpTimeDisplay_label->text().toFloat(); }
    QString userOf(int user) {
        QString name;
        window->engine()->profileOfUser(user, name);
        return name;
    }

    QApplication& app = ZuvTest::sharedGuiApplication();
    QByteArray oldDataHome;
    bool hadDataHome = false;
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    ZeEngineApi api;
    ZuvTest::RecordingPrompts prompts;
    ZuvTest::ScriptedFileChooser files;
    AppPaths& paths = systemAppPaths();
    ZuvTest::UserDialogs userDialogs;
    // Nothing types on the virtual display's keyboard.
    std::unique_ptr<RecordingKeyInjector> keys;
    std::unique_ptr<ZuvionControlPanel> window;
};

TEST_F(RealEngineTest, TheLocalEnginePlaysTheRecordingThatZdkCfgNames) {
    Synthetic::writeRecording(Synthetic::generate(Synthetic::demoPlan(20)), dir.file("short.csv"));
    ZuvTest::writeFile(dir.file("zdk.cfg"), "isofflinestreamon 1\nisrealtime 1\ndatafile short.csv\n");
    open();
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return window->selectedHeadset() == 0; }));
    EXPECT_EQ(window->form().headsetSelect_ComboBox->currentText(), "0");

    // The recording's states come in: the signal is good, the suite tabs open
    // and the up time grows.
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return upTime() > 0.5f; }));
    const float first = upTime();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return upTime() > first + 1.0f; }));
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");
    EXPECT_EQ(window->form().SignalPower_Label->text(), "Good");
    EXPECT_TRUE(window->form().algorithmTabWidget->isTabEnabled(ZuvionControlPanel::FACIOR_PAGE));

    window->close();
    EXPECT_EQ(engineStatus(), "Disconnected");
    EXPECT_FALSE(api.hasEngineInstance());
}

// The inspector follows the selected headset of a played recording: its
// record time grows from update to update, and so does a plot of it.
TEST_F(RealEngineTest, TheInspectorAndAPlotFollowThePlayedHeadset) {
    Synthetic::writeRecording(Synthetic::generate(Synthetic::demoPlan(20)), dir.file("short.csv"));
    ZuvTest::writeFile(dir.file("zdk.cfg"), "isofflinestreamon 1\nisrealtime 1\ndatafile short.csv\n");
    open();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return window->selectedHeadset() == 0; }));
    window->form().actionShow_ZuvState->trigger();
    ZuvStateDialog* inspector = window->zuvStateInspector();
    ASSERT_NE(inspector, nullptr);
    QTreeWidgetItem* time = ZuvTest::inspectorRow(*inspector, "ZuvEngine", "timeFromStart");
    ASSERT_NE(time, nullptr);

    QList<double> times;
    QObject::connect(inspector, &ZuvStateDialog::valueUpdated, [&](double t) { times << t; });
    ASSERT_TRUE(
        ZuvTest::runEventsUntil([&] { return times.size() >= 20 && times.last() > times.first() + 1.0; }));
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(time->text(1), QString::number(times.last(), 'g', 6));
    EXPECT_FALSE(inspector->form().zuvStateQuerySpeed->text().isEmpty());

    // A plot of the record time draws a rising line.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector, 20000));
    ZuvTest::clickPlotBox(*inspector->form().zuvStateTreeWidget, time);
    ASSERT_EQ(inspector->plotters().size(), 1);
    ZuvStatePlotter* plotter = inspector->plotters().first();
    QLineEdit* yMax = plotter->form().maxValueLineEdit;
    yMax->selectAll();
    QTest::keyClicks(yMax, "100");
    RealTimeChart* chart = plotter->realTimeChart();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return chart->times().size() >= 10; }));
    const QList<double> values = chart->values(0);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.last(), values.first());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], chart->times()[i], 1e-3) << "the record time against itself";
}

// A headset's first user, end to end: the add-user dialog names it, its
// profile file is written again from the bytes the engine sends when the
// recording ends, and after a reconnect the select-user dialog offers it and
// loads it back into the engine.
TEST_F(RealEngineTest, AFirstUsersProfileIsSavedWhenItsHeadsetLeavesAndChosenAgain) {
    Synthetic::writeRecording(Synthetic::generate(Synthetic::demoPlan(6)), dir.file("short.csv"));
    ZuvTest::writeFile(dir.file("zdk.cfg"), "isofflinestreamon 1\nisrealtime 1\ndatafile short.csv\n");
    const std::string profile = dir.file("data/Zuvion/Tess.zvu");
    userDialogs.then([](QDialog* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>("newUserLineEdit"), "Tess");
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    open();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return userOf(0) == "Tess"; }));
    ASSERT_EQ(userDialogs.met().size(), 1u);
    EXPECT_EQ(userDialogs.met()[0].title, "ADD USER");
    const std::string created = ZuvTest::readFile(profile);
    EXPECT_FALSE(created.empty());
    struct stat before {};
    ASSERT_EQ(::stat(profile.c_str(), &before), 0);

    // A setting changes the user's profile in the engine.
    int level = 0;
    ASSERT_EQ(ZE_MentrixGetActivationLevel(0, &level), ZE_SUCCESS);
    const int changed = level == 5 ? 6 : 5;
    ASSERT_EQ(ZE_MentrixSetActivationLevel(0, changed), ZE_SUCCESS);

    // The recording ends: the user leaves and its profile is written again.
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return window->selectedHeadset() == -1; }, 20000));
    struct stat after {};
    ASSERT_EQ(::stat(profile.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file replaced the old one";
    EXPECT_NE(ZuvTest::readFile(profile), created) << "with the profile that the engine sent";
    EXPECT_EQ(after.st_mode & 0777u, 0600u);

    // A new engine plays the recording again; its headset gets Tess back.
    QStringList offered;
    userDialogs.then([&](QDialog* dialog) {
        auto* users = dialog->findChild<QComboBox*>("userList_comboBox");
        for (int i = 0; i < users->count(); ++i)
            offered << users->itemText(i);
        users->setCurrentIndex(users->findText("Tess"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    window->zuvEngineConnect();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return userOf(0) == "Tess"; }));
    EXPECT_EQ(offered, QStringList{"Tess"});
    EXPECT_EQ(userDialogs.met().back().title, "Select User");
    EXPECT_EQ(window->form().profileSelect_ComboBox->currentText(), "Tess");
    level = 0;
    EXPECT_EQ(ZE_MentrixGetActivationLevel(0, &level), ZE_SUCCESS);
    EXPECT_EQ(level, changed) << "the saved profile is in the engine again";
}

// Head motion moves the pointer once the mouse is active, and a client on
// the loopback address follows the panel: it is greeted with the headset
// once the headset's profile has a name, gets the states and the reply to
// its set-parameter request, and hears that the user left, with the whole
// saved profile, when the engine disconnects.
TEST_F(RealEngineTest, HeadMotionMovesThePointerAndARemoteClientFollowsThePanel) {
    Synthetic::Plan plan = Synthetic::demoPlan(40);
    plan.events.clear();
    for (double start : {4.0, 12.0, 20.0, 28.0})
        plan.events.push_back({Synthetic::EventKind::GyroMotion, start, 5.0, 300});
    Synthetic::writeRecording(Synthetic::generate(plan), dir.file("head.csv"));
    ZuvTest::writeFile(dir.file("zdk.cfg"), "isofflinestreamon 1\nisrealtime 1\ndatafile head.csv\n");
    userDialogs.then([](QDialog* dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>("newUserLineEdit"), "Uma");
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    RecordingPointerDevice pointer({1280, 1024}, {640, 512});
    RemoteServerEndpoint server;
    server.port = 0;
    open(&pointer, server);
    ASSERT_TRUE(window->engine()->hasRemoteServer());
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return userOf(0) == "Uma"; }));

    ZuvTest::ClientInbox inbox;
    auto client = ZuvTest::newClientOf(inbox);
    ASSERT_TRUE(ZuvTest::connectWithRetry(client, inbox, window->engine()->remoteServerPort()));
    ASSERT_TRUE(inbox.waitUntil([](const std::vector<ZuvTest::Arrival>& a) { return a.size() >= 2; }, 10000));
    const ZuvTest::Arrival greeting = inbox.all().front();
    EXPECT_EQ(greeting.type, ZE_USER_ADDED);
    EXPECT_EQ(greeting.user, 0u);
    ASSERT_TRUE(inbox.waitUntil(
        [&](const std::vector<ZuvTest::Arrival>&) { return inbox.states().size() >= 2; }, 10000));

    // The mouse page opens with good signal; ACTIVATE hands the head's
    // movements to the pointer.
    auto& ui = window->form();
    ASSERT_TRUE(ZuvTest::runEventsUntil(
        [&] { return ui.algorithmTabWidget->isTabEnabled(ZuvionControlPanel::MOUSE_PAGE); }));
    QTabBar* bar = ui.algorithmTabWidget->findChild<QTabBar*>();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->tabRect(ZuvionControlPanel::MOUSE_PAGE).center());
    EXPECT_TRUE(pointer.moves().empty()) << "inactive, the pointer stays";
    QTest::mouseClick(ui.mouse_EnablePushButton, Qt::LeftButton);
    ASSERT_TRUE(window->gyroMouse()->isActive());
    ASSERT_TRUE(ZuvTest::runEventsUntil(
        [&] {
            const PointerPosition at = pointer.position();
            return std::abs(at.x - 640) + std::abs(at.y - 512) > 20;
        },
        20000));
    EXPECT_FALSE(window->gyroMouse()->gaugeDot()->isHidden());

    const ZuvTest::Arrival reply = ZuvTest::requestReply(*client, inbox, [](RequestEvent& request) {
        request.makeSetParameter(0, "mentrix-activationThreshold", 4);
    });
    EXPECT_EQ(reply.type, SET_PARAMETER);
    EXPECT_EQ(reply.code, ZE_SUCCESS);

    window->zuvEngineDisconnect();
    ASSERT_TRUE(inbox.waitUntil(
        [&](const std::vector<ZuvTest::Arrival>&) {
            return !inbox.ofType(ENGINE_EVENT, ZE_USER_REMOVED).empty();
        },
        10000));
    const ZuvTest::Arrival goodbye = inbox.ofType(ENGINE_EVENT, ZE_USER_REMOVED).front();
    EXPECT_EQ(goodbye.user, 0u);
    const std::string saved = ZuvTest::ProfileFolder(dir.path() / "data").contents("Uma");
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(goodbye.text, saved) << "the whole profile, as saved";
    client->disconnect();
}

// A test server stands in for a remote engine such as the simulator: it
// announces a headset and sends its states, answers the pump's gyroscope
// polls with a still head, then goes away.
TEST_F(RealEngineTest, ARemoteEngineShowsItsHeadsetUntilItGoes) {
    open(); // the local engine first, as at start-up

    auto server = std::make_unique<RemoteZuvEventServer>(0);
    std::atomic<bool> accepted{false};
    server->setClientAcceptedCallback([&] { accepted = true; });
    // Requests get a plain success (the pump's gyroscope polls a still head);
    // the empty profile comes with its reply.
    RemoteZuvEventServer* serving = server.get();
    server->setEventReceivedCallback([serving](ZuvEvent* event) {
        const std::unique_ptr<RequestEvent> request(static_cast<RequestEvent*>(event));
        ReplyEvent reply(request->getType(), ZE_SUCCESS);
        if (request->getType() == GET_USER_PROFILE)
            reply.setText("remote-empty-profile");
        serving->send(&reply);
    });
    server->start();

    window->zuvEngineDisconnect();
    window->zuvComposerConnect("127.0.0.1", server->port());
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");
    EXPECT_TRUE(window->isZuvComposerConnected());
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return accepted.load(); }));

    ZuvEngineEvent added;
    added.setUserAdded(0);
    server->send(&added);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return window->selectedHeadset() == 0; }));
    const ZuvState good = ZuvTest::stateWith(3.0f, ZE_SIGNAL_GOOD);
    ZuvEngineEvent state;
    state.setStateUpdated(0, &good);
    server->send(&state);
    ASSERT_TRUE(ZuvTest::runEventsUntil(
        [&] { return window->form().algorithmTabWidget->isTabEnabled(ZuvionControlPanel::FACIOR_PAGE); }));
    EXPECT_EQ(engineStatus(), "ZuvComposer connected");
    EXPECT_EQ(window->form().headsetSelect_ComboBox->currentText(), "0");

    server.reset();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return engineStatus() == "Disconnected"; }));
    EXPECT_FALSE(window->isZuvComposerConnected());
    EXPECT_EQ(window->form().headsetSelect_ComboBox->count(), 0);
    EXPECT_FALSE(api.hasEngineInstance());
}

// The optimization dialog's choices become the engine's own setting.
TEST_F(RealEngineTest, EnableThenUncheckingSmileLeavesTheEnginesFaciorMaskWithoutIt) {
    Synthetic::writeRecording(Synthetic::generate(Synthetic::demoPlan(5)), dir.file("short.csv"));
    ZuvTest::writeFile(dir.file("zdk.cfg"), "isofflinestreamon 1\nisrealtime 1\ndatafile short.csv\n");
    open();
    ASSERT_TRUE(api.hasEngineInstance());
    ASSERT_FALSE(engineSetting().enabled);
    bool worked = false;
    ZuvTest::whenModal<AlgoManagementDialog>([&](AlgoManagementDialog* dialog) {
        QTreeWidget* tree = dialog->form().optmization_treeWidget;
        QTest::mouseClick(dialog->form().optimizationEnable_pushButton, Qt::LeftButton);
        const QList<QTreeWidgetItem*> smile =
            tree->findItems("FCR_SMILE", Qt::MatchExactly | Qt::MatchRecursive, 1);
        ASSERT_EQ(smile.size(), 1);
        ZuvTest::clickTreeCheckBox(tree, smile.first());
        worked = smile.first()->checkState(0) == Qt::Unchecked;
        QTest::mouseClick(dialog->form().okButton, Qt::LeftButton);
    });
    window->form().actionManage_Algorithm->trigger();
    ASSERT_TRUE(worked);

    const EngineSetting setting = engineSetting();
    EXPECT_TRUE(setting.enabled);
    EXPECT_EQ(setting.masks[0] & 128, 0) << "smile is no longer vital";
    EXPECT_EQ(setting.masks[0], 4094 & ~128) << "every other Facior detection is";
    EXPECT_EQ(setting.masks[1], 15);
    EXPECT_EQ(setting.masks[2], 16382);

    // Opened again, the dialog shows the engine's setting.
    ZuvTest::whenModal<AlgoManagementDialog>([&](AlgoManagementDialog* dialog) {
        EXPECT_EQ(dialog->form().optimizationEnable_pushButton->text(), "Disable");
        const QList<QTreeWidgetItem*> smile = dialog->form().optmization_treeWidget->findItems(
            "FCR_SMILE", Qt::MatchExactly | Qt::MatchRecursive, 1);
        EXPECT_EQ(smile.first()->checkState(0), Qt::Unchecked);
        EXPECT_EQ(smile.first()->parent()->checkState(0), Qt::PartiallyChecked);
        dialog->accept();
    });
    window->form().actionManage_Algorithm->trigger();
}

} // namespace
