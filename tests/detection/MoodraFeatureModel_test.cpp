#include "detection/EngagementDetectionG2.h"
#include "detection/FrustrationDetection.h"
#include "detection/MoodraFeatureModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

const double PI = 3.14159265358979323846;

Matrix<double> table(const std::vector<std::vector<double>>& rows) {
    Matrix<double> t(static_cast<unsigned int>(rows.size()), static_cast<unsigned int>(rows[0].size()));
    for (unsigned int r = 0; r < t.rows(); ++r)
        for (unsigned int c = 0; c < t.cols(); ++c)
            t(r, c) = rows[r][c];
    return t;
}

Matrix<double> rows(const std::vector<std::vector<double>>& values) {
    return table(values);
}

// A window of sines, one frequency (Hz, 0 for none) per row, at 128 a second.
Matrix<double> sines(const std::vector<double>& hz, unsigned int n = 256) {
    Matrix<double> w(static_cast<unsigned int>(hz.size()), n);
    for (unsigned int r = 0; r < w.rows(); ++r)
        for (unsigned int c = 0; c < n; ++c)
            w(r, c) =
                10 * std::sin(2 * PI * hz[r] * c / 128.0 + 0.3 * r) + 0.01 * std::sin(0.37 * c * (r + 1));
    return w;
}

const Matrix<double> OFF;

MoodraFeatureModel group1(const std::vector<std::vector<double>>& t) {
    return MoodraFeatureModel(table(t), OFF, OFF, OFF);
}

std::vector<double> values(const Matrix<double>& row) {
    return std::vector<double>(&row(0, 0), &row(0, 0) + row.size());
}

void expectRefused(const std::function<void()>& body, const std::string& what) {
    try {
        body();
        ADD_FAILURE() << what << " was accepted";
    } catch (const MatrixError& e) {
        EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR) << what;
    }
}

} // namespace

TEST(MoodraFeatureModel, GroupsOffGiveNothingAndEachGroupGivesItsFeatures) {
    EXPECT_TRUE(MoodraFeatureModel(OFF, OFF, OFF, OFF).evaluate(sines({10, 10})).isEmpty());

    const MoodraFeatureModel engagement(OFF, OFF, OFF, EngagementDetectionG2::featureTable());
    const Matrix<double> f = engagement.evaluate(sines(std::vector<double>(14, 10)));
    EXPECT_EQ(f.rows(), 1u);
    EXPECT_EQ(f.cols(), 19u);
    EXPECT_EQ(engagement.featureCount(), 19);

    const MoodraFeatureModel frustration(
        FrustrationDetection::featureTable(1), FrustrationDetection::featureTable(2),
        FrustrationDetection::featureTable(3), FrustrationDetection::featureTable(4));
    EXPECT_EQ(frustration.evaluate(sines(std::vector<double>(14, 12))).cols(), 32u);
}

TEST(MoodraFeatureModel, ShapeMeasureLeavesTheLastPositionOut) {
    // Kind 3 with lag 2 over 256 samples has 251 values (not 252): a spike on
    // the next-to-last sample is the c of the last position used, a spike on
    // the last sample is used by none. The mean (type 3) shows which.
    const MoodraFeatureModel model = group1({{2, 1, 3, 0, 3, 0}});
    Matrix<double> window(1, 256);
    window(0, 254) = 1;
    EXPECT_NEAR(model.evaluate(window)(0, 0), -1000.0 / 251, 1e-9);
    window(0, 254) = 0;
    window(0, 255) = 1;
    EXPECT_EQ(model.evaluate(window)(0, 0), 0.0);
}

TEST(MoodraFeatureModel, ShapeKindsAndStatisticsOnSmallRows) {
    // Kind 3, lag 1 on 0 1 0 1 0 1: m = 3 values 2, -2, 2 (the position i = 3
    // is not used), sorted -2, 2, 2.
    const Matrix<double> alternating = rows({{0, 1, 0, 1, 0, 1}});
    struct Case {
        int type;
        double level, expected;
    };
    for (const Case& c : {Case{1, 0, -2000}, Case{2, 0, 2000}, Case{3, 0, 2000.0 / 3}, Case{4, 0, -3000},
                          Case{5, 0, 3000}, Case{0, 1.0, 2000}, Case{0, 0.34, -2000}}) {
        const double f = group1({{1, 1, 3, c.level, double(c.type), 0}}).evaluate(alternating)(0, 0);
        EXPECT_NEAR(f, c.expected, 1e-9) << "type " << c.type;
    }
    // Kind 2 with lag 1 gives (a - b) / 2; these rows give 1 .. 5, whose
    // low-half mean is (1 + 2) / 2 in group 1.
    const Matrix<double> ramp = rows({{0, -2, -6, -12, -20, -30, 0, 0}});
    EXPECT_NEAR(group1({{1, 1, 2, 0, 1, 0}}).evaluate(ramp)(0, 0), 1500, 1e-9);
}

TEST(MoodraFeatureModel, PairHalvesAreDividedByHalfTheCount) {
    // |row 1 - row 2| = 1 .. 5: group 2's low half is (1 + 2) / 2.5.
    const Matrix<double> window = rows({{1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}});
    EXPECT_NEAR(MoodraFeatureModel(OFF, table({{1, 2, 0, 1}}), OFF, OFF).evaluate(window)(0, 0), 1200, 1e-9);
    EXPECT_NEAR(MoodraFeatureModel(OFF, table({{1, 2, 0, 2}}), OFF, OFF).evaluate(window)(0, 0), 4800, 1e-9);
    // A triple sums its three pairwise distances: 1..5 twice and 0.
    EXPECT_NEAR(MoodraFeatureModel(OFF, OFF, table({{1, 2, 2, 0, 3}}), OFF).evaluate(window)(0, 0), 6000,
                1e-9);
}

TEST(MoodraFeatureModel, RowsThatDifferOnlyInTheLevelFormOneRun) {
    Matrix<double> window = sines({7, 19});
    const std::vector<double> run =
        values(group1({{3, 1, 1, 0.9, 0, 0}, {3, 1, 1, 0.65, 0, 0}}).evaluate(window));
    ASSERT_EQ(run.size(), 2u);
    EXPECT_GT(run[0], run[1]); // the 90 % level, then the 65 % one
    const std::vector<double> apart =
        values(group1({{3, 1, 1, 0.9, 0, 0}, {3, 2, 1, 0.5, 0, 0}, {3, 1, 1, 0.65, 0, 0}}).evaluate(window));
    ASSERT_EQ(apart.size(), 3u);
    EXPECT_EQ(apart[0], run[0]);
    EXPECT_EQ(apart[2], run[1]);
}

TEST(MoodraFeatureModel, BandPowerFollowsTheToneAndTheIndexRuleAsWritten) {
    // 8.5 Hz lies in 6-9 Hz (bins 12 .. 18 of 0.5 Hz), 11.5 Hz does not.
    const MoodraFeatureModel ascending(OFF, OFF, OFF, table({{1, 6, 9, 2}, {2, 6, 9, 2}, {2, 10, 13, 2}}));
    const std::vector<double> f = values(ascending.evaluate(sines({8.5, 11.5})));
    EXPECT_GT(f[0], f[1] + 20); // decibels
    EXPECT_GT(f[2], f[1] + 20);
    // Listed out of order, a row reads the band at its count of distinct
    // bands so far: the first row (10-13 Hz) reads 6-9 Hz, the second row
    // (6-9 Hz) reads 10-13 Hz.
    const MoodraFeatureModel descending(OFF, OFF, OFF, table({{1, 10, 13, 2}, {1, 6, 9, 2}}));
    const std::vector<double> g = values(descending.evaluate(sines({11.5})));
    const std::vector<double> h = values(
        MoodraFeatureModel(OFF, OFF, OFF, table({{1, 6, 9, 2}, {1, 10, 13, 2}})).evaluate(sines({11.5})));
    EXPECT_EQ(g, h);
}

TEST(MoodraFeatureModel, TablesAndWindowsOutsideTheLimitsAreRefused) {
    expectRefused([] { group1({{1, 1, 4, 0.5, 0, 0}}); }, "measure kind 4");
    expectRefused([] { group1({{1, 1, 1, 0.5, 6, 0}}); }, "statistic type 6");
    expectRefused([] { group1({{-1, 1, 1, 0.5, 0, 0}}); }, "a negative lag");
    expectRefused([] { group1({{1, 0, 1, 0.5, 0, 0}}); }, "channel 0");
    expectRefused([] { group1({{1, 1, 1, NAN, 0, 0}}); }, "a NaN level");
    expectRefused([] { MoodraFeatureModel(OFF, OFF, OFF, table({{1, 60, 64, 2}})); }, "a band at 64 Hz");
    expectRefused([] { MoodraFeatureModel(OFF, OFF, OFF, table({{1, 9, 6, 2}})); }, "a band upside down");
    expectRefused([] { MoodraFeatureModel(OFF, table({{1, 2, 0.5}}), OFF, OFF); }, "a three-column group 2");

    const Matrix<double> two = sines({10, 10}, 16);
    expectRefused([&] { group1({{1, 3, 1, 0.5, 1, 0}}).evaluate(two); }, "channel 3 of two rows");
    expectRefused([&] { group1({{8, 1, 1, 0.5, 1, 0}}).evaluate(two); }, "lag 8 on 16 samples");
    expectRefused([&] { group1({{1, 1, 1, 0.01, 0, 0}}).evaluate(two); }, "a level below the first position");
    expectRefused(
        [&] {
            MoodraFeatureModel(OFF, OFF, table({{1, 2, 3, 0, 1}}), OFF).evaluate(two);
        },
        "a triple beyond the rows");
    expectRefused(
        [&] {
            MoodraFeatureModel(OFF, OFF, OFF, table({{1, 6, 9, 2}})).evaluate(sines({10}, 1));
        },
        "a spectrum of one sample");
}
