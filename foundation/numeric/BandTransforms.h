#pragma once
// Reduction of per-channel spectra to a few numbers: the power in frequency
// bands, and ratios between such values.

#include "foundation/numeric/Transform.h"

#include <vector>

namespace Zuvion {

template <typename T> class BandPowerTxf;
template <typename T> class BandRatioTxf;

// Input: one row per channel, a one-sided spectrum of C bins from an FFT of
// 2C points, so bin k lies at k * rate / (2C) hertz. A band (low, high)
// takes the bins ceil(low / w) .. ceil(high / w), both inclusive; bands that
// share an edge share its bin, and a band beyond the last bin is clamped to
// it. Modes: 0 mean of the bins, 1 sum, 2 mean of the squared bins; any
// other mode gives zeros. Result: rows x band count.
template <> class BandPowerTxf<double> : public Transform<double> {
public:
    // Pairs (low, high) in hertz; an odd last value is ignored. A rate of 0
    // or less, no band, a negative edge or a high edge below its low edge is
    // a MatrixError kind 4.
    BandPowerTxf(int samplingRate, const std::vector<double>& edges, int mode);
    // Two bands from four values (low 0, high 0, low 1, high 1), mode 0.
    BandPowerTxf(int samplingRate, const double* edges);

    Matrix<double> apply(const Matrix<double>& spectrum) override;

    unsigned int bandCount() const { return static_cast<unsigned int>(m_edges.size() / 2); }

private:
    void checkBands() const;

    int m_rate;
    std::vector<double> m_edges;
    int m_mode;
};

// Each row (rn, cn, rd, cd) of the index table gives one output value from
// the numerator values(rn, cn) and the denominator values(rd, cd). Modes:
// 0 ln(num / den), 1 10 log10(num / den), 2 num / den; any other mode gives
// 0. Result: (table rows) x 1. Indices outside the values are a MatrixError
// kind 3.
template <> class BandRatioTxf<double> : public Transform<double> {
public:
    // The rate is kept for callers; the ratios do not use it.
    BandRatioTxf(const Matrix<int>& indexTable, int mode, int samplingRate)
        : m_table(indexTable), m_mode(mode), m_rate(samplingRate) {}

    Matrix<double> apply(const Matrix<double>& values) override;

    // 10 log10 of each row's numerator value: (table rows) x 1.
    Matrix<double> bandPowerDb(const Matrix<double>& values) const;

    int samplingRate() const { return m_rate; }

private:
    double valueAt(const Matrix<double>& values, unsigned int t, unsigned int column) const;

    Matrix<int> m_table;
    int m_mode;
    int m_rate;
};

} // namespace Zuvion
