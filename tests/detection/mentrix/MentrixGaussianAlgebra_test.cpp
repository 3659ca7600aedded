#include "detection/mentrix/MentrixGaussianAlgebra.h"

#include "MentrixTestData.h"
#include "foundation/numeric/MatrixTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;
using GaussianData = MentrixGaussianAlgebra::GaussianData;
using ZuvTest::summaryOf;
using ZuvTest::syntheticEpochs;

namespace {

::testing::AssertionResult near(const Matrix<double>& a, const Matrix<double>& b, double tolerance = 1e-9) {
    if (a.rows() != b.rows() || a.cols() != b.cols())
        return ::testing::AssertionFailure() << "shapes differ";
    for (unsigned int i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > tolerance * (1.0 + std::fabs(b[i])))
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(MentrixGaussianAlgebra, MergeEqualsTheSummaryOfTheJoinedEpochs) {
    const Matrix<double> a = syntheticEpochs(4, 30, 1, 0.0), b = syntheticEpochs(4, 10, 2, 0.8);
    const GaussianData joined = summaryOf(concatByColumns(a, b), 0);
    GaussianData r;
    GaussianData::merge(summaryOf(a, 100), summaryOf(b, 200), r, false);
    EXPECT_TRUE(ZuvTest::isMatrix(r.count, 1, 4, {40.0, 40.0, 40.0, 40.0}));
    EXPECT_TRUE(near(r.mean, joined.mean));
    EXPECT_TRUE(near(r.cov, joined.cov));
    EXPECT_EQ(r.label, 150) << "the midpoint of the two trial labels";

    // Equal means: the mean stays, the covariance still pools.
    const GaussianData c = summaryOf(syntheticEpochs(3, 30, 3, 0.0), 1);
    GaussianData d = summaryOf(syntheticEpochs(3, 10, 4, 0.0), 2);
    d.mean = c.mean;
    GaussianData::merge(c, d, r, true);
    EXPECT_TRUE(near(r.mean, c.mean));
    EXPECT_TRUE(near(r.cov, (29.0 * c.cov + 9.0 * d.cov) / 39.0));
    EXPECT_EQ(r.label, 1) << "kept label";

    // The result may be one of the inputs.
    GaussianData aliased = summaryOf(b, 200);
    GaussianData::merge(summaryOf(a, 100), aliased, aliased, false);
    EXPECT_TRUE(near(aliased.cov, joined.cov));
}

TEST(MentrixGaussianAlgebra, FeaturesCountedOnceKeepTheValuesOfTheStartingSummary) {
    const Matrix<double> a = syntheticEpochs(4, 30, 5, 0.0), b = syntheticEpochs(4, 10, 6, 1.0);
    GaussianData sa = summaryOf(a, 0), sb = summaryOf(b, 0);
    // Feature 1 was seen once in b, feature 2 once in a. The smallest counts
    // tie at 1, so the result starts from a.
    sa.count[2] = 1.0;
    sb.count[1] = 1.0;
    GaussianData r;
    GaussianData::merge(sa, sb, r, false);
    EXPECT_TRUE(ZuvTest::isMatrix(r.count, 1, 4, {40.0, 30.0, 1.0, 40.0}));
    const GaussianData joined = summaryOf(concatByColumns(a, b), 0);
    for (unsigned int j : {1u, 2u}) {
        EXPECT_EQ(r.mean[j], sa.mean[j]);
        for (unsigned int i = 0; i < 4; ++i)
            EXPECT_EQ(r.cov(i, j), sa.cov(i, j)) << i << "," << j;
    }
    for (unsigned int i : {0u, 3u}) {
        EXPECT_NEAR(r.mean[i], joined.mean[i], 1e-9);
        for (unsigned int j : {0u, 3u})
            EXPECT_NEAR(r.cov(i, j), joined.cov(i, j), 1e-9);
    }

    // With a's smallest count below b's, the result starts from b.
    sa = summaryOf(a, 0);
    sa.count[1] = 1.0;
    GaussianData::merge(sa, summaryOf(b, 0), r, false);
    EXPECT_TRUE(ZuvTest::isMatrix(r.count, 1, 4, {40.0, 10.0, 40.0, 40.0}));
    EXPECT_EQ(r.mean[1], summaryOf(b, 0).mean[1]);
}

TEST(MentrixGaussianAlgebra, EmptySummariesGiveWayAndShapesMustAgree) {
    GaussianData empty, r;
    EXPECT_TRUE(empty.isEmpty());
    const GaussianData full = summaryOf(syntheticEpochs(3, 5, 7, 0.0), 42);
    EXPECT_FALSE(full.isEmpty());
    GaussianData single = summaryOf(syntheticEpochs(3, 1, 8, 0.0), 9);
    EXPECT_TRUE(single.isEmpty()) << "one epoch per feature is no summary yet";

    GaussianData::merge(empty, full, r, true);
    EXPECT_EQ(r.label, 42);
    EXPECT_TRUE(near(r.cov, full.cov));
    GaussianData::merge(full, single, r, false);
    EXPECT_EQ(r.label, 42);
    GaussianData::merge(single, empty, r, false);
    EXPECT_TRUE(r.count.isEmpty());
    EXPECT_EQ(r.label, 0);

    EXPECT_EQ(ZuvTest::matrixError([&] {
                  GaussianData::merge(full, summaryOf(syntheticEpochs(4, 5, 9, 0.0), 1), r, false);
              }).kind(),
              MATRIX_SIZE_ERROR);
    GaussianData broken = full;
    broken.mean = zeros(1, 2);
    EXPECT_EQ(ZuvTest::matrixError([&] { GaussianData::merge(full, broken, r, false); }).kind(),
              MATRIX_SIZE_ERROR);

    // Labels combine as 32-bit unsigned values.
    GaussianData x = full, y = full;
    x.label = 2147483647;
    y.label = 2147483647;
    GaussianData::merge(x, y, r, false);
    EXPECT_EQ(r.label, 2147483647);
}

TEST(MentrixGaussianAlgebra, AlgebraHoldsTheRecordsOfOneAction) {
    MentrixGaussianAlgebra algebra;
    EXPECT_EQ(algebra.label(), -1);
    EXPECT_TRUE(algebra.isEmpty());
    const GaussianData one = summaryOf(syntheticEpochs(2, 4, 1, 0.0), 1);
    algebra.appendRecords({GaussianData(), one});
    EXPECT_TRUE(algebra.isEmpty()) << "its first record is empty";
    algebra.eraseRecord(0);
    algebra.eraseRecord(5);
    ASSERT_EQ(algebra.records().size(), 1u);
    EXPECT_FALSE(algebra.isEmpty());
    EXPECT_EQ(algebra.record(0).label, 1);
}
