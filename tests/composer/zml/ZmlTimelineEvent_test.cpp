#include "composer/zml/ZmlTimelineEvent.h"

#include <gtest/gtest.h>

#include <cmath>

using Zuvion::Composer::ZmlTimelineEvent;

namespace {

ZmlTimelineEvent shape(int kind, float left, float right, float width, float height, unsigned start = 0) {
    ZmlTimelineEvent event;
    event.setShape("mentrix", "push", start, kind, left, right, width, height);
    return event;
}

} // namespace

TEST(ZmlTimelineEvent, DurationOfValuesAndShapes) {
    ZmlTimelineEvent value;
    value.setValue("mentrix", "push", 40, 0.5f);
    EXPECT_EQ(value.duration(), 1);

    const struct {
        float left, right, width;
        int ticks;
    } cases[] = {
        {0, 0, 1, 32},    {0.25f, 0.25f, 1, 16}, {0, 0, 2, 64}, {0.6f, 0.6f, 1, 0}, // no usable share
        {0, 0, 0.01f, 0}, {0, 0, 0, 0},          {0, 0, -1, 0}, // a negative width has no effect
        {-1, 0, 1, 64},   {0, 0, 7200, 230400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(ZmlTimelineEvent::NormalShape, c.left, c.right, c.width, 1).duration(), c.ticks)
            << c.left << " " << c.right << " " << c.width;

    ZmlTimelineEvent none;
    EXPECT_EQ(none.duration(), 0);
    EXPECT_FALSE(none.isActiveAt(0));
}

TEST(ZmlTimelineEvent, ShapesAtTheirTicks) {
    const ZmlTimelineEvent normal = shape(ZmlTimelineEvent::NormalShape, 0, 0, 1, 1, 100);
    EXPECT_NEAR(normal.valueAt(100), 0.0183f, 1e-4);
    EXPECT_FLOAT_EQ(normal.valueAt(116), 1.0f);
    EXPECT_NEAR(normal.valueAt(131), 0.0297f, 1e-4);
    EXPECT_EQ(normal.valueAt(99), 0.0f); // before the start
    EXPECT_TRUE(normal.isActiveAt(131));
    EXPECT_FALSE(normal.isActiveAt(132));

    const ZmlTimelineEvent triangle = shape(ZmlTimelineEvent::TriangleShape, 0, 0, 1, 2);
    EXPECT_EQ(triangle.valueAt(0), 0.0f);
    EXPECT_EQ(triangle.valueAt(8), 1.0f);
    EXPECT_EQ(triangle.valueAt(16), 2.0f);
    EXPECT_EQ(triangle.valueAt(31), 0.125f);

    // Offsets cut the shape: it starts at x = 0.25 and peaks at tick 8.
    const ZmlTimelineEvent cut = shape(ZmlTimelineEvent::TriangleShape, 0.25f, 0.25f, 1, 1);
    EXPECT_EQ(cut.valueAt(0), 0.5f);
    EXPECT_EQ(cut.valueAt(8), 1.0f);
    EXPECT_EQ(cut.duration(), 16);

    const ZmlTimelineEvent wide = shape(ZmlTimelineEvent::TriangleShape, 0, 0, 2, 1);
    EXPECT_EQ(wide.valueAt(16), 0.5f); // x = t / 64
    EXPECT_EQ(wide.valueAt(32), 1.0f);

    ZmlTimelineEvent value;
    value.setValue("facior_eye", "blink", 10, 0.75f);
    EXPECT_EQ(value.valueAt(9), 0.0f);
    EXPECT_EQ(value.valueAt(10), 0.75f);
    EXPECT_TRUE(value.isActiveAt(10));
    EXPECT_FALSE(value.isActiveAt(11));
}

// Extreme but finite numbers give huge values, never an undefined conversion.
TEST(ZmlTimelineEvent, ExtremeShapeNumbersStayDefined) {
    const ZmlTimelineEvent steep = shape(ZmlTimelineEvent::TriangleShape, -1e30f, 0, 1e-28f, 3e38f);
    ASSERT_GT(steep.duration(), 0);
    EXPECT_TRUE(std::isinf(steep.valueAt(1)));
    EXPECT_EQ(ZmlTimelineEvent::shapeTicks(-3e38f, -3e38f, 1), 0.0); // the share overflows
    EXPECT_EQ(ZmlTimelineEvent::shapeTicks(0, 0, 3e38f), 3e38f * 32.0);
}
