#include "detection/facior/FaciorDetectorUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

Matrix<double> rowsOf(const std::vector<std::vector<double>>& rows) {
    Matrix<double> m(static_cast<unsigned>(rows.size()), static_cast<unsigned>(rows[0].size()));
    for (unsigned r = 0; r < m.rows(); ++r)
        for (unsigned c = 0; c < m.cols(); ++c)
            m(r, c) = rows[r][c];
    return m;
}

std::vector<double> rowOf(const Matrix<double>& m, unsigned r) {
    return std::vector<double>(&m(r, 0), &m(r, 0) + m.cols());
}

TEST(Interpolator2x, JoinsEachEpochToThePreviousOne) {
    Interpolator2x twice(2);
    Matrix<double> out(2, 6);
    int guard = 1;
    twice.process(guard, rowsOf({{1, 2, 3}, {-2, -4, -6}}), out);
    EXPECT_EQ(guard, 0);
    EXPECT_THROW(twice.process(guard, rowsOf({{9, 9, 9}, {9, 9, 9}}), out), std::runtime_error)
        << "the guard left at 0 refuses a second call";
    EXPECT_EQ(rowOf(out, 0), (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3}))
        << "the first epoch starts from 0";
    EXPECT_EQ(rowOf(out, 1), (std::vector<double>{-1, -2, -3, -4, -5, -6}));

    guard = 1;
    twice.process(guard, rowsOf({{5, 5, 5}, {0, 0, 0}}), out);
    EXPECT_EQ(rowOf(out, 0), (std::vector<double>{4, 5, 5, 5, 5, 5}))
        << "joined to the 3 that ended the epoch";
    EXPECT_EQ(rowOf(out, 1), (std::vector<double>{-3, 0, 0, 0, 0, 0}));

    // Fewer rows than remembered: only those rows are filled and remembered;
    // a wider output keeps its own stride.
    Matrix<double> wide(2, 8);
    guard = 1;
    twice.process(guard, rowsOf({{7, 9}}), wide);
    EXPECT_EQ(rowOf(wide, 0), (std::vector<double>{6, 7, 8, 9, 0, 0, 0, 0}));
    EXPECT_EQ(rowOf(wide, 1), std::vector<double>(8, 0.0));
}

TEST(Interpolator2x, RefusesBeforeWritingAnything) {
    Interpolator2x twice(1);
    const Matrix<double> in = rowsOf({{1, 2}});
    Matrix<double> out(1, 4);
    out(0, 0) = 42;

    int guard = 0;
    try {
        twice.process(guard, in, out);
        ADD_FAILURE() << "a guard of 0 must be refused";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Recusive calling not supported\n");
    }
    EXPECT_EQ(out(0, 0), 42);

    // More rows than remembered; an output too narrow; an output with fewer
    // rows than the input.
    Interpolator2x pair(2);
    struct Case {
        Interpolator2x* interpolator;
        Matrix<double> in, out;
    };
    const Case refused[] = {{&twice, rowsOf({{1, 2}, {3, 4}}), Matrix<double>(2, 4)},
                            {&twice, in, Matrix<double>(1, 3)},
                            {&pair, rowsOf({{1, 2}, {3, 4}}), Matrix<double>(1, 4)}};
    for (Case c : refused) {
        guard = 1;
        c.out(0, 0) = 42;
        EXPECT_THROW(c.interpolator->process(guard, c.in, c.out), std::invalid_argument);
        EXPECT_EQ(guard, 1);
        EXPECT_EQ(c.out(0, 0), 42);
    }
    // Nothing was remembered by the refused calls.
    guard = 1;
    twice.process(guard, in, out);
    EXPECT_EQ(out(0, 0), 0.5);
}

TEST(SensitivityMapping, ClampsOnTheWayToAThreshold) {
    struct Case {
        float sensitivity, expected;
    };
    for (const Case c : {Case{500, 100}, Case{1000, 60}, Case{0, 140}, Case{2000, 60}, Case{-5, 140}}) {
        float threshold = -1;
        EXPECT_EQ(sensitivityToThreshold(threshold, c.sensitivity, 60, 140), &threshold);
        EXPECT_FLOAT_EQ(threshold, c.expected) << c.sensitivity;
    }
    // A falling range works the same way (correlation thresholds).
    float correlation = 0;
    sensitivityToThreshold(correlation, 500, -0.2f, -0.3f);
    EXPECT_FLOAT_EQ(correlation, -0.25f);
}

TEST(SensitivityMapping, InverseIsNotClamped) {
    float sensitivity = 0;
    thresholdToSensitivity(100, sensitivity, 60, 140);
    EXPECT_FLOAT_EQ(sensitivity, 500);
    thresholdToSensitivity(40, sensitivity, 60, 140);
    EXPECT_FLOAT_EQ(sensitivity, 1250);
    thresholdToSensitivity(150, sensitivity, 60, 140);
    EXPECT_FLOAT_EQ(sensitivity, -125);
    thresholdToSensitivity(100, sensitivity, 80, 80);
    EXPECT_FALSE(std::isfinite(sensitivity)) << "equal ends";
}

TEST(SensitivityMapping, PairsMoveTheSecondAsAMultipleOfTheFirst) {
    float first = 0, second = 0;
    sensitivityToThresholdPair(first, second, 1000, 50, 10, 30, 0.5f, 1.5f);
    EXPECT_FLOAT_EQ(first, 10);
    EXPECT_FLOAT_EQ(second, 10);
    sensitivityToThresholdPair(first, second, 1000, 0, 10, 30, 0.5f, 1.5f);
    EXPECT_FLOAT_EQ(second, 5);
    sensitivityToThresholdPair(first, second, -1, 250, 10, 30, 0.5f, 1.5f);
    EXPECT_FLOAT_EQ(first, 30) << "sensitivity clamped to 0";
    EXPECT_FLOAT_EQ(second, 45) << "ratio clamped to 100";

    float sensitivity = 0, ratio = 0;
    thresholdPairToSensitivity(10, 10, sensitivity, ratio, 10, 30, 0.5f, 1.5f);
    EXPECT_FLOAT_EQ(sensitivity, 1000);
    EXPECT_FLOAT_EQ(ratio, 50);
    thresholdPairToSensitivity(40, 80, sensitivity, ratio, 10, 30, 0.5f, 1.5f);
    EXPECT_FLOAT_EQ(sensitivity, -500) << "not clamped";
    EXPECT_FLOAT_EQ(ratio, 150);
    thresholdPairToSensitivity(0, 5, sensitivity, ratio, 10, 30, 0.5f, 1.5f);
    EXPECT_FALSE(std::isfinite(ratio)) << "a first threshold of 0";
}

TEST(SortFloats, AscendingOnEitherSideOfFifteenThousand) {
    std::vector<float> two = {2, 1};
    sortFloats(two.data(), 2);
    EXPECT_EQ(two, (std::vector<float>{1, 2}));
    std::vector<float> four = {3, 1, 2, 0.5f};
    sortFloats(four.data(), 4);
    EXPECT_EQ(four, (std::vector<float>{0.5f, 1, 2, 3}));

    std::vector<float> one = {7};
    sortFloats(one.data(), 1);
    sortFloats(one.data(), 0);
    EXPECT_EQ(one, std::vector<float>{7});
    std::vector<float> withNan = {std::nanf(""), 3, -1};
    sortFloats(withNan.data(), 3);
    EXPECT_EQ(withNan[0], -1);
    EXPECT_EQ(withNan[1], 3);
    EXPECT_TRUE(std::isnan(withNan[2]));

    std::mt19937 random(29);
    std::uniform_real_distribution<float> values(-1000, 1000);
    for (const int count : {14999, 15000, 15001}) {
        std::vector<float> v(static_cast<size_t>(count));
        for (float& x : v)
            x = std::round(values(random)); // repeats too
        std::vector<float> expected = v;
        std::sort(expected.begin(), expected.end());
        sortFloats(v.data(), count);
        EXPECT_EQ(v, expected) << count;
    }
}

} // namespace
