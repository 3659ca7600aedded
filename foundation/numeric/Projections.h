#pragma once
// Feature reduction for the training code: principal components through the
// singular value decomposition, and canonical discriminant directions between
// labelled groups. Rows are observations, columns variables.

#include "foundation/numeric/Matrix.h"

namespace Zuvion {

// Principal components of X (n x d). scores: n x d, the centred data in
// component coordinates (columns beyond the rank of centred data are zero
// when d >= n); scoreMeans: their column means; components: one unit vector
// per column; mean: the column means of X. *count (when given) receives the
// number of leading components whose variance shares stay within fraction
// (all of them when fraction >= 1). An empty X or a failed decomposition
// gives empty outputs.
void pca(const Matrix<double>& X, Matrix<double>& scores, Matrix<double>& scoreMeans,
         Matrix<double>& components, Matrix<double>& mean, int* count, double fraction, bool useLapack,
         bool economy);

// Canonical discriminant directions of X (n x d) between the groups named by
// the labels y (n x 1): directions d x d, strongest first, scaled to unit
// pooled within-group variance; projected = the centred X times directions.
// Empty or mismatched inputs give empty outputs; as many observations as
// groups raises MatrixError kind 4.
void lda(const Matrix<double>& X, const Matrix<double>& y, Matrix<double>& projected,
         Matrix<double>& directions, bool useLapack);

} // namespace Zuvion
