#pragma once
// Gaussian mixture fitting by expectation-maximisation with component
// annihilation and a minimum-description-length choice of the number of
// components, and the covariance repair that keeps every component usable by
// the Cholesky-based density.

#include "foundation/numeric/Matrix.h"

#include <vector>

namespace Zuvion {

// out = SIGMA with its diagonal raised until the Cholesky factorisation
// succeeds; *count (when given) receives the number of repairs. A non-square
// or non-finite SIGMA, or one that no finite diagonal repairs, raises
// MatrixError (kind 1 or kind 4).
void regularizeCovariance(const Matrix<double>& SIGMA, Matrix<double>& out, bool useLapack, int* count);

// Fits a mixture to the rows of X (n x d), starting from k components (0 lets
// the size of X choose). Results: weights k' x 1, means d x k' (one column
// per component) and k' covariances of d x d.
void fitGmm(const Matrix<double>& X, unsigned k, Matrix<double>& weights, Matrix<double>& means,
            std::vector<Matrix<double>>& covariances, bool useLapack);

} // namespace Zuvion
