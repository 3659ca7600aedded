#include "foundation/numeric/SqGmmTxf.h"

#include "MatrixTestUtil.h"
#include "NumericOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace NumericOracle;
using ZuvTest::matrixError;

namespace {

const double LEVELS[14] = {3581.5, 3785.1, 3401.0, 3433.3, 3581.5, 3741.5, 4079.0,
                           3971.8, 3967.7, 3814.4, 3581.0, 3841.5, 3396.9, 3372.3};

double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// Two classes of one component each over three features, both with the
// identity covariance: the score is sigmoid((m0 - m1) . f - (|m0|^2 - |m1|^2) / 2).
Matrix<double> twoClassModel(const double m0[3], const double m1[3]) {
    Matrix<double> p(9, 4);
    p(0, 0) = 2;
    p(0, 1) = 1;
    p(0, 2) = 3;
    const double* means[2] = {m0, m1};
    for (unsigned g = 0; g < 2; ++g) {
        const unsigned base = 1 + 4 * g;
        p(base, 0) = 1.0; // weight
        for (unsigned j = 0; j < 3; ++j) {
            p(base + 1 + j, 0) = means[g][j];
            p(base + 1 + j, 1 + j) = 1.0;
        }
    }
    return p;
}

double logOdds(const double m0[3], const double m1[3], const double f[3]) {
    double x = 0.0;
    for (unsigned j = 0; j < 3; ++j)
        x += (m0[j] - m1[j]) * f[j] - 0.5 * (m0[j] * m0[j] - m1[j] * m1[j]);
    return x;
}

// One-dimensional model: G classes of two components each.
struct Component {
    double weight, mean, variance;
};

Matrix<double> oneDimensionalModel(const std::vector<std::vector<Component>>& classes) {
    const unsigned G = static_cast<unsigned>(classes.size());
    Matrix<double> p(1 + G * 2 * 2, 3); // one column more than e + 1, for the sizes in row 0
    p(0, 0) = G;
    p(0, 1) = 2;
    p(0, 2) = 1;
    unsigned r = 1;
    for (const auto& components : classes)
        for (const Component& c : components) {
            p(r++, 0) = c.weight;
            p(r, 0) = c.mean;
            p(r++, 1) = c.variance;
        }
    return p;
}

double normal(double x, double mean, double variance) {
    return std::exp(-0.5 * (x - mean) * (x - mean) / variance) / std::sqrt(2 * M_PI * variance);
}

} // namespace

double levelMean() {
    double mean = 0.0;
    for (double level : LEVELS)
        mean += level / 14;
    return mean;
}

// Every row starts 500 above its level (rows 14 and 15 above the mean of the
// 14 given levels; row 0 is the 4081.5 over 3581.5 case). The level closes
// about 0.2 % of the gap per sample, so one-sample windows see the residuals
// 499.5, 498.501, 497.503998. The model turns each into a score from which the
// residual is read back.
TEST(SqGmmTxf, ResidualSequenceCarriesOverFromWindowToWindow) {
    const double m0[3] = {500, 0, 500}, m1[3] = {499, 0, 499};
    SqGmmTxf<double> txf(twoClassModel(m0, m1));
    Matrix<double> window(16, 1);
    for (unsigned r = 0; r < 16; ++r)
        window[r] = (r < 14 ? LEVELS[r] : levelMean()) + 500.0;
    for (double residual : {499.5, 498.501, 497.503998}) {
        const Matrix<double> score = txf.apply(window);
        expectShape(score, 16, 1);
        // log odds = 2 r - 999 for features (r, 0, r).
        for (unsigned r = 0; r < 16; ++r)
            EXPECT_NEAR((std::log(score[r] / (1 - score[r])) + 999) / 2, residual, 1e-9) << "row " << r;
    }
}

// Rows at their levels have no residual: features (0, 0, 0) in every row,
// in a single row as in all 16.
TEST(SqGmmTxf, RowsAtTheirLevelsScoreAsZeroFeatures) {
    const double m0[3] = {0, 0, 0}, m1[3] = {1, 1, 1};
    const double zero[3] = {0, 0, 0};
    const double expected = sigmoid(logOdds(m0, m1, zero));
    const double mean = levelMean();
    for (unsigned rows : {14u, 16u, 1u}) {
        SqGmmTxf<double> txf(twoClassModel(m0, m1));
        Matrix<double> window(rows, 4);
        for (unsigned r = 0; r < rows; ++r)
            for (unsigned c = 0; c < 4; ++c)
                window(r, c) = r < 14 ? LEVELS[r] : mean;
        for (int pass = 0; pass < 2; ++pass) {
            const Matrix<double> score = txf.apply(window);
            expectShape(score, rows, 1);
            for (unsigned r = 0; r < rows; ++r)
                EXPECT_NEAR(score[r], expected, 1e-9) << rows << " rows, row " << r;
        }
    }
}

TEST(SqGmmTxf, FeaturesArePeakRangeAndSize) {
    const double m[3] = {0, 0, 0};
    const SqGmmTxf<double> txf(twoClassModel(m, m));
    const Matrix<double> f = txf.features(make(3, 3, {1, -2, 3, 0, 0, 0, -4, -1, -2}));
    EXPECT_EQ(maxDiff(f, make(3, 3, {3, 5, 6, 0, 0, 0, 4, 3, 7})), 0.0);
    // One silent row stays a 1 x 3 row of zeros.
    EXPECT_EQ(maxDiff(txf.features(Matrix<double>(1, 5)), Matrix<double>(1, 3)), 0.0);
}

TEST(SqGmmTxf, ScoreIsClassZerosShareOrOneMinusTheTopShare) {
    const std::vector<std::vector<Component>> classes = {
        {{0.3, 0.0, 1.0}, {0.7, 1.0, 0.5}},
        {{0.5, 4.0, 1.0}, {0.5, 5.0, 2.0}},
        {{0.9, -3.0, 0.25}, {0.1, -2.0, 1.0}},
    };
    const SqGmmTxf<double> txf(oneDimensionalModel(classes));
    const std::vector<double> xs = {0.5, 4.2, -2.9, 1.8, 2.2, 400.0};
    Matrix<double> f(static_cast<unsigned>(xs.size()), 1, xs.data(), static_cast<unsigned>(xs.size()));
    const Matrix<double> score = txf.classifySQFeatures(f);
    expectShape(score, 6, 1);
    for (unsigned i = 0; i < xs.size(); ++i) {
        double L[3] = {0, 0, 0}, total = 0.0;
        unsigned best = 0;
        for (unsigned g = 0; g < 3; ++g) {
            for (const Component& c : classes[g])
                L[g] += c.weight * normal(xs[i], c.mean, c.variance);
            total += L[g];
            if (L[g] > L[best])
                best = g;
        }
        const double expected = total == 0.0 ? 0.0 : best == 0 ? L[0] / total : 1.0 - L[best] / total;
        EXPECT_NEAR(score[i], expected, 1e-12) << xs[i];
    }
    EXPECT_EQ(score[5], 0.0); // far from every class: all densities 0
    EXPECT_LT(score[1], 0.5); // class 1 wins
}

TEST(SqGmmTxf, FailuresArriveWrappedTwiceAsBoundErrors) {
    const double m0[3] = {0, 0, 0}, m1[3] = {1, 1, 1};
    Matrix<double> p = twoClassModel(m0, m1);
    p(2, 2) = 2.0; // class 0's covariance becomes (1 2 0; 2 1 0; 0 0 1): not positive definite
    p(3, 1) = 2.0;
    SqGmmTxf<double> txf(p);
    const MatrixError e = matrixError([&] { txf.apply(Matrix<double>(2, 4)); });
    EXPECT_EQ(e.kind(), MATRIX_BOUND_ERROR);
    EXPECT_STREQ(e.what(),
                 "Matrix Bound Error : SQ_GMM Transform: Matrix Bound Error : "
                 "SQ_GMM::classifySQFeatures: Matrix Parameters Error : inverse() - inverse does not exist");

    SqGmmTxf<double> good(twoClassModel(m0, m1));
    const MatrixError tooMany = matrixError([&] { good.apply(Matrix<double>(17, 4)); });
    EXPECT_EQ(tooMany.kind(), MATRIX_BOUND_ERROR);
    EXPECT_EQ(std::string(tooMany.what()).rfind("Matrix Bound Error : SQ_GMM Transform: ", 0), 0u);

    const MatrixError wrongDimension = matrixError([&] { good.classifySQFeatures(Matrix<double>(2, 2)); });
    EXPECT_EQ(wrongDimension.kind(), MATRIX_BOUND_ERROR);
}

TEST(SqGmmTxf, RefusesAParameterMatrixTooSmallForItsSizes) {
    const double m[3] = {0, 0, 0};
    const Matrix<double> full = twoClassModel(m, m);
    Matrix<double> noSizes = full;
    noSizes(0, 0) = 0;
    const Matrix<double> cases[] = {subMatrix(full, 0, 7, 0, 3), subMatrix(full, 0, 8, 0, 2), noSizes,
                                    make(1, 2, {1, 1})};
    for (const auto& p : cases)
        EXPECT_EQ(matrixError([&] { SqGmmTxf<double> txf(p); }).kind(), MATRIX_PARAMETERS_ERROR) << p;
}
