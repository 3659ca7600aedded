#pragma once
// Normal densities, covariance and the small builders that the training and
// scoring code use. Rows are observations, columns variables.

#include "foundation/numeric/Matrix.h"

namespace Zuvion {

// Densities of the rows of X (n x d) under N(mu, SIGMA): out becomes n x 1.
// On mismatched shapes out becomes the empty matrix (and a warning is
// logged); a SIGMA that is not positive definite raises MatrixError kind 4.
void mvnpdf(const Matrix<double>& X, const Matrix<double>& mu, const Matrix<double>& SIGMA,
            Matrix<double>& out, bool useLapack);
// N(mu, SIGMA) prepared once for many evaluations: the inverse of SIGMA's
// Cholesky factor and the normalisation, which mvnpdf builds on every call.
// Shapes are the caller's to check (mu 1 x d, SIGMA d x d); a SIGMA that is
// not positive definite raises MatrixError kind 4.
class NormalDensity {
public:
    NormalDensity(const Matrix<double>& mu, const Matrix<double>& SIGMA, bool useLapack);
    unsigned dimension() const { return m_mean.cols(); }
    // The density at the d values from x on.
    double at(const double* x) const;

private:
    Matrix<double> m_mean;    // 1 x d
    Matrix<double> m_inverse; // d x d, upper triangular
    double m_norm;
};

// Univariate density; a variance of at most 0 gives 0 (and a warning).
void mvnpdf(double x, double mean, double variance, double* out);

Matrix<double> inverse(const Matrix<double>& A);

// Covariance of the columns of X, divided by n when byN is set, else by n - 1.
void cov(const Matrix<double>& X, bool byN, Matrix<double>& out);

bool isPositiveDefinite(const Matrix<double>& A, bool useLapack);

Matrix<double> eye(unsigned rows, unsigned cols);
Matrix<double> eye(unsigned n);
Matrix<double> ones(unsigned n);
Matrix<double> diag(const Matrix<double>& A);
Matrix<double> log(const Matrix<double>& A);

// True when every element is a finite number (true for the empty matrix).
bool allFinite(const Matrix<double>& values);

} // namespace Zuvion
