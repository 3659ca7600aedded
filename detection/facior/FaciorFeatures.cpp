#include "detection/facior/FaciorFeatures.h"

#include "detection/facior/FaciorClasses.h"
#include "foundation/numeric/FrequencyTransforms.h"
#include "foundation/numeric/ReshapingTransforms.h"

#include <algorithm>
#include <cmath>

namespace Zuvion {

namespace {

// Sum of the squared 32-point Hamming window: the power scale of a segment.
double windowEnergy() {
    static const double energy = [] {
        const Matrix<double> w = WindowingTxf<double>(1).apply(ones(1, FACIOR_SEGMENT_LENGTH));
        double sum = 0.0;
        for (unsigned i = 0; i < w.size(); ++i)
            sum += w[i] * w[i];
        return sum;
    }();
    return energy;
}

unsigned segmentCount(unsigned samples) {
    unsigned count = 0;
    for (unsigned end = FACIOR_SEGMENT_LENGTH; end < samples; end += FACIOR_SEGMENT_STEP)
        ++count;
    return count;
}

// rows x 15 spectral powers of every row, before the logarithm.
Matrix<double> spectraOfRows(const Matrix<double>& rows) {
    const unsigned n = rows.rows(), segments = segmentCount(rows.cols());
    if (segments == 0)
        return Matrix<double>(n, FACIOR_SPECTRUM_BINS);
    Matrix<double> spectra = Matrix<double>::uninitialised(n, FACIOR_SPECTRUM_BINS);
    Matrix<double> cut = Matrix<double>::uninitialised(n * segments, FACIOR_SEGMENT_LENGTH);
    for (unsigned r = 0; r < n; ++r)
        for (unsigned s = 0; s < segments; ++s) {
            const double* from = &rows(r, s * FACIOR_SEGMENT_STEP);
            std::copy(from, from + FACIOR_SEGMENT_LENGTH, &cut(r * segments + s, 0));
        }
    const Matrix<double> powers = segmentPowers(cut);
    // The accumulated powers are divided by the segment length, doubled for
    // the one-sided spectrum and divided by the sampling rate.
    const double scale = 2.0 / (FACIOR_SEGMENT_LENGTH * 128.0);
    for (unsigned r = 0; r < n; ++r)
        for (unsigned k = 1; k <= FACIOR_SPECTRUM_BINS; ++k) {
            double acc = 0.0;
            for (unsigned s = 0; s < segments; ++s)
                acc += powers(r * segments + s, k);
            spectra(r, k - 1) = acc * scale;
        }
    return spectra;
}

} // namespace

Matrix<double> segmentPowers(const Matrix<double>& segments) {
    Matrix<double> spectrum = FFT_Txf<double>(2).apply(WindowingTxf<double>(1).apply(segments));
    // The packed FFT divides by the length; the powers need the plain sums.
    spectrum *= static_cast<double>(FACIOR_SEGMENT_LENGTH);
    Matrix<double> powers = Complex2RealTxf<double>(0).apply(spectrum);
    powers /= windowEnergy();
    return powers;
}

Matrix<double> channelSpectrum(const Matrix<double>& row) {
    return spectraOfRows(row);
}

Matrix<double> commonAverageReference(const Matrix<double>& epoch) {
    const Matrix<double> average = AggregateTxf<double>(7, 0).apply(epoch);
    Matrix<double> referenced(epoch);
    const double* mean = &average(0, 0);
    for (unsigned r = 0; r < epoch.rows(); ++r) {
        double* row = &referenced(r, 0);
        for (unsigned c = 0; c < epoch.cols(); ++c)
            row[c] -= mean[c];
    }
    return referenced;
}

Matrix<double> epochRatios(const Matrix<double>& epoch) {
    if (epoch.rows() != FACIOR_CHANNEL_COUNT)
        throw MatrixError(MATRIX_SIZE_ERROR, "epochRatios() - the epoch must have 14 channels");
    const Matrix<double> referenced = commonAverageReference(epoch);
    // Each channel's variance over its row (the values in the order a column
    // of the transpose would hold them).
    Matrix<double> v = AggregateTxf<double>(9, 1).apply(referenced);
    double total = 0.0;
    for (unsigned i = 0; i < v.size(); ++i)
        total += v[i];
    v /= total / FACIOR_CHANNEL_COUNT;

    enum { AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4 };
    Matrix<double> out(1, FACIOR_CHANNEL_COUNT + 8);
    for (unsigned i = 0; i < FACIOR_CHANNEL_COUNT; ++i)
        out[i] = v[i];
    const double occipital = v[O1] + v[O2], temporal = v[T7] + v[T8], frontal = v[AF3] + v[AF4];
    const double central = v[FC5] + v[FC6];
    double* ratio = &out[FACIOR_CHANNEL_COUNT];
    ratio[0] = (frontal + temporal) / occipital;
    ratio[1] = temporal / occipital;
    ratio[2] = frontal / occipital;
    ratio[3] = temporal / central;
    ratio[4] = occipital / central;
    ratio[5] = v[T7] / occipital;
    ratio[6] = v[T8] / occipital;
    ratio[7] = occipital / (v[P7] + v[P8]);
    return out;
}

Matrix<double> extractFeatures(const Matrix<double>& epoch) {
    if (epoch.isEmpty())
        return emptyMatrix();
    if (epoch.rows() != FACIOR_CHANNEL_COUNT)
        throw MatrixError(MATRIX_SIZE_ERROR, "extractFeatures() - the epoch must have 14 channels");
    const Matrix<double> referenced = commonAverageReference(epoch);
    const Matrix<double> spectra = spectraOfRows(referenced);
    const Matrix<double> ratios = epochRatios(referenced);

    Matrix<double> features(1, FACIOR_FEATURE_COUNT);
    for (unsigned channel = 0; channel < FACIOR_CHANNEL_COUNT; ++channel) {
        // Blocks run from the last channel to the first.
        double* block = &features[(FACIOR_CHANNEL_COUNT - 1 - channel) * FACIOR_SPECTRUM_BINS];
        for (unsigned k = 0; k < FACIOR_SPECTRUM_BINS; ++k)
            block[k] = std::log(std::fabs(spectra(channel, k)));
    }
    for (unsigned i = 0; i < ratios.size(); ++i)
        features[FACIOR_FIRST_VARIANCE + i] = ratios[i];
    return features;
}

} // namespace Zuvion
