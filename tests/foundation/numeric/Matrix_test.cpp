#include "MatrixTestUtil.h"

#include <string>
#include <vector>

using namespace Zuvion;

using ZuvTest::elements;
using ZuvTest::matrixError;

TEST(MatrixError, WhatJoinsKindTextAndMessage) {
    const std::pair<int, std::string> cases[] = {
        {1, "Matrix Size Error"},       {2, "Matrix Memory Error"},  {3, "Matrix Bound Error"},
        {4, "Matrix Parameters Error"}, {7, "Matrix Unknown Error"}, {0, "Matrix Unknown Error"},
    };
    for (const auto& c : cases) {
        const MatrixError e(c.first, "detail");
        EXPECT_EQ(e.kind(), c.first);
        EXPECT_EQ(e.message(), "detail");
        EXPECT_EQ(std::string(e.what()), c.second + " : detail");
        const MatrixError copy(e);
        EXPECT_EQ(std::string(copy.what()), c.second + " : detail");
    }
}

TEST(Matrix, EmptyMatrixIsOneByOneZero) {
    const Matrix<double> d;
    EXPECT_EQ(d.rows(), 1u);
    EXPECT_EQ(d.cols(), 1u);
    EXPECT_EQ(d(0, 0), 0.0);
    EXPECT_TRUE(d.isEmpty());
    EXPECT_TRUE(emptyMatrix().isEmpty());
    EXPECT_TRUE(zeros(1, 1).isEmpty());
    EXPECT_FALSE(ones(1, 1).isEmpty());
    EXPECT_FALSE(zeros(1, 2).isEmpty());
    EXPECT_TRUE(Matrix<int>().isEmpty());
    EXPECT_TRUE(Matrix<unsigned int>().isEmpty());

    const Matrix<double> o = ones(2, 3);
    EXPECT_EQ(o.rows(), 2u);
    EXPECT_EQ(o.cols(), 3u);
    EXPECT_EQ(elements(o), std::vector<double>(6, 1.0));
}

TEST(Matrix, ZeroDimensionIsASizeError) {
    const MatrixError e = matrixError([] { Matrix<double>(0, 5); });
    EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(e.message(), "zero size matrix");
    EXPECT_STREQ(e.what(), "Matrix Size Error : zero size matrix");

    EXPECT_EQ(matrixError([] { Matrix<double>(5, 0); }).kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(matrixError([] { Matrix<int>(0, 1); }).kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(matrixError([] { Matrix<unsigned int>(1, 0); }).kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(matrixError([] { zeros(0, 0); }).kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(matrixError([] { PlainIntMatrix(0, 10); }).message(), "zero size matrix");
}

TEST(Matrix, ByteSizesBeyond32BitsAreOutOfMemoryWithoutAllocating) {
    // 2^32 / 8 doubles is one element too many; the int and unsigned limits are twice that.
    const MatrixError e = matrixError([] { Matrix<double>(1u << 16, 1u << 13); });
    EXPECT_EQ(e.kind(), MATRIX_MEMORY_ERROR);
    EXPECT_STREQ(e.what(), "Matrix Memory Error : out of memory");
    EXPECT_EQ(matrixError([] { Matrix<double>(4294967295u, 4294967295u); }).kind(), MATRIX_MEMORY_ERROR);
    EXPECT_EQ(matrixError([] { Matrix<int>(1u << 16, 1u << 14); }).kind(), MATRIX_MEMORY_ERROR);
    EXPECT_EQ(matrixError([] { Matrix<unsigned int>(1u << 30, 4); }).kind(), MATRIX_MEMORY_ERROR);
    EXPECT_EQ(matrixError([] { PlainIntMatrix(1u << 16, 1u << 14); }).kind(), MATRIX_MEMORY_ERROR);
}

TEST(Matrix, SourceConstructorCopiesRowMajor) {
    const double src[] = {1, 2, 3, 4, 5, 6};
    const Matrix<double> m(2, 3, src, 6);
    EXPECT_EQ(m(0, 2), 3.0);
    EXPECT_EQ(m(1, 0), 4.0);
    EXPECT_EQ(elements(m), std::vector<double>(src, src + 6));

    EXPECT_EQ(elements(Matrix<double>(2, 3, src, 0)), std::vector<double>(6, 0.0));
    EXPECT_EQ(elements(Matrix<double>(2, 3, nullptr, 6)), std::vector<double>(6, 0.0));
    EXPECT_EQ(elements(Matrix<double>(2, 3, src, 4)), (std::vector<double>{1, 2, 3, 4, 0, 0}));

    const unsigned int u[] = {7, 8};
    EXPECT_EQ(elements(Matrix<unsigned int>(2, 1, u, 2)), (std::vector<unsigned int>{7, 8}));

    const MatrixError e = matrixError([&] { Matrix<double>(2, 3, src, 7); });
    EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
}

TEST(Matrix, TextConstructorReadsUntilTheFirstUnreadableWord) {
    struct Case {
        unsigned int rows, cols;
        std::string text;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {2, 2, "1 2 3", {1, 2, 3, 0}},
        {1, 3, "4.5 word 7", {4.5, 0, 0}},
        {1, 3, " -1e2\n\t0.25  8 9 10", {-100, 0.25, 8}},
        {2, 1, "", {0, 0}},
        {1, 2, "1e999 5", {0, 0}},
    };
    for (const auto& c : cases) {
        const Matrix<double> m(c.rows, c.cols, c.text);
        EXPECT_EQ(m.rows(), c.rows);
        EXPECT_EQ(elements(m), c.expected) << c.text;
    }
}

TEST(Matrix, CopiesAreDeepAndAssignmentHandlesSelfAndShapeChange) {
    const double src[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    Matrix<double> a(3, 4, src, 12);
    Matrix<double> b(a);
    b(0, 0) = -1;
    EXPECT_EQ(a(0, 0), 1.0);

    Matrix<double> small;
    small = a;
    EXPECT_EQ(small.rows(), 3u);
    EXPECT_EQ(small.cols(), 4u);
    EXPECT_EQ(elements(small), elements(a));
    small(2, 3) = 0;
    EXPECT_EQ(a(2, 3), 12.0);

    Matrix<double>& self = a;
    a = self;
    EXPECT_EQ(elements(a), std::vector<double>(src, src + 12));

    Matrix<int> i(2, 2);
    i(1, 1) = 5;
    Matrix<int> j;
    j = i;
    Matrix<int>& alias = j;
    j = alias;
    EXPECT_EQ(j.cols(), 2u);
    EXPECT_EQ(j(1, 1), 5);
}

TEST(Matrix, SwapExchangesShapesAndElements) {
    const double src[] = {1, 2, 3};
    Matrix<double> a(1, 3, src, 3);
    Matrix<double> b = ones(2, 2);
    a.swap(b);
    EXPECT_EQ(a.rows(), 2u);
    EXPECT_EQ(elements(a), std::vector<double>(4, 1.0));
    EXPECT_EQ(b.cols(), 3u);
    EXPECT_EQ(elements(b), (std::vector<double>{1, 2, 3}));

    a.allocate();
    EXPECT_EQ(elements(a), std::vector<double>(4, 0.0));
}

TEST(Matrix, MovesTakeTheElementsAndLeaveAUsableMatrix) {
    const double src[] = {1, 2, 3, 4, 5, 6};
    Matrix<double> a(2, 3, src, 6);
    const double* held = &a[0];
    Matrix<double> b(std::move(a));
    EXPECT_EQ(&b[0], held);
    EXPECT_EQ(elements(b), std::vector<double>(src, src + 6));
    EXPECT_TRUE(a.isEmpty()) << "a moved-from matrix is the empty matrix";
    a(0, 0) = 9;
    EXPECT_EQ(b(0, 0), 1.0);

    Matrix<double> c = ones(1, 2);
    c = std::move(b);
    EXPECT_EQ(&c[0], held);
    EXPECT_EQ(c.rows(), 2u);
    EXPECT_EQ(elements(b), std::vector<double>(2, 1.0)) << "move assignment exchanges";

    // A 1 x 1 matrix holds its element itself; exchanges and moves carry it.
    Matrix<double> one(1, 1);
    one(0, 0) = 7;
    Matrix<double> four = ones(2, 2);
    one.swap(four);
    EXPECT_EQ(four(0, 0), 7.0);
    EXPECT_EQ(elements(one), std::vector<double>(4, 1.0));
    four(0, 0) = 8;
    const Matrix<double> moved(std::move(four));
    EXPECT_EQ(moved(0, 0), 8.0);
    EXPECT_TRUE(four.isEmpty());
    four(0, 0) = 9;
    EXPECT_EQ(moved(0, 0), 8.0);
    one = moved;
    EXPECT_EQ(elements(one), std::vector<double>{8.0});
}

TEST(Matrix, PlainIntMatrixCopiesAndAssigns) {
    PlainIntMatrix a(1, 10);
    PlainIntMatrix b(a);
    PlainIntMatrix c;
    EXPECT_NO_THROW(c = b);
    EXPECT_NO_THROW(c = c);
}

#ifndef NDEBUG
TEST(MatrixDeathTest, DebugBuildsAssertElementIndices) {
    Matrix<double> m(2, 3);
    EXPECT_DEATH(m(2, 0) = 1, "");
    EXPECT_DEATH(m(0, 3) = 1, "");
    EXPECT_DEATH(m[6] = 1, "");
}
#endif
