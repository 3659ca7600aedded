#include "MatrixTestUtil.h"

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace Zuvion;
using ZuvTest::elements;
using ZuvTest::isMatrix;
using ZuvTest::mat;
using ZuvTest::matrixError;

namespace {
const Matrix<double> A23 = mat(2, 3, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
}

TEST(MatrixReshape, Transpose) {
    EXPECT_TRUE(isMatrix(transpose(mat(1, 5, {1.0, 2.0, 3.0, 4.0, 5.0})), 5, 1, {1.0, 2.0, 3.0, 4.0, 5.0}));
    EXPECT_TRUE(isMatrix(transpose(A23), 3, 2, {1.0, 4.0, 2.0, 5.0, 3.0, 6.0}));
    EXPECT_TRUE(isMatrix(transpose(mat(2, 2, {1.0, 2.0, 3.0, 4.0})), 2, 2, {1.0, 3.0, 2.0, 4.0}));
    Matrix<double> square = mat(3, 3, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0});
    EXPECT_TRUE(
        isMatrix(square.transpose().transpose(), 3, 3, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}));
    Matrix<unsigned int> u = mat<unsigned int>(2, 3, {1u, 2u, 3u, 4u, 5u, 6u});
    EXPECT_TRUE(isMatrix(u.transpose(), 3, 2, {1u, 4u, 2u, 5u, 3u, 6u}));
}

TEST(MatrixReshape, SubMatrixAndItsBounds) {
    EXPECT_TRUE(isMatrix(subMatrix(A23, 1, 1, 0, 1), 1, 2, {4.0, 5.0}));
    EXPECT_TRUE(isMatrix(subMatrix(A23, 0, 1, 1, 2), 2, 2, {2.0, 3.0, 5.0, 6.0}));
    EXPECT_TRUE(isMatrix(subMatrix(A23, 0, 1, 0, 2), 2, 3, elements(A23)));
    Matrix<double> m(A23);
    EXPECT_TRUE(isMatrix(m.keepRows(1, 1), 1, 3, {4.0, 5.0, 6.0}));
    EXPECT_TRUE(isMatrix(m.keepColumns(1, 2), 1, 2, {5.0, 6.0}));

    const MatrixError row = matrixError([&] { subMatrix(A23, 1, 0, 0, 0); });
    EXPECT_EQ(row.kind(), MATRIX_BOUND_ERROR);
    EXPECT_EQ(row.message(), "Starting row index must be smaller or equal to end row index");
    const MatrixError col = matrixError([&] { m.subMatrix(0, 0, 1, 0); });
    EXPECT_EQ(col.kind(), MATRIX_BOUND_ERROR);
    EXPECT_EQ(col.message(), "Starting column index must be smaller or equal to end column index");
    // Rows are checked first.
    EXPECT_EQ(matrixError([&] { m.subMatrix(1, 0, 1, 0); }).message(), row.message());
    EXPECT_TRUE(isMatrix(m, 1, 2, {5.0, 6.0}));
}

TEST(MatrixReshape, ConcatenationByColumns) {
    const Matrix<double> b = mat(2, 1, {7.0, 8.0});
    Matrix<double> m(A23);
    EXPECT_TRUE(isMatrix(m.concatByColumns(b, 2), 2, 4, {1.0, 2.0, 3.0, 7.0, 4.0, 5.0, 6.0, 8.0}));
    m = A23;
    EXPECT_TRUE(isMatrix(m.concatByColumns(b, 1), 2, 4, {7.0, 1.0, 2.0, 3.0, 8.0, 4.0, 5.0, 6.0}));
    EXPECT_TRUE(isMatrix(concatByColumns(b, A23), 2, 4, {7.0, 1.0, 2.0, 3.0, 8.0, 4.0, 5.0, 6.0}));
    EXPECT_TRUE(isMatrix(concatByColumns(b, b), 2, 2, {7.0, 7.0, 8.0, 8.0}));

    // An empty left side becomes a copy of the right, whatever the rows and the method.
    Matrix<double> empty;
    EXPECT_TRUE(isMatrix(empty.concatByColumns(A23, 9), 2, 3, elements(A23)));
    EXPECT_TRUE(isMatrix(concatByColumns(Matrix<double>(), b), 2, 1, {7.0, 8.0}));
    // An empty right side is an ordinary 1 x 1 matrix.
    EXPECT_TRUE(isMatrix(concatByColumns(mat(1, 1, {5.0}), Matrix<double>()), 1, 2, {5.0, 0.0}));
    EXPECT_EQ(matrixError([&] { concatByColumns(A23, Matrix<double>()); }).kind(), MATRIX_SIZE_ERROR);

    m = A23;
    const MatrixError rows = matrixError([&] { m.concatByColumns(ones(3, 1), 2); });
    EXPECT_EQ(rows.kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(rows.message(), "Number of rows must be equal in concatenating by columns");
    const MatrixError method = matrixError([&] { m.concatByColumns(b, 3); });
    EXPECT_EQ(method.kind(), MATRIX_PARAMETERS_ERROR);
    EXPECT_EQ(method.message(), "Unknown concatenating method");
    EXPECT_TRUE(isMatrix(m, 2, 3, elements(A23)));

    Matrix<unsigned int> u;
    u.concatByColumns(mat<unsigned int>(2, 1, {1u, 2u}));
    u.concatByColumns(mat<unsigned int>(2, 2, {3u, 4u, 5u, 6u}));
    EXPECT_TRUE(isMatrix(u, 2, 3, {1u, 3u, 4u, 2u, 5u, 6u}));
    EXPECT_EQ(matrixError([&] { u.concatByColumns(Matrix<unsigned int>(3, 1)); }).message(),
              "Number of rows must be equal in concatenating by columns");
}

TEST(MatrixReshape, ConcatenationByRows) {
    const Matrix<double> b = mat(1, 3, {7.0, 8.0, 9.0});
    Matrix<double> m(A23);
    EXPECT_TRUE(isMatrix(m.concatByRows(b, 1), 3, 3, {7.0, 8.0, 9.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
    m = A23;
    EXPECT_TRUE(isMatrix(m.concatByRows(b, 2), 3, 3, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}));
    Matrix<double> empty;
    EXPECT_TRUE(isMatrix(empty.concatByRows(b, 0), 1, 3, {7.0, 8.0, 9.0}));

    const MatrixError cols = matrixError([&] { m.concatByRows(ones(1, 2), 1); });
    EXPECT_EQ(cols.kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(cols.message(), "Number of columns must be equal in concatenating by rows");
    const MatrixError method = matrixError([&] { m.concatByRows(b, 0); });
    EXPECT_EQ(method.kind(), MATRIX_PARAMETERS_ERROR);
    EXPECT_EQ(method.message(), "Unknown concatenating method");
    EXPECT_EQ(m.rows(), 3u);
}

TEST(MatrixReshape, CombineMatrix) {
    EXPECT_TRUE(combineMatrix({}, 'x').isEmpty());
    const Matrix<double> a = mat(2, 2, {1.0, 2.0, 3.0, 4.0});
    const Matrix<double> b = mat(2, 1, {5.0, 6.0});
    const Matrix<double> c = mat(1, 2, {7.0, 8.0});
    EXPECT_TRUE(
        isMatrix(combineMatrix({a, b, a}, 'c'), 2, 5, {1.0, 2.0, 5.0, 1.0, 2.0, 3.0, 4.0, 6.0, 3.0, 4.0}));
    EXPECT_TRUE(isMatrix(combineMatrix({c, a}, 'r'), 3, 2, {7.0, 8.0, 1.0, 2.0, 3.0, 4.0}));
    EXPECT_TRUE(isMatrix(combineMatrix({b}, 'r'), 2, 1, {5.0, 6.0}));

    const struct {
        std::vector<Matrix<double>> list;
        char method;
        int kind;
        const char* text;
    } errors[] = {
        {{a, ones(3, 2)},
         'c',
         MATRIX_SIZE_ERROR,
         "combineMatrix(): matrices do not have common number of rows"},
        {{a, b}, 'r', MATRIX_SIZE_ERROR, "combineMatrix(): matrices do not have common number of columns"},
        {{a},
         'x',
         MATRIX_PARAMETERS_ERROR,
         "combineMatrix(): combine method should be either 'r' (row) or 'c' (column)"},
    };
    for (const auto& e : errors) {
        const MatrixError error = matrixError([&] { combineMatrix(e.list, e.method); });
        EXPECT_EQ(error.kind(), e.kind);
        EXPECT_EQ(error.message(), e.text);
    }
}

TEST(MatrixReshape, SelectAndPick) {
    EXPECT_TRUE(isMatrix(select(A23, {1, 0, 1}, {}), 3, 3, {4.0, 5.0, 6.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
    EXPECT_TRUE(isMatrix(select(A23, {}, {2, 2, 0}), 2, 3, {3.0, 3.0, 1.0, 6.0, 6.0, 4.0}));
    EXPECT_TRUE(isMatrix(select(A23, {}, {}), 2, 3, elements(A23)));
    const Matrix<double> three = mat(3, 1, {1.0, 2.0, 3.0});
    EXPECT_TRUE(isMatrix(select(three, {2, 0, 2}, {}), 3, 1, {3.0, 1.0, 3.0}));

    const int rows[] = {1, 1};
    const int cols[] = {2, 0};
    Matrix<double> m(A23);
    EXPECT_TRUE(isMatrix(m.pick(2, 2, rows, cols), 2, 2, {6.0, 4.0, 6.0, 4.0}));
    m = A23;
    EXPECT_TRUE(isMatrix(m.pick(0, 2, nullptr, cols), 2, 2, {3.0, 1.0, 6.0, 4.0}));
    m = A23;
    EXPECT_TRUE(isMatrix(m.pick(1, 0, rows, nullptr), 1, 3, {4.0, 5.0, 6.0}));
    m = A23;
    EXPECT_TRUE(isMatrix(m.pick(1, 2, nullptr, nullptr), 1, 2, {1.0, 2.0}));
}

TEST(MatrixReshape, Replace) {
    // An empty row list stands for all of src's rows; src may have any number of rows.
    const Matrix<double> src = mat(2, 2, {-1.0, -2.0, -3.0, -4.0});
    EXPECT_TRUE(isMatrix(replace(A23, {}, {2, 0}, src), 2, 3, {-2.0, 2.0, -1.0, -4.0, 5.0, -3.0}));
    EXPECT_TRUE(
        isMatrix(replace(A23, {1}, {}, mat(1, 3, {0.0, 0.5, 0.0})), 2, 3, {1.0, 2.0, 3.0, 0.0, 0.5, 0.0}));
    EXPECT_TRUE(isMatrix(replace(A23, {5, 0}, mat(1, 2, {9.0, 8.0})), 2, 3, {8.0, 2.0, 3.0, 4.0, 5.0, 9.0}));
    EXPECT_TRUE(isMatrix(replace(A23, {}, mat(1, 2, {9.0, 8.0})), 2, 3, {9.0, 8.0, 3.0, 4.0, 5.0, 6.0}));

    Matrix<double> self = mat(2, 2, {1.0, 2.0, 3.0, 4.0});
    self.replace({1, 0}, {1, 0}, self);
    EXPECT_TRUE(isMatrix(self, 2, 2, {4.0, 3.0, 2.0, 1.0}));

    Matrix<double> m(A23);
    for (const auto& bad : {std::make_tuple(std::vector<unsigned int>{0, 1, 1}, std::vector<unsigned int>{}),
                            std::make_tuple(std::vector<unsigned int>{}, std::vector<unsigned int>{0})}) {
        const MatrixError e = matrixError([&] { m.replace(std::get<0>(bad), std::get<1>(bad), src); });
        EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
        EXPECT_EQ(e.message(), "matrix dimension mismatch for replace operation");
    }
    EXPECT_EQ(matrixError([&] {
                  m.replace({0, 1, 2}, src);
              }).message(),
              "matrix dimension mismatch for replace operation");
    EXPECT_TRUE(isMatrix(m, 2, 3, elements(A23)));
}

TEST(MatrixReshape, UniqueFlipudAndRepmat) {
    EXPECT_TRUE(isMatrix(Matrix<double>(mat(2, 2, {3.0, 1.0, 3.0, 2.0})).unique(), 3, 1, {1.0, 2.0, 3.0}));
    EXPECT_TRUE(isMatrix(Matrix<double>(mat(1, 4, {2.0, -1.0, 2.0, 2.0})).unique(), 1, 2, {-1.0, 2.0}));
    Matrix<double> withNan = mat(1, 4, {std::nan(""), 1.0, std::nan(""), 0.0});
    withNan.unique();
    ASSERT_EQ(withNan.cols(), 3u);
    EXPECT_EQ(withNan[0], 0.0);
    EXPECT_EQ(withNan[1], 1.0);
    EXPECT_TRUE(std::isnan(withNan[2]));

    EXPECT_TRUE(
        isMatrix(flipud(mat(3, 2, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})), 3, 2, {5.0, 6.0, 3.0, 4.0, 1.0, 2.0}));
    EXPECT_TRUE(isMatrix(flipud(mat(1, 2, {1.0, 2.0})), 1, 2, {1.0, 2.0}));

    EXPECT_TRUE(isMatrix(repmat(mat(1, 2, {1.0, 2.0}), 2, 3), 2, 6,
                         {1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 2.0}));
    EXPECT_TRUE(isMatrix(repmat(mat(2, 1, {1.0, 2.0}), 2, 1), 4, 1, {1.0, 2.0, 1.0, 2.0}));
    EXPECT_EQ(matrixError([] { repmat(ones(2, 2), 0, 1); }).kind(), MATRIX_SIZE_ERROR);
}

TEST(MatrixReshape, PickRows) {
    Matrix<double> out = ones(4, 4);
    pickRows(mat(3, 2, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}), out, mat<int>(2, 1, {2, 0}));
    EXPECT_TRUE(isMatrix(out, 2, 2, {5.0, 6.0, 1.0, 2.0}));
    pickRows(Matrix<double>(), out, mat<int>(2, 1, {2, 0}));
    EXPECT_TRUE(out.isEmpty());
}

TEST(MatrixReshape, EnumerateCellPairs) {
    Matrix<int> out;
    enumerateCellPairs(2, 2, out, false);
    EXPECT_TRUE(isMatrix(out, 5, 4, {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}));
    enumerateCellPairs(2, 3, out, true);
    EXPECT_TRUE(isMatrix(out, 6, 2, {0, 0, 0, 1, 0, 2, 1, 0, 1, 1, 1, 2}));
    enumerateCellPairs(0, 3, out, true);
    EXPECT_TRUE(out.isEmpty());
    enumerateCellPairs(1, 1, out, false);
    EXPECT_TRUE(out.isEmpty());

    // Every rectangle of two or more cells of a 3 x 4 grid, once.
    enumerateCellPairs(3, 4, out, false);
    ASSERT_EQ(out.rows(), 6u * 10u - 12u);
    std::set<std::vector<int>> seen;
    for (unsigned int k = 0; k < out.rows(); ++k) {
        const int m = out(k, 0), n = out(k, 1), q = out(k, 2), r = out(k, 3);
        EXPECT_TRUE(0 <= m && m <= q && q < 3 && 0 <= n && n <= r && r < 4 && (m != q || n != r));
        seen.insert({m, n, q, r});
    }
    EXPECT_EQ(seen.size(), std::size_t(out.rows()));
}

TEST(MatrixReshape, UnsignedIntOperations) {
    const Matrix<unsigned int> u = mat<unsigned int>(2, 2, {1u, 2u, 3u, 4294967295u});
    std::vector<unsigned int> v{99};
    u.toVector(v);
    EXPECT_EQ(v, (std::vector<unsigned int>{1u, 2u, 3u, 4294967295u}));
    EXPECT_TRUE(isMatrix(u * 3u, 2, 2, {3u, 6u, 9u, 4294967293u}));
    EXPECT_TRUE(isMatrix(onesUInt(3), 1, 3, {1u, 1u, 1u}));
    EXPECT_TRUE(isMatrix(eyeUInt(2), 2, 2, {1u, 0u, 0u, 1u}));
    EXPECT_TRUE(isMatrix(eyeUInt(2, 3), 2, 3, {1u, 0u, 0u, 0u, 1u, 0u}));

    Matrix<unsigned int> out;
    toUIntMatrix(out, mat(2, 4, {2.9, -1.0, -2.9, 4294967301.0, std::nan(""), 1e300, -1e300, 0.5}));
    EXPECT_TRUE(isMatrix(out, 2, 4, {2u, 4294967295u, 4294967294u, 5u, 0u, 4294967295u, 0u, 0u}));
}
