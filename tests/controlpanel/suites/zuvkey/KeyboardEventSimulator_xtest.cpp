// The keyboard emulation through the X backend on the virtual X server of
// scripts/test: a real window with the focus receives queued key strings and
// combinations, a window found by its title receives posted characters, and
// no key stays down once the thread has stopped or its jobs were cancelled.

#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "support/CoreApplication.h"

#include <gtest/gtest.h>
// Xlib's macros (None, Bool) come after the Qt and test framework headers.
#include "support/XTestWindow.h"

#include <X11/keysym.h>

using namespace Zuvion;
using ZuvTest::SeenKey;
using ZuvTest::XTestWindow;

namespace {

class SimulatorOnX : public ::testing::Test {
protected:
    // Starts the simulator on "H" held down (Shift and h), then "xy" whose
    // hold of x lasts holdMs; true once the three keys are down.
    static bool startDuringALongHold(KeyboardEventSimulator& simulator, XTestWindow& window,
                                     unsigned int holdMs, unsigned int delayMs) {
        simulator.start();
        simulator.queueKeys("H", true, 0, 0);
        simulator.queueKeys("xy", false, holdMs, delayMs);
        return window.waitForKeys(3, 20000).size() == 3u;
    }

    ZuvTest::CoreApplication app;
};

} // namespace

TEST_F(SimulatorOnX, FocusedWindowReceivesKeysAndCombinations) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    XTestWindow window("zuvkey typing target");
    window.focus();
    KeyboardEventSimulator simulator;
    simulator.start();
    simulator.queueKeys("aB", false, 20, 20);
    simulator.queueKeyCombo({Qt::Key_Control, Qt::Key_Alt, Qt::Key_Delete}, 20);

    const std::vector<SeenKey> seen = window.waitForKeys(12, 20000);
    simulator.stop();
    ASSERT_TRUE(simulator.wait(20000));

    struct Expected {
        bool press;
        KeySym keysym;
    };
    const Expected expected[] = {
        {true, XK_a},        {false, XK_a},      {true, XK_Shift_L},   {true, XK_b},
        {false, XK_Shift_L}, {false, XK_b},      {true, XK_Control_L}, {true, XK_Alt_L},
        {true, XK_Delete},   {false, XK_Delete}, {false, XK_Alt_L},    {false, XK_Control_L},
    };
    ASSERT_EQ(seen.size(), 12u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].press, expected[i].press);
        EXPECT_EQ(seen[i].keysym, expected[i].keysym);
        EXPECT_FALSE(seen[i].synthetic); // real key events, as from a keyboard
    }
    EXPECT_EQ(seen[0].text, "a");
    EXPECT_EQ(seen[3].text, "B"); // b with Shift down
    EXPECT_TRUE(seen[3].state & ShiftMask);
    EXPECT_EQ(seen[8].state & (ControlMask | Mod1Mask), unsigned(ControlMask | Mod1Mask));
}

TEST_F(SimulatorOnX, NoKeyStaysDownAfterStop) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    XTestWindow window("zuvkey hold target");
    window.focus();
    KeyboardEventSimulator simulator;
    ASSERT_TRUE(startDuringALongHold(simulator, window, 60000, 20)); // stopped during the hold of x

    simulator.stop();
    ASSERT_TRUE(simulator.wait(20000)) << "the hold is cut short";
    EXPECT_TRUE(ZuvTest::noKeyDown(window.display(), 20000));
    EXPECT_EQ(window.typed(6, 20000), "HX"); // the held Shift of "H" is still down for x
}

// Cancelling (the mappings cleared, the engine gone) lets go of every key on
// the X server at once, a long hold included, and the thread types on.
TEST_F(SimulatorOnX, CancellingLetsGoOfEveryKeyAndTheThreadTypesOn) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    XTestWindow window("zuvkey cancel target");
    window.focus();
    KeyboardEventSimulator simulator;
    ASSERT_TRUE(startDuringALongHold(simulator, window, 60000000, 0)); // cancelled during the hold of x

    simulator.cancelJobs();
    EXPECT_TRUE(ZuvTest::noKeyDown(window.display(), 20000));
    simulator.queueKeys("z", false, 0, 0);
    EXPECT_EQ(window.typed(8, 20000), "HXz") << "y was dropped, z typed";
    simulator.stop();
    ASSERT_TRUE(simulator.wait(20000));
}

TEST_F(SimulatorOnX, WindowFoundByTitleReceivesPostedCharacters) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    XTestWindow target("ZuvKey \xE2\x86\x92 target");
    XTestWindow focused("zuvkey bystander");
    focused.focus();
    XSync(target.display(), False);
    KeyboardEventSimulator simulator;
    simulator.sendKeysToWindow(QString::fromUtf8("ZuvKey \xE2\x86\x92 target"), "Go, 42!");
    simulator.sendKeyToWindow(QString::fromUtf8("ZuvKey \xE2\x86\x92 target"), '?');
    simulator.sendKeysToWindow(QString::fromUtf8("ZuvKey \xE2\x86\x92 TARGET"), "lost");
    EXPECT_EQ(target.typed(16, 3000), "Go, 42!?");
    EXPECT_TRUE(focused.waitForKeys(1, 200).empty());
}
