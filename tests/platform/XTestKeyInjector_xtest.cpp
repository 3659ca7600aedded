// The X backend on the virtual X server of scripts/test: keys reach the
// window with the focus as physical keys, windows are found by their exact
// title, and posted characters reach the window they were posted to.

#include <gtest/gtest.h>
// Xlib's macros (None, Bool) come after the test framework's headers.
#include "platform/XTestKeyInjector.h"
#include "support/XTestWindow.h"

#include <X11/keysym.h>

using namespace Zuvion;
using ZuvTest::SeenKey;
using ZuvTest::XTestWindow;

TEST(XTestKeyInjector, KeysReachTheFocusedWindowAsThePhysicalKey) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    XTestWindow window("zuvkey focus target");
    window.focus();
    XTestKeyInjector injector;
    ASSERT_TRUE(injector.isAvailable());

    injector.press(0x00);   // no key
    injector.press(0x040C); // "Left Click": no keyboard key
    const uint16_t scans[] = {0x1E, 0x2A, 0x30, 0xC8, 0xC9, 0xD1, 0xD3, 0x1C, 0x39};
    for (uint16_t scan : scans) {
        injector.press(scan);
        if (scan != 0x2A)
            injector.release(scan);
    }
    injector.release(0x2A);

    const std::vector<SeenKey> seen = window.waitForKeys(17, 20000);
    const KeySym expected[] = {XK_a,      XK_a,      XK_Shift_L, XK_b,     XK_b,    XK_Up,
                               XK_Up,     XK_Prior,  XK_Prior,   XK_Next,  XK_Next, XK_Delete,
                               XK_Delete, XK_Return, XK_Return,  XK_space, XK_space};
    ASSERT_GE(seen.size(), 17u);
    for (std::size_t i = 0; i < 17; ++i)
        EXPECT_EQ(seen[i].keysym, expected[i]) << i;
    EXPECT_EQ(window.typed(18, 1000), "aB\x7f\r ");
    EXPECT_TRUE(ZuvTest::noKeyDown(window.display(), 20000));
}

TEST(XTestKeyInjector, ServerNumbersKeysAsLinuxCodesPlusEight) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    XTestKeyInjector injector;
    XTestWindow window("zuvkey keymap probe");
    int found = 0;
    for (unsigned scan = 1; scan <= 0xFF; ++scan) {
        const int code = linuxKeyCodeForScan(static_cast<uint16_t>(scan));
        if (code == 0) {
            EXPECT_EQ(injector.keycodeForScan(static_cast<uint16_t>(scan)), 0) << scan;
            continue;
        }
        // The US symbol of the key, looked up in the server's keymap, names
        // the same keycode: the numbering and the fallback table agree.
        const int bySymbol = XKeysymToKeycode(window.display(), usKeysymForLinuxKey(code));
        EXPECT_EQ(injector.keycodeForScan(static_cast<uint16_t>(scan)), code + 8) << std::hex << scan;
        if (bySymbol != 0) {
            EXPECT_EQ(bySymbol, code + 8) << std::hex << scan;
            ++found;
        }
    }
    EXPECT_GT(found, 90);
}

TEST(XTestKeyInjector, FindsWindowsByExactTitleOnly) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    XTestWindow unicode("ZuvKey target \xE2\x9C\x93 \xC3\xA9");
    XTestWindow longer("ZuvKey target \xE2\x9C\x93 \xC3\xA9 (2)");
    XTestWindow latin1("Plain \xDC", false); // WM_NAME only, in Latin-1
    XSync(unicode.display(), False);
    XSync(longer.display(), False);
    XSync(latin1.display(), False);
    XTestKeyInjector injector;
    EXPECT_EQ(injector.findWindow("ZuvKey target \xE2\x9C\x93 \xC3\xA9"), unicode.id());
    EXPECT_EQ(injector.findWindow("ZuvKey target \xE2\x9C\x93 \xC3\xA9 (2)"), longer.id());
    EXPECT_EQ(injector.findWindow("Plain \xC3\x9C"), latin1.id());
    EXPECT_EQ(injector.findWindow("zuvkey target \xE2\x9C\x93 \xC3\xA9"), 0u);
    EXPECT_EQ(injector.findWindow("ZuvKey target"), 0u);
    EXPECT_EQ(injector.findWindow("Plain"), 0u);
    EXPECT_EQ(injector.findWindow("no such window"), 0u);
}

TEST(XTestKeyInjector, PostedCharactersReachOnlyTheirWindow) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    XTestWindow target("zuvkey post target");
    XTestWindow focused("zuvkey focused bystander");
    focused.focus();
    XTestKeyInjector injector;
    for (uint8_t c : {uint8_t('H'), uint8_t('i'), uint8_t(0xE9), uint8_t(0x85), uint8_t('!'), uint8_t('\t')})
        injector.postChar(target.id(), c); // é has no key on a US keyboard, 0x85 no symbol
    injector.postChar(0, 'x');
    injector.postChar(0x7FFFFFFF, 'x'); // no such window: the error is ignored

    EXPECT_EQ(target.typed(8, 20000), "Hi!\t");
    for (const SeenKey& key : target.waitForKeys(8, 0))
        EXPECT_TRUE(key.synthetic);
    EXPECT_TRUE(target.waitForKeys(9, 200).size() == 8u);
    EXPECT_TRUE(focused.waitForKeys(1, 200).empty());
}
