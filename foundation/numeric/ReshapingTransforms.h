#pragma once
// Transforms that only reduce or reorder their input: aggregation of
// columns or rows, sorting of rows or columns by a key, and subtraction of a
// reference column or row.

#include "foundation/numeric/Transform.h"

namespace Zuvion {

template <typename T> class AggregateTxf;
template <typename T> class SortingTxf;
template <typename T> class NormalizeTxf;

// Reduces each column (axis other than 1: result 1 x cols) or each row
// (axis 1: result rows x 1) to one value. Modes: 0 sum, 1 first minus the
// rest, 2 product, 3 first divided by the rest, 4 minimum, 5 maximum,
// 6 median, 7 mean, 8 sample standard deviation, 9 sample variance; any
// other mode gives zeros. A NaN after the first value never replaces the
// running minimum or maximum.
template <> class AggregateTxf<double> : public Transform<double> {
public:
    AggregateTxf(unsigned int mode, int axis) : m_mode(mode), m_axis(axis) {}
    Matrix<double> apply(const Matrix<double>& in) override;
    virtual Matrix<double> aggregateColumns(const Matrix<double>& in);

private:
    unsigned int m_mode;
    int m_axis;
};

// Axis 0 reorders the rows by their value in column key, axis 1 the columns
// by their value in row key; ascending when descending is 0. Equal keys keep
// their order. Any other axis gives the empty matrix; a key outside the
// input is a MatrixError kind 3.
template <> class SortingTxf<double> : public Transform<double> {
public:
    SortingTxf(int key, int axis, int descending) : m_key(key), m_axis(axis), m_descending(descending) {}
    Matrix<double> apply(const Matrix<double>& in) override;

private:
    int m_key;
    int m_axis;
    int m_descending;
};

// With the column flag set, subtracts column reference from every column
// (that column becomes zero); otherwise subtracts row reference from every
// row. A reference outside the input is a MatrixError kind 3.
template <> class NormalizeTxf<double> : public Transform<double> {
public:
    NormalizeTxf(int reference, int columnFlag) : m_reference(reference), m_columnFlag(columnFlag) {}
    Matrix<double> apply(const Matrix<double>& in) override;

private:
    int m_reference;
    int m_columnFlag;
};

} // namespace Zuvion
