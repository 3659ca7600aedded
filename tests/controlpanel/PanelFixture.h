#pragma once
// The main window on the virtual X server against a scripted engine, with
// recorded message boxes, file dialogs and key strokes, a manual clock and a
// temporary data folder; helpers to queue engine events and let the pump
// take them, and to work modal dialogs by a timer. The user dialogs that a
// headset's arrival opens are answered by `userDialogs` (Cancel unless a test
// queued another answer).

#include "DialogDriving.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "foundation/MillisecondClock.h"
#include "platform/RecordingKeyInjector.h"
#include "platform/ScriptedAppPaths.h"
#include "support/EventLoop.h"
#include "support/FakeEngineApi.h"
#include "support/ProfileFolder.h"
#include "support/QStringPrint.h"
#include "support/RecordingPrompts.h"
#include "support/Screenshots.h"
#include "support/SharedGuiApplication.h"
#include "support/StateRecords.h"
#include "support/TempDir.h"
#include "support/UserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace ZuvTest {

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    // A window of its own key layer: a closed window's key thread has
    // cancelled the waits of the one before.
    void open(Zuvion::PointerDevice* pointer = nullptr,
              std::optional<Zuvion::RemoteServerEndpoint> server = std::nullopt) {
        window.reset();
        keys = std::make_unique<Zuvion::RecordingKeyInjector>();
        window = std::make_unique<Zuvion::ZuvionControlPanel>(
            Zuvion::ControlPanelServices{api, shownPrompts ? *shownPrompts : prompts, files, clock, paths,
                                         pointer, server, keys.get(), keys.get(), hostNames,
                                         hostLookupLimitMs});
    }

    // Shows the window and makes it the active one, so that its shortcuts
    // work.
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
    }

    // Lets the 10 ms pump take every queued event.
    void pump() {
        ASSERT_TRUE(runEventsUntil([this] { return api.pendingEvents() == 0; }));
        QCoreApplication::processEvents();
    }

    // Headset 0 arrives and Bob, saved beside Cy in `folder`, is chosen for it.
    void startOnBob(ProfileFolder& folder) {
        folder.save("Bob", "bob-profile");
        folder.save("Cy", "cy-profile");
        userDialogs.then(UserDialogs::choose("Bob"));
        api.pushUserAdded(0);
        pump();
        ASSERT_EQ(ui().profileSelect_ComboBox->currentText(), "Bob");
    }

    void sendState(unsigned user, const ZuvState& state) {
        api.pushState(user, state);
        pump();
    }

    // Shows the window and chooses the entry from one of its menus, as the
    // user does (see chooseMenuEntry).
    void choose(QMenu* menu, QAction* entry) {
        if (!window->isVisible())
            showActive();
        ASSERT_TRUE(ZuvTest::chooseMenuEntry(ui().menuBar, menu, entry)) << entry->text().toStdString();
    }

    // Runs `work` on the modal dialog that the next action opens, once it is
    // up.
    static void whenModal(std::function<void(QDialog*)> work) { ZuvTest::whenModal(std::move(work)); }

    Ui::ZuvionControlPanelClass& ui() { return window->form(); }
    Zuvion::ZuvEngineWidget& bridge() { return *window->engine(); }

    // An X server picture of the screen, kept with the test program's
    // screenshots; true when it shows more than a blank area.
    static bool keepScreenshot(const QString& name) {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (shot.isNull() || !shot.save(ZuvTest::screenshotPath(name)))
            return false;
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height() && colours.size() < 64; y += 7)
            for (int x = 0; x < shot.width() && colours.size() < 64; x += 7)
                colours.insert(shot.pixel(x, y));
        return colours.size() >= 64;
    }

    QApplication& app = sharedGuiApplication();
    FakeEngineApi api;
    RecordingPrompts prompts;
    // Set before open(): the window shows these boxes instead (real ones,
    // which stay up until answered).
    Zuvion::Prompts* shownPrompts = nullptr;
    ScriptedFileChooser files;
    Zuvion::ManualClock clock{100000};
    TempDir data;
    Zuvion::ScriptedAppPaths paths = [this] {
        Zuvion::ScriptedAppPaths made;
        made.common = data.path().string();
        return made;
    }();
    UserDialogs userDialogs;
    // How the simulator's host names are looked up (the next open() takes
    // them); the system's resolver unless a test gives a stand-in.
    Zuvion::HostLookup::Resolver hostNames;
    int hostLookupLimitMs = Zuvion::HostLookup::LIMIT_MS;
    std::unique_ptr<Zuvion::RecordingKeyInjector> keys;
    std::unique_ptr<Zuvion::ZuvionControlPanel> window;
};

} // namespace ZuvTest
