#include "controlpanel/suites/mentrix/core/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace Zuvion {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TINY = 0.00005;

double toUnitFloat(double value) {
    return std::clamp(static_cast<double>(static_cast<float>(value)), -1.0, 1.0);
}

float dropTiny(double value) {
    return std::fabs(value) < TINY ? 0.0f : static_cast<float>(value);
}

} // namespace

void Quaternion::normalise() {
    const double norm = std::sqrt(x * x + y * y + z * z + w * w);
    x = toUnitFloat(x / norm);
    y = toUnitFloat(y / norm);
    z = toUnitFloat(z / norm);
    w = toUnitFloat(w / norm);
}

void Quaternion::setFromEuler(float a, float b, float c) {
    const double halfA = a * PI / 180.0 / 2.0;
    const double halfB = b * PI / 180.0 / 2.0;
    const double halfC = c * PI / 180.0 / 2.0;
    const double cA = std::cos(halfA), sA = std::sin(halfA);
    const double cB = std::cos(halfB), sB = std::sin(halfB);
    const double cC = std::cos(halfC), sC = std::sin(halfC);
    w = cA * cB * cC + sA * sB * sC;
    x = sA * cB * cC - cA * sB * sC;
    y = cA * sB * cC + sA * cB * sC;
    z = cA * cB * sC - sA * sB * cC;
    normalise();
}

Quaternion Quaternion::fromEuler(float a, float b, float c) {
    Quaternion q;
    q.setFromEuler(a, b, c);
    return q;
}

void Quaternion::multiply(const Quaternion& q) {
    const double nw = q.w * w - q.x * x - q.y * y - q.z * z;
    const double nx = q.w * x + w * q.x + q.y * z - q.z * y;
    const double ny = q.w * y + w * q.y + q.z * x - q.x * z;
    const double nz = q.w * z + w * q.z + q.x * y - q.y * x;
    x = nx;
    y = ny;
    z = nz;
    w = nw;
}

void Quaternion::toAxisAngle(float* ax, float* ay, float* az, float* angle) const {
    const double s = std::sqrt(x * x + y * y + z * z);
    if (std::fabs(s) < TINY) {
        *ax = 0.0f;
        *ay = 0.0f;
        *az = 1.0f;
        *angle = 0.0f;
        return;
    }
    // Rounding can leave |w| just above 1, where acos has no value and the
    // cube would vanish; the clamp keeps it a (tiny) turn.
    *angle = static_cast<float>(2.0 * std::acos(std::clamp(w, -1.0, 1.0)));
    *ax = dropTiny(x / s);
    *ay = dropTiny(y / s);
    *az = dropTiny(z / s);
}

} // namespace Zuvion
