#pragma once
// The pointer layer under the gyroscope mouse: where the system pointer is,
// moving it to a point, and how large the desktop is, all in desktop pixels
// from the top-left corner. The mouse logic (scaling, truncation, the gauge)
// lives above this interface, so the same logic drives the X backend and the
// recording stand-in.
//
// Threads: one thread uses a device (the GUI thread in the program).

#include <memory>

namespace Zuvion {

struct PointerPosition {
    int x = 0;
    int y = 0;
    bool operator==(const PointerPosition& other) const { return x == other.x && y == other.y; }
};

struct DesktopSize {
    int width = 0;
    int height = 0;
};

class PointerDevice {
public:
    virtual ~PointerDevice() = default;

    // The pointer's position; (0, 0) when it cannot be read.
    virtual PointerPosition position() = 0;
    // Puts the pointer there; the desktop may keep it inside its edges.
    virtual void moveTo(PointerPosition to) = 0;
    // The whole desktop; 0 x 0 when unknown.
    virtual DesktopSize desktopSize() = 0;
};

// Leaves the pointer alone: reads (0, 0) and a 0 x 0 desktop, moves nothing.
class NullPointerDevice final : public PointerDevice {
public:
    PointerPosition position() override { return {}; }
    void moveTo(PointerPosition) override {}
    DesktopSize desktopSize() override { return {}; }
};

// The pointer of the process's display (the X backend), or a null device
// that has said once in the log why there is none.
std::unique_ptr<PointerDevice> openSystemPointer(const char* displayName = nullptr);

} // namespace Zuvion
