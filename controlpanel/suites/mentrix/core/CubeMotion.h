#pragma once
// The Mentrix cube's motion, without any drawing: each tick turns the current
// action and its power (0-100) into accelerations, integrates the position
// with a spring back to the centre and a limit per axis, integrates three
// spin speeds with a damping that grows with the speed, adds a small idle bob
// in Neutral and eases the fade state towards its target (Disappear fades the
// cube out). The cube view holds the position; the tick reads it and hands
// back the new one with the spin increments.
//
// Axes are the view's: x to the right, y up, z towards the viewer. Spin 1
// turns about x, spin 2 about y, spin 3 about z, in degrees per second.
//
// Time: the caller gives the milliseconds since its last tick (whole ones,
// from a monotonic clock), so ticks that a busy thread missed add up into one
// longer step instead of being lost or replayed. GUI thread only.

#include "controlpanel/suites/mentrix/core/MentrixActions.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Zuvion {

struct CubeStep {
    // The new position of the cube's centre.
    std::array<double, 3> position{};
    // Euler increments (degrees about x, y, z) for the view to compose.
    std::array<double, 3> increments{};
    // The new fade state (the view's transparency), when the step lasted.
    std::optional<double> transparency;
};

class CubeMotion {
public:
    // The tick's period; the step length is measured, not assumed.
    static constexpr int TICK_MS = 5;
    // An action key adds this much power.
    static constexpr double KEY_POWER_STEP = 5.0;

    // Stores action and power; nothing else changes.
    void setAction(int action, double power);
    int action() const { return m_action; }
    double power() const { return m_power; }

    // An action key: a new action starts at power 0; then the power grows by
    // KEY_POWER_STEP.
    void pressActionKey(int action);

    // Velocities and spins to 0; action, power and fade state stay.
    void stopMotion();

    void setTranslateScale(double scale) { m_translateScale.fill(scale); }
    void setRotateScale(double scale) { m_rotateScale.fill(scale); }

    // One step of dtMs milliseconds from `position`; bobMs is the idle bob's
    // clock (its period is 2 s). A step of 0 ms leaves the fade state alone.
    CubeStep tick(const std::array<double, 3>& position, int64_t dtMs, int64_t bobMs);

    const std::array<double, 3>& velocity() const { return m_velocity; }
    const std::array<double, 3>& spin() const { return m_spin; }
    double fadeState() const { return m_fade; }

    // The accelerations of the current action and power (x, y, z and spins
    // 1, 2, 3) and its fade target.
    std::array<double, 3> translateAcceleration() const;
    std::array<double, 3> spinAcceleration() const;
    double fadeTarget() const;

private:
    std::array<double, 3> m_springConstant{2.0, 2.0, 2.0};
    std::array<double, 3> m_positionLimit{8.0, 7.0, 15.0};
    std::array<double, 3> m_translateScale{0.25, 0.25, 0.25};
    std::array<double, 3> m_maximumSpin{200.0, 200.0, 200.0};
    std::array<double, 3> m_rotateScale{2.0, 2.0, 2.0};

    int m_action = MTX_NEUTRAL;
    double m_power = 0.0;
    std::array<double, 3> m_velocity{};
    std::array<double, 3> m_spin{};
    double m_fade = 0.0;
};

} // namespace Zuvion
