// The simulator reached as a user reaches it, on the virtual X server of
// scripts/test, whose keymap has the console-switch keys: the built
// zuvComposer runs on its port 1726, Ctrl+Alt+F2 typed on the server's
// keyboard never reaches the window, and the Application menu, worked with
// the server's pointer, connects to the simulator, notices it quit and goes
// back to the built-in engine. A picture of the window on the simulator goes
// to the test program's screenshot folder.

#include "DialogDriving.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZeEngineApi.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "foundation/MillisecondClock.h"
#include "platform/AppPaths.h"
#include "platform/RecordingKeyInjector.h"
#include "support/EventLoop.h"
#include "support/ListeningPorts.h"
#include "support/QStringPrint.h"
#include "support/RecordingPrompts.h"
#include "support/Screenshots.h"
#include "support/SharedGuiApplication.h"
#include "support/TempDir.h"
#include "support/UserDialogs.h"
#include "tools/SyntheticRecording.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool ...) would clash with the headers above.
#include "support/XTestWindow.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <memory>

using namespace Zuvion;

namespace {

constexpr int SIMULATOR_PORT = 1726;

// The server's own keyboard and pointer, through XTEST on a connection of
// the test's own.
class ServerInput {
public:
    ServerInput() : m_display(XOpenDisplay(nullptr)) {}
    ~ServerInput() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    ServerInput(const ServerInput&) = delete;
    ServerInput& operator=(const ServerInput&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // The symbol the key of `keysym` types with Ctrl and Alt held, on the
    // server's keymap.
    KeySym withCtrlAlt(KeySym keysym) {
        const KeyCode key = XKeysymToKeycode(m_display, keysym);
        XkbDescPtr keymap = XkbGetMap(m_display, XkbAllClientInfoMask, XkbUseCoreKbd);
        if (!keymap)
            return NoSymbol;
        KeySym typed = NoSymbol;
        unsigned int modifiers = 0;
        XkbTranslateKeyCode(keymap, key, ControlMask | Mod1Mask, &modifiers, &typed);
        XkbFreeKeyboard(keymap, 0, True);
        return typed;
    }
    void typeWithCtrlAlt(KeySym keysym) {
        const KeyCode keys[] = {XKeysymToKeycode(m_display, XK_Control_L),
                                XKeysymToKeycode(m_display, XK_Alt_L), XKeysymToKeycode(m_display, keysym)};
        for (KeyCode key : keys)
            XTestFakeKeyEvent(m_display, key, True, CurrentTime);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            XTestFakeKeyEvent(m_display, *key, False, CurrentTime);
        XSync(m_display, False);
    }
    // Whether a top-level window of the process is on the screen.
    bool showsWindowOf(qint64 pid) {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return false;
        bool found = false;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &items, &left, &value) == Success &&
                value && items == 1 && format == 32)
                found = static_cast<qint64>(*reinterpret_cast<unsigned long*>(value)) == pid;
            if (value)
                XFree(value);
        }
        if (children)
            XFree(children);
        return found;
    }
    // Whether the window lies above every other shown one (the test runs
    // alone on the server, and no window manager wraps the windows).
    bool isTopmost(unsigned long window) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return false;
        Window top = 0; // the children come bottom first
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                top = children[i];
        }
        if (children)
            XFree(children);
        return top == window;
    }
    void click(const QPoint& at) {
        XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

class SimulatorMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZUV_SKIP_UNLESS_TEST_X_SERVER();
        if (ZuvTest::portListens(SIMULATOR_PORT))
            GTEST_SKIP() << "port 1726 is taken by another program";
        ASSERT_TRUE(input.isOpen());
        oldDataHome = qgetenv("XDG_DATA_HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("data")));
        // The built-in engine plays a recording of its own, so that leaving
        // the simulator comes back to a working engine.
        Synthetic::writeRecording(Synthetic::generate(Synthetic::demoPlan(30)), dir.file("short.csv"));
        ZuvTest::writeFile(dir.file("zdk.cfg"), "isofflinestreamon 1\nisrealtime 1\ndatafile short.csv\n");
        window = std::make_unique<ZuvionControlPanel>(ControlPanelServices{
            api, prompts, files, processClock(), paths, nullptr, std::nullopt, &keys, &keys});
        // Below and right of where the simulator's window comes up, so that
        // a picture shows both.
        window->move(256, 424);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        stopSimulator();
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    // Started from the resources folder, with its defaults, as the README says.
    void startSimulator() {
        simulator.setWorkingDirectory(QStringLiteral(ZUV_RESOURCES_DIR));
        simulator.setProcessChannelMode(QProcess::ForwardedChannels);
        simulator.start(QStringLiteral(ZUV_COMPOSER_PROGRAM), QStringList());
        ASSERT_TRUE(simulator.waitForStarted(20000));
        ASSERT_TRUE(ZuvTest::runEventsUntil(
            [this] { return ZuvTest::portListens(SIMULATOR_PORT) || simulator.state() != QProcess::Running; },
            20000));
        ASSERT_EQ(simulator.state(), QProcess::Running) << "the simulator ended before it listened";
        // Its window first, then the panel's on top: no window manager
        // stacks them here.
        ASSERT_TRUE(
            ZuvTest::runEventsUntil([this] { return input.showsWindowOf(simulator.processId()); }, 20000));
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
    }
    void stopSimulator() {
        if (simulator.state() == QProcess::NotRunning)
            return;
        simulator.terminate();
        if (!simulator.waitForFinished(10000)) {
            simulator.kill();
            simulator.waitForFinished(5000);
        }
    }

    // The Application menu opened and an entry chosen with the server's
    // pointer; false when the menu did not come up or does not hold it.
    bool chooseWithPointer(QAction* entry) {
        QMenuBar* bar = window->form().menuBar;
        QMenu* menu = window->form().applicationMenu;
        // A headset's user prompt (answered by userDialogs) would keep the
        // click from the window.
        if (!ZuvTest::runEventsUntil([] { return QApplication::activeModalWidget() == nullptr; }))
            return false;
        // Without a window manager the simulator's window may lie on top.
        window->raise();
        if (!ZuvTest::runEventsUntil([this] { return input.isTopmost(window->winId()); }))
            return false;
        input.click(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center()));
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 20000) || !menu->actions().contains(entry))
            return false;
        // The server's pointer reaches the menu once the server shows it.
        if (!QTest::qWaitForWindowExposed(menu, 20000))
            return false;
        input.click(menu->mapToGlobal(menu->actionGeometry(entry).center()));
        return true;
    }

    QString engineStatus() { return window->form().ZuvEngineStatusDisplay_label->text(); }

    QApplication& app = ZuvTest::sharedGuiApplication();
    ServerInput input;
    QByteArray oldDataHome;
    bool hadDataHome = false;
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    ZeEngineApi api;
    ZuvTest::RecordingPrompts prompts;
    ZuvTest::ScriptedFileChooser files;
    AppPaths& paths = systemAppPaths();
    ZuvTest::UserDialogs userDialogs;
    RecordingKeyInjector keys;
    QProcess simulator;
    std::unique_ptr<ZuvionControlPanel> window;
};

TEST_F(SimulatorMenuTest, TheApplicationMenuReachesTheSimulatorWhereTheShortcutCannot) {
    startSimulator();
    auto& ui = window->form();
    ASSERT_EQ(engineStatus(), "Zuvion Engine is ready");

    // This keymap switches to a text console on Ctrl+Alt+F2: the window never
    // sees the shortcut, and nothing asks for the simulator.
    ASSERT_EQ(input.withCtrlAlt(XK_F2), static_cast<KeySym>(XF86XK_Switch_VT_2));
    bool asked = false;
    ZuvTest::whenModal<QDialog>([&](QDialog* dialog) {
        if (!dialog->findChild<QSpinBox*>("port_spinBox"))
            return;
        asked = true;
        EXPECT_EQ(dialog->findChild<QLineEdit*>("hostAddress_lineEdit")->text(), "127.0.0.1");
        EXPECT_EQ(dialog->findChild<QSpinBox*>("port_spinBox")->value(), SIMULATOR_PORT);
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    input.typeWithCtrlAlt(XK_F2);
    ZuvTest::runEventsFor(300);
    EXPECT_FALSE(asked);
    EXPECT_EQ(engineStatus(), "Zuvion Engine is ready");

    // The menu does reach it, and the simulator's headset comes.
    ASSERT_TRUE(chooseWithPointer(ui.actionConnectToZuvComposer));
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return asked; })) << "the connect dialog came up";
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return ui.headsetSelect_ComboBox->currentText() == "0"; }));
    EXPECT_TRUE(window->isZuvComposerConnected());
    EXPECT_TRUE(window->engine()->isZuvComposerMode());
    EXPECT_EQ(ui.headsetSelect_ComboBox->currentText(), "0");
    EXPECT_TRUE(ui.actionConnectToZuvEngine->isEnabled());
    EXPECT_TRUE(ui.actionReconnectEngine->isEnabled());
    window->raise();
    QTest::qWait(200);
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->grabWindow(0).save(ZuvTest::screenshotPath("panel_on_simulator")));

    // The simulator quits; the menu goes back to the built-in engine.
    stopSimulator();
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return engineStatus() == "Disconnected"; }));
    EXPECT_TRUE(ui.actionConnectToZuvEngine->isEnabled());
    EXPECT_TRUE(ui.actionReconnectEngine->isEnabled());
    ASSERT_TRUE(chooseWithPointer(ui.actionConnectToZuvEngine));
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return engineStatus() == "Zuvion Engine is ready"; }));
    EXPECT_FALSE(window->engine()->isZuvComposerMode());
    EXPECT_TRUE(ui.actionConnectToZuvEngine->isChecked());
}

} // namespace
