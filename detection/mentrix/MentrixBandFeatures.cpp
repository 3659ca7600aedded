#include "detection/mentrix/MentrixBandFeatures.h"

#include "foundation/numeric/FrequencyTransforms.h"

#include <cmath>
#include <string>

namespace Zuvion {

MentrixBandFeatureExtractor::MentrixBandFeatureExtractor(int samplingRate, const std::vector<double>& edges)
    : m_bands(samplingRate, edges, 0) {}

Matrix<double> MentrixBandFeatureExtractor::apply(const Matrix<double>& window) {
    const unsigned int length = window.cols();
    if (length < 2)
        throw MatrixError(MATRIX_SIZE_ERROR,
                          "a band feature window needs at least two samples, not " + std::to_string(length));
    if (length != m_scaledLength) {
        const std::vector<double> ones(length, 1.0);
        std::vector<double> w(length);
        applyWindow(ones.data(), w.data(), length, WINDOW_HAMMING);
        double energy = 0;
        for (const double v : w)
            energy += v * v;
        m_scale = nextPow2(static_cast<int>(length)) / energy;
        m_scaledLength = length;
    }

    // FFT_Txf's power spectrum is 2 |Y[k]|^2 / N^2 (|Y[0]|^2 / N^2 at 0 Hz);
    // m_scale turns it into the share of the signal's power per bin.
    Matrix<double> power = FFT_Txf<double>(1).apply(WindowingTxf<double>(1).apply(window));
    power *= m_scale;
    Matrix<double> bands = m_bands.apply(power);
    for (unsigned int i = 0; i < bands.size(); ++i)
        if (!(bands[i] >= BAND_VALUE_FLOOR) || !std::isfinite(bands[i]))
            bands[i] = BAND_VALUE_FLOOR;
    return bands;
}

} // namespace Zuvion
