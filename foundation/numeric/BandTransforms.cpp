#include "foundation/numeric/BandTransforms.h"

#include <cmath>
#include <string>

namespace Zuvion {

BandPowerTxf<double>::BandPowerTxf(int samplingRate, const std::vector<double>& edges, int mode)
    : m_rate(samplingRate), m_edges(edges.begin(), edges.begin() + (edges.size() / 2) * 2), m_mode(mode) {
    checkBands();
}

BandPowerTxf<double>::BandPowerTxf(int samplingRate, const double* edges) : m_rate(samplingRate), m_mode(0) {
    if (edges == nullptr)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "band power needs its band edges");
    m_edges.assign(edges, edges + 4);
    checkBands();
}

void BandPowerTxf<double>::checkBands() const {
    if (m_rate <= 0)
        throw MatrixError(MATRIX_PARAMETERS_ERROR,
                          "band power needs a sampling rate above 0, not " + std::to_string(m_rate));
    if (m_edges.empty())
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "band power needs at least one band");
    for (size_t i = 0; i < m_edges.size(); i += 2) {
        const double low = m_edges[i], high = m_edges[i + 1];
        // Written so that NaN edges fail too.
        if (!(low >= 0.0 && high >= low))
            throw MatrixError(MATRIX_PARAMETERS_ERROR, "band " + std::to_string(i / 2) + " from " +
                                                           std::to_string(low) + " to " +
                                                           std::to_string(high) + " Hz is not a band");
    }
}

Matrix<double> BandPowerTxf<double>::apply(const Matrix<double>& spectrum) {
    const unsigned int bands = bandCount();
    const unsigned int c = spectrum.cols();
    if (m_mode < 0 || m_mode > 2)
        return Matrix<double>(spectrum.rows(), bands);
    Matrix<double> out = Matrix<double>::uninitialised(spectrum.rows(), bands);

    const double width = static_cast<double>(static_cast<long double>(m_rate) / (2.0L * c));
    const double lastBin = c - 1.0;
    std::vector<unsigned int> first(bands), last(bands);
    for (unsigned int j = 0; j < bands; ++j) {
        first[j] = static_cast<unsigned int>(std::fmin(std::ceil(m_edges[2 * j] / width), lastBin));
        last[j] = static_cast<unsigned int>(std::fmin(std::ceil(m_edges[2 * j + 1] / width), lastBin));
    }
    for (unsigned int r = 0; r < spectrum.rows(); ++r) {
        const double* row = &spectrum(r, 0);
        for (unsigned int j = 0; j < bands; ++j) {
            double s = 0.0;
            for (unsigned int k = first[j]; k <= last[j]; ++k)
                s += (m_mode == 2) ? row[k] * row[k] : row[k];
            out(r, j) = (m_mode == 1) ? s : s / (last[j] - first[j] + 1);
        }
    }
    return out;
}

double BandRatioTxf<double>::valueAt(const Matrix<double>& values, unsigned int t,
                                     unsigned int column) const {
    const int row = m_table(t, column), col = m_table(t, column + 1);
    if (row < 0 || col < 0 || static_cast<unsigned int>(row) >= values.rows() ||
        static_cast<unsigned int>(col) >= values.cols())
        throw MatrixError(MATRIX_BOUND_ERROR, "band ratio index (" + std::to_string(row) + ", " +
                                                  std::to_string(col) + ") lies outside the values");
    return values(row, col);
}

Matrix<double> BandRatioTxf<double>::apply(const Matrix<double>& values) {
    if (m_table.cols() < 4)
        throw MatrixError(MATRIX_SIZE_ERROR, "band ratio table needs four columns");
    Matrix<double> out(m_table.rows(), 1);
    if (m_mode < 0 || m_mode > 2)
        return out;
    for (unsigned int t = 0; t < m_table.rows(); ++t) {
        const double ratio = valueAt(values, t, 0) / valueAt(values, t, 2);
        out(t, 0) = (m_mode == 0) ? std::log(ratio) : (m_mode == 1) ? 10.0 * std::log10(ratio) : ratio;
    }
    return out;
}

Matrix<double> BandRatioTxf<double>::bandPowerDb(const Matrix<double>& values) const {
    if (m_table.cols() < 2)
        throw MatrixError(MATRIX_SIZE_ERROR, "band ratio table needs two columns");
    Matrix<double> out(m_table.rows(), 1);
    for (unsigned int t = 0; t < m_table.rows(); ++t)
        out(t, 0) = 10.0 * std::log10(valueAt(values, t, 0));
    return out;
}

} // namespace Zuvion
