#pragma once
// Scoring of one sample against K classes, each a Gaussian mixture: per
// class the likelihood of the sample, the density at the components' means
// (the class's peak, used as a reference) and the posterior with a reject
// share. The blink model scores every epoch this way.
//
// Shapes: the sample x is 1 x d. Class c has a 1 x M weight row, a d x M
// mean matrix (one column per component) and a list of M covariances of
// d x d. A covariance that is exactly the zero matrix stands for "no spread"
// and is scored as 2.220446049250313e-16 times the identity (the all-eps
// matrix would be singular for d >= 2).
//
// Output, 3 x K:
//   row 0  sum over r of weight[r] N(x; mu_r, S_r)          likelihoods
//   row 1  sum over r of weight[r] N(mu_r; mu_r, S_r)       reference densities
//   row 2  row 0 / (sum of row 0 + reject), where reject is the smallest
//          element of row 1 times the reject scale            posteriors
// so row 2 sums to 1 - reject / total. A zero total gives non-finite
// posteriors; nothing catches it.

#include "foundation/numeric/Matrix.h"
#include "foundation/numeric/Statistics.h"

#include <vector>

namespace Zuvion {

class ClassMixtures {
public:
    // Prepares every component's density (a Cholesky factor each, through
    // LAPACK) and the reference row. A class whose means or covariances do
    // not match its weight row, or a covariance of another shape than d x d,
    // is MatrixError kind 1; a covariance without a Cholesky factor is kind 4.
    // Empty lists (or K = 0) give a set that scores nothing.
    ClassMixtures(const std::vector<Matrix<double>>& weights, const std::vector<Matrix<double>>& means,
                  const std::vector<std::vector<Matrix<double>>>& covariances);

    unsigned classCount() const { return static_cast<unsigned>(m_classes.size()); }
    unsigned dimension() const { return m_dimension; }
    // Row 1 of every output, 1 x K.
    const Matrix<double>& referenceDensities() const { return m_reference; }

    // output becomes 3 x K as above; the empty matrix when x is the empty
    // matrix or the set has no class. An x with other than d columns is
    // MatrixError kind 1.
    void score(const Matrix<double>& x, Matrix<double>& output, double rejectScale) const;

private:
    struct Component {
        double weight;
        NormalDensity density;
    };
    std::vector<std::vector<Component>> m_classes;
    Matrix<double> m_reference;
    unsigned m_dimension = 0;
};

// The same in one call, preparing the densities for this sample only.
void scoreClassMixtures(const Matrix<double>& x, Matrix<double>& output,
                        const std::vector<Matrix<double>>& weights, const std::vector<Matrix<double>>& means,
                        const std::vector<std::vector<Matrix<double>>>& covariances, double rejectScale);

} // namespace Zuvion
