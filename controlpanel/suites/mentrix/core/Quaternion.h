#pragma once
// The cube's orientation: a unit quaternion (x, y, z, w), w the real part.
// Euler angles are in degrees and mean a turn about x, then about y, then
// about z. The cube view composes a small turn into the orientation at every
// paint, so a long spin multiplies thousands of times: callers normalise
// after multiply, and toAxisAngle tolerates |w| a hair above 1.

namespace Zuvion {

class Quaternion {
public:
    // The identity (0, 0, 0, 1).
    Quaternion() = default;
    Quaternion(double x, double y, double z, double w) : x(x), y(y), z(z), w(w) {}

    // Divides by the norm, rounds each component to single precision and
    // clamps it to [-1, 1].
    void normalise();
    // The turn by a about x, then b about y, then c about z, normalised.
    void setFromEuler(float a, float b, float c);
    static Quaternion fromEuler(float a, float b, float c);
    // this = q * this (the Hamilton product, q on the left: q's turn comes
    // after this one). Not normalised.
    void multiply(const Quaternion& q);
    // The turn as a unit axis and an angle in radians; the identity (and any
    // turn too small to have an axis) gives axis (0, 0, 1) and angle 0. Axis
    // components below 0.00005 in magnitude become 0.
    void toAxisAngle(float* ax, float* ay, float* az, float* angle) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

} // namespace Zuvion
