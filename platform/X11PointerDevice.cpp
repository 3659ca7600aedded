#include "platform/X11PointerDevice.h"

#include "foundation/Log.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace Zuvion {

X11PointerDevice::X11PointerDevice(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        m_reason = "cannot open the X display";
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        m_reason = "the X display has no XTEST";
        XCloseDisplay(display);
        return;
    }
    m_display = display;
}

X11PointerDevice::~X11PointerDevice() {
    if (m_display)
        XCloseDisplay(m_display);
}

PointerPosition X11PointerDevice::position() {
    if (!m_display)
        return {};
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    // False: the pointer is on another screen; its root position still holds.
    XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {rootX, rootY};
}

void X11PointerDevice::moveTo(PointerPosition to) {
    if (!m_display)
        return;
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), to.x, to.y, CurrentTime);
    // Waits until the server has moved it, so that every client (and the
    // next report's read) sees the pointer where it was put.
    XSync(m_display, False);
}

DesktopSize X11PointerDevice::desktopSize() {
    if (!m_display)
        return {};
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, DefaultRootWindow(m_display), &attributes))
        return {};
    return {attributes.width, attributes.height};
}

std::unique_ptr<PointerDevice> openSystemPointer(const char* displayName) {
    auto device = std::make_unique<X11PointerDevice>(displayName);
    if (device->isAvailable())
        return device;
    const char* name = displayName ? displayName : std::getenv("DISPLAY");
    logMessage(LOG_INFO, "X11PointerDevice: %s \"%s\"; the pointer is not moved", device->unavailableReason(),
               name ? name : "");
    return std::make_unique<NullPointerDevice>();
}

} // namespace Zuvion
