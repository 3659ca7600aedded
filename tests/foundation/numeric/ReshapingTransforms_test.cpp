#include "foundation/numeric/ReshapingTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zuvion;

namespace {
Matrix<double> matrix(unsigned rows, unsigned cols, const std::vector<double>& v) {
    return Matrix<double>(rows, cols, v.data(), static_cast<unsigned>(v.size()));
}

std::vector<double> elements(const Matrix<double>& m) {
    return std::vector<double>(&m[0], &m[0] + m.size());
}

void expectMatrix(const Matrix<double>& m, unsigned rows, unsigned cols, const std::vector<double>& v) {
    ASSERT_EQ(m.rows(), rows);
    ASSERT_EQ(m.cols(), cols);
    for (unsigned i = 0; i < m.size(); ++i)
        EXPECT_NEAR(m[i], v[i], 1e-12) << "element " << i;
}

void expectBoundError(Transform<double>&& txf, const Matrix<double>& in) {
    try {
        txf.apply(in);
        FAIL() << "an index outside the input was used";
    } catch (const MatrixError& e) {
        EXPECT_EQ(e.kind(), MATRIX_BOUND_ERROR);
    }
}
} // namespace

TEST(AggregateTxf, EveryModeOverColumnsAndRows) {
    // Columns [8, 2, 2] and [1, 2, 4].
    const Matrix<double> in = matrix(3, 2, {8, 1, 2, 2, 2, 4});
    const std::vector<std::vector<double>> expected = {
        {12, 7},                               // sum
        {4, -5},                               // first minus the rest
        {32, 8},                               // product
        {2, 0.125},                            // first divided by the rest
        {2, 1},                                // minimum
        {8, 4},                                // maximum
        {2, 2},                                // median
        {4, 7.0 / 3},                          // mean
        {std::sqrt(12.0), std::sqrt(7.0 / 3)}, // sample standard deviation
        {12, 7.0 / 3},                         // sample variance
        {0, 0},                                // unknown mode
    };
    for (unsigned mode = 0; mode < expected.size(); ++mode) {
        SCOPED_TRACE(mode);
        expectMatrix(AggregateTxf<double>(mode, 0).apply(in), 1, 2, expected[mode]);
        expectMatrix(AggregateTxf<double>(mode, 2).apply(in), 1, 2, expected[mode]);
        expectMatrix(AggregateTxf<double>(mode, 1).apply(transpose(in)), 2, 1, expected[mode]);
    }
}

TEST(AggregateTxf, SingleRowsMediansAndNaN) {
    const Matrix<double> row = matrix(1, 3, {5, -2, 7});
    for (unsigned mode = 0; mode <= 7; ++mode)
        EXPECT_EQ(elements(AggregateTxf<double>(mode, 0).apply(row)), elements(row)) << mode;
    for (unsigned mode : {8u, 9u})
        EXPECT_TRUE(std::isnan(AggregateTxf<double>(mode, 0).apply(row)(0, 0))) << mode;

    EXPECT_EQ(AggregateTxf<double>(6, 0).apply(matrix(3, 1, {3, 1, 2}))(0, 0), 2);
    EXPECT_EQ(AggregateTxf<double>(6, 0).apply(matrix(4, 1, {4, 1, 3, 2}))(0, 0), 2.5);
    // A later NaN never replaces the running minimum or maximum.
    EXPECT_EQ(AggregateTxf<double>(4, 0).apply(matrix(3, 1, {2, NAN, 1}))(0, 0), 1);
    EXPECT_EQ(AggregateTxf<double>(5, 0).apply(matrix(3, 1, {2, NAN, 3}))(0, 0), 3);
}

TEST(AggregateTxf, AxisChoosesTheShape) {
    const Matrix<double> in(3, 4);
    const Matrix<double> perRow = AggregateTxf<double>(0, 1).apply(in);
    EXPECT_EQ(perRow.rows(), 3u);
    EXPECT_EQ(perRow.cols(), 1u);
    for (int axis : {0, 2}) {
        const Matrix<double> perColumn = AggregateTxf<double>(0, axis).apply(in);
        EXPECT_EQ(perColumn.rows(), 1u);
        EXPECT_EQ(perColumn.cols(), 4u);
    }
}

TEST(SortingTxf, ColumnsByARowAndRowsByAColumn) {
    const Matrix<double> weights = matrix(2, 3, {0.3, 0.1, 0.2, 0, 1, 2});
    EXPECT_EQ(elements(SortingTxf<double>(0, 1, 0).apply(weights)),
              (std::vector<double>{0.1, 0.2, 0.3, 1, 2, 0}));
    EXPECT_EQ(elements(SortingTxf<double>(0, 1, 1).apply(weights)),
              (std::vector<double>{0.3, 0.2, 0.1, 0, 2, 1}));

    // Rows by column 0; equal keys keep their order both ways.
    const Matrix<double> rows = matrix(4, 2, {1, 10, 0, 20, 1, 30, 0, 40});
    EXPECT_EQ(elements(SortingTxf<double>(0, 0, 0).apply(rows)),
              (std::vector<double>{0, 20, 0, 40, 1, 10, 1, 30}));
    EXPECT_EQ(elements(SortingTxf<double>(0, 0, 1).apply(rows)),
              (std::vector<double>{1, 10, 1, 30, 0, 20, 0, 40}));
    EXPECT_EQ(elements(SortingTxf<double>(1, 0, 1).apply(rows)),
              (std::vector<double>{0, 40, 1, 30, 0, 20, 1, 10}));
}

TEST(SortingTxf, OtherAxesAndKeysOutsideTheInput) {
    const Matrix<double> in = matrix(2, 3, {3, 2, 1, 6, 5, 4});
    EXPECT_TRUE(SortingTxf<double>(0, 2, 0).apply(in).isEmpty());
    expectBoundError(SortingTxf<double>(3, 0, 0), in); // column 3 of 3
    expectBoundError(SortingTxf<double>(2, 1, 0), in); // row 2 of 2
    expectBoundError(SortingTxf<double>(-1, 0, 0), in);
}

TEST(NormalizeTxf, SubtractsTheReferenceColumnOrRow) {
    EXPECT_EQ(elements(NormalizeTxf<double>(1, 1).apply(matrix(1, 3, {5, 2, 7}))),
              (std::vector<double>{3, 0, 5}));
    EXPECT_EQ(elements(NormalizeTxf<double>(0, 0).apply(matrix(2, 2, {1, 2, 4, 6}))),
              (std::vector<double>{0, 0, 3, 4}));
    // Every row against its own first sample, the input left as it was.
    const Matrix<double> in = matrix(2, 3, {10, 12, 9, 100, 90, 130});
    EXPECT_EQ(elements(NormalizeTxf<double>(0, 1).apply(in)), (std::vector<double>{0, 2, -1, 0, -10, 30}));
    EXPECT_EQ(in(1, 0), 100);
}

TEST(NormalizeTxf, ReferencesOutsideTheInputAreBoundErrors) {
    const Matrix<double> in(2, 3);
    expectBoundError(NormalizeTxf<double>(3, 1), in);
    expectBoundError(NormalizeTxf<double>(2, 0), in);
    expectBoundError(NormalizeTxf<double>(-1, 1), in);
}
