#pragma once
// The main window over a scripted engine for the benchmarks that drive it as
// a user does: every prompt it opens is answered at once (message boxes and
// file dialogs by recording stand-ins, the user dialogs cancelled), and keys
// go to a recording stand-in. Needs a QApplication.

#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "foundation/MillisecondClock.h"
#include "platform/RecordingKeyInjector.h"
#include "platform/ScriptedAppPaths.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeEngineApi.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDialogs.h"

#include <QTest>

#include <memory>

namespace ZuvBench {

// Generous: a busy machine may be slow to show a window or run a queued call.
constexpr int PANEL_WAIT_MS = 30000;

class ScriptedPanel {
public:
    explicit ScriptedPanel(const Zuvion::MillisecondClock& clock) {
        paths.common = data.path().string();
        window = std::make_unique<Zuvion::ZuvionControlPanel>(Zuvion::ControlPanelServices{
            api, prompts, files, clock, paths, nullptr, std::nullopt, &keys, &keys});
        window->show();
    }

    // Headset 0 arrives and is selected. Its user prompt opens after the
    // pump's tick and is cancelled, so the headset works on a temporary
    // user. False when that or the window's exposure did not come within
    // the limit.
    bool addHeadset() {
        api.pushUserAdded(0);
        window->engine()->getNextEngineEvent();
        return ZuvTest::runEventsUntil([this] { return window->isTemporaryProfile(0); }, PANEL_WAIT_MS) &&
               QTest::qWaitForWindowExposed(window.get(), PANEL_WAIT_MS);
    }

    ZuvTest::FakeEngineApi api;
    ZuvTest::RecordingPrompts prompts;
    ZuvTest::ScriptedFileChooser files;
    ZuvTest::TempDir data;
    Zuvion::ScriptedAppPaths paths;
    Zuvion::RecordingKeyInjector keys;
    ZuvTest::UserDialogs userDialogs;
    std::unique_ptr<Zuvion::ZuvionControlPanel> window; // last: it uses the rest
};

} // namespace ZuvBench
