#include "controlpanel/suites/mentrix/core/CubeMotion.h"

#include <cmath>

namespace Zuvion {

namespace {

constexpr double PI = 3.14159265358979323846;

double sign(double value) {
    return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0);
}

// One axis of one step: a spring pulls back when nothing drives the axis, the
// limit stops the cube, and a step that would cross or reach the centre stops
// it there, so the spring never makes it overshoot.
void stepAxis(double& s, double& v, double a, double k, double limit, double dt) {
    if (a == 0.0)
        a = -k * s;
    const double t = s + v * dt + a * dt * dt / 2.0;
    v = v + a * dt;
    if (std::fabs(t) >= limit) {
        s = limit * sign(s);
        v = 0.0;
    } else if (s == 0.0 || sign(t) == sign(s)) {
        s = t;
    } else {
        s = 0.0;
        v = 0.0;
    }
}

// One spin of one step; answers the increment in degrees.
double stepSpin(double& w, double alpha, double maximum, double scale, double dt) {
    const double damped = alpha - 70.0 * scale * w / maximum;
    double increment = w * dt + damped * dt * dt / 2.0;
    if (std::fabs(w) <= maximum)
        w = w + damped * dt;
    else
        w = sign(w) * maximum;
    if (std::fabs(increment) > 360.0)
        increment = increment - std::floor(increment / 360.0) * 360.0;
    return increment;
}

} // namespace

void CubeMotion::setAction(int action, double power) {
    m_action = action;
    m_power = power;
}

void CubeMotion::pressActionKey(int action) {
    if (action != m_action) {
        m_action = action;
        m_power = 0.0;
    }
    m_power += KEY_POWER_STEP;
}

void CubeMotion::stopMotion() {
    m_velocity.fill(0.0);
    m_spin.fill(0.0);
}

std::array<double, 3> CubeMotion::translateAcceleration() const {
    std::array<double, 3> a{};
    const double p = m_power;
    switch (m_action) {
    case MTX_PUSH:
        a[2] = -p * m_translateScale[2];
        break;
    case MTX_PULL:
        a[2] = p * m_translateScale[2];
        break;
    case MTX_LIFT:
        a[1] = p * m_translateScale[1];
        break;
    case MTX_DROP:
        a[1] = -p * m_translateScale[1];
        break;
    case MTX_LEFT:
        a[0] = -p * m_translateScale[0];
        break;
    case MTX_RIGHT:
        a[0] = p * m_translateScale[0];
        break;
    default:
        break;
    }
    return a;
}

std::array<double, 3> CubeMotion::spinAcceleration() const {
    std::array<double, 3> a{};
    const double p = m_power;
    switch (m_action) {
    case MTX_ROTATE_LEFT:
        a[1] = -p * m_rotateScale[1];
        break;
    case MTX_ROTATE_RIGHT:
        a[1] = p * m_rotateScale[1];
        break;
    case MTX_ROTATE_CLOCKWISE:
        a[2] = -p * m_rotateScale[2];
        break;
    case MTX_ROTATE_COUNTER_CLOCKWISE:
        a[2] = p * m_rotateScale[2];
        break;
    case MTX_ROTATE_FORWARDS:
        a[0] = -p * m_rotateScale[0];
        break;
    case MTX_ROTATE_REVERSE:
        a[0] = p * m_rotateScale[0];
        break;
    default:
        break;
    }
    return a;
}

double CubeMotion::fadeTarget() const {
    if (m_action != MTX_DISAPPEAR)
        return 0.0;
    return m_power / 100.0 * 0.7 + sign(m_power) * 0.3;
}

CubeStep CubeMotion::tick(const std::array<double, 3>& position, int64_t dtMs, int64_t bobMs) {
    const std::array<double, 3> acceleration = translateAcceleration();
    const std::array<double, 3> spinAccel = spinAcceleration();
    const double target = fadeTarget();
    const double dt = static_cast<double>(dtMs) / 1000.0;

    CubeStep step;
    step.position = position;
    for (std::size_t i = 0; i < 3; ++i)
        stepAxis(step.position[i], m_velocity[i], acceleration[i], m_springConstant[i], m_positionLimit[i],
                 dt);
    for (std::size_t i = 0; i < 3; ++i)
        step.increments[i] = stepSpin(m_spin[i], spinAccel[i], m_maximumSpin[i], m_rotateScale[i], dt);
    if (m_action == MTX_NEUTRAL)
        step.position[1] += std::sin((static_cast<double>(bobMs % 2000) / 5.555) * PI / 180.0) / 300.0;
    if (dt > 0.0) {
        const double eased = 0.99 * m_fade + (1.0 - 0.99) * target;
        m_fade = eased + 0.05 * (eased - m_fade) / dt;
        step.transparency = m_fade;
    }
    return step;
}

} // namespace Zuvion
