#include "engine/GyroRegistry.h"
#include "input/ChannelTypes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zuvion;

namespace {

// Feeds the same value on both axes.
void feed(GyroProcessor& gyro, int value, int samples) {
    for (int i = 0; i < samples; ++i)
        gyro.addSample(value, value);
}

// The delta after the samples; the processor's delta is taken (cleared).
std::pair<int, int> deltaAfter(GyroProcessor& gyro, int value, int samples) {
    feed(gyro, value, samples);
    int dx = 99, dy = 99;
    gyro.takeDelta(dx, dy);
    return {dx, dy};
}

// A processor that has learned the rest level 100 on both axes: the 63rd
// still sample fills the first window (it starts with its first value twice).
GyroProcessor restingAt100() {
    GyroProcessor gyro;
    feed(gyro, 100, 63);
    EXPECT_TRUE(gyro.hasDelta());
    return gyro;
}

const std::vector<int> GYRO_CHANNELS = {AF3, GYRO1, GYRO2};

// Rows of (eeg, gyro x, gyro y, clock) with the gyro values given.
Matrix<double> frame(int rows, double x, double y) {
    Matrix<double> m(static_cast<unsigned int>(rows), 4);
    for (unsigned int r = 0; r < m.rows(); ++r) {
        m(r, 0) = 4100.0;
        m(r, 1) = x;
        m(r, 2) = y;
        m(r, 3) = 1.5;
    }
    return m;
}

} // namespace

TEST(GyroProcessor, TheDeltaIsTheNegatedDistanceFromTheRestLevelOutsideTheDeadZone) {
    GyroProcessor gyro = restingAt100();
    // Inputs 100, 100, 100, 106 average to 101.5: inside the dead zone.
    EXPECT_EQ(deltaAfter(gyro, 106, 1), std::make_pair(0, 0));
    // Four samples of 104 bring the average to 104: 4 - 2 = 2, inverted.
    EXPECT_EQ(deltaAfter(gyro, 104, 4), std::make_pair(-2, -2));
    // Taking the delta clears it.
    int dx = 99, dy = 99;
    gyro.takeDelta(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST(GyroProcessor, EachAxisMovesOnItsOwn) {
    GyroProcessor gyro = restingAt100();
    for (int i = 0; i < 4; ++i)
        gyro.addSample(95, 104);
    int dx = 0, dy = 0;
    gyro.takeDelta(dx, dy);
    EXPECT_EQ(dx, 3) << "5 below the rest level, 3 outside the dead zone";
    EXPECT_EQ(dy, -2);
}

TEST(GyroProcessor, MovingMoreThanSixUnitsRestartsTheStillWindow) {
    GyroProcessor gyro;
    // A steady turn never holds still for a window.
    for (int v = 0; v < 400; ++v)
        gyro.addSample(1000 + v, 1000 + v);
    EXPECT_FALSE(gyro.hasDelta());

    GyroProcessor jumped;
    feed(jumped, 100, 40);
    // The jump by 7 restarts the window once the average has moved more than
    // 6, so 63 samples in all, a full window without the jump, learn nothing.
    feed(jumped, 107, 23);
    EXPECT_FALSE(jumped.hasDelta());
    feed(jumped, 107, 63);
    ASSERT_TRUE(jumped.hasDelta());
    EXPECT_EQ(deltaAfter(jumped, 107, 1), std::make_pair(0, 0)) << "the rest level is the new position";
    EXPECT_EQ(deltaAfter(jumped, 111, 4), std::make_pair(-2, -2));
}

TEST(GyroProcessor, ANewRestCandidateMustAgreeWithTheRememberedOnes) {
    // After the first window (rest 100) the next one runs from the restart
    // value 100 to the new value v: its candidate is (100 + v) / 2.
    struct Case {
        int value;
        int deltaAt104; // with the rest level kept or taken
    };
    const Case cases[] = {
        {102, -2}, // candidate 101.0, 1.0 away from 100: not taken, rest stays 100
        {101, -1}, // candidate 100.5, within 1.0: taken, 104 - 100.5 - 2 = 1.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        GyroProcessor gyro = restingAt100();
        feed(gyro, 100, 1); // the sample after a full window starts the next one
        feed(gyro, c.value, 62);
        EXPECT_EQ(deltaAfter(gyro, 104, 4), std::make_pair(c.deltaAt104, c.deltaAt104));
    }
}

TEST(GyroProcessor, ResetForgetsTheRestLevelAndWaitsForASample) {
    GyroProcessor gyro = restingAt100();
    EXPECT_FALSE(gyro.noSignal());
    gyro.reset();
    EXPECT_TRUE(gyro.noSignal());
    EXPECT_FALSE(gyro.hasDelta());
    // The smoother starts again at its next input: no average with the past.
    EXPECT_EQ(deltaAfter(gyro, 300, 62), std::make_pair(0, 0));
    EXPECT_FALSE(gyro.hasDelta());
    EXPECT_EQ(deltaAfter(gyro, 300, 1), std::make_pair(0, 0));
    EXPECT_TRUE(gyro.hasDelta());
}

TEST(GyroRegistry, UsersAreKnownByIdAndGyroColumnsComeFromTheChannelList) {
    GyroRegistry registry;
    int dx = 0, dy = 0;
    EXPECT_EQ(registry.getDelta(1, &dx, &dy), GyroRegistry::UNKNOWN_USER);
    EXPECT_EQ(registry.reZero(1, 0, 0), GyroRegistry::UNKNOWN_USER);
    EXPECT_EQ(registry.setNoSignal(1, true), GyroRegistry::UNKNOWN_USER);
    EXPECT_EQ(registry.processSamples(1, frame(1, 100, 100)), GyroRegistry::UNKNOWN_USER);
    EXPECT_EQ(registry.removeUser(1), GyroRegistry::UNKNOWN_USER);

    // A headset without a gyroscope still gets a processor.
    EXPECT_EQ(registry.addUser(1, {AF3, F7, CLOCK}), GyroRegistry::DONE);
    EXPECT_TRUE(registry.hasUser(1));
    EXPECT_EQ(registry.processSamples(1, frame(4, 100, 100)), GyroRegistry::NOT_READY);
    EXPECT_EQ(registry.addUser(1, GYRO_CHANNELS), GyroRegistry::USER_EXISTS)
        << "the first registration stays";
    EXPECT_EQ(registry.processSamples(1, frame(4, 100, 100)), GyroRegistry::NOT_READY);

    // Columns beyond the frame are not read.
    EXPECT_EQ(registry.addUser(2, {AF3, F7, F3, F4, FC5, GYRO1, GYRO2}), GyroRegistry::DONE);
    EXPECT_EQ(registry.processSamples(2, frame(4, 100, 100)), GyroRegistry::NOT_READY);

    EXPECT_EQ(registry.removeUser(1), GyroRegistry::DONE);
    EXPECT_FALSE(registry.hasUser(1));
    EXPECT_TRUE(registry.hasUser(2));
}

TEST(GyroRegistry, TheDeltaIsReadyOnceAStillWindowHasPassed) {
    GyroRegistry registry;
    ASSERT_EQ(registry.addUser(0, GYRO_CHANNELS), GyroRegistry::DONE);
    int dx = 7, dy = 7;
    EXPECT_EQ(registry.getDelta(0, &dx, &dy), GyroRegistry::NOT_READY) << "no sample yet";
    // Values are truncated toward zero: 100.9 is 100.
    ASSERT_EQ(registry.processSamples(0, frame(20, 100.9, 100.9)), GyroRegistry::DONE);
    EXPECT_EQ(registry.getDelta(0, &dx, &dy), GyroRegistry::NO_REST_LEVEL);
    ASSERT_EQ(registry.processSamples(0, frame(44, 100.9, 100.9)), GyroRegistry::DONE);
    EXPECT_EQ(registry.getDelta(0, &dx, &dy), GyroRegistry::DONE);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    ASSERT_EQ(registry.processSamples(0, frame(4, 104, 96)), GyroRegistry::DONE);
    EXPECT_EQ(registry.getDelta(0, &dx, &dy), GyroRegistry::DONE);
    EXPECT_EQ(dx, -2);
    EXPECT_EQ(dy, 2);

    // Loss of signal hides the delta until the next sample.
    EXPECT_EQ(registry.setNoSignal(0, true), GyroRegistry::DONE);
    EXPECT_EQ(registry.getDelta(0, &dx, &dy), GyroRegistry::NOT_READY);
    ASSERT_EQ(registry.processSamples(0, frame(1, 104, 96)), GyroRegistry::DONE);
    EXPECT_EQ(registry.getDelta(0, &dx, &dy), GyroRegistry::DONE);
    EXPECT_EQ(dx, -2);
}

TEST(GyroRegistry, ReZeroDropsThePendingDeltaUntilTheNextSample) {
    GyroRegistry registry;
    ASSERT_EQ(registry.addUser(3, GYRO_CHANNELS), GyroRegistry::DONE);
    ASSERT_EQ(registry.processSamples(3, frame(64, 100, 100)), GyroRegistry::DONE);
    ASSERT_EQ(registry.processSamples(3, frame(4, 110, 110)), GyroRegistry::DONE);

    EXPECT_EQ(registry.reZero(3, 0, 0), GyroRegistry::DONE);
    int dx = 7, dy = 7;
    EXPECT_EQ(registry.getDelta(3, &dx, &dy), GyroRegistry::DONE);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // The rest level stays: the next sample at 110 is 8 away again.
    ASSERT_EQ(registry.processSamples(3, frame(1, 110, 110)), GyroRegistry::DONE);
    EXPECT_EQ(registry.getDelta(3, &dx, &dy), GyroRegistry::DONE);
    EXPECT_EQ(dx, -8);
    EXPECT_EQ(dy, -8);
}
