#include "detection/facior/SmileClenchCore.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Zuvion {

namespace {

// +-100 x (measure - threshold) / (maximum - threshold), clamped to 0 .. 100;
// a maximum not above the threshold makes the level a step. Not a number: 0.
int scaledLevel(double measure, double threshold, double maximum) {
    if (!(measure >= threshold))
        return 0;
    if (!(maximum > threshold))
        return 100;
    const double level = std::round(100.0 * (measure - threshold) / (maximum - threshold));
    return level >= 100 ? 100 : level > 0 ? static_cast<int>(level) : 0;
}

} // namespace

void EmgPatternCore::setUp(int channels, int samplesPerEpoch) {
    if (channels < LEAST_ROWS || samplesPerEpoch < 1)
        throw std::invalid_argument("EmgPatternCore::setUp : needs seven channels at least and a positive "
                                    "epoch length");
    m_rows = channels;
    m_last.assign(LEAST_ROWS, 0.0);
    m_hasLast = false;
    m_measures = Measures();
    m_restingSmile = Resting();
    m_restingClench = Resting();
    m_adapting = false;
}

void EmgPatternCore::finish() {
    m_hasLast = false;
    m_adapting = false;
}

int EmgPatternCore::step(const double* samples, double fftValue, float* record, int recordLength, int rows,
                         int columns) {
    if (m_rows == 0)
        throw std::invalid_argument("EmgPatternCore::step : the core is not set up");
    if (!samples || !record || recordLength < RECORD_LENGTH || rows < m_rows || columns < 2)
        throw std::invalid_argument("EmgPatternCore::step : the epoch or the record is incomplete");

    double a[LEAST_ROWS] = {};
    for (int r = 0; r < LEAST_ROWS; ++r)
        a[r] = activity(samples + static_cast<size_t>(r) * static_cast<size_t>(columns), columns, r);
    m_hasLast = true;

    const double frontal = (a[ROW_FC5] + a[ROW_FC6]) / 2;
    const double temporal = (a[ROW_T7] + a[ROW_T8]) / 2;
    const double reference = std::max((a[ROW_O1] + a[ROW_O2]) / 2, LEAST_REFERENCE);
    m_measures.smileRatio = frontal / reference;
    m_measures.clench = temporal;
    m_measures.temporal = temporal > TEMPORAL_DOMINANCE * frontal;

    int level = 0;
    if (m_measures.temporal) {
        if (fftValue >= record[FFT_THRESHOLD])
            level = -scaledLevel(temporal, record[CLENCH_THRESHOLD], record[CLENCH_MAXIMUM]);
    } else {
        level = scaledLevel(m_measures.smileRatio, record[SMILE_THRESHOLD], record[SMILE_MAXIMUM]);
    }

    if (record[CALIBRATION_FLAG] > 0)
        calibrate(record);
    else
        m_adapting = false;
    return level;
}

double EmgPatternCore::activity(const double* row, int columns, int r) {
    // The headset's own samples sit at the odd columns; the others are
    // interpolated means, which would only smooth the changes.
    const int lastOwn = columns % 2 == 0 ? columns - 1 : columns - 2;
    double previous = m_hasLast ? m_last[static_cast<size_t>(r)] : row[1];
    double sum = 0;
    int count = 0;
    for (int k = m_hasLast ? 1 : 3; k <= lastOwn; k += 2) {
        const double change = row[k] - previous;
        previous = row[k];
        sum += change * change;
        ++count;
    }
    m_last[static_cast<size_t>(r)] = row[lastOwn];
    // The changes stand for the activity itself: a sine of 21 Hz, the low
    // end of the muscle band, changes from one headset sample to the next by
    // as much as its own RMS (higher frequencies by more). The activity is
    // given as the peak-to-peak amplitude of a sine of that RMS.
    return count > 0 ? 2.0 * std::sqrt(2.0 * sum / count) : 0.0;
}

void EmgPatternCore::calibrate(float* record) {
    m_restingSmile.add(m_measures.smileRatio);
    m_restingClench.add(m_measures.clench);
    if (!m_adapting) {
        m_smileThreshold = record[SMILE_THRESHOLD];
        m_clenchThreshold = record[CLENCH_THRESHOLD];
        m_adapting = true;
    }
    m_smileThreshold += ADAPT_SHARE * (m_restingSmile.target() - m_smileThreshold);
    m_clenchThreshold += ADAPT_SHARE * (m_restingClench.target() - m_clenchThreshold);
    record[SMILE_THRESHOLD] = static_cast<float>(m_smileThreshold);
    record[CLENCH_THRESHOLD] = static_cast<float>(m_clenchThreshold);
}

void EmgPatternCore::Resting::add(double x) {
    // Not a number says nothing about the rest.
    if (!std::isfinite(x))
        return;
    ++count;
    const double weight = std::max(1.0 / count, STATISTICS_WEIGHT);
    const double delta = x - mean;
    mean += weight * delta;
    variance = (1 - weight) * (variance + weight * delta * delta);
}

double EmgPatternCore::Resting::target() const {
    return mean + std::max(MARGIN_DEVIATIONS * std::sqrt(variance), LEAST_MARGIN * mean);
}

} // namespace Zuvion
