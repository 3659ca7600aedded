#include "detection/facior/ClassMixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zuvion;

namespace {

const double PI = 3.14159265358979323846;

double normal1(double x, double mean, double variance) {
    return std::exp(-0.5 * (x - mean) * (x - mean) / variance) / std::sqrt(2 * PI * variance);
}

Matrix<double> row(std::initializer_list<double> values) {
    return Matrix<double>(1, static_cast<unsigned>(values.size()), values.begin(),
                          static_cast<unsigned>(values.size()));
}

// Two one-dimensional classes: a mixture of N(0, 1) and N(4, 0.25) weighted
// 0.3 / 0.7, and a single N(-2, 2).
struct OneDimensional {
    std::vector<Matrix<double>> weights = {row({0.3, 0.7}), row({1.0})};
    std::vector<Matrix<double>> means = {row({0.0, 4.0}), row({-2.0})};
    std::vector<std::vector<Matrix<double>>> covariances = {{row({1.0}), row({0.25})}, {row({2.0})}};
};

} // namespace

TEST(ScoreClassMixtures, LikelihoodsReferencesAndPosteriorsWithTheRejectShare) {
    const OneDimensional c;
    Matrix<double> out;
    scoreClassMixtures(row({1.0}), out, c.weights, c.means, c.covariances, 0.5);
    ASSERT_EQ(out.rows(), 3u);
    ASSERT_EQ(out.cols(), 2u);
    const double l0 = 0.3 * normal1(1, 0, 1) + 0.7 * normal1(1, 4, 0.25), l1 = normal1(1, -2, 2);
    const double r0 = 0.3 * normal1(0, 0, 1) + 0.7 * normal1(4, 4, 0.25), r1 = normal1(-2, -2, 2);
    EXPECT_NEAR(out(0, 0), l0, 1e-15);
    EXPECT_NEAR(out(0, 1), l1, 1e-15);
    EXPECT_NEAR(out(1, 0), r0, 1e-15);
    EXPECT_NEAR(out(1, 1), r1, 1e-15);
    const double reject = std::min(r0, r1) * 0.5, total = l0 + l1 + reject;
    EXPECT_NEAR(out(2, 0), l0 / total, 1e-14);
    EXPECT_NEAR(out(2, 1), l1 / total, 1e-14);
    EXPECT_NEAR(out(2, 0) + out(2, 1), 1.0 - reject / total, 1e-14);

    // The prepared set gives the same numbers, its reference row once for all.
    const ClassMixtures prepared(c.weights, c.means, c.covariances);
    Matrix<double> again;
    prepared.score(row({1.0}), again, 0.5);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(again[i], out[i]) << i;
    EXPECT_EQ(prepared.referenceDensities()(0, 1), out(1, 1));
}

TEST(ScoreClassMixtures, FourClassesInThreeDimensions) {
    // Class c has its single component at (c, 0, 0) with an identity covariance.
    std::vector<Matrix<double>> weights, means;
    std::vector<std::vector<Matrix<double>>> covariances;
    for (int c = 0; c < 4; ++c) {
        weights.push_back(row({1.0}));
        Matrix<double> mean(3, 1);
        mean(0, 0) = c;
        means.push_back(mean);
        covariances.push_back({eye(3)});
    }
    Matrix<double> out;
    scoreClassMixtures(row({2.0, 0.0, 0.0}), out, weights, means, covariances, 0.01);
    ASSERT_EQ(out.rows(), 3u);
    ASSERT_EQ(out.cols(), 4u);
    const double peak = std::pow(2 * PI, -1.5);
    double sum = 0.0, total = 0.0;
    for (unsigned c = 0; c < 4; ++c) {
        EXPECT_NEAR(out(1, c), peak, 1e-15);
        EXPECT_NEAR(out(0, c), peak * std::exp(-0.5 * (2.0 - c) * (2.0 - c)), 1e-15);
        sum += out(2, c);
        total += out(0, c);
    }
    EXPECT_GT(out(2, 2), out(2, 1));
    EXPECT_NEAR(sum, 1.0 - 0.01 * peak / (total + 0.01 * peak), 1e-14);
}

TEST(ScoreClassMixtures, AZeroCovarianceIsScoredAsTheSmallestSpread) {
    const double eps = 2.220446049250313e-16;
    const std::vector<Matrix<double>> weights = {row({1.0})}, means = {Matrix<double>(2, 1)};
    Matrix<double> zeroScores, epsScores;
    scoreClassMixtures(row({0.0, 0.0}), zeroScores, weights, means, {{zeros(2, 2)}}, 0.0);
    scoreClassMixtures(row({0.0, 0.0}), epsScores, weights, means, {{eye(2) * eps}}, 0.0);
    EXPECT_EQ(zeroScores(0, 0), epsScores(0, 0));
    EXPECT_NEAR(zeroScores(1, 0) * 2 * PI * eps, 1.0, 1e-12);
    // In one dimension that is the all-eps matrix itself. (A sample of 0 would
    // be the empty matrix.)
    scoreClassMixtures(row({1e-12}), zeroScores, weights, {Matrix<double>(1, 1)}, {{Matrix<double>(1, 1)}},
                       0.0);
    EXPECT_NEAR(zeroScores(1, 0) * std::sqrt(2 * PI * eps), 1.0, 1e-12);
}

TEST(ScoreClassMixtures, EmptyInputsGiveTheEmptyOutput) {
    const OneDimensional c;
    Matrix<double> out = ones(3, 2);
    scoreClassMixtures(Matrix<double>(), out, c.weights, c.means, c.covariances, 0.1);
    EXPECT_TRUE(out.isEmpty());
    out = ones(3, 2);
    scoreClassMixtures(row({1.0}), out, {}, c.means, c.covariances, 0.1);
    EXPECT_TRUE(out.isEmpty());
    out = ones(3, 2);
    scoreClassMixtures(row({1.0}), out, c.weights, {}, c.covariances, 0.1);
    EXPECT_TRUE(out.isEmpty());
    out = ones(3, 2);
    scoreClassMixtures(row({1.0}), out, c.weights, c.means, {}, 0.1);
    EXPECT_TRUE(out.isEmpty());
}

TEST(ScoreClassMixtures, MismatchedShapesAreSizeErrors) {
    const OneDimensional c;
    Matrix<double> out;
    const auto kindOf = [&](auto call) {
        try {
            call();
        } catch (const MatrixError& e) {
            return e.kind();
        }
        return 0;
    };
    // A covariance of another shape fails the test against the zero matrix.
    std::vector<std::vector<Matrix<double>>> covariances = c.covariances;
    covariances[1][0] = eye(2);
    EXPECT_EQ(kindOf([&] { scoreClassMixtures(row({1.0}), out, c.weights, c.means, covariances, 0.1); }),
              MATRIX_SIZE_ERROR);
    std::vector<Matrix<double>> means = c.means;
    means[0] = row({0.0});
    EXPECT_EQ(kindOf([&] { scoreClassMixtures(row({1.0}), out, c.weights, means, c.covariances, 0.1); }),
              MATRIX_SIZE_ERROR);
    EXPECT_EQ(kindOf([&] {
                  scoreClassMixtures(row({1.0, 2.0}), out, c.weights, c.means, c.covariances, 0.1);
              }),
              MATRIX_SIZE_ERROR);
    // A covariance without a Cholesky factor.
    covariances = c.covariances;
    covariances[1][0] = row({-1.0});
    EXPECT_EQ(kindOf([&] { scoreClassMixtures(row({1.0}), out, c.weights, c.means, covariances, 0.1); }),
              MATRIX_PARAMETERS_ERROR);
}
