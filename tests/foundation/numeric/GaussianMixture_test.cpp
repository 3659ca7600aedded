#include "foundation/numeric/GaussianMixture.h"

#include "MatrixTestUtil.h"
#include "NumericOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace NumericOracle;
using ZuvTest::matrixError;

namespace {

Matrix<double> column(const Matrix<double>& m, unsigned c) {
    Matrix<double> out(1, m.rows());
    for (unsigned i = 0; i < m.rows(); ++i)
        out[i] = m(i, c);
    return out;
}

struct Fit {
    Matrix<double> weights, means;
    std::vector<Matrix<double>> covariances;
};

Fit fit(const Matrix<double>& X, unsigned k) {
    Fit f;
    fitGmm(X, k, f.weights, f.means, f.covariances, true);
    return f;
}

} // namespace

TEST(RegularizeCovariance, RaisesTheDiagonalUntilCholeskySucceeds) {
    double grown = 1.0;
    for (int i = 0; i < 70; ++i)
        grown *= 1.01;
    struct Case {
        Matrix<double> in, out;
        int repairs;
    };
    const Matrix<double> positive = spd(4, 9);
    const Case cases[] = {
        {make(2, 2, {1, 0, 0, -1}), make(2, 2, {2.01, 0, 0, 0.01}), 1},
        {make(2, 2, {1, 2, 2, 1}), make(2, 2, {grown, 2, 2, grown}), 70},
        {positive, positive, 0},
        // All zero: lifted by the floor itself.
        {Matrix<double>(2, 2), make(2, 2, {2.2204e-15, 0, 0, 2.2204e-15}), 1},
    };
    for (const auto& c : cases) {
        Matrix<double> out;
        int repairs = -1;
        regularizeCovariance(c.in, out, true, &repairs);
        EXPECT_EQ(repairs, c.repairs) << c.in;
        EXPECT_LT(maxDiff(out, c.out), 1e-14) << c.in;
    }
    Matrix<double> out;
    regularizeCovariance(make(2, 2, {1, 0, 0, -1}), out, true, nullptr);
    EXPECT_LT(maxDiff(out, make(2, 2, {2.01, 0, 0, 0.01})), 1e-15);
}

TEST(RegularizeCovariance, RefusesWhatNoRepairCanFixInsteadOfLooping) {
    Matrix<double> out;
    const MatrixError nan = matrixError([&] {
        regularizeCovariance(make(2, 2, {1, NAN, NAN, 1}), out, true, nullptr);
    });
    EXPECT_EQ(nan.kind(), MATRIX_PARAMETERS_ERROR);
    EXPECT_EQ(matrixError([&] { regularizeCovariance(make(1, 1, {INFINITY}), out, true, nullptr); }).kind(),
              MATRIX_PARAMETERS_ERROR);
    // The diagonal would have to grow past twice the largest double.
    const double big = -1e308;
    const MatrixError overflow = matrixError([&] {
        regularizeCovariance(make(3, 3, {1, big, big, big, 1, big, big, big, 1}), out, true, nullptr);
    });
    EXPECT_EQ(overflow.kind(), MATRIX_PARAMETERS_ERROR);
    EXPECT_EQ(matrixError([&] { regularizeCovariance(Matrix<double>(2, 3), out, true, nullptr); }).kind(),
              MATRIX_SIZE_ERROR);
}

// With one component, every row belongs to it: the fit is the sample mean and
// the covariance by n, while n is above half the free parameters (67.5 for
// d = 15). At or below it the component dies in its first sweep and is kept
// with only the diagonal of its covariance.
TEST(FitGmm, OneComponentIsTheSampleMeanAndCovariance) {
    for (unsigned n : {68u, 67u}) {
        // At this tiny scale every density dwarfs the likelihood floor, so each
        // row's responsibility is exactly 1 from the first sweep on.
        Matrix<double> X = gaussian(n, 15, 100 + n, 1e-12);
        for (unsigned i = 0; i < n; ++i)
            X(i, 3) += 2.0 * X(i, 0); // correlated, so the diagonal case shows
        const Fit f = fit(X, 1);
        expectShape(f.weights, 1, 1);
        EXPECT_EQ(f.weights[0], 1.0);
        expectShape(f.means, 15, 1);
        EXPECT_LT(maxDiff(column(f.means, 0), means(X)), 1e-25) << n;
        ASSERT_EQ(f.covariances.size(), 1u);
        Matrix<double> expected = covarianceByN(X);
        if (n == 67)
            for (unsigned a = 0; a < 15; ++a)
                for (unsigned b = 0; b < 15; ++b)
                    if (a != b)
                        expected(a, b) = 0.0;
        EXPECT_LT(maxDiff(f.covariances[0], expected), 1e-36) << n;
        if (n == 68) {
            EXPECT_GT(f.covariances[0](3, 0), 1e-24);
        }
    }
}

// Two starts, one in each cluster: the two-component stage describes the data
// far better than the one-component stage that follows it, so it is kept.
TEST(FitGmm, FindsTwoSeparatedClusters) {
    const unsigned n = 400;
    const Matrix<double> noise = gaussian(n, 2, 5, 0.5);
    Matrix<double> X(n, 2);
    for (unsigned i = 0; i < n; ++i) {
        const bool second = i % 4 == 1; // a quarter in the second cluster, row 1 first
        X(i, 0) = noise(i, 0) + (second ? 6.0 : 0.0);
        X(i, 1) = noise(i, 1) + (second ? -4.0 : 1.0);
    }
    const Fit f = fit(X, 2);
    ASSERT_EQ(f.weights.rows(), 2u);
    ASSERT_EQ(f.covariances.size(), 2u);
    const unsigned big = f.weights[0] > f.weights[1] ? 0 : 1, small = 1 - big;
    EXPECT_NEAR(f.weights[big], 0.75, 0.01);
    EXPECT_NEAR(f.weights[small], 0.25, 0.01);
    EXPECT_NEAR(f.means(0, big), 0.0, 0.1);
    EXPECT_NEAR(f.means(1, big), 1.0, 0.1);
    EXPECT_NEAR(f.means(0, small), 6.0, 0.15);
    EXPECT_NEAR(f.means(1, small), -4.0, 0.15);
    for (const auto& c : f.covariances) {
        EXPECT_NEAR(c(0, 0), 0.25, 0.06);
        EXPECT_NEAR(c(1, 1), 0.25, 0.06);
        EXPECT_NEAR(c(0, 1), 0.0, 0.05);
    }
}

TEST(FitGmm, MoreStartsThanRowsUsesOnePerRow) {
    const Matrix<double> X = make(3, 1, {0.0, 0.1, 5.0});
    const Fit f = fit(X, 5);
    ASSERT_GE(f.weights.rows(), 1u);
    ASSERT_LE(f.weights.rows(), 3u);
    double total = 0.0;
    for (unsigned c = 0; c < f.weights.rows(); ++c) {
        EXPECT_GT(f.weights[c], 0.0);
        total += f.weights[c];
    }
    EXPECT_NEAR(total, 1.0, 1e-12);
    EXPECT_EQ(f.covariances.size(), f.weights.rows());
    expectShape(f.means, 1, f.weights.rows());
}

TEST(FitGmm, EmptyInputAndTheUnavailableRoute) {
    Fit f;
    f.weights = ones(2, 1);
    f.covariances.push_back(ones(2, 2));
    fitGmm(emptyMatrix(), 2, f.weights, f.means, f.covariances, true);
    EXPECT_TRUE(f.weights.isEmpty());
    EXPECT_TRUE(f.means.isEmpty());
    EXPECT_TRUE(f.covariances.empty());

    try {
        fitGmm(random(10, 2, 1), 1, f.weights, f.means, f.covariances, false);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "chol_newmat has not been implemented.");
    }
}

// Densities that all underflow leave a component without responsibilities;
// the fit reports it instead of looping forever in the covariance repair.
TEST(FitGmm, DataBeyondTheDensitiesRangeRaisesInsteadOfHanging) {
    const Matrix<double> X = random(40, 30, 8, -1e20, 1e20);
    Fit f;
    EXPECT_EQ(matrixError([&] { fitGmm(X, 1, f.weights, f.means, f.covariances, true); }).kind(),
              MATRIX_PARAMETERS_ERROR);
}
