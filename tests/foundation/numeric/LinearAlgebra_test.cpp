#include "foundation/numeric/LinearAlgebra.h"

#include "NumericOracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

using namespace Zuvion;
using namespace NumericOracle;

namespace {

// Checks A = U diag(S) V^T with orthonormal columns and S descending.
void expectDecomposition(const Matrix<double>& A, const Matrix<double>& U, const Matrix<double>& S,
                         const Matrix<double>& V, unsigned uCols, unsigned vCols) {
    const unsigned k = std::min(A.rows(), A.cols());
    expectShape(U, A.rows(), uCols);
    expectShape(S, k, 1);
    expectShape(V, A.cols(), vCols);
    for (unsigned i = 1; i < k; ++i)
        EXPECT_GE(S[i - 1], S[i]);
    EXPECT_LT(maxDiff(product(transposed(U), U), identity(uCols)), 1e-12);
    EXPECT_LT(maxDiff(product(transposed(V), V), identity(vCols)), 1e-12);
    // Only the first k columns of U and V meet a singular value.
    Matrix<double> Uk(A.rows(), k), Vk(A.cols(), k);
    for (unsigned j = 0; j < k; ++j) {
        for (unsigned i = 0; i < A.rows(); ++i)
            Uk(i, j) = U(i, j);
        for (unsigned i = 0; i < A.cols(); ++i)
            Vk(i, j) = V(i, j);
    }
    EXPECT_LT(maxDiff(product(scaleColumns(Uk, S), transposed(Vk)), A), 1e-12);
}

} // namespace

TEST(Chol, FactorsPositiveDefiniteMatrices) {
    Matrix<double> R;
    chol(make(2, 2, {4, 2, 2, 3}), R, true);
    EXPECT_LT(maxDiff(R, make(2, 2, {2, 1, 0, std::sqrt(2.0)})), 1e-15);

    const Matrix<double> A = spd(7, 11);
    chol(A, R, true);
    expectShape(R, 7, 7);
    for (unsigned i = 1; i < 7; ++i)
        for (unsigned j = 0; j < i; ++j)
            EXPECT_EQ(R(i, j), 0.0) << i << "," << j;
    EXPECT_LT(maxDiff(product(transposed(R), R), A), 1e-12);
}

TEST(Chol, RefusesWhatHasNoFactorWithTheEmptyMatrix) {
    const Matrix<double> cases[] = {make(2, 2, {1, 2, 2, 1}), Matrix<double>(2, 3), emptyMatrix(),
                                    make(2, 2, {1, 0, 0, 0})};
    for (const auto& A : cases) {
        Matrix<double> R = ones(3, 3);
        chol(A, R, true);
        EXPECT_TRUE(R.isEmpty()) << A;
    }
}

TEST(Svd, ReconstructsTheInputFullAndEconomy) {
    Matrix<double> U, S, V;
    const Matrix<double> negative = make(2, 2, {3, 0, 0, -2});
    svd(negative, U, S, V, true, false);
    EXPECT_LT(maxDiff(S, make(2, 1, {3, 2})), 1e-15);
    expectDecomposition(negative, U, S, V, 2, 2);

    for (const auto& A : {random(6, 4, 1), random(3, 5, 2)}) {
        const unsigned m = A.rows(), n = A.cols(), k = std::min(m, n);
        svd(A, U, S, V, true, false);
        expectDecomposition(A, U, S, V, m, n);
        const Matrix<double> fullS = S;
        svd(A, U, S, V, true, true);
        expectDecomposition(A, U, S, V, k, k);
        EXPECT_LT(maxDiff(S, fullS), 1e-13);
    }
}

TEST(Svd, EmptyInputGivesEmptyOutputs) {
    Matrix<double> U = ones(2, 2), S = ones(2, 2), V = ones(2, 2);
    svd(emptyMatrix(), U, S, V, true, false);
    EXPECT_TRUE(U.isEmpty() && S.isEmpty() && V.isEmpty());
}

TEST(Eig, ValuesAscendWithTheirVectorsAsColumns) {
    Matrix<double> values, vectors;
    eig(make(2, 2, {2, 0, 0, 1}), values, vectors, true);
    EXPECT_LT(maxDiff(values, make(2, 1, {1, 2})), 1e-15);
    EXPECT_EQ(vectors(0, 0), 0.0);
    EXPECT_EQ(std::fabs(vectors(1, 0)), 1.0);
    EXPECT_EQ(std::fabs(vectors(0, 1)), 1.0);
    EXPECT_EQ(vectors(1, 1), 0.0);

    const Matrix<double> A = spd(6, 5) - spd(6, 6); // symmetric, indefinite
    eig(A, values, vectors, true);
    expectShape(values, 6, 1);
    for (unsigned i = 1; i < 6; ++i)
        EXPECT_LE(values[i - 1], values[i]);
    EXPECT_LT(maxDiff(product(A, vectors), scaleColumns(vectors, values)), 1e-12);
    EXPECT_LT(maxDiff(product(transposed(vectors), vectors), identity(6)), 1e-12);
}

TEST(Eig, NonSquareOrEmptyGivesEmptyOutputs) {
    for (const auto& A : {Matrix<double>(2, 3), emptyMatrix()}) {
        Matrix<double> values = ones(2, 1), vectors = ones(2, 2);
        eig(A, values, vectors, true);
        EXPECT_TRUE(values.isEmpty() && vectors.isEmpty());
    }
}

TEST(MatMul, BothRoutesGiveTheProduct) {
    const Matrix<double> A = make(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix<double> B = make(3, 1, {1, -1, 2});
    for (bool lapack : {true, false}) {
        Matrix<double> C;
        matMul(A, B, C, lapack);
        EXPECT_LT(maxDiff(C, make(2, 1, {5, 11})), 1e-15) << lapack;
    }
    const Matrix<double> P = random(9, 4, 3), Q = random(4, 7, 4);
    Matrix<double> C;
    matMul(P, Q, C, true);
    EXPECT_LT(maxDiff(C, product(P, Q)), 1e-14);
}

TEST(MatMul, MismatchedShapesRaiseThePlainProductsError) {
    const Matrix<double> A(2, 3), B(2, 1);
    std::string plain;
    try {
        (void)(A * B);
    } catch (const MatrixError& e) {
        plain = e.what();
    }
    ASSERT_NE(plain.find("size different in (*) operation"), std::string::npos);
    for (bool lapack : {true, false}) {
        Matrix<double> C;
        try {
            matMul(A, B, C, lapack);
            ADD_FAILURE() << "no error, route " << lapack;
        } catch (const MatrixError& e) {
            EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
            EXPECT_EQ(std::string(e.what()), plain);
        }
    }
}

// Centring on the way into the library gives the bits of the same routine on
// a centred copy, at sizes held in each thread's kept buffers and beyond
// them, in an order that grows, shrinks and grows that buffer again.
TEST(Centred, DecompositionAndProductGiveTheBitsOfTheCentredCopy) {
    struct Shape {
        unsigned rows, cols, productCols;
    };
    for (const Shape s :
         {Shape{120, 232, 15}, Shape{3, 5, 2}, Shape{6, 4, 1}, Shape{1000, 300, 20}, Shape{120, 232, 15}}) {
        SCOPED_TRACE(std::to_string(s.rows) + "x" + std::to_string(s.cols));
        const Matrix<double> A = random(s.rows, s.cols, s.rows), m = random(1, s.cols, s.cols, 5.0, 9.0),
                             B = random(s.cols, s.productCols, 7);
        Matrix<double> copy(A);
        for (unsigned r = 0; r < s.rows; ++r)
            for (unsigned c = 0; c < s.cols; ++c)
                copy(r, c) = A(r, c) - m[c];
        Matrix<double> product, expected;
        matMulCentred(A, m, B, product);
        matMulLapack(copy, B, expected);
        EXPECT_EQ(maxDiff(product, expected), 0.0);
        // A full decomposition of the largest shape is slow and adds nothing.
        for (bool economy : {true, false}) {
            if (!economy && s.rows > 200)
                continue;
            Matrix<double> U, S, V, expectedU, expectedS, expectedV;
            svdCentred(A, m, U, S, V, economy);
            svd(copy, expectedU, expectedS, expectedV, true, economy);
            EXPECT_EQ(maxDiff(U, expectedU), 0.0) << economy;
            EXPECT_EQ(maxDiff(S, expectedS), 0.0) << economy;
            EXPECT_EQ(maxDiff(V, expectedV), 0.0) << economy;
        }
    }
}

TEST(Centred, ACentringRowOfAnotherWidthOrMismatchedFactorsRaiseSizeErrors) {
    const Matrix<double> A(2, 3), B(3, 1);
    Matrix<double> U, S, V, C;
    for (const auto& m : {Matrix<double>(1, 2), Matrix<double>(3, 1), Matrix<double>(2, 3)}) {
        SCOPED_TRACE(std::to_string(m.rows()) + "x" + std::to_string(m.cols()));
        try {
            svdCentred(A, m, U, S, V, true);
            ADD_FAILURE() << "decomposition took the row";
        } catch (const MatrixError& e) {
            EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
        }
        try {
            matMulCentred(A, m, B, C);
            ADD_FAILURE() << "product took the row";
        } catch (const MatrixError& e) {
            EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
        }
    }
    try {
        matMulCentred(A, Matrix<double>(1, 3), Matrix<double>(2, 1), C);
        ADD_FAILURE() << "product took mismatched factors";
    } catch (const MatrixError& e) {
        EXPECT_NE(std::string(e.what()).find("size different in (*) operation"), std::string::npos);
    }
}

// One-row products take their own route; every shape, with widths that do
// and do not fill whole steps of four columns and rows longer than the
// library's blocks, gives the product and keeps B for the next call.
TEST(ProductFactor, GivesTheProductOfEveryShapeAgainAndAgain) {
    struct Shape {
        unsigned rows, inner, cols;
    };
    for (const Shape s :
         {Shape{1, 232, 13}, Shape{1, 5, 4}, Shape{1, 600, 3}, Shape{1, 1, 1}, Shape{3, 20, 6}}) {
        SCOPED_TRACE(std::to_string(s.rows) + "x" + std::to_string(s.inner) + "x" + std::to_string(s.cols));
        const Matrix<double> B = random(s.inner, s.cols, 5);
        const ProductFactor factor(B);
        for (int seed : {6, 7}) {
            const Matrix<double> A = random(s.rows, s.inner, seed);
            Matrix<double> C;
            factor.multiply(A, C);
            expectShape(C, s.rows, s.cols);
            EXPECT_LT(maxDiff(C, product(A, B)), 1e-12 * s.inner);
        }
    }
    Matrix<double> C;
    EXPECT_THROW(ProductFactor(Matrix<double>(3, 2)).multiply(Matrix<double>(1, 2), C), MatrixError);
}

TEST(LinearAlgebra, OtherRouteOfTheFactorisationsIsNotAvailable) {
    const Matrix<double> A = make(2, 2, {4, 2, 2, 3});
    Matrix<double> a, b, c;
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { svd(A, a, b, c, false, false); }), "svd_newmat has not been implemented.");
    EXPECT_EQ(message([&] { eig(A, a, b, false); }), "eig_newmat has not been implemented.");
    EXPECT_EQ(message([&] { chol(A, a, false); }), "chol_newmat has not been implemented.");
}

TEST(AlignedBuffer, PointsToA16ByteBoundary) {
    AlignedBuffer buffer;
    for (std::size_t n : {1u, 3u, 17u, 1000u}) {
        double* p = buffer.allocate(n);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(buffer.data(), p);
        EXPECT_EQ(buffer.size(), n);
        p[n - 1] = 1.0; // the whole range is usable
    }
    buffer.release();
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.size(), 0u);
}
