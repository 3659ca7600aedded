#include "detection/DetectionNumerics.h"
#include "detection/GaussianHistogram.h"
#include "detection/WeightedRing.h"
#include "model/state/ContactQualityLevel.h"

#include "support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using namespace Zuvion;

namespace {

const double NAN_D = std::numeric_limits<double>::quiet_NaN();

TEST(ContactQualityLevel, WidenedScoresMeetTheDoubleBoundaries) {
    struct Case {
        float score;
        int level;
    };
    const Case cases[] = {{0.9f, 3}, {0.9000001f, 4},  {0.7f, 2},         {0.70000005f, 3},
                          {0.4f, 2}, {0.39999998f, 1}, {0.0f, 1},         {-0.01f, 0},
                          {1.0f, 4}, {-1.0f, 0},       {std::nanf(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(contactQualityLevel(c.score), c.level) << c.score;
}

TEST(RingArrays, GrowToAThousandThenWrapWithoutGrowing) {
    int count = -5;
    float** arrays = nullptr;
    ringArraysCreate(count, arrays, 3);
    EXPECT_EQ(count, 0);
    ASSERT_NE(arrays, nullptr);
    EXPECT_EQ(ringArraysAppend(nullptr, count, arrays, 3), -1);
    for (int i = 0; i < 1001; ++i) {
        const float values[3] = {float(i), float(-i), float(2 * i)};
        ASSERT_EQ(ringArraysAppend(values, count, arrays, 3), 0);
    }
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(arrays[0][0], 1000.0f) << "the 1001st value overwrites element 0";
    EXPECT_EQ(arrays[1][1], -1.0f);
    EXPECT_EQ(arrays[2][999], 1998.0f);
    ringArraysFree(count, arrays, 3);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(arrays, nullptr);
}

TEST(TrimmedMeans, TrimTheSortedDifferences) {
    // Differences 1 .. 9 and one spike of 100: trimming 10 % each side drops 1 and 100.
    std::vector<double> row = {4000};
    for (double d : {5.0, 100.0, 1.0, 9.0, 2.0, 8.0, 3.0, 7.0, 4.0, 6.0})
        row.push_back(row.back() + d);
    const double* rows[2] = {row.data(), row.data()};
    float out[2] = {};
    trimmedMeanAbsDiff(static_cast<int>(row.size()), 2, rows, 0.1f, 0.1f, out);
    EXPECT_FLOAT_EQ(out[0], (2 + 3 + 4 + 5 + 6 + 7 + 8 + 9) / 8.0f);
    EXPECT_FLOAT_EQ(out[1], out[0]);
    trimmedMeanAbsDiffChecked(static_cast<int>(row.size()), 1, rows, 0.1f, 0.1f, out);
    EXPECT_FLOAT_EQ(out[0], 5.5f) << "all samples within 20 .. 7200";

    // Alternating steps of +3 and -1: absolute sum over signed sum.
    std::vector<double> zigzag = {0};
    for (int j = 0; j < 10; ++j)
        zigzag.push_back(zigzag.back() + (j % 2 ? -1.0 : 3.0));
    const double* z[1] = {zigzag.data()};
    trimmedDiffRatio(static_cast<int>(zigzag.size()), 1, z, 0.0f, 0.0f, out);
    EXPECT_FLOAT_EQ(out[0], 20.0f / 10.0f);
}

TEST(TrimmedMeans, CheckedRowsOutsideTheElectrodeRangeGetAHundred) {
    std::vector<double> row(32);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = 4000 + 200.0 * ((j * 7) % 11) / 11.0;
    for (const double bad : {19.9, 7200.1}) {
        for (const size_t where : {size_t(0), size_t(17), row.size() - 2, row.size() - 1}) {
            std::vector<double> r = row;
            r[where] = bad;
            const double* rows[1] = {r.data()};
            float out[1] = {};
            trimmedMeanAbsDiffChecked(static_cast<int>(r.size()), 1, rows, 0.1f, 0.1f, out);
            if (where == row.size() - 1)
                EXPECT_LT(out[0], 100.0f) << "the last sample is not tested";
            else
                EXPECT_EQ(out[0], 100.0f) << bad << " at " << where;
        }
    }
}

TEST(TrimmedMeans, TrimsThatLeaveNothingAreRefused) {
    const double row[4] = {1, 2, 4, 8};
    const double* rows[1] = {row};
    float out[1] = {42};
    for (const auto& [upper, lower, samples] : std::vector<std::tuple<float, float, int>>{
             {-0.1f, 0.1f, 4}, {0.1f, 1.5f, 4}, {0.5f, 0.5f, 4}, {0.0f, 0.0f, 1}, {std::nanf(""), 0.0f, 4}}) {
        try {
            trimmedMeanAbsDiff(samples, 1, rows, upper, lower, out);
            ADD_FAILURE() << upper << " " << lower << " " << samples;
        } catch (const MatrixError& e) {
            EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
        }
    }
    EXPECT_EQ(out[0], 42.0f);
    // The matrix form reads the matrix's rows.
    const Matrix<double> m(1, 4, row, 4);
    trimmedMeanAbsDiff(m, 0.0f, 0.0f, out);
    EXPECT_FLOAT_EQ(out[0], 7.0f / 3.0f);
}

TEST(SortAscending, SortsShortAndLongArraysWithNaNLast) {
    double two[2] = {3, -1};
    sortAscending(two, 2);
    EXPECT_EQ(two[0], -1);
    EXPECT_EQ(two[1], 3);
    // Every length around the merge widths, with ties and infinities, gives
    // what std::sort gives.
    std::mt19937 random(7);
    std::normal_distribution<double> normal(0, 10);
    for (const int n : {3, 4, 5, 7, 8, 9, 31, 63, 64, 65, 100, 511, 512, 513}) {
        std::vector<double> v(static_cast<size_t>(n));
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = i % 13 == 5 ? INFINITY : i % 5 == 0 ? std::floor(normal(random)) : normal(random);
        std::vector<double> expected = v;
        std::sort(expected.begin(), expected.end());
        sortAscending(v.data(), n);
        EXPECT_EQ(v, expected) << n;
    }
    for (const int n : {15000, 40000}) {
        std::vector<double> v(static_cast<size_t>(n));
        std::mt19937 engine(static_cast<unsigned>(n));
        std::uniform_real_distribution<double> uniform(-1e3, 1e3);
        for (double& x : v)
            x = uniform(engine);
        v[5] = NAN_D;
        v[100] = NAN_D;
        sortAscending(v.data(), n);
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end() - 2)) << n;
        EXPECT_TRUE(std::isnan(v[n - 1]) && std::isnan(v[n - 2]));
    }
}

TEST(WeightedRing, WeightsFallLinearlyAndFilledSlotsAddUp) {
    WeightedRing ring(10, 1);
    ASSERT_EQ(ring.length(), 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ(ring.weights()[k], 0.2f - 0.02f * k);
    EXPECT_FLOAT_EQ(ring.push(1, 1), 0.2f);
    float last = 0;
    for (int i = 1; i < 10; ++i)
        last = ring.push(1, 1);
    EXPECT_NEAR(last, 1.1f, 1e-5);
    // Pushes within one step replace the newest slot.
    EXPECT_NEAR(ring.push(3, 0), 1.1f + 2 * 0.2f, 1e-5);
}

TEST(WeightedRing, SkippedStepsAreFilledWithThePreviousValue) {
    WeightedRing ring(10, 1);
    ring.push(5, 1);
    // Three steps later: the two steps between hold 5, the newest 1, and no
    // slot keeps a value from a lap ago.
    const float average = ring.push(1, 3);
    EXPECT_NEAR(average, 1 * 0.2f + 5 * (0.18f + 0.16f + 0.14f), 1e-5);
    for (int i = 0; i < 8; ++i)
        ring.push(1, 1);
    EXPECT_NEAR(ring.push(1, 1), 1.1f, 1e-5) << "the fives have left the ring";
    // A gap of many laps fills the whole ring with the previous value.
    EXPECT_NEAR(ring.push(2, 1e9f), 2 * 0.2f + 1 * 0.9f, 1e-5);
}

TEST(WeightedRing, ClearEmptiesTheSlotsButKeepsThePositionAndPreviousValue) {
    WeightedRing ring(10, 1);
    for (int i = 0; i < 10; ++i)
        ring.push(1, 1);
    ring.push(4, 0.5f); // half a step on: the newest slot again
    ring.clear();
    // Still within that step: only the new value counts.
    EXPECT_NEAR(ring.push(3, 0.25f), 3 * 0.2f, 1e-6);
    // Two steps on: the skipped slot takes the previous value (3).
    EXPECT_NEAR(ring.push(5, 2), 5 * 0.2f + 3 * 0.18f + 3 * 0.16f, 1e-5);
}

TEST(WeightedRing, NoSlotOrBadTimeStoresNothing) {
    WeightedRing empty(0.5f, 1);
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.push(4, 1), 0.0f);
    WeightedRing ring(4, 1);
    ring.push(2, 1);
    const float before = ring.push(2, 0);
    EXPECT_EQ(ring.push(100, -1), before);
    EXPECT_EQ(ring.push(100, std::nanf("")), before);
    EXPECT_EQ(ring.push(100, INFINITY), before);
}

std::vector<ZuvVariant> histogramList(float mean, float variance, int count, int clamp,
                                      int maximum = 100000) {
    return {ZuvVariant(mean), ZuvVariant(variance), ZuvVariant(count), ZuvVariant(0.0f),   ZuvVariant(0.0f),
            ZuvVariant(1.0f), ZuvVariant(1.0f),     ZuvVariant(clamp), ZuvVariant(maximum)};
}

TEST(GaussianHistogram, BinsHoldTheNormalCountsAndSaveHandsOutTheLimits) {
    GaussianHistogram h(histogramList(10, 4, 10000, 0));
    EXPECT_FLOAT_EQ(h.lowerEdge(), 5);
    EXPECT_FLOAT_EQ(h.upperEdge(), 15);
    EXPECT_NEAR(h.count(), 9876, 60) << "the bins cover +-2.5 sd";
    EXPECT_EQ(h.count(), std::accumulate(h.bins.begin(), h.bins.end(), 0));
    EXPECT_EQ(h.bins[49], h.bins[50]);
    EXPECT_GT(h.bins[50], h.bins[80]);
    std::vector<ZuvVariant> saved;
    h.save(saved);
    ASSERT_EQ(saved.size(), 9u);
    EXPECT_FLOAT_EQ(saved[3].toFloat(), 12);
    EXPECT_FLOAT_EQ(saved[4].toFloat(), 8);
    EXPECT_EQ(saved[2].type(), ZuvVariant::Type::Int);
    // Clamped at zero the edges and the lower limit stay at 0 or above.
    GaussianHistogram clamped(histogramList(1, 4, 1000, 1));
    EXPECT_EQ(clamped.lowerEdge(), 0);
    clamped.save(saved);
    EXPECT_EQ(saved[4].toFloat(), 0.0f);
}

TEST(GaussianHistogram, UpdateMovesTowardsTheObservations) {
    GaussianHistogram h(histogramList(10, 4, 100, 0));
    std::fill(h.bins.begin(), h.bins.end(), 0);
    // A thousand observations near 13: mean moves three quarters of the way.
    const int bin = static_cast<int>((13 - h.lowerEdge()) / h.binWidth());
    h.bins[static_cast<size_t>(bin)] = 500;
    h.bins[static_cast<size_t>(bin + 1)] = 500;
    float upper = 0, lower = 0;
    h.update(upper, lower);
    EXPECT_NEAR(h.mean(), 0.75 * 13 + 0.25 * 10, 0.1);
    EXPECT_LT(h.variance(), 4.0f);
    EXPECT_NEAR(upper, h.mean() + std::sqrt(h.variance()), 1e-4);
    EXPECT_NEAR(lower, h.mean() - std::sqrt(h.variance()), 1e-4);
    // One observation is too few: mean and variance stay.
    const float mean = h.mean(), variance = h.variance();
    std::fill(h.bins.begin(), h.bins.end(), 0);
    h.bins[10] = 1;
    h.update(upper, lower);
    EXPECT_EQ(h.mean(), mean);
    EXPECT_EQ(h.variance(), variance);
}

TEST(GaussianHistogram, BadListsAreRefused) {
    const float nan = std::nanf("");
    const std::vector<std::vector<ZuvVariant>> lists = {
        histogramList(nan, 4, 100, 0),    histogramList(10, 0, 100, 0),
        histogramList(10, -1, 100, 0),    histogramList(10, 4, -5, 0),
        histogramList(10, 4, 100, 0, -1), {ZuvVariant(1.0f), ZuvVariant(1.0f)}};
    for (const auto& list : lists) {
        try {
            GaussianHistogram h(list);
            ADD_FAILURE() << "accepted";
        } catch (const MatrixError& e) {
            EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
        }
    }
    auto factorless = histogramList(10, 4, 100, 0);
    factorless[6] = ZuvVariant(0.0f);
    EXPECT_THROW(GaussianHistogram h(factorless), MatrixError);
    auto text = histogramList(10, 4, 100, 0);
    text[3] = ZuvVariant(std::string("x"));
    EXPECT_THROW(GaussianHistogram h(text), MatrixError);
    // A huge count saturates instead of overflowing.
    GaussianHistogram big(histogramList(10, 4, 2147483647, 0, 2147483647));
    EXPECT_GT(big.count(), 0);
}

TEST(Normpdf, DensityAndItsRefusalsGoToTheLog) {
    double out = -1;
    normpdf(0, 0, 1, out);
    EXPECT_NEAR(out, 0.398942280401, 1e-12);
    normpdf(3, 1, 2, out);
    EXPECT_NEAR(out, 0.120985362259, 1e-12);
    std::string log = ZuvTest::logged([&] { normpdf(0, 0, 0, out); });
    EXPECT_EQ(out, 0.0);
    EXPECT_NE(log.find("normpdf() : SIGMA must be positive definite."), std::string::npos) << log;

    const double xs[3] = {0, 1, 2}, mus[3] = {0, 0, 0}, sigmas[3] = {1, 1, -1};
    Matrix<double> result;
    log = ZuvTest::logged([&] {
        normpdf(Matrix<double>(1, 3, xs, 3), Matrix<double>(1, 3, mus, 3), Matrix<double>(1, 3, sigmas, 3),
                result);
    });
    ASSERT_EQ(result.cols(), 3u);
    EXPECT_NEAR(result(0, 1), 0.241970724519, 1e-12);
    EXPECT_EQ(result(0, 2), 0.0);
    log = ZuvTest::logged([&] {
        normpdf(Matrix<double>(1, 3, xs, 3), Matrix<double>(3, 1, mus, 3), Matrix<double>(1, 3, sigmas, 3),
                result);
    });
    EXPECT_TRUE(result.isEmpty());
    EXPECT_NE(log.find("normpdf() : wrong arguments, dimensions of inputs do not match."), std::string::npos);
}

} // namespace
