// The key-injection layer without an X server: where scan codes and
// characters land on X, the recording stand-in, the interruptible wait and
// the X backend when it has no display.

#include "platform/RecordingKeyInjector.h"
#include "platform/Sleeper.h"
#include "platform/XTestKeyInjector.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Zuvion;

TEST(KeyLayer, ScanCodesNameTheSameLinuxKeys) {
    struct Case {
        uint16_t scan;
        int linuxCode;
        unsigned long keysym;
    };
    const Case cases[] = {
        {0x01, 1, XK_Escape},
        {0x02, 2, XK_1},
        {0x1C, 28, XK_Return},
        {0x1D, 29, XK_Control_L},
        {0x1E, 30, XK_a},
        {0x2A, 42, XK_Shift_L},
        {0x30, 48, XK_b},
        {0x38, 56, XK_Alt_L},
        {0x39, 57, XK_space},
        {0x3B, 59, XK_F1},
        {0x44, 68, XK_F10},
        {0x57, 87, XK_F11},
        {0x58, 88, XK_F12},
        {0x90, 165, 0x1008FF16},
        {0xA0, 113, 0x1008FF12},
        {0xB7, 99, XK_Print},
        {0xC5, 119, XK_Pause},
        {0xC8, 103, XK_Up},
        {0xC9, 104, XK_Prior},
        {0xD0, 108, XK_Down},
        {0xD1, 109, XK_Next},
        {0xD2, 110, XK_Insert},
        {0xD3, 111, XK_Delete},
        {0xDB, 125, XK_Super_L},
        {0xDD, 127, XK_Menu},
        // No key: nothing is sent for these.
        {0x00, 0, 0},
        {0x54, 0, 0},
        {0x59, 0, 0},
        {0x80, 0, 0},
        {0xC6, 0, 0},
        {0x040C, 0, 0},
        {0xFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scan);
        EXPECT_EQ(linuxKeyCodeForScan(c.scan), c.linuxCode);
        if (c.linuxCode) {
            EXPECT_EQ(usKeysymForLinuxKey(c.linuxCode), c.keysym);
        }
    }
}

TEST(KeyLayer, PostedCharactersUseTheirLatin1Keysym) {
    EXPECT_EQ(keysymForLatin1('a'), XK_a);
    EXPECT_EQ(keysymForLatin1('B'), XK_B);
    EXPECT_EQ(keysymForLatin1(0xE9), XK_eacute);
    EXPECT_EQ(keysymForLatin1(0xFF), XK_ydiaeresis);
    EXPECT_EQ(keysymForLatin1('\t'), XK_Tab);
    EXPECT_EQ(keysymForLatin1('\r'), XK_Return);
    EXPECT_EQ(keysymForLatin1(0x08), XK_BackSpace);
    EXPECT_EQ(keysymForLatin1(0x7F), XK_Delete);
    EXPECT_EQ(keysymForLatin1(0), 0u);
    EXPECT_EQ(keysymForLatin1(0x85), 0u); // C1 controls have no symbol
}

TEST(KeyLayer, StandInRecordsInOrderAndKnowsOnlyItsWindows) {
    RecordingKeyInjector keys;
    const WindowRef editor = keys.addWindow("Editor");
    const WindowRef other = keys.addWindow("Other");
    EXPECT_NE(editor, other);
    EXPECT_EQ(keys.findWindow("Editor"), editor);
    EXPECT_EQ(keys.findWindow("editor"), 0u);
    keys.press(0x1E);
    EXPECT_TRUE(keys.sleepMs(20));
    keys.release(0x1E);
    keys.postChar(editor, 0xE9);
    keys.postChar(0, 'x'); // no window: nothing
    keys.cancel();
    EXPECT_FALSE(keys.sleepMs(5));
    EXPECT_EQ(keys.takeRecords(),
              (std::vector<KeyRecord>{KeyRecord::press(0x1E), KeyRecord::sleep(20), KeyRecord::release(0x1E),
                                      KeyRecord::post(editor, 0xE9), KeyRecord::sleep(5)}));
    EXPECT_TRUE(keys.takeRecords().empty());
    EXPECT_EQ(keys.records().size(), 5u);
}

TEST(KeyLayer, CancelEndsACurrentWaitAndEveryLaterOne) {
    InterruptibleSleeper sleeper;
    EXPECT_TRUE(sleeper.sleepMs(1));
    const auto start = std::chrono::steady_clock::now();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sleeper.cancel();
    });
    EXPECT_FALSE(sleeper.sleepMs(60000));
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(sleeper.sleepMs(60000)); // at once
}

// An interruption ends the wait in progress only: the next wait runs.
TEST(KeyLayer, InterruptEndsTheCurrentWaitOnly) {
    InterruptibleSleeper sleeper;
    std::atomic<bool> woken{false};
    // Again and again, so that the wait is surely in progress once.
    std::thread interrupter([&] {
        while (!woken) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sleeper.interrupt();
        }
    });
    EXPECT_FALSE(sleeper.sleepMs(60000));
    woken = true;
    interrupter.join();
    EXPECT_TRUE(sleeper.sleepMs(1));
}

TEST(KeyLayer, XBackendWithoutDisplaySendsNothing) {
    XTestKeyInjector injector(":4711");
    EXPECT_FALSE(injector.isAvailable());
    injector.press(0x1E);
    injector.release(0x1E);
    injector.postChar(42, 'a');
    EXPECT_EQ(injector.findWindow("anything"), 0u);
    EXPECT_EQ(injector.keycodeForScan(0x1E), 0);
}
