#include "foundation/numeric/FrequencyTransforms.h"

#include "foundation/numeric/RealFFT.h"

#include <cmath>
#include <memory>
#include <vector>

namespace Zuvion {

namespace {

constexpr double PI = 3.14159265358979323846;

double windowValue(unsigned int code, unsigned int i, unsigned int n) {
    switch (code) {
    case WINDOW_HAMMING:
        return 0.54 - 0.46 * std::cos(2.0 * PI * i / (n - 1.0));
    case WINDOW_HANN:
        return 0.5 * (1.0 - std::cos(2.0 * PI * i / n));
    case WINDOW_BLACKMAN:
        return 0.42 - 0.5 * std::cos(2.0 * PI * i / n) + 0.08 * std::cos(4.0 * PI * i / n);
    default:
        return 0.5 * (1.0 - std::cos(2.0 * PI * (i + 1.0) / (n + 1.0)));
    }
}

// Every row of a window has the same length, and the detections use a few
// lengths over and over, so each thread keeps the windows of the last few
// lengths of each code instead of computing n cosines per row.
const std::vector<double>& windowValues(unsigned int code, unsigned int n) {
    struct Cached {
        unsigned int length = 0;
        std::vector<double> values;
    };
    constexpr unsigned int LENGTHS = 8;
    thread_local Cached cache[4][LENGTHS];
    thread_local unsigned int next[4] = {};
    Cached* slots = cache[code];
    for (unsigned int j = 0; j < LENGTHS; ++j)
        if (slots[j].length == n)
            return slots[j].values;
    // A length not kept replaces the oldest one.
    Cached& slot = slots[next[code]];
    next[code] = (next[code] + 1) % LENGTHS;
    slot.values.resize(n);
    for (unsigned int i = 0; i < n; ++i)
        slot.values[i] = windowValue(code, i, n);
    slot.length = n;
    return slot.values;
}

// One transform object per power-of-two length and thread; the tables are
// built once and the scratch buffers are not shared between threads.
RealFFT& cachedFFT(unsigned int n) {
    thread_local std::unique_ptr<RealFFT> cache[31];
    unsigned int k = 0;
    while ((1u << k) < n)
        ++k;
    if (!cache[k])
        cache[k] = std::make_unique<RealFFT>(static_cast<int>(n));
    return *cache[k];
}

} // namespace

void applyWindow(const double* source, double* destination, unsigned int length, unsigned int code) {
    if (code > WINDOW_HANN_SHIFTED) {
        for (unsigned int i = 0; i < length; ++i)
            destination[i] = source[i];
        return;
    }
    const std::vector<double>& w = windowValues(code, length);
    for (unsigned int i = 0; i < length; ++i)
        destination[i] = source[i] * w[i];
}

Matrix<double> WindowingTxf<double>::apply(const Matrix<double>& in) {
    // Transform types 0, 1, 2, 3 are window codes 3, 0, 1, 2.
    static const unsigned int CODES[] = {WINDOW_HANN_SHIFTED, WINDOW_HAMMING, WINDOW_HANN, WINDOW_BLACKMAN};
    const unsigned int code = m_type < 4 ? CODES[m_type] : m_type;
    Matrix<double> out = Matrix<double>::uninitialised(in.rows(), in.cols());
    for (unsigned int r = 0; r < in.rows(); ++r)
        applyWindow(&in(r, 0), &out(r, 0), in.cols(), code);
    return out;
}

Matrix<double> FFT_Txf<double>::apply(const Matrix<double>& in) {
    if (m_mode < 0 || m_mode > 2)
        return emptyMatrix();
    const unsigned int cols = in.cols();
    const unsigned int n = static_cast<unsigned int>(nextPow2(static_cast<int>(cols)));
    const unsigned int bins = n / 2;
    if (m_mode != 2 && bins == 0)
        return emptyMatrix();

    RealFFT& fft = cachedFFT(n);
    std::vector<double> row(n, 0.0);
    Matrix<double> out = Matrix<double>::uninitialised(in.rows(), m_mode == 2 ? n : bins);
    const double inverseN = 1.0 / n; // exact: n is a power of two
    for (unsigned int r = 0; r < in.rows(); ++r) {
        std::copy(&in(r, 0), &in(r, 0) + cols, row.begin());
        std::fill(row.begin() + cols, row.end(), 0.0);
        fft.transform(row.data(), row.data());
        double* o = &out(r, 0);
        if (m_mode == 2) {
            for (unsigned int i = 0; i < n; ++i)
                o[i] = row[i] * inverseN;
            continue;
        }
        const double re0 = row[0] * inverseN;
        if (m_mode == 0) {
            o[0] = std::sqrt(re0 * re0);
            for (unsigned int k = 1; k < bins; ++k) {
                const double re = row[k] * inverseN, im = row[bins + k] * inverseN;
                o[k] = 2.0 * std::sqrt(re * re + im * im);
            }
        } else {
            o[0] = re0 * re0;
            for (unsigned int k = 1; k < bins; ++k) {
                const double re = row[k] * inverseN, im = row[bins + k] * inverseN;
                o[k] = 2.0 * (re * re + im * im);
            }
        }
    }
    return out;
}

Matrix<double> Complex2RealTxf<double>::apply(const Matrix<double>& in) {
    const unsigned int h = in.cols() / 2;
    if (m_mode < 0 || m_mode > 2)
        return Matrix<double>(in.rows(), h);
    Matrix<double> out = Matrix<double>::uninitialised(in.rows(), h);
    for (unsigned int r = 0; r < in.rows(); ++r) {
        const double* x = &in(r, 0);
        double* o = &out(r, 0);
        switch (m_mode) {
        case 0:
            o[0] = x[0] * x[0];
            for (unsigned int k = 1; k < h; ++k)
                o[k] = x[k] * x[k] + x[h + k] * x[h + k];
            break;
        case 1:
            o[0] = std::fabs(x[0]);
            for (unsigned int k = 1; k < h; ++k)
                o[k] = std::sqrt(x[k] * x[k] + x[h + k] * x[h + k]);
            break;
        default:
            for (unsigned int k = 0; k < h; ++k)
                o[k] = x[k];
            break;
        }
    }
    return out;
}

} // namespace Zuvion
