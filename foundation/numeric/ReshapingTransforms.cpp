#include "foundation/numeric/ReshapingTransforms.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace Zuvion {

namespace {
double reduce(unsigned int mode, const double* x, unsigned int n) {
    double v = 0.0;
    switch (mode) {
    case 0:
        for (unsigned int i = 0; i < n; ++i)
            v += x[i];
        return v;
    case 1:
        v = x[0];
        for (unsigned int i = 1; i < n; ++i)
            v -= x[i];
        return v;
    case 2:
        v = x[0];
        for (unsigned int i = 1; i < n; ++i)
            v *= x[i];
        return v;
    case 3:
        v = x[0];
        for (unsigned int i = 1; i < n; ++i)
            v /= x[i];
        return v;
    case 4:
        v = x[0];
        for (unsigned int i = 1; i < n; ++i)
            if (x[i] < v)
                v = x[i];
        return v;
    case 5:
        v = x[0];
        for (unsigned int i = 1; i < n; ++i)
            if (x[i] > v)
                v = x[i];
        return v;
    case 6:
        return arrayMedian(x, n);
    case 7:
        return arrayMean(x, n);
    case 8:
        return arrayStd(x, n);
    case 9:
        return arrayVariance(x, n);
    default:
        return 0.0;
    }
}

void checkIndex(int index, unsigned int count, const char* what) {
    if (index < 0 || static_cast<unsigned int>(index) >= count)
        throw MatrixError(MATRIX_BOUND_ERROR, std::string(what) + " " + std::to_string(index) +
                                                  " lies outside the " + std::to_string(count) +
                                                  " available");
}
} // namespace

Matrix<double> AggregateTxf<double>::apply(const Matrix<double>& in) {
    if (m_axis != 1)
        return aggregateColumns(in);
    // Rows are contiguous: each is reduced where it lies, in the same order
    // of its values as a column of the transpose would be.
    if (m_mode > 9)
        return Matrix<double>(in.rows(), 1);
    Matrix<double> out = Matrix<double>::uninitialised(in.rows(), 1);
    for (unsigned int r = 0; r < in.rows(); ++r)
        out(r, 0) = reduce(m_mode, &in(r, 0), in.cols());
    return out;
}

Matrix<double> AggregateTxf<double>::aggregateColumns(const Matrix<double>& in) {
    if (m_mode > 9)
        return Matrix<double>(1, in.cols());
    const unsigned int rows = in.rows(), cols = in.cols();
    if (m_mode == 0 || m_mode == 4 || m_mode == 5 || m_mode == 7) {
        // Row by row, every column's value meets the values before it in the
        // order reduce takes them, so the bits are the same; rows are
        // contiguous and no column is copied out.
        Matrix<double> out(1, cols);
        double* const v = &out(0, 0);
        const auto eachRow = [&](unsigned int first, auto step) {
            for (unsigned int r = first; r < rows; ++r) {
                const double* x = &in(r, 0);
                for (unsigned int c = 0; c < cols; ++c)
                    v[c] = step(v[c], x[c]);
            }
        };
        if (m_mode == 0 || m_mode == 7) {
            eachRow(0, [](double a, double x) { return a + x; });
            if (m_mode == 7)
                for (unsigned int c = 0; c < cols; ++c)
                    v[c] /= rows;
            return out;
        }
        std::copy(&in(0, 0), &in(0, 0) + cols, v);
        if (m_mode == 4)
            eachRow(1, [](double a, double x) { return x < a ? x : a; });
        else
            eachRow(1, [](double a, double x) { return x > a ? x : a; });
        return out;
    }
    Matrix<double> out = Matrix<double>::uninitialised(1, cols);
    if (m_mode == 6) {
        columnMedians(&in(0, 0), rows, cols, &out(0, 0));
        return out;
    }
    std::vector<double> column(rows);
    for (unsigned int c = 0; c < cols; ++c) {
        for (unsigned int r = 0; r < rows; ++r)
            column[r] = in(r, c);
        out(0, c) = reduce(m_mode, column.data(), rows);
    }
    return out;
}

Matrix<double> SortingTxf<double>::apply(const Matrix<double>& in) {
    if (m_axis != 0 && m_axis != 1)
        return emptyMatrix();
    const bool byRows = (m_axis == 0);
    checkIndex(m_key, byRows ? in.cols() : in.rows(), "sort key");
    const unsigned int count = byRows ? in.rows() : in.cols();
    const unsigned int key = static_cast<unsigned int>(m_key);
    auto keyOf = [&](unsigned int i) { return byRows ? in(i, key) : in(key, i); };

    std::vector<unsigned int> order(count);
    std::iota(order.begin(), order.end(), 0u);
    if (m_descending)
        std::stable_sort(order.begin(), order.end(),
                         [&](unsigned int a, unsigned int b) { return keyOf(a) > keyOf(b); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](unsigned int a, unsigned int b) { return keyOf(a) < keyOf(b); });
    const std::vector<unsigned int> all;
    return byRows ? select(in, order, all) : select(in, all, order);
}

Matrix<double> NormalizeTxf<double>::apply(const Matrix<double>& in) {
    Matrix<double> out(in);
    if (m_columnFlag) {
        checkIndex(m_reference, in.cols(), "reference column");
        for (unsigned int r = 0; r < in.rows(); ++r) {
            const double reference = in(r, m_reference);
            for (unsigned int c = 0; c < in.cols(); ++c)
                out(r, c) = in(r, c) - reference;
        }
    } else {
        checkIndex(m_reference, in.rows(), "reference row");
        for (unsigned int r = 0; r < in.rows(); ++r)
            for (unsigned int c = 0; c < in.cols(); ++c)
                out(r, c) = in(r, c) - in(m_reference, c);
    }
    return out;
}

} // namespace Zuvion
