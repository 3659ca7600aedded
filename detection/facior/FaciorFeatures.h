#pragma once
// The 232-value feature row of one epoch of the trained facial-expression
// detection (14 channels x N samples, rows in the order of FACIOR_CHANNELS,
// microvolts). Layout, from FaciorClasses.h:
//   0 .. 209   log spectral power of the bins 4, 8, ..., 60 Hz, 15 per
//              channel, the channels in reverse order (AF4 first, AF3 last);
//   210 .. 223 each channel's variance divided by the mean variance;
//   224 .. 231 ratios of those relative variances (lower- and upper-face
//              power at 225 and 226).
// Spectra come from 32-sample Hamming-windowed segments every 16 samples
// that end before the epoch's last sample: a 64-sample epoch uses the
// segments starting at 0 and 16, so samples 48 .. 63 reach only the variances.
// Nothing here catches a zero power or a zero O1 and O2 variance: the row
// then holds -inf or a non-finite ratio, which allFinite reports.

#include "foundation/numeric/Matrix.h"
#include "foundation/numeric/Statistics.h" // allFinite, for the rows extracted here

namespace Zuvion {

inline constexpr unsigned FACIOR_SEGMENT_LENGTH = 32;
inline constexpr unsigned FACIOR_SEGMENT_STEP = 16;

// The transform chain that every spectrum here goes through: each row of 32
// samples is Hamming-windowed, turned into its packed spectrum and then into
// 16 powers (bin 0 the constant term), divided by the window's energy.
Matrix<double> segmentPowers(const Matrix<double>& segments);

// 1 x 15 spectral powers of one channel row (before the logarithm).
Matrix<double> channelSpectrum(const Matrix<double>& row);

// Subtracts the mean over the channels from every channel, sample by sample.
Matrix<double> commonAverageReference(const Matrix<double>& epoch);

// 1 x 22: the 14 relative variances and the eight ratios (features 210 .. 231)
// of the common-average-referenced epoch.
Matrix<double> epochRatios(const Matrix<double>& epoch);

// The 1 x 232 feature row; the empty matrix for the empty epoch. An epoch
// without 14 rows is a MatrixError kind 1.
Matrix<double> extractFeatures(const Matrix<double>& epoch);

} // namespace Zuvion
