// The cube's orientation: Euler angles to a quaternion, composition of turns,
// the axis and angle handed to GL, and a long spin that must keep the cube
// drawable.

#include "controlpanel/suites/mentrix/core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;

namespace {

constexpr double PI = 3.14159265358979323846;

void expectNear(const Quaternion& q, double x, double y, double z, double w, double tolerance = 1e-6) {
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

} // namespace

TEST(Quaternion, EulerTurnsAboutEachAxis) {
    const double h = std::sin(PI / 4.0);
    expectNear(Quaternion(), 0, 0, 0, 1);
    expectNear(Quaternion::fromEuler(0, 0, 90), 0, 0, h, h);
    expectNear(Quaternion::fromEuler(90, 0, 0), h, 0, 0, h);
    expectNear(Quaternion::fromEuler(0, 90, 0), 0, h, 0, h);
    expectNear(Quaternion::fromEuler(0, 0, -90), 0, 0, -h, h);
    // x first, then y: q = qy * qx.
    Quaternion xThenY = Quaternion::fromEuler(90, 0, 0);
    xThenY.multiply(Quaternion::fromEuler(0, 90, 0));
    const Quaternion both = Quaternion::fromEuler(90, 90, 0);
    expectNear(both, xThenY.x, xThenY.y, xThenY.z, xThenY.w);
}

TEST(Quaternion, TwoQuarterTurnsMakeAHalfTurn) {
    Quaternion q = Quaternion::fromEuler(0, 0, 90);
    q.multiply(Quaternion::fromEuler(0, 0, 90));
    const Quaternion half = Quaternion::fromEuler(0, 0, 180);
    expectNear(q, half.x, half.y, half.z, half.w);
    float ax, ay, az, angle;
    q.toAxisAngle(&ax, &ay, &az, &angle);
    EXPECT_FLOAT_EQ(ax, 0.0f);
    EXPECT_FLOAT_EQ(ay, 0.0f);
    EXPECT_FLOAT_EQ(az, 1.0f);
    EXPECT_NEAR(angle, PI, 1e-5);
}

TEST(Quaternion, AxisAngleOfTheIdentityAndOfTurns) {
    float ax = -1, ay = -1, az = -1, angle = -1;
    Quaternion().toAxisAngle(&ax, &ay, &az, &angle);
    EXPECT_EQ(ax, 0.0f);
    EXPECT_EQ(ay, 0.0f);
    EXPECT_EQ(az, 1.0f);
    EXPECT_EQ(angle, 0.0f);

    Quaternion::fromEuler(0, -60, 0).toAxisAngle(&ax, &ay, &az, &angle);
    EXPECT_EQ(ax, 0.0f);
    EXPECT_FLOAT_EQ(ay, -1.0f);
    EXPECT_EQ(az, 0.0f);
    EXPECT_NEAR(angle * 180.0 / PI, 60.0, 1e-3);
}

TEST(Quaternion, NormaliseGivesUnitSinglePrecisionComponents) {
    Quaternion q(3, 0, 4, 0);
    q.normalise();
    expectNear(q, 0.6, 0, 0.8, 0, 1e-7);
    EXPECT_EQ(q.x, static_cast<double>(0.6f));
    EXPECT_EQ(q.z, static_cast<double>(0.8f));
}

TEST(Quaternion, AxisAngleToleratesARealPartJustAboveOne) {
    // What a long run of unnormalised products leaves behind.
    const Quaternion drifted(0.0, 0.001, 0.0, 1.0000005);
    float ax, ay, az, angle;
    drifted.toAxisAngle(&ax, &ay, &az, &angle);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_EQ(angle, 0.0f);
    EXPECT_FLOAT_EQ(ay, 1.0f);
}

TEST(Quaternion, ALongNormalisedSpinStaysAUnitTurn) {
    // As the cube view composes: a small turn at every paint, normalised
    // after each product. A day at 200 paints a second is far more; a million
    // products shows the drift stays contained.
    Quaternion orientation = Quaternion::fromEuler(10, -30, -10);
    const Quaternion step = Quaternion::fromEuler(0.7f, -1.3f, 0.4f);
    for (int i = 0; i < 1000000; ++i) {
        orientation.multiply(step);
        orientation.normalise();
    }
    const double norm = std::sqrt(orientation.x * orientation.x + orientation.y * orientation.y +
                                  orientation.z * orientation.z + orientation.w * orientation.w);
    EXPECT_NEAR(norm, 1.0, 1e-6);
    float ax, ay, az, angle;
    orientation.toAxisAngle(&ax, &ay, &az, &angle);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(std::sqrt(ax * ax + ay * ay + az * az), 1.0, 1e-5);
}
