#pragma once
// Independent reference arithmetic for the linear-algebra and statistics
// tests: plain loops that share no code with the library's own routines.

#include "foundation/numeric/Matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

namespace NumericOracle {

using Zuvion::Matrix;

inline Matrix<double> make(unsigned rows, unsigned cols, std::initializer_list<double> values) {
    std::vector<double> v(values);
    return Matrix<double>(rows, cols, v.data(), static_cast<unsigned>(v.size()));
}

// Uniform values in [lo, hi) from a fixed seed.
inline Matrix<double> random(unsigned rows, unsigned cols, unsigned seed, double lo = -1.0, double hi = 1.0) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> value(lo, hi);
    Matrix<double> m(rows, cols);
    for (unsigned i = 0; i < m.size(); ++i)
        m[i] = value(generator);
    return m;
}

// Normally distributed values with a fixed seed.
inline Matrix<double> gaussian(unsigned rows, unsigned cols, unsigned seed, double sd = 1.0) {
    std::mt19937 generator(seed);
    std::normal_distribution<double> value(0.0, sd);
    Matrix<double> m(rows, cols);
    for (unsigned i = 0; i < m.size(); ++i)
        m[i] = value(generator);
    return m;
}

inline Matrix<double> product(const Matrix<double>& a, const Matrix<double>& b) {
    Matrix<double> c(a.rows(), b.cols());
    for (unsigned i = 0; i < a.rows(); ++i)
        for (unsigned k = 0; k < b.cols(); ++k) {
            double s = 0.0;
            for (unsigned j = 0; j < a.cols(); ++j)
                s += a(i, j) * b(j, k);
            c(i, k) = s;
        }
    return c;
}

inline Matrix<double> transposed(const Matrix<double>& a) {
    Matrix<double> t(a.cols(), a.rows());
    for (unsigned i = 0; i < a.rows(); ++i)
        for (unsigned j = 0; j < a.cols(); ++j)
            t(j, i) = a(i, j);
    return t;
}

inline Matrix<double> identity(unsigned n) {
    Matrix<double> m(n, n);
    for (unsigned i = 0; i < n; ++i)
        m(i, i) = 1.0;
    return m;
}

// a x diag(s): column j scaled by s[j].
inline Matrix<double> scaleColumns(const Matrix<double>& a, const Matrix<double>& s) {
    Matrix<double> out(a);
    for (unsigned i = 0; i < a.rows(); ++i)
        for (unsigned j = 0; j < a.cols(); ++j)
            out(i, j) *= s[j];
    return out;
}

// A symmetric positive definite n x n matrix.
inline Matrix<double> spd(unsigned n, unsigned seed) {
    const Matrix<double> b = random(n, n, seed);
    Matrix<double> a = product(transposed(b), b);
    for (unsigned i = 0; i < n; ++i)
        a(i, i) += 0.5;
    return a;
}

// Column means (1 x d) and the covariance divided by n.
inline Matrix<double> means(const Matrix<double>& x) {
    Matrix<double> m(1, x.cols());
    for (unsigned j = 0; j < x.cols(); ++j) {
        double s = 0.0;
        for (unsigned i = 0; i < x.rows(); ++i)
            s += x(i, j);
        m(0, j) = s / x.rows();
    }
    return m;
}

inline Matrix<double> covarianceByN(const Matrix<double>& x) {
    const Matrix<double> m = means(x);
    Matrix<double> c(x.cols(), x.cols());
    for (unsigned a = 0; a < x.cols(); ++a)
        for (unsigned b = 0; b < x.cols(); ++b) {
            double s = 0.0;
            for (unsigned i = 0; i < x.rows(); ++i)
                s += (x(i, a) - m(0, a)) * (x(i, b) - m(0, b));
            c(a, b) = s / x.rows();
        }
    return c;
}

// Largest absolute element difference, or infinity for different shapes.
inline double maxDiff(const Matrix<double>& a, const Matrix<double>& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols())
        return INFINITY;
    double worst = 0.0;
    for (unsigned i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

inline double maxOffDiagonal(const Matrix<double>& a) {
    double worst = 0.0;
    for (unsigned i = 0; i < a.rows(); ++i)
        for (unsigned j = 0; j < a.cols(); ++j)
            if (i != j)
                worst = std::max(worst, std::fabs(a(i, j)));
    return worst;
}

inline void expectShape(const Matrix<double>& m, unsigned rows, unsigned cols) {
    EXPECT_EQ(m.rows(), rows);
    EXPECT_EQ(m.cols(), cols);
}

} // namespace NumericOracle
