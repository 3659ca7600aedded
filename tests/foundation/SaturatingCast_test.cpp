#include "foundation/SaturatingCast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using Zuvion::saturatingCast;

TEST(SaturatingCast, TruncatesTowardZeroClampsAndMapsNaNToZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {nan, 0},
        {inf, std::numeric_limits<int>::max()},
        {-inf, std::numeric_limits<int>::min()},
        {3e9, std::numeric_limits<int>::max()},
        {-3e9, std::numeric_limits<int>::min()},
        {2147483647.0, 2147483647},
        {2147483646.5, 2147483646},
        {-2147483648.0, std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saturatingCast<int>(c.in), c.expected) << c.in;
}

TEST(SaturatingCast, UnsignedAndWideTargets) {
    EXPECT_EQ(saturatingCast<uint32_t>(-1.5), 0u);
    EXPECT_EQ(saturatingCast<uint32_t>(4294967295.0), 4294967295u);
    EXPECT_EQ(saturatingCast<uint32_t>(5e12), 4294967295u);
    // 2^63 is not representable in int64_t; it must clamp, not wrap.
    EXPECT_EQ(saturatingCast<int64_t>(9223372036854775808.0), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(saturatingCast<int64_t>(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(saturatingCast<int64_t>(1e15), 1000000000000000LL);
}

TEST(SaturatingCast, FloatAndExtendedSources) {
    // The float nearest to 2^31 - 1 is 2^31 itself, which must clamp.
    EXPECT_EQ(saturatingCast<int>(2147483647.0f), std::numeric_limits<int>::max());
    EXPECT_EQ(saturatingCast<int>(-2.9f), -2);
    EXPECT_EQ(saturatingCast<int>(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(saturatingCast<uint64_t>(18446744073709551615.0L), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(saturatingCast<uint64_t>(4294967295.0L * 2.0L), 8589934590ull);
}

TEST(SaturatingCast, NarrowToFloatGivesInfinityBeyondTheFloatRange) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Zuvion::narrowToFloat(0.75), 0.75f);
    EXPECT_EQ(Zuvion::narrowToFloat(0.1), 0.1f);
    EXPECT_EQ(Zuvion::narrowToFloat(1e300), inf);
    EXPECT_EQ(Zuvion::narrowToFloat(-1e300), -inf);
    EXPECT_EQ(Zuvion::narrowToFloat(std::numeric_limits<double>::infinity()), inf);
    EXPECT_EQ(Zuvion::narrowToFloat(std::numeric_limits<float>::max()), std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isnan(Zuvion::narrowToFloat(std::numeric_limits<double>::quiet_NaN())));
}
