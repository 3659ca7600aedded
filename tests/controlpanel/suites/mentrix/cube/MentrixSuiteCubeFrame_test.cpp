// The cube frame driven as the Mentrix tabs and the keyboard drive it, on a
// clock the test moves: ticks hand the motion to the view, the action keys,
// the view keys, the reset that keeps action and fade, and the timer that
// runs whether the frame is shown or not.

#include "controlpanel/suites/mentrix/cube/CubeGLWidget.h"
#include "controlpanel/suites/mentrix/cube/MentrixSuiteCubeFrame.h"
#include "foundation/MillisecondClock.h"
#include "support/GuiTestApplication.h"

#include <QGridLayout>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Zuvion;

namespace {

class CubeFrameTest : public ::testing::Test {
protected:
    // Ticks as the 5 ms timer would, the clock moving first.
    void tick(int times = 1, int ms = CubeMotion::TICK_MS) {
        for (int i = 0; i < times; ++i) {
            clock.advanceMs(ms);
            frame.updateCubePosition();
        }
    }
    float position(int axis) const {
        float xyz[3] = {};
        frame.view()->state(&xyz[0], &xyz[1], &xyz[2]);
        return xyz[axis];
    }

    ManualClock clock{1000};
    MentrixSuiteCubeFrame frame{clock, nullptr};
};

} // namespace

TEST_F(CubeFrameTest, HoldsTheViewInAMarginlessGridAndTicksEveryFiveMilliseconds) {
    auto* grid = qobject_cast<QGridLayout*>(frame.layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), frame.view());
    EXPECT_EQ(grid->contentsMargins(), QMargins());
    EXPECT_EQ(frame.view()->parent(), &frame);
    EXPECT_EQ(frame.view()->sectors().size(), 3u);
    EXPECT_TRUE(frame.tickTimer()->isActive());
    EXPECT_EQ(frame.tickTimer()->interval(), 5);
    EXPECT_EQ(frame.focusPolicy(), Qt::NoFocus);
}

TEST_F(CubeFrameTest, TicksMoveTheViewAndFadeIt) {
    frame.setAction(MTX_PUSH, 100.0);
    tick(300);
    EXPECT_EQ(position(2), -15.0f);
    frame.setAction(MTX_NEUTRAL, 0.0);
    tick(1000);
    EXPECT_EQ(position(2), 0.0f);

    frame.setAction(MTX_DISAPPEAR, 100.0);
    tick(300);
    EXPECT_NEAR(frame.view()->opacity(), 0.0f, 1e-4);
    frame.setAction(MTX_LIFT, 50.0);
    tick(300);
    EXPECT_NEAR(frame.view()->opacity(), 1.0f, 1e-4);
    EXPECT_EQ(position(1), 7.0f);

    // A spin reaches the view as increments of the tick.
    frame.setAction(MTX_ROTATE_CLOCKWISE, 100.0);
    tick(10);
    float rx = 1, ry = 1, rz = 0;
    frame.view()->state(nullptr, nullptr, nullptr, &rx, &ry, &rz);
    EXPECT_EQ(rx, 0.0f);
    EXPECT_EQ(ry, 0.0f);
    EXPECT_LT(rz, 0.0f);
}

TEST_F(CubeFrameTest, ATickLateByManyPeriodsIsOneLongerStep) {
    frame.setAction(MTX_PUSH, 100.0);
    tick(1, 100); // twenty periods missed
    // 25 units/s^2 for 0.1 s.
    EXPECT_NEAR(position(2), -0.125f, 1e-6);
    tick(1, 0); // two ticks in one millisecond: no time, no movement
    EXPECT_NEAR(position(2), -0.125f, 1e-6);
}

TEST_F(CubeFrameTest, ActionKeysAddPowerAndOtherKeysWorkTheView) {
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&frame, Qt::Key_Q);
    EXPECT_EQ(frame.motion().action(), MTX_ROTATE_LEFT);
    EXPECT_EQ(frame.motion().power(), 15.0);
    QTest::keyClick(&frame, Qt::Key_E);
    EXPECT_EQ(frame.motion().action(), MTX_ROTATE_RIGHT);
    EXPECT_EQ(frame.motion().power(), 5.0);

    const struct {
        Qt::Key key;
        int action;
    } keys[] = {{Qt::Key_PageUp, MTX_PUSH},
                {Qt::Key_PageDown, MTX_PULL},
                {Qt::Key_Up, MTX_LIFT},
                {Qt::Key_Down, MTX_DROP},
                {Qt::Key_Left, MTX_LEFT},
                {Qt::Key_Right, MTX_RIGHT},
                {Qt::Key_Q, MTX_ROTATE_LEFT},
                {Qt::Key_E, MTX_ROTATE_RIGHT},
                {Qt::Key_A, MTX_ROTATE_CLOCKWISE},
                {Qt::Key_D, MTX_ROTATE_COUNTER_CLOCKWISE},
                {Qt::Key_W, MTX_ROTATE_FORWARDS},
                {Qt::Key_S, MTX_ROTATE_REVERSE}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.action);
        QTest::keyClick(&frame, k.key);
        QTest::keyClick(&frame, k.key);
        EXPECT_EQ(frame.motion().action(), k.action);
        EXPECT_EQ(frame.motion().power(), 10.0);
    }
    QTest::keyClick(&frame, Qt::Key_N);
    EXPECT_EQ(frame.motion().action(), MTX_NEUTRAL);
    EXPECT_EQ(frame.motion().power(), 0.0);

    // R puts the view back but leaves the motion running.
    frame.setAction(MTX_RIGHT, 100.0);
    tick(20);
    const double velocity = frame.motion().velocity()[0];
    ASSERT_GT(position(0), 0.0f);
    QTest::keyClick(&frame, Qt::Key_R);
    EXPECT_EQ(position(0), 0.0f);
    EXPECT_EQ(frame.motion().velocity()[0], velocity);

    QTest::keyClick(&frame, Qt::Key_B);
    QTest::keyClick(&frame, Qt::Key_L);
    QTest::keyClick(&frame, Qt::Key_F);
    EXPECT_FALSE(frame.view()->blendingEnabled());
    EXPECT_FALSE(frame.view()->lightingEnabled());
    EXPECT_EQ(frame.view()->filterIndex(), CubeGLWidget::NEAREST_FILTER);
    // Any other key changes nothing.
    QTest::keyClick(&frame, Qt::Key_X);
    EXPECT_EQ(frame.motion().action(), MTX_RIGHT);
    EXPECT_EQ(frame.motion().power(), 100.0);
}

TEST_F(CubeFrameTest, ResetStopsTheMotionAndKeepsActionPowerAndFade) {
    frame.setAction(MTX_DISAPPEAR, 60.0);
    tick(50);
    frame.setAction(MTX_ROTATE_REVERSE, 60.0);
    tick(50);
    const double fade = frame.motion().fadeState();
    const float opacity = frame.view()->opacity();
    frame.resetCubePosition();
    EXPECT_EQ(frame.motion().spin(), (std::array<double, 3>{}));
    EXPECT_EQ(frame.motion().action(), MTX_ROTATE_REVERSE);
    EXPECT_EQ(frame.motion().power(), 60.0);
    EXPECT_EQ(frame.motion().fadeState(), fade);
    // The view starts over fully opaque; the next tick carries the fade on.
    EXPECT_EQ(frame.view()->opacity(), 1.0f);
    tick();
    EXPECT_GT(frame.view()->opacity(), opacity);
    EXPECT_LT(frame.view()->opacity(), 1.0f);
}

TEST_F(CubeFrameTest, BackgroundAndScalesAsTheTabsSetThem) {
    frame.setCubeBackground(0.3f, 0.4f, 0.5f, 1.0f); // arguments unused; nothing to see but no change
    frame.setCubeTranslateScale(0.5);
    frame.setAction(MTX_PUSH, 100.0);
    tick(1, 100);
    EXPECT_NEAR(position(2), -0.25f, 1e-6); // 50 units/s^2 for 0.1 s
    frame.setCubeRotateScale(1.0);
    frame.setAction(MTX_ROTATE_RIGHT, 100.0);
    tick(1, 100);
    EXPECT_NEAR(frame.motion().spin()[1], 10.0, 1e-9); // 100 deg/s^2 for 0.1 s
}

TEST(CubeFrame, TheTimerMovesTheCubeWhileTheFrameIsHidden) {
    MentrixSuiteCubeFrame frame; // the process's clock and the real 5 ms timer
    ASSERT_FALSE(frame.isVisible());
    frame.setAction(MTX_PULL, 100.0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            float z = 0;
            frame.view()->state(nullptr, nullptr, &z);
            return z > 0.0f;
        },
        20000));
}
