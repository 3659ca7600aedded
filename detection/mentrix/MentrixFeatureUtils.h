#pragma once
// Small operations that the Mentrix feature computation, the detection and
// signature training share.
//
// Feature description table (Matrix<int>): one row per feature, its columns
// in pairs whose first entry is a channel id. Band index table: the table of
// BandRatioTxf, each row (numerator row, numerator column, denominator row,
// denominator column) into the epoch's band values. The empty matrix
// (1 x 1 holding 0) means "nothing", as everywhere in the matrix library.
//
// Indices read from a caller's table or feature index are checked: one
// outside its matrix raises MatrixError kind 3 rather than read past it.

#include "foundation/numeric/Matrix.h"

namespace Zuvion {

// The channel ids that the features of index (any shape, one feature number
// per element) read from table: a 1 x n row, ascending and distinct; the empty
// matrix for an empty index or when the table has no column pair. A feature
// number outside the table is kind 3, a negative channel id kind 4.
void updateChannelInUse(const Matrix<unsigned int>& index, const Matrix<int>& table,
                        Matrix<unsigned int>& channels);

// One row per table row: 10 log10 of the band value named by its first two
// entries. The rate is handed to the transform, which keeps it unused. An
// empty table gives the empty matrix.
void bandPowerFeatures(const Matrix<double>& values, Matrix<double>& out, int samplingRate,
                       const Matrix<int>& table);
// One row per table row: 10 log10 of its numerator value over its
// denominator value. An empty table gives the empty matrix.
void bandRatioFeatures(const Matrix<double>& values, Matrix<double>& out, int samplingRate,
                       const Matrix<int>& table);

// out = (x - mu) * V for a feature row x (1 x n), a centre mu (1 x n) and a
// basis V (n x k); the empty matrix when x, V or mu is empty. Other shapes
// that do not fit raise MatrixError kind 1.
void projectFeatures(const Matrix<double>& x, Matrix<double>& out, const Matrix<double>& V,
                     const Matrix<double>& mu);
// As projectFeatures, but with classCount >= 2 only the first classCount - 1
// columns of V take part (kind 3 when V has fewer).
void projectFeaturesTruncated(const Matrix<double>& x, Matrix<double>& out, const Matrix<double>& V,
                              const Matrix<double>& mu, int classCount);

// Copies source rows r0..r1 and columns c0..c1 (inclusive) into destination
// from (row, col) on and returns destination. Reversed ranges and blocks that
// leave either matrix are kind 3.
Matrix<double>& copyBlock(Matrix<double>& destination, unsigned int row, unsigned int col,
                          const Matrix<double>& source, unsigned int r0, unsigned int r1, unsigned int c0,
                          unsigned int c1);

inline Matrix<unsigned int> emptyUIntMatrix() {
    return Matrix<unsigned int>();
}

} // namespace Zuvion
