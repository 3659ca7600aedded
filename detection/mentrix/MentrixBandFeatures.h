#pragma once
// The band values every Mentrix feature is made from: one positive value per
// channel and frequency band of a feature window.
//
// Definition, for each channel row x[0 .. L-1] of the window (microvolts,
// high-pass filtered, L >= 2 samples at rate fs):
//   1. Window: y[n] = w[n] x[n], the Hamming window
//      w[n] = 0.54 - 0.46 cos(2 pi n / (L - 1)).
//   2. Spectrum: Y[k], the FFT of y zero-padded to N, the next power of two
//      at or above L; bin k lies at k fs / N hertz.
//   3. Power per bin, in uV^2: P[0] = |Y[0]|^2 / (N S), and
//      P[k] = 2 |Y[k]|^2 / (N S) for k = 1 .. N/2 - 1, with S = sum of w[n]^2.
//      The bins then add up to the weighted mean square of x, so a stationary
//      signal's bins sum to its power: a sine of amplitude A puts A^2 / 2 into
//      the bins around its frequency.
//   4. Band value: the mean of P over the bins ceil(low / d) .. ceil(high / d),
//      d = fs / N, both ends included (BandPowerTxf, mode 0). A sine of
//      amplitude A in the middle of a band of K bins gives about A^2 / (2 K).
//   5. Floor: a value below BAND_VALUE_FLOOR, or one that is not finite, becomes
//      BAND_VALUE_FLOOR, so that every decibel feature (10 log10) is finite; a
//      flat channel reads -60 dB.
// With the defaults (1-s windows at 128 Hz, bins 1 Hz apart) the bands 4-7,
// 8-12 ... 31-57 Hz hold 4, 5, 5, 5, 4, 4 and 27 bins.

#include "foundation/numeric/BandTransforms.h"
#include "foundation/numeric/Transform.h"

#include <vector>

namespace Zuvion {

class MentrixBandFeatureExtractor : public Transform<double> {
public:
    // uV^2; -60 dB, far below the lower feature bound of -40 dB.
    static constexpr double BAND_VALUE_FLOOR = 1e-6;

    // edges: (low, high) pairs in hertz. A rate of 0 or less, no band, or a
    // pair that is no band is a MatrixError kind 4.
    MentrixBandFeatureExtractor(int samplingRate, const std::vector<double>& edges);

    // channels x samples in, channels x bands out (rows in the window's
    // channel order). A window of fewer than two samples is a MatrixError
    // kind 1.
    Matrix<double> apply(const Matrix<double>& window) override;

    unsigned int bandCount() const { return m_bands.bandCount(); }

private:
    BandPowerTxf<double> m_bands;
    unsigned int m_scaledLength = 0; // the window length m_scale belongs to
    double m_scale = 0;              // N / S
};

} // namespace Zuvion
