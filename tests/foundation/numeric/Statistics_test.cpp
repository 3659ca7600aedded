#include "foundation/numeric/Statistics.h"

#include "foundation/Log.h"
#include "support/TempDir.h"

#include "MatrixTestUtil.h"
#include "NumericOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Zuvion;
using namespace NumericOracle;
using ZuvTest::matrixError;

namespace {

// The 3 x 3 inverse and determinant by cofactors.
double det3(const Matrix<double>& a) {
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
           a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

Matrix<double> inverse3(const Matrix<double>& a) {
    Matrix<double> inv(3, 3);
    const double det = det3(a);
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j) {
            const unsigned r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            inv(i, j) = (a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0)) / det;
        }
    return inv;
}

} // namespace

TEST(Mvnpdf, MatchesTheClosedFormDensity) {
    const double pi = 3.14159265358979323846;
    Matrix<double> out;
    mvnpdf(make(1, 2, {0, 0}), make(1, 2, {0, 0}), identity(2), out, true);
    expectShape(out, 1, 1);
    EXPECT_NEAR(out[0], 1.0 / (2 * pi), 1e-16);
    mvnpdf(make(1, 1, {1}), make(1, 1, {0}), make(1, 1, {4}), out, true);
    EXPECT_NEAR(out[0], std::exp(-1.0 / 8) / (2 * std::sqrt(2 * pi)), 1e-16);
    EXPECT_NEAR(out[0], 0.17603, 1e-5);

    // A correlated 3-dimensional model against determinant and inverse by cofactors.
    const Matrix<double> sigma = make(3, 3, {2.0, 0.3, -0.4, 0.3, 1.0, 0.2, -0.4, 0.2, 0.5});
    const Matrix<double> mu = make(1, 3, {0.5, -1.0, 2.0});
    const Matrix<double> X = random(5, 3, 7, -2.0, 3.0);
    mvnpdf(X, mu, sigma, out, true);
    expectShape(out, 5, 1);
    const Matrix<double> inv = inverse3(sigma);
    for (unsigned i = 0; i < 5; ++i) {
        double q = 0.0;
        for (unsigned a = 0; a < 3; ++a)
            for (unsigned b = 0; b < 3; ++b)
                q += (X(i, a) - mu(0, a)) * inv(a, b) * (X(i, b) - mu(0, b));
        const double expected = std::exp(-0.5 * q) / std::sqrt(std::pow(2 * pi, 3) * det3(sigma));
        EXPECT_NEAR(out[i] / expected, 1.0, 1e-12) << i;
    }
}

TEST(Mvnpdf, MismatchedShapesGiveTheEmptyMatrix) {
    Matrix<double> out = ones(2, 1);
    mvnpdf(Matrix<double>(2, 2), Matrix<double>(1, 3), identity(3), out, true);
    EXPECT_TRUE(out.isEmpty());
    out = ones(2, 1);
    mvnpdf(Matrix<double>(2, 2), Matrix<double>(1, 2), Matrix<double>(2, 3), out, true);
    EXPECT_TRUE(out.isEmpty());
}

TEST(Mvnpdf, RefusedArgumentsAreReportedInTheDiagnosticLog) {
    ZuvTest::TempDir dir;
    const std::string file = dir.file("log.txt");
    logSetFileName(file.c_str());
    logSetFlags(LOG_FLAG_FLUSH);
    logSetLevel(LOG_WARNING);
    Matrix<double> out;
    mvnpdf(Matrix<double>(2, 2), Matrix<double>(1, 3), identity(3), out, true);
    double density = -1;
    mvnpdf(0.0, 0.0, -1.0, &density);
    logClose();
    logSetLevel(LOG_NONE);
    const std::string text = ZuvTest::readFile(file);
    EXPECT_NE(text.find("mvnpdf() : wrong arguments, dimensions of inputs do not match."), std::string::npos);
    EXPECT_NE(text.find("mvnpdf() : SIGMA must be symmetric and positive definite."), std::string::npos);
}

TEST(Mvnpdf, CovarianceWithoutCholeskyFactorRaisesNoInverse) {
    Matrix<double> out;
    const MatrixError e = matrixError([&] {
        mvnpdf(Matrix<double>(3, 2), Matrix<double>(1, 2), make(2, 2, {1, 2, 2, 1}), out, true);
    });
    EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
    EXPECT_EQ(e.message(), "inverse() - inverse does not exist");
    EXPECT_EQ(maxDiff(out, Matrix<double>(3, 1)), 0.0);
}

TEST(NormalDensity, GivesMvnpdfsDensitiesBitForBit) {
    const Matrix<double> sigma = make(3, 3, {2.0, 0.3, -0.4, 0.3, 1.0, 0.2, -0.4, 0.2, 0.5});
    const Matrix<double> mu = make(1, 3, {0.5, -1.0, 2.0});
    const Matrix<double> X = random(6, 3, 11, -2.0, 3.0);
    Matrix<double> out;
    mvnpdf(X, mu, sigma, out, true);
    const NormalDensity density(mu, sigma, true);
    EXPECT_EQ(density.dimension(), 3u);
    for (unsigned i = 0; i < X.rows(); ++i)
        EXPECT_EQ(density.at(&X(i, 0)), out[i]) << i;
    // At the mean: 1 / sqrt((2 pi)^3 det).
    EXPECT_NEAR(density.at(&mu(0, 0)) * std::sqrt(std::pow(2 * 3.14159265358979323846, 3) * det3(sigma)), 1.0,
                1e-12);
    EXPECT_EQ(matrixError([] {
                  NormalDensity(make(1, 2, {0, 0}), make(2, 2, {1, 2, 2, 1}), true);
              }).kind(),
              MATRIX_PARAMETERS_ERROR);
}

TEST(Mvnpdf, ScalarForm) {
    double out = -1;
    mvnpdf(1.0, 1.0, 0.0, &out);
    EXPECT_EQ(out, 0.0);
    mvnpdf(3.0, 3.0, 1.0, &out);
    EXPECT_NEAR(out, 0.3989422804014327, 1e-15);
    mvnpdf(1.0, -0.5, 2.25, &out);
    EXPECT_NEAR(out, std::exp(-0.5) / (1.5 * std::sqrt(2 * 3.14159265358979323846)), 1e-15);
}

TEST(Inverse, GaussJordanAgainstTheProduct) {
    EXPECT_EQ(maxDiff(inverse(make(2, 2, {0, 1, 1, 0})), make(2, 2, {0, 1, 1, 0})), 0.0);

    // A leading zero pivot and a row exchange in the middle of the elimination.
    const Matrix<double> cases[] = {random(6, 6, 21), make(3, 3, {0, 2, 1, 1, 1, 1, 2, 2, 5}),
                                    make(3, 3, {1, 2, 3, 2, 4, 7, 1, 3, 2})};
    for (const auto& A : cases) {
        Matrix<double> inPlace(A);
        Matrix<double>& same = inPlace.inverse();
        EXPECT_EQ(&same, &inPlace);
        EXPECT_LT(maxDiff(product(A, inPlace), identity(A.rows())), 1e-12) << A;
        EXPECT_EQ(maxDiff(inverse(A), inPlace), 0.0);
    }
}

TEST(Inverse, ErrorsForSingularAndNonSquare) {
    const MatrixError singular = matrixError([] { inverse(make(2, 2, {1, 2, 2, 4})); });
    EXPECT_EQ(singular.kind(), MATRIX_PARAMETERS_ERROR);
    EXPECT_EQ(singular.message(), "inverse() - inverse does not exist");
    EXPECT_EQ(matrixError([] {
                  inverse(make(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6}));
              }).kind(),
              MATRIX_PARAMETERS_ERROR);
    EXPECT_EQ(matrixError([] { inverse(emptyMatrix()); }).kind(), MATRIX_PARAMETERS_ERROR);

    Matrix<double> wide = make(1, 3, {1, 2, 3});
    const MatrixError nonSquare = matrixError([&] { wide.inverse(); });
    EXPECT_EQ(nonSquare.kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(nonSquare.message(), "inverse() - matrix is not a square matrix");
    EXPECT_EQ(maxDiff(wide, make(1, 3, {1, 2, 3})), 0.0);
}

TEST(Cov, ByNAndByNMinusOne) {
    const Matrix<double> X = make(2, 2, {1, 2, 3, 6});
    Matrix<double> out;
    cov(X, true, out);
    EXPECT_EQ(maxDiff(out, make(2, 2, {1, 2, 2, 4})), 0.0);
    cov(X, false, out);
    EXPECT_EQ(maxDiff(out, make(2, 2, {2, 4, 4, 8})), 0.0);

    const Matrix<double> Y = random(40, 4, 3, 0.0, 10.0);
    cov(Y, true, out);
    EXPECT_LT(maxDiff(out, covarianceByN(Y)), 1e-12);

    cov(make(1, 3, {4, 5, 6}), false, out); // one observation: zeros, not NaN
    EXPECT_EQ(maxDiff(out, Matrix<double>(3, 3)), 0.0);
    out = ones(2, 2);
    cov(emptyMatrix(), false, out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(IsPositiveDefinite, FollowsTheCholeskyFactor) {
    EXPECT_TRUE(isPositiveDefinite(spd(5, 2), true));
    EXPECT_FALSE(isPositiveDefinite(make(2, 2, {1, 2, 2, 1}), true));
    EXPECT_FALSE(isPositiveDefinite(Matrix<double>(2, 3), true));
}

TEST(MatrixBuilders, EyeOnesDiagLogMaxElement) {
    EXPECT_EQ(maxDiff(eye(2, 3), make(2, 3, {1, 0, 0, 0, 1, 0})), 0.0);
    EXPECT_EQ(maxDiff(eye(3, 2), make(3, 2, {1, 0, 0, 1, 0, 0})), 0.0);
    EXPECT_EQ(maxDiff(eye(3), identity(3)), 0.0);
    EXPECT_EQ(maxDiff(ones(2u), make(2, 2, {1, 1, 1, 1})), 0.0);

    const Matrix<double> A = make(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(maxDiff(diag(A), make(2, 1, {1, 5})), 0.0);
    Matrix<double> B = make(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(&B.diag(), &B);
    EXPECT_EQ(maxDiff(B, make(2, 1, {1, 4})), 0.0);

    EXPECT_LT(maxDiff(log(make(1, 3, {1, std::exp(2.0), 0.5})), make(1, 3, {0, 2, std::log(0.5)})), 1e-15);
    EXPECT_EQ(make(1, 4, {-3, -1, -2, -1}).maxElement(), -1.0);
    EXPECT_TRUE(std::isnan(make(1, 2, {NAN, 5}).maxElement())); // starts from element 0
}

TEST(MatrixBuilders, SwapRowsExchangesWholeRows) {
    Matrix<double> A = make(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(&A.swapRows(0, 2), &A);
    EXPECT_EQ(maxDiff(A, make(3, 2, {5, 6, 3, 4, 1, 2})), 0.0);
    A.swapRows(1, 1);
    EXPECT_EQ(maxDiff(A, make(3, 2, {5, 6, 3, 4, 1, 2})), 0.0);
}
