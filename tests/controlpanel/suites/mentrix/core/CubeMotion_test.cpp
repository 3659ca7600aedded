// The cube's motion model, ticked by hand: driven axes up to their limits,
// the spring back to an exact stop at the centre, the spin limit and its
// damping, the fade of Disappear, the idle bob, the action keys, and ticks
// that a busy thread coalesced into one long step.

#include "controlpanel/suites/mentrix/core/CubeMotion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;

namespace {

// A cube whose view position lives here, ticked every 5 ms.
class Cube {
public:
    CubeStep tick(int64_t dtMs = CubeMotion::TICK_MS) {
        m_clock += dtMs;
        CubeStep step = motion.tick(position, dtMs, m_clock);
        position = step.position;
        return step;
    }
    // Ticks until the predicate holds; the number of ticks, or -1 after `limit`.
    template <typename Predicate> int tickUntil(Predicate done, int limit = 100000) {
        for (int i = 1; i <= limit; ++i) {
            tick();
            if (done())
                return i;
        }
        return -1;
    }

    CubeMotion motion;
    std::array<double, 3> position{};

private:
    int64_t m_clock = 0;
};

} // namespace

TEST(CubeMotion, PushAtFullPowerReachesTheBackLimitAndHoldsThere) {
    Cube cube;
    cube.motion.setAction(MTX_PUSH, 100.0);
    // 25 units/s^2 from rest: 15 units in sqrt(2 * 15 / 25) = 1.095 s.
    const int ticks = cube.tickUntil([&] { return cube.position[2] <= -15.0; });
    EXPECT_NEAR(ticks * 0.005, std::sqrt(2.0 * 15.0 / 25.0), 0.01);
    for (int i = 0; i < 100; ++i) {
        cube.tick();
        EXPECT_EQ(cube.position[2], -15.0);
        EXPECT_EQ(cube.motion.velocity()[2], 0.0);
    }
    EXPECT_EQ(cube.position[0], 0.0);
    EXPECT_EQ(cube.position[1], 0.0);
}

TEST(CubeMotion, EachTranslationDrivesItsAxisTowardsItsLimit) {
    struct Case {
        int action;
        std::size_t axis;
        double limit;
    };
    const Case cases[] = {{MTX_PUSH, 2, -15}, {MTX_PULL, 2, 15}, {MTX_LIFT, 1, 7},
                          {MTX_DROP, 1, -7},  {MTX_LEFT, 0, -8}, {MTX_RIGHT, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Cube cube;
        cube.motion.setAction(c.action, 40.0);
        EXPECT_GT(cube.tickUntil([&] { return cube.position[c.axis] == c.limit; }), 0);
        for (std::size_t other = 0; other < 3; ++other) {
            if (other != c.axis) {
                EXPECT_EQ(cube.position[other], 0.0);
            }
        }
        EXPECT_EQ(cube.motion.spin(), (std::array<double, 3>{}));
    }
}

TEST(CubeMotion, TheSpringStopsTheCubeExactlyAtTheCentre) {
    Cube cube;
    cube.motion.setAction(MTX_PULL, 100.0);
    cube.tickUntil([&] { return cube.position[2] == 15.0; });
    cube.motion.setAction(MTX_NEUTRAL, 0.0);
    double previous = cube.position[2];
    const int ticks = cube.tickUntil([&] {
        EXPECT_LE(cube.position[2], previous); // no overshoot on the way
        EXPECT_GE(cube.position[2], 0.0);
        previous = cube.position[2];
        return cube.position[2] == 0.0;
    });
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(cube.motion.velocity()[2], 0.0);
    for (int i = 0; i < 50; ++i) {
        cube.tick();
        EXPECT_EQ(cube.position[2], 0.0);
    }
}

TEST(CubeMotion, AtTheCentreAStepPastTheLimitLeavesTheCubeThere) {
    CubeMotion motion;
    motion.setAction(MTX_LIFT, 100.0);
    // 25 units/s^2 for a whole second would carry it 12.5 units, past 7.
    const CubeStep step = motion.tick({0.0, 0.0, 0.0}, 1000, 0);
    EXPECT_EQ(step.position[1], 0.0);
    EXPECT_EQ(motion.velocity()[1], 0.0);
}

TEST(CubeMotion, SpinsAccelerateAreDampedAndAreHeldAtTheirMaximum) {
    struct Case {
        int action;
        std::size_t spin;
        double direction;
    };
    const Case cases[] = {{MTX_ROTATE_LEFT, 1, -1},      {MTX_ROTATE_RIGHT, 1, 1},
                          {MTX_ROTATE_CLOCKWISE, 2, -1}, {MTX_ROTATE_COUNTER_CLOCKWISE, 2, 1},
                          {MTX_ROTATE_FORWARDS, 0, -1},  {MTX_ROTATE_REVERSE, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Cube cube;
        cube.motion.setAction(c.action, 50.0);
        const CubeStep first = cube.tick();
        EXPECT_GT(first.increments[c.spin] * c.direction, 0.0);
        // 100 deg/s^2 against a damping of 0.7 * speed settles near 142.9 deg/s.
        for (int i = 0; i < 4000; ++i)
            cube.tick();
        EXPECT_NEAR(cube.motion.spin()[c.spin], c.direction * 100.0 / 0.7, 0.5);
        EXPECT_EQ(cube.position, (std::array<double, 3>{0.0, cube.position[1], 0.0}));
    }
    // A long step throws the speed past its maximum; the next step sets it to
    // the maximum instead of accelerating it further.
    CubeMotion motion;
    motion.setAction(MTX_ROTATE_RIGHT, 100.0);
    motion.tick({}, 2000, 0);
    ASSERT_GT(motion.spin()[1], 200.0);
    motion.tick({}, 5, 0);
    EXPECT_EQ(motion.spin()[1], 200.0);
    motion.setAction(MTX_ROTATE_LEFT, 100.0);
    motion.tick({}, 5000, 0);
    ASSERT_LT(motion.spin()[1], -200.0);
    motion.tick({}, 5, 0);
    EXPECT_EQ(motion.spin()[1], -200.0);
}

TEST(CubeMotion, IncrementsOfALongStepAreKeptWithinOneTurn) {
    CubeMotion motion;
    motion.setAction(MTX_ROTATE_RIGHT, 100.0);
    for (int64_t dt : {1000, 3000, 9000}) {
        const CubeStep step = motion.tick({}, dt, 0);
        EXPECT_GE(step.increments[1], 0.0);
        EXPECT_LE(step.increments[1], 360.0);
    }
}

TEST(CubeMotion, DisappearFadesTowardsItsTargetAndOtherActionsBringTheCubeBack) {
    struct Case {
        double power;
        double target;
    };
    for (const Case& c : {Case{100.0, 1.0}, Case{1.0, 0.307}, Case{50.0, 0.65}, Case{0.0, 0.0}}) {
        SCOPED_TRACE(c.power);
        Cube cube;
        cube.motion.setAction(MTX_DISAPPEAR, c.power);
        EXPECT_NEAR(cube.motion.fadeTarget(), c.target, 1e-12);
        CubeStep step;
        for (int i = 0; i < 400; ++i)
            step = cube.tick();
        ASSERT_TRUE(step.transparency.has_value());
        EXPECT_NEAR(*step.transparency, c.target, 1e-6);
        EXPECT_EQ(*step.transparency, cube.motion.fadeState());
        cube.motion.setAction(MTX_PUSH, c.power);
        for (int i = 0; i < 400; ++i)
            step = cube.tick();
        EXPECT_NEAR(*step.transparency, 0.0, 1e-6);
    }
}

TEST(CubeMotion, AStepOfNoTimeLeavesTheFadeAlone) {
    CubeMotion motion;
    motion.setAction(MTX_DISAPPEAR, 100.0);
    motion.tick({}, 5, 0);
    const double fade = motion.fadeState();
    ASSERT_GT(fade, 0.0);
    const CubeStep step = motion.tick({1.0, 2.0, 3.0}, 0, 0);
    EXPECT_FALSE(step.transparency.has_value());
    EXPECT_EQ(motion.fadeState(), fade);
    EXPECT_EQ(step.position, (std::array<double, 3>{1.0, 2.0, 3.0}));
}

TEST(CubeMotion, NeutralBobsTheCubeWithATwoSecondPeriod) {
    // The bob of one tick, alone: no spring at y = 0 and no drive.
    auto bob = [](int64_t clock) {
        CubeMotion motion;
        return motion.tick({}, 5, clock).position[1];
    };
    EXPECT_EQ(bob(0), 0.0);
    EXPECT_NEAR(bob(500), 1.0 / 300.0, 1e-5); // a quarter period: sin(90 deg)
    EXPECT_NEAR(bob(1500), -1.0 / 300.0, 1e-5);
    EXPECT_NEAR(bob(2500), bob(500), 1e-12);
    // Only in Neutral.
    CubeMotion pushing;
    pushing.setAction(MTX_PUSH, 0.0);
    EXPECT_EQ(pushing.tick({}, 5, 500).position[1], 0.0);
}

TEST(CubeMotion, MissedTicksCoalesceIntoOneLongerStep) {
    // A busy thread that ticks once in 20 ms moves the cube as far (within
    // the integration's error) as one that ticks every 5 ms.
    Cube steady, busy;
    steady.motion.setAction(MTX_PUSH, 60.0);
    busy.motion.setAction(MTX_PUSH, 60.0);
    for (int i = 0; i < 50; ++i) { // one second, short of the limit
        for (int j = 0; j < 4; ++j)
            steady.tick(5);
        busy.tick(20);
    }
    ASSERT_LT(steady.position[2], -5.0);
    EXPECT_NEAR(busy.position[2], steady.position[2], 1e-9);
    EXPECT_NEAR(busy.motion.velocity()[2], steady.motion.velocity()[2], 1e-9);
}

TEST(CubeMotion, ActionKeysAddPowerAndANewActionStartsFromNothing) {
    CubeMotion motion;
    for (int i = 0; i < 3; ++i)
        motion.pressActionKey(MTX_ROTATE_LEFT);
    EXPECT_EQ(motion.action(), MTX_ROTATE_LEFT);
    EXPECT_EQ(motion.power(), 15.0);
    motion.pressActionKey(MTX_ROTATE_RIGHT);
    EXPECT_EQ(motion.action(), MTX_ROTATE_RIGHT);
    EXPECT_EQ(motion.power(), 5.0);
}

TEST(CubeMotion, StoppingKeepsActionPowerAndFade) {
    Cube cube;
    cube.motion.setAction(MTX_DISAPPEAR, 80.0);
    cube.tick();
    cube.motion.setAction(MTX_ROTATE_REVERSE, 80.0);
    cube.tick();
    cube.motion.setAction(MTX_RIGHT, 80.0);
    cube.tick();
    const double fade = cube.motion.fadeState();
    cube.motion.stopMotion();
    EXPECT_EQ(cube.motion.velocity(), (std::array<double, 3>{}));
    EXPECT_EQ(cube.motion.spin(), (std::array<double, 3>{}));
    EXPECT_EQ(cube.motion.action(), MTX_RIGHT);
    EXPECT_EQ(cube.motion.power(), 80.0);
    EXPECT_EQ(cube.motion.fadeState(), fade);
}
