#pragma once
// The stand-in for the pointer layer that tests drive: the pointer sits where
// the test put it or where the last move took it, the desktop has the size
// the test gave it, and every move is recorded in order. Moves are not kept
// inside the desktop, so a test sees exactly what was asked for.

#include "platform/PointerDevice.h"

#include <vector>

namespace Zuvion {

class RecordingPointerDevice final : public PointerDevice {
public:
    explicit RecordingPointerDevice(DesktopSize desktop = {1280, 1024}, PointerPosition at = {})
        : m_desktop(desktop), m_at(at) {}

    PointerPosition position() override { return m_at; }
    void moveTo(PointerPosition to) override {
        m_at = to;
        m_moves.push_back(to);
    }
    DesktopSize desktopSize() override { return m_desktop; }

    // Puts the pointer somewhere without recording a move.
    void place(PointerPosition at) { m_at = at; }
    const std::vector<PointerPosition>& moves() const { return m_moves; }

private:
    DesktopSize m_desktop;
    PointerPosition m_at;
    std::vector<PointerPosition> m_moves;
};

} // namespace Zuvion
