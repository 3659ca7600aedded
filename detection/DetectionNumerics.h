#pragma once
// Plain numeric routines that the detections share. They work on plain
// arrays (rows of doubles, per-row float results) rather than on
// Matrix<double>, except where a signature says otherwise, and keep no
// global state. The contact-quality level of a 0-1 score lives beside the
// state record (model/state/ContactQualityLevel.h).
//
// Trims: lower and upper trim are fractions of the m = samples - 1
// neighbouring differences of a row; the mean runs over the sorted
// differences low = trunc(m x lower) .. high - 1, high = trunc(m x (1 -
// upper)). A trim outside 0..1, or trims and a sample count that leave no
// difference, throw MatrixError kind 4 before anything is written.

#include "model/state/ContactQualityLevel.h"
#include "foundation/numeric/Matrix.h"

namespace Zuvion {

// ---- Ring arrays: n growing float arrays of at most RING_ARRAY_CAPACITY ----
inline constexpr int RING_ARRAY_CAPACITY = 1000;

// count = 0; arrays = a new array of n null pointers (n < 0 counts as 0).
void ringArraysCreate(int& count, float**& arrays, int n);
// While count is below the capacity every array grows by values[k] and count
// increases; from then on values[k] overwrites element count mod capacity of
// arrays[k] and count stays. -1 (nothing changed) for null values or arrays.
int ringArraysAppend(const float* values, int& count, float** arrays, int n);
// Frees the n arrays (when count > 0) and the array of pointers; count = 0
// and arrays = null.
void ringArraysFree(int& count, float**& arrays, int n);

// ---- Trimmed means of sample-to-sample differences ----
// Per row, the trimmed mean of |row[j+1] - row[j]| into out[row].
void trimmedMeanAbsDiff(int sampleCount, int rowCount, const double* const* rows, float upperTrim,
                        float lowerTrim, float* out);
// The same, except that a row with a sample above 7200 or below 20 among all
// but its last gets 100.
void trimmedMeanAbsDiffChecked(int sampleCount, int rowCount, const double* const* rows, float upperTrim,
                               float lowerTrim, float* out);
// Per row, the trimmed sum of absolute differences over the absolute trimmed
// sum of signed differences (each list sorted on its own). A zero signed sum
// gives an infinite or NaN result.
void trimmedDiffRatio(int sampleCount, int rowCount, const double* const* rows, float upperTrim,
                      float lowerTrim, float* out);
// Over a matrix: rows are channels, columns samples; out holds one float per
// row.
void trimmedMeanAbsDiff(const Matrix<double>& samples, float upperTrim, float lowerTrim, float* out);
void trimmedDiffRatio(const Matrix<double>& samples, float upperTrim, float lowerTrim, float* out);

// ---- Sorting ----
// Ascending, in place, NaN last; no recursion deep enough to matter on long
// rows. One algorithm for both widths.
void sortAscending(double* values, int count);
void sortAscending(float* values, int count);

// ---- Normal density ----
// exp(-((x - mu) / sigma)^2 / 2) / (sigma sqrt(2 pi)); sigma <= 0 gives 0 and
// a warning in the diagnostic log.
void normpdf(double x, double mu, double sigma, double& out);
// Element-wise over three matrices of one shape; other shapes give the empty
// matrix and a warning.
void normpdf(const Matrix<double>& x, const Matrix<double>& mu, const Matrix<double>& sigma,
             Matrix<double>& out);

} // namespace Zuvion
