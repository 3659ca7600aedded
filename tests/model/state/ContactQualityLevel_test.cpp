#include "model/state/ContactQualityLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Zuvion::contactQualityLevel;

// The thresholds are double constants met by a widened float, so the floats
// nearest them fall on the side their exact value lies on.
TEST(ContactQualityLevel, FloatsAroundTheDoubleThresholds) {
    const struct {
        float score;
        int level;
    } cases[] = {
        {1.0f, 4},
        {0.9000001f, 4},
        {0.9f, 3}, // 0.899999976 as a double
        {0.7f, 2}, // 0.699999988
        {0.70000005f, 3},
        {0.4f, 2}, // 0.400000006
        {0.39999998f, 1},
        {0.0f, 1},
        {-0.0f, 1},
        {-0.01f, 0},
        {-1.0f, 0},
        {std::numeric_limits<float>::infinity(), 4},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contactQualityLevel(c.score), c.level) << c.score;
}
