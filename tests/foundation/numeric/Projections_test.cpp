#include "foundation/numeric/Projections.h"

#include "NumericOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Zuvion;
using namespace NumericOracle;

namespace {

struct Pca {
    Matrix<double> scores, scoreMeans, components, mean;
    int count = -1;
};

Pca runPca(const Matrix<double>& X, double fraction, bool economy) {
    Pca p;
    pca(X, p.scores, p.scoreMeans, p.components, p.mean, &p.count, fraction, true, economy);
    return p;
}

} // namespace

// Centred columns that are orthogonal with norms 6, 4 and 2: the components
// are the axes and their variance shares 9/14, 4/14 and 1/14.
TEST(Pca, KnownComponentsSharesAndMean) {
    const Matrix<double> X = make(4, 3,
                                  {3 + 10, 2 - 1, 1 + 5,   //
                                   3 + 10, -2 - 1, -1 + 5, //
                                   -3 + 10, 2 - 1, -1 + 5, //
                                   -3 + 10, -2 - 1, 1 + 5});
    const struct {
        double fraction;
        int count;
    } cases[] = {{0.6, 0}, {0.7, 1}, {0.95, 2}, {1.0, 3}, {2.0, 3}};
    for (const auto& c : cases) {
        const Pca p = runPca(X, c.fraction, false);
        EXPECT_EQ(p.count, c.count) << c.fraction;
    }
    const Pca p = runPca(X, 1.0, false);
    EXPECT_LT(maxDiff(p.mean, make(1, 3, {10, -1, 5})), 1e-15);
    expectShape(p.components, 3, 3);
    for (unsigned j = 0; j < 3; ++j)
        EXPECT_NEAR(std::fabs(p.components(j, j)), 1.0, 1e-15) << j;
    expectShape(p.scores, 4, 3);
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 3; ++j)
            EXPECT_NEAR(std::fabs(p.scores(i, j)), 3.0 - j, 1e-14);
    EXPECT_LT(maxDiff(p.scoreMeans, Matrix<double>(1, 3)), 1e-15);
}

TEST(Pca, ScoresAndComponentsReconstructTheData) {
    Matrix<double> X = random(50, 6, 31, 0.0, 4.0);
    for (unsigned i = 0; i < 50; ++i)
        X(i, 2) = 0.7 * X(i, 0) - X(i, 4); // correlated columns
    for (bool economy : {false, true}) {
        const Pca p = runPca(X, 1.0, economy);
        EXPECT_EQ(p.count, 6);
        expectShape(p.scores, 50, 6);
        expectShape(p.components, 6, 6);
        EXPECT_LT(maxDiff(product(transposed(p.components), p.components), identity(6)), 1e-13);
        Matrix<double> rebuilt = product(p.scores, transposed(p.components));
        for (unsigned i = 0; i < 50; ++i)
            for (unsigned j = 0; j < 6; ++j)
                rebuilt(i, j) += p.mean(0, j);
        EXPECT_LT(maxDiff(rebuilt, X), 1e-12) << economy;
        // Uncorrelated scores with falling variances.
        const Matrix<double> c = covarianceByN(p.scores);
        EXPECT_LT(maxOffDiagonal(c), 1e-12);
        for (unsigned a = 1; a < 6; ++a)
            EXPECT_GE(c(a - 1, a - 1), c(a, a));
        EXPECT_LT(c(5, 5), 1e-20); // one column is a combination of two others
    }
}

TEST(Pca, FewerRowsThanColumnsZeroTheScoresBeyondTheRank) {
    const Matrix<double> X = random(3, 5, 4);
    for (bool economy : {false, true}) {
        const Pca p = runPca(X, 1.0, economy);
        EXPECT_EQ(p.count, 3);
        expectShape(p.scores, 3, 5);
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_NE(p.scores(i, 0), 0.0);
            for (unsigned q = 2; q < 5; ++q)
                EXPECT_EQ(p.scores(i, q), 0.0) << i << "," << q;
        }
        expectShape(p.components, 5, economy ? 3 : 5);
    }
}

TEST(Pca, EmptyInputGivesEmptyOutputs) {
    Pca p;
    p.scores = p.scoreMeans = p.components = p.mean = ones(2, 2);
    p.count = 7;
    pca(emptyMatrix(), p.scores, p.scoreMeans, p.components, p.mean, &p.count, 1.0, true, false);
    EXPECT_TRUE(p.scores.isEmpty() && p.scoreMeans.isEmpty() && p.components.isEmpty() && p.mean.isEmpty());
    EXPECT_EQ(p.count, 7);
    EXPECT_THROW(
        pca(random(4, 2, 1), p.scores, p.scoreMeans, p.components, p.mean, nullptr, 1.0, false, false),
        std::runtime_error);
}

TEST(Lda, FirstDirectionSeparatesTwoPairs) {
    const Matrix<double> X = make(4, 2, {0, 0, 1, 0.5, 4, 2, 5, 2.8});
    const Matrix<double> y = make(4, 1, {1, 1, 2, 2});
    Matrix<double> projected, directions;
    lda(X, y, projected, directions, true);
    expectShape(directions, 2, 2);
    expectShape(projected, 4, 2);
    const double gap =
        std::min(projected(2, 0), projected(3, 0)) - std::max(projected(0, 0), projected(1, 0));
    const double reverseGap =
        std::min(projected(0, 0), projected(1, 0)) - std::max(projected(2, 0), projected(3, 0));
    EXPECT_GT(std::max(gap, reverseGap), 0.0);
}

// The directions solve the generalised problem B a = lambda W a: they whiten
// the within-group scatter to (n - g) I and diagonalise the between-group
// scatter, strongest first.
TEST(Lda, DirectionsDiagonaliseBothScatters) {
    const unsigned n = 60, d = 3, g = 3;
    Matrix<double> X = gaussian(n, d, 17);
    Matrix<double> y(n, 1);
    const double centres[3][3] = {{0, 0, 0}, {3, 1, 0}, {0, 2, -1}};
    for (unsigned i = 0; i < n; ++i) {
        const unsigned group = i % 3;
        y[i] = 10.0 * group - 5.0; // labels -5, 5, 15
        for (unsigned j = 0; j < d; ++j)
            X(i, j) += centres[group][j];
    }
    Matrix<double> projected, directions;
    lda(X, y, projected, directions, true);
    expectShape(directions, d, d);

    const Matrix<double> centred = [&] {
        Matrix<double> c(X);
        const Matrix<double> m = means(X);
        for (unsigned i = 0; i < n; ++i)
            for (unsigned j = 0; j < d; ++j)
                c(i, j) -= m(0, j);
        return c;
    }();
    Matrix<double> W(d, d);
    for (unsigned group = 0; group < g; ++group) {
        Matrix<double> members(n / g, d);
        for (unsigned i = group, r = 0; i < n; i += g, ++r)
            for (unsigned j = 0; j < d; ++j)
                members(r, j) = X(i, j);
        const Matrix<double> within = covarianceByN(members);
        for (unsigned k = 0; k < within.size(); ++k)
            W[k] += within[k] * (n / g);
    }
    const Matrix<double> T = product(transposed(centred), centred);
    Matrix<double> B(T);
    for (unsigned k = 0; k < B.size(); ++k)
        B[k] -= W[k];

    const Matrix<double> whitened = product(product(transposed(directions), W), directions);
    Matrix<double> expected = identity(d);
    for (unsigned k = 0; k < expected.size(); ++k)
        expected[k] *= n - g;
    EXPECT_LT(maxDiff(whitened, expected), 1e-9);
    const Matrix<double> between = product(product(transposed(directions), B), directions);
    EXPECT_LT(maxOffDiagonal(between), 1e-8);
    for (unsigned a = 0; a < d; ++a) {
        if (a > 0) {
            EXPECT_GE(between(a - 1, a - 1), between(a, a));
        }
        double sum = 0.0;
        for (unsigned j = 0; j < d; ++j)
            sum += directions(j, a);
        EXPECT_GE(sum, 0.0);
    }
    EXPECT_LT(maxDiff(projected, product(centred, directions)), 1e-10);
}

TEST(Lda, RefusesWhatItCannotUse) {
    Matrix<double> projected = ones(2, 2), directions = ones(2, 2);
    lda(random(4, 2, 1), make(3, 1, {1, 2, 3}), projected, directions, true);
    EXPECT_TRUE(projected.isEmpty() && directions.isEmpty());
    lda(emptyMatrix(), emptyMatrix(), projected, directions, true);
    EXPECT_TRUE(projected.isEmpty() && directions.isEmpty());

    try {
        lda(random(3, 2, 1), make(3, 1, {1, 2, 3}), projected, directions, true);
        ADD_FAILURE() << "no error";
    } catch (const MatrixError& e) {
        EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
    }
    EXPECT_THROW(lda(random(6, 2, 1), make(6, 1, {1, 1, 1, 2, 2, 2}), projected, directions, false),
                 std::runtime_error);
}
