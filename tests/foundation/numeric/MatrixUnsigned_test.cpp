#include "foundation/numeric/Matrix.h"

#include "MatrixTestUtil.h"

#include <gtest/gtest.h>

using namespace Zuvion;
using ZuvTest::isMatrix;
using ZuvTest::mat;
using ZuvTest::matrixError;

TEST(MatrixUnsigned, AddsElementWiseOnEqualShapes) {
    Matrix<unsigned int> a = mat<unsigned int>(1, 3, {1, 2, 4294967295u});
    a += mat<unsigned int>(1, 3, {10, 20, 2});
    EXPECT_TRUE(isMatrix(a, 1, 3, {11u, 22u, 1u})) << "wraps modulo 2^32";
    const MatrixError e = matrixError([&] { a += Matrix<unsigned int>(3, 1); });
    EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(e.message(), "size different in (+) operation (1,3) # (3,1)");
    EXPECT_TRUE(isMatrix(a, 1, 3, {11u, 22u, 1u}));
}

TEST(MatrixUnsigned, SelectKeepsListedRowsAndColumnsInListOrder) {
    const Matrix<unsigned int> a = mat<unsigned int>(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(isMatrix(Matrix<unsigned int>(a).select({1, 1}, {2, 0}), 2, 2, {6u, 4u, 6u, 4u}));
    EXPECT_TRUE(isMatrix(Matrix<unsigned int>(a).select({}, {1}), 2, 1, {2u, 5u}));
    EXPECT_TRUE(isMatrix(Matrix<unsigned int>(a).select({}, {}), 2, 3, {1u, 2u, 3u, 4u, 5u, 6u}));

    Matrix<unsigned int> b = a;
    EXPECT_EQ(matrixError([&] { b.select({2}, {}); }).kind(), MATRIX_BOUND_ERROR);
    EXPECT_EQ(matrixError([&] { b.select({}, {0, 3}); }).kind(), MATRIX_BOUND_ERROR);
    EXPECT_TRUE(isMatrix(b, 2, 3, {1u, 2u, 3u, 4u, 5u, 6u})) << "unchanged after a refusal";
    EXPECT_EQ(matrixError([&] {
                  select(ZuvTest::mat(1, 2, {1.0, 2.0}), {}, {2});
              }).kind(),
              MATRIX_BOUND_ERROR);
}
