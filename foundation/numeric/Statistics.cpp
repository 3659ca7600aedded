#include "foundation/numeric/Statistics.h"

#include "foundation/Log.h"
#include "foundation/numeric/LinearAlgebra.h"
#include "foundation/numeric/ReshapingTransforms.h"

#include <cmath>
#include <new>
#include <vector>

namespace Zuvion {

namespace {

// (2 pi)^d by repeated squaring, so that the result does not depend on the
// C library's pow.
double twoPiPower(unsigned d) {
    double base = 2.0 * M_PI, result = 1.0;
    for (unsigned e = d; e != 0; e >>= 1) {
        if (e & 1u)
            result *= base;
        base *= base;
    }
    return result;
}

} // namespace

NormalDensity::NormalDensity(const Matrix<double>& mu, const Matrix<double>& SIGMA, bool useLapack)
    : m_mean(mu) {
    Matrix<double> R;
    chol(SIGMA, R, useLapack);
    m_inverse = inverse(R); // kind 4 when SIGMA is not positive definite

    double det = 1.0;
    for (unsigned i = 0; i < R.rows(); ++i)
        det *= R(i, i);
    m_norm = std::sqrt(1.0 / twoPiPower(mu.cols())) / det;
}

double NormalDensity::at(const double* x) const {
    // v = (x - mu) Rinv; Rinv is upper triangular, so v[j] only needs k <= j.
    const unsigned d = m_mean.cols();
    const double* mu = &m_mean[0];
    double q = 0.0;
    for (unsigned j = 0; j < d; ++j) {
        double v = 0.0;
        for (unsigned k = 0; k <= j; ++k)
            v += (x[k] - mu[k]) * m_inverse(k, j);
        q += v * v;
    }
    return std::exp(-0.5 * q) * m_norm;
}

void mvnpdf(const Matrix<double>& X, const Matrix<double>& mu, const Matrix<double>& SIGMA,
            Matrix<double>& out, bool useLapack) {
    const unsigned n = X.rows(), d = X.cols();
    if (mu.cols() != d || SIGMA.rows() != SIGMA.cols() || mu.cols() != SIGMA.rows()) {
        out = emptyMatrix();
        logMessage(LOG_WARNING, "mvnpdf() : wrong arguments, dimensions of inputs do not match.");
        return;
    }
    out = zeros(n, 1);
    const NormalDensity density(mu, SIGMA, useLapack);
    for (unsigned i = 0; i < n; ++i)
        out(i, 0) = density.at(&X(i, 0));
}

void mvnpdf(double x, double mean, double variance, double* out) {
    if (variance <= 0.0) {
        *out = 0.0;
        logMessage(LOG_WARNING, "mvnpdf() : SIGMA must be symmetric and positive definite.");
        return;
    }
    const double s = std::sqrt(variance);
    const double z = (x - mean) / s;
    *out = std::exp(-0.5 * z * z) * std::sqrt(0.15915494309189535) / s;
}

template <typename T> Matrix<T>& Matrix<T>::swapRows(unsigned int a, unsigned int b) {
    std::vector<T> row;
    try {
        row.resize(m_cols);
    } catch (const std::bad_alloc&) {
        throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
    }
    T* rowA = m_elements + std::size_t(a) * m_cols;
    T* rowB = m_elements + std::size_t(b) * m_cols;
    std::copy(rowA, rowA + m_cols, row.begin());
    std::copy(rowB, rowB + m_cols, rowA);
    std::copy(row.begin(), row.end(), rowB);
    return *this;
}

template <typename T> Matrix<T>& Matrix<T>::inverse() {
    if (m_rows != m_cols)
        throw MatrixError(MATRIX_SIZE_ERROR, "inverse() - matrix is not a square matrix");
    const unsigned n = m_rows;
    const char* const noInverse = "inverse() - inverse does not exist";
    Matrix A(*this);
    Matrix I(n, n);
    for (unsigned i = 0; i < n; ++i)
        I(i, i) = T(1);

    // Only exact zeros count as singular: a nearly singular matrix gives large values.
    for (unsigned p = 0; p + 1 < n; ++p) {
        unsigned r = p;
        while (r < n && A(r, p) == T(0))
            ++r;
        if (r == n)
            throw MatrixError(MATRIX_PARAMETERS_ERROR, noInverse);
        if (r != p) {
            A.swapRows(r, p);
            I.swapRows(r, p);
        }
        for (unsigned q = p + 1; q < n; ++q) {
            const T f = A(q, p) / A(p, p);
            for (unsigned c = 0; c < n; ++c) {
                A(q, c) -= f * A(p, c);
                I(q, c) -= f * I(p, c);
            }
        }
    }
    for (unsigned p = n; p-- > 0;) {
        const T pivot = A(p, p);
        if (pivot == T(0))
            throw MatrixError(MATRIX_PARAMETERS_ERROR, noInverse);
        if (pivot != T(1)) {
            for (unsigned c = 0; c < n; ++c) {
                A(p, c) /= pivot;
                I(p, c) /= pivot;
            }
        }
        for (unsigned q = n - 1; q > p; --q) {
            if (A(p, q) == T(0))
                continue;
            if (A(q, q) == T(0))
                throw MatrixError(MATRIX_PARAMETERS_ERROR, noInverse);
            const T f = A(p, q) / A(q, q);
            A(p, q) = T(0);
            for (unsigned c = 0; c < n; ++c)
                I(p, c) -= f * I(q, c);
        }
    }
    swap(I);
    return *this;
}

template <typename T> double Matrix<T>::maxElement() const {
    double best = m_elements[0];
    for (unsigned i = 1; i < size(); ++i)
        if (m_elements[i] > best)
            best = m_elements[i];
    return best;
}

template <typename T> Matrix<T>& Matrix<T>::diag() {
    const unsigned n = std::min(m_rows, m_cols);
    Matrix column(n, 1);
    for (unsigned i = 0; i < n; ++i)
        column.m_elements[i] = (*this)(i, i);
    swap(column);
    return *this;
}

template Matrix<double>& Matrix<double>::swapRows(unsigned int, unsigned int);
template Matrix<double>& Matrix<double>::inverse();
template double Matrix<double>::maxElement() const;
template Matrix<double>& Matrix<double>::diag();

Matrix<double> inverse(const Matrix<double>& A) {
    Matrix<double> result(A);
    result.inverse();
    return result;
}

void cov(const Matrix<double>& X, bool byN, Matrix<double>& out) {
    if (X.isEmpty()) {
        out = emptyMatrix();
        return;
    }
    const unsigned n = X.rows();
    Matrix<double> m = AggregateTxf<double>(0, 0).apply(X);
    m /= static_cast<double>(n);
    const Matrix<double> C = X - repmat(m, n, 1);
    Matrix<double> product = transpose(C) * C;
    // The scalar division keeps zeros, so one observation by n - 1 gives zeros, not NaN.
    product /= byN ? static_cast<double>(n) : static_cast<double>(n) - 1.0;
    out.swap(product);
}

bool isPositiveDefinite(const Matrix<double>& A, bool useLapack) {
    Matrix<double> R;
    chol(A, R, useLapack);
    return !R.isEmpty();
}

Matrix<double> eye(unsigned rows, unsigned cols) {
    Matrix<double> m(rows, cols);
    for (unsigned i = 0; i < std::min(rows, cols); ++i)
        m(i, i) = 1.0;
    return m;
}

Matrix<double> eye(unsigned n) {
    return eye(n, n);
}

Matrix<double> ones(unsigned n) {
    return ones(n, n);
}

Matrix<double> diag(const Matrix<double>& A) {
    Matrix<double> result(A);
    result.diag();
    return result;
}

Matrix<double> log(const Matrix<double>& A) {
    Matrix<double> result(A);
    result.log();
    return result;
}

bool allFinite(const Matrix<double>& values) {
    for (unsigned i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

} // namespace Zuvion
