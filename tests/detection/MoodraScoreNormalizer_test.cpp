#include "detection/MoodraScoreNormalizer.h"
#include "foundation/numeric/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;

namespace {

// The meditation and engagement/boredom constants.
const MoodraNormalizerSettings MEDITATION = {3600, 1, 200, 1.0, 2.0, 1.0, 1.0, 0.04, 0.1, 0, 0.3, 0, 0.6, 0};
const MoodraNormalizerSettings ENGAGEMENT = {43200,  1,       500, 3.7,   3.0,   4.2,   3.5,
                                             0.0144, -0.7156, 0,   -0.35, -1.16, -0.29, -1.22};

} // namespace

TEST(MoodraScoreNormalizer, FirstUpdateMovesTheBoundsOntoThePriorStatistics) {
    // The first smoothed score of each detection after init: 0.95 x 0.1 for
    // meditation, 0.9 x -0.7156 for engagement/boredom.
    struct Case {
        MoodraNormalizerSettings settings;
        double smoothed, mean, sd, scaled;
    };
    for (const Case& c : {Case{MEDITATION, 0.095, 0.099975, 0.1995, 0.325},
                          Case{ENGAGEMENT, 0.9 * -0.7156, -0.71546, 0.11992, 0.641}}) {
        MoodraScoreNormalizer n(c.settings);
        const auto clipped = n.clip(c.smoothed);
        ASSERT_TRUE(clipped.inside);
        EXPECT_EQ(n.update(clipped.value), c.smoothed);
        EXPECT_NEAR(n.mean(), c.mean, 1e-5);
        EXPECT_NEAR(std::sqrt(n.variance()), c.sd, 1e-4);
        EXPECT_NEAR(n.scale(clipped.value), c.scaled, 1e-3);
        EXPECT_EQ(n.count(), c.settings.priorCount + 1);
    }
}

TEST(MoodraScoreNormalizer, BoundsStartAsGivenAndScaleAndClipAtTheirEdges) {
    MoodraScoreNormalizer n(MEDITATION);
    EXPECT_EQ(n.lowScaleBound(), 0);
    EXPECT_EQ(n.highScaleBound(), 0.3);
    EXPECT_EQ(n.scale(0.3), 1.0);
    EXPECT_EQ(n.scale(7.0), 1.0);
    EXPECT_EQ(n.scale(0.0), 0.0);
    EXPECT_EQ(n.scale(-7.0), 0.0);
    EXPECT_DOUBLE_EQ(n.scale(0.15), 0.5);

    const auto atHigh = n.clip(0.6);
    EXPECT_EQ(atHigh.value, 0.6);
    EXPECT_FALSE(atHigh.inside);
    const auto above = n.clip(9.0);
    EXPECT_EQ(above.value, 0.6);
    EXPECT_FALSE(above.inside);
    const auto below = n.clip(-1.0);
    EXPECT_EQ(below.value, 0.0);
    EXPECT_FALSE(below.inside);
    EXPECT_TRUE(n.clip(0.3).inside);
}

TEST(MoodraScoreNormalizer, OneSidedNeverRaisesLowValuesNorLetsLowBoundsGoNegative) {
    MoodraNormalizerSettings s = MEDITATION;
    s.oneSided = 1;
    s.priorMean = 0.01;
    MoodraScoreNormalizer n(s);
    const auto low = n.clip(-5.0);
    EXPECT_EQ(low.value, -5.0);
    EXPECT_TRUE(low.inside);
    for (int i = 0; i < 50; ++i) {
        n.update(-0.5);
        EXPECT_GE(n.lowScaleBound(), 0.0);
        EXPECT_GE(n.lowClipBound(), 0.0);
    }
    EXPECT_LT(n.mean(), 0.0);
}

TEST(MoodraScoreNormalizer, MedianLengthOneVarianceFloorAndCountLimit) {
    MoodraNormalizerSettings s = MEDITATION;
    s.countLimit = 205;
    MoodraScoreNormalizer n(s);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(n.update(0.25), 0.25);
    EXPECT_EQ(n.count(), 205u);
    EXPECT_NEAR(n.mean(), 0.25, 1e-9);
    EXPECT_EQ(n.variance(), 1e-6);
    // The bounds follow: one standard deviation of 0.001 around the mean.
    EXPECT_NEAR(n.highClipBound(), 0.251, 1e-9);
}

TEST(MoodraScoreNormalizer, LongerMedianRingLearnsOnlyOnceFilled) {
    MoodraNormalizerSettings s = MEDITATION;
    s.medianLength = 4;
    MoodraScoreNormalizer n(s);
    EXPECT_EQ(n.update(0.4), 0.0); // 0.4 and three zeros: the upper middle is 0
    EXPECT_EQ(n.update(0.3), 0.3);
    EXPECT_EQ(n.update(0.2), 0.3);
    EXPECT_EQ(n.mean(), 0.1);
    EXPECT_EQ(n.count(), 200u);
    EXPECT_EQ(n.update(0.1), 0.3); // full: 0.1 0.2 0.3 0.4
    EXPECT_GT(n.mean(), 0.1);
    EXPECT_EQ(n.count(), 201u);
    EXPECT_EQ(n.update(0.0), 0.2); // 0.0 replaces 0.4
}

TEST(MoodraScoreNormalizer, AnUpdateThatIsNotFiniteLeavesEverythingAsItWas) {
    // The frustration defaults, with a prior mean whose distance to any score
    // overflows the single-precision square, huge widths, or inputs that are
    // no numbers: each update is dropped, and scale stays within 0 .. 1.
    const MoodraNormalizerSettings frustration = {7200, 1, 5, 2, 2, 6, 6, 26, 0, 0, 600, 500, 750, -350};
    MoodraNormalizerSettings farMean = frustration;
    farMean.priorMean = 1e20;
    MoodraNormalizerSettings hugeWidths = frustration;
    hugeWidths.lowScaleWidth = hugeWidths.highClipWidth = 1.7e308;
    struct Case {
        const char* what;
        MoodraNormalizerSettings settings;
        double input;
    };
    for (const Case& c : {Case{"a far prior mean", farMean, 36.0}, Case{"huge widths", hugeWidths, 36.0},
                          Case{"NaN", frustration, std::nan("")}, Case{"infinity", frustration, INFINITY}}) {
        MoodraScoreNormalizer n(c.settings);
        for (int i = 0; i < 3; ++i) {
            n.update(c.input);
            EXPECT_EQ(n.mean(), c.settings.priorMean) << c.what;
            EXPECT_EQ(n.variance(), c.settings.priorVariance) << c.what;
            EXPECT_EQ(n.count(), c.settings.priorCount) << c.what;
            EXPECT_EQ(n.highScaleBound(), c.settings.highScaleBound) << c.what;
            EXPECT_EQ(n.lowScaleBound(), c.settings.lowScaleBound) << c.what;
            EXPECT_EQ(n.highClipBound(), c.settings.highClipBound) << c.what;
            EXPECT_EQ(n.lowClipBound(), c.settings.lowClipBound) << c.what;
            EXPECT_EQ(n.scale(550), 0.5) << c.what;
        }
        // After a value that is no number, a finite one still learns.
        if (!std::isfinite(c.input)) {
            n.update(36.0);
            EXPECT_EQ(n.count(), c.settings.priorCount + 1) << c.what;
        }
    }
    // A dropped update leaves no trace in a longer median ring either.
    MoodraNormalizerSettings ring = farMean;
    ring.medianLength = 3;
    MoodraScoreNormalizer r(ring);
    EXPECT_EQ(r.update(5.0), 0.0);
    EXPECT_EQ(r.update(7.0), 5.0);
    EXPECT_EQ(r.update(6.0), 6.0) << "the ring was full, the statistics overflow";
    EXPECT_EQ(r.update(1.0), 5.0) << "1 takes the slot the dropped 6 had: 5, 7, 1";
}

TEST(MoodraScoreNormalizer, ZeroMedianLengthIsRefused) {
    MoodraNormalizerSettings s = MEDITATION;
    s.medianLength = 0;
    try {
        MoodraScoreNormalizer n(s);
        FAIL() << "a normaliser without a median ring was built";
    } catch (const MatrixError& e) {
        EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
    }
}
