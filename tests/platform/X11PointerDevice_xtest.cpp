// The pointer's X backend on the virtual X server of scripts/test: it reads
// the desktop size of the root window, and a move puts the server's pointer
// where it was asked to go, as a second connection sees it.

#include <gtest/gtest.h>
// Xlib's macros (None, Bool) come after the test framework's headers.
#include "platform/X11PointerDevice.h"
#include "support/XTestWindow.h"

using namespace Zuvion;

namespace {

// The pointer as another client of the server sees it.
PointerPosition serverPointer(Display* display) {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

} // namespace

TEST(X11PointerDevice, MovesTheServersPointerAndReadsItBack) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    X11PointerDevice pointer;
    ASSERT_TRUE(pointer.isAvailable());
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);

    const DesktopSize desktop = pointer.desktopSize();
    EXPECT_EQ(desktop.width, DisplayWidth(other, DefaultScreen(other)));
    EXPECT_EQ(desktop.height, DisplayHeight(other, DefaultScreen(other)));

    for (const PointerPosition to :
         {PointerPosition{17, 33}, PointerPosition{desktop.width / 2, desktop.height / 2},
          PointerPosition{desktop.width - 1, 0}}) {
        pointer.moveTo(to);
        EXPECT_EQ(pointer.position(), to);
        EXPECT_EQ(serverPointer(other), to);
    }
    // Beyond the edge the server keeps the pointer on the desktop.
    pointer.moveTo({desktop.width + 50, -20});
    EXPECT_EQ(pointer.position(), (PointerPosition{desktop.width - 1, 0}));
    XCloseDisplay(other);
}

TEST(X11PointerDevice, WithoutADisplayTheSystemPointerIsLeftAlone) {
    X11PointerDevice missing(":99999");
    EXPECT_FALSE(missing.isAvailable());
    EXPECT_EQ(missing.desktopSize().width, 0);
    missing.moveTo({5, 5}); // nothing to move, nothing to fail

    auto device = openSystemPointer(":99999");
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<NullPointerDevice*>(device.get()), nullptr);
    EXPECT_EQ(device->position(), PointerPosition{});
}
