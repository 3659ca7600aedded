#pragma once
// The X backend of the pointer layer: reads the pointer with XQueryPointer,
// moves it with XTestFakeMotionEvent on the default screen (waiting until
// the server has done it), and takes the desktop size from that screen's
// root window. It has its own display connection, which only the thread
// that uses the device touches.

#include "platform/PointerDevice.h"

// Xlib's connection, declared here so that its macros stay out of users.
struct _XDisplay;

namespace Zuvion {

class X11PointerDevice final : public PointerDevice {
public:
    // Connects to `displayName` (null: $DISPLAY). Without a display or
    // without XTEST it is not available: see openSystemPointer().
    explicit X11PointerDevice(const char* displayName = nullptr);
    ~X11PointerDevice() override;
    X11PointerDevice(const X11PointerDevice&) = delete;
    X11PointerDevice& operator=(const X11PointerDevice&) = delete;

    bool isAvailable() const { return m_display != nullptr; }
    // Why it is not available; empty when it is.
    const char* unavailableReason() const { return m_reason; }

    PointerPosition position() override;
    void moveTo(PointerPosition to) override;
    DesktopSize desktopSize() override;

private:
    _XDisplay* m_display = nullptr;
    const char* m_reason = "";
};

} // namespace Zuvion
