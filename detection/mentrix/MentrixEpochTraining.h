#pragma once
// Operations of the detection manager's older training path, which worked on
// raw epochs rather than Gaussian summaries. Nothing in the current detection,
// training or API reaches them; they stay as small pure functions.
//
// Class data: one features x epochs matrix per class. Per-feature statistics
// are taken over the epochs (along each row): mean, and the sample standard
// deviation and variance (divisor n - 1, so at least two epochs are needed).
// The empty matrix (1 x 1 holding 0) means "nothing" in and out.

#include "foundation/numeric/Matrix.h"

#include <vector>

namespace Zuvion {

// The class matrices side by side, keeping only the rows named by
// featureIndex, in its order. An empty list or index gives the empty matrix;
// different feature counts are kind 1, a row outside them kind 3.
void extractSelectedFeatures(const std::vector<Matrix<double>>& classData, Matrix<double>& out,
                             const Matrix<unsigned int>& featureIndex);

// Per class, the row numbers of its n largest separations (k = min(n, F)
// with F the rows of the first column), largest first, as a k x 1 column.
// out is cleared first and stays empty for no columns or n = 0; columns of
// another length than the first are kind 1.
void selectTopFeatures(const std::vector<Matrix<double>>& separations, std::vector<Matrix<unsigned int>>& out,
                       unsigned int n);

// The union of the listed feature numbers as an ascending n x 1 column. An
// empty list, or one of empty matrices only, gives the empty matrix.
void uniqueFeatureIndex(const std::vector<Matrix<unsigned int>>& indices, Matrix<unsigned int>& out);

// For each class j an F x 1 column: per feature the smallest, over the other
// classes k, of |mean_j - mean_k| / sd_j (0 where the means are equal). Fewer
// than two classes leave out empty; different feature counts are kind 1.
void classSeparations(const std::vector<Matrix<double>>& classData, std::vector<Matrix<double>>& out);

// The first k = ceil(epochs x fraction) epochs and the rest. k of 0 or less
// gives (empty, data), k of at least the epoch count (data, empty), empty
// data two empty matrices.
void splitEpochs(const Matrix<double>& data, Matrix<double>& first, Matrix<double>& rest, double fraction);

// One Gaussian per feature: weights 1, means and sample variances, each F x 1.
void singleGaussianModel(const Matrix<double>& data, Matrix<double>& weights, Matrix<double>& means,
                         Matrix<double>& variances);

// Per-feature means and sample standard deviations, each F x 1.
void meanStd(const Matrix<double>& data, Matrix<double>& means, Matrix<double>& deviations);

// The epochs whose every feature lies strictly within 4 standard deviations
// of that feature's mean; the empty matrix when none is left.
void removeOutlierEpochs(const Matrix<double>& data, Matrix<double>& out);

// out (F x E): out[f][e] = ln(N(x[f][e]; mean[f], sd[f]) + 2.2204e-16) + out[f][e - 1],
// with ln(0.25) before the first epoch. Empty or mismatched inputs (means and
// deviations F x 1) give the empty matrix.
void cumulativeLogLikelihood(const Matrix<double>& data, const Matrix<double>& means,
                             const Matrix<double>& deviations, Matrix<double>& out);

// Components are the columns of weights, means and deviations (each F x K).
// For each component in turn out[f][e] = ln(w[f] N(x[f][e]; mean[f], sd[f])),
// or with cumulative the running sum of these logs, the first term taken
// as ln(0.5 w N). Each component overwrites the values of the one before, so
// the last one's remain. Empty or mismatched inputs give the empty matrix.
void componentLogLikelihood(const Matrix<double>& data, Matrix<double>& out, const Matrix<double>& weights,
                            const Matrix<double>& means, const Matrix<double>& deviations, bool cumulative);

// Posteriors of C classes over the epochs of data (F x E), from per-class
// models (means[c], deviations[c], F x 1). out gets one 1 x E row per class;
// when a model does not fit data every row is the empty matrix. Both return 0.
//
// cleanEpochPosteriors: with L_c the cumulative log-likelihood of class c
// summed over the features, p_c = exp(0.005 L_c) / sum_k exp(0.005 L_k),
// floored at 1e-300.
int cleanEpochPosteriors(const Matrix<double>& data, const std::vector<Matrix<double>>& means,
                         const std::vector<Matrix<double>>& deviations, std::vector<Matrix<double>>& out);
// likelihoodRatioPosteriors: with L_c the running component log-likelihood of
// class c (one component of weight 1, starting from ln 0.5) summed over the
// features, and R_c = L_c minus the largest L_k of the other classes,
// p_c = 1 / (1 + exp(ln 20 - R_c)): 0.5 where class c explains the epochs so
// far exactly 20 times better than its best rival, towards 1 beyond. A single
// class gets 1.
int likelihoodRatioPosteriors(const Matrix<double>& data, const std::vector<Matrix<double>>& means,
                              const std::vector<Matrix<double>>& deviations,
                              std::vector<Matrix<double>>& out);

// n empty matrices.
std::vector<Matrix<double>> matrixList(unsigned int n);

} // namespace Zuvion
