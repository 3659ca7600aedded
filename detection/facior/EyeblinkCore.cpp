#include "detection/facior/EyeblinkCore.h"

#include "detection/facior/EogMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Zuvion {

namespace {

// Spans in samples beyond this are refused with the rate.
constexpr double LONGEST_SPAN = 1 << 16;

int samplesOf(double seconds, double rate, int least) {
    return static_cast<int>(std::max(static_cast<double>(least), std::round(seconds * rate)));
}

} // namespace

void EogBlinkCore::setUp(double samplingRate) {
    m_rate = samplingRate;
    m_level = samplesOf(LEVEL_SECONDS, samplingRate, 1);
    // The window holds the levels at both its ends and a climb between.
    m_window = samplesOf(WINDOW_SECONDS, samplingRate, 2 * m_level + 1);
    m_noiseWindow = samplesOf(NOISE_SECONDS, samplingRate, 3);
    m_history = std::max(m_window, m_noiseWindow) + 1;
    m_a.assign(static_cast<size_t>(m_history), 0.0);
    m_b.assign(m_a.size(), 0.0);
    m_kept = 0;
    m_closed = false;
    m_closedFor = 0;
    m_quietFor = 0;
    m_peak = 0;
}

int EogBlinkCore::step(const double* samples, int columns, const EyeblinkThresholds& thresholds,
                       double samplingRate) {
    if (!samples || columns < 0)
        throw std::invalid_argument("EogBlinkCore::step : no samples");
    if (!(samplingRate > 0) || !(samplingRate * LONGEST_CLOSURE_SECONDS < LONGEST_SPAN))
        throw std::invalid_argument("EogBlinkCore::step : the sampling rate is not a usable rate");
    if (samplingRate != m_rate)
        setUp(samplingRate);

    const int total = m_kept + columns;
    if (m_a.size() < static_cast<size_t>(total)) {
        m_a.resize(static_cast<size_t>(total));
        m_b.resize(static_cast<size_t>(total));
    }
    std::copy(samples, samples + columns, m_a.begin() + m_kept);
    std::copy(samples + columns, samples + 2 * columns, m_b.begin() + m_kept);

    const double shortest = static_cast<double>(thresholds.time) * m_rate;
    const double longest = LONGEST_CLOSURE_SECONDS * m_rate;
    bool closedHere = false;
    for (int i = m_kept; i < total; ++i) {
        if (m_closed) {
            ++m_closedFor;
            const double h = heightAt(i);
            m_peak = std::max(m_peak, h);
            // Not a number reopens: nothing is known of the eyelid then.
            const bool fallen = !(h >= m_peak / 2);
            if ((fallen && m_closedFor >= shortest) || m_closedFor >= longest) {
                m_closed = false;
                // The window still holds this closure's rise.
                m_quietFor = m_window;
            }
            continue;
        }
        if (m_quietFor > 0) {
            --m_quietFor;
            continue;
        }
        if (i + 1 < m_history)
            continue; // the first samples only fill the window
        double before[2];
        if (closesAt(i, thresholds, before)) {
            m_closed = closedHere = true;
            m_closedFor = 0;
            m_before[0] = before[0];
            m_before[1] = before[1];
            m_peak = heightAt(i);
        }
    }

    const int keep = std::min(m_history, total);
    std::copy(m_a.begin() + (total - keep), m_a.begin() + total, m_a.begin());
    std::copy(m_b.begin() + (total - keep), m_b.begin() + total, m_b.begin());
    m_kept = keep;
    // A closure that began in this step shows, even when it has ended again.
    return m_closed || closedHere ? CLOSED : OPEN;
}

bool EogBlinkCore::closesAt(int i, const EyeblinkThresholds& t, double before[2]) const {
    const int first = i - m_window;
    const double* rows[2] = {m_a.data(), m_b.data()};
    // Both electrodes rise, each by more than the height: a wink lifts one.
    for (int c = 0; c < 2; ++c) {
        before[c] = levelEndingAt(rows[c], first + m_level - 1, m_level);
        const double rise = levelEndingAt(rows[c], i, m_level) - before[c];
        if (!(rise > t.height))
            return false;
    }
    for (const double* x : rows) {
        double steepest = -std::numeric_limits<double>::infinity();
        for (int k = first + m_level; k <= i; ++k)
            steepest = std::max(steepest, x[k] - x[k - m_level]);
        if (!(steepest > t.gradient))
            return false;
    }
    const double noise =
        std::max(upsampledNoise(rows[0], i, m_noiseWindow), upsampledNoise(rows[1], i, m_noiseWindow));
    if (!(noise <= t.noise))
        return false;
    // The eyelids move both electrodes alike; muscle activity under a slow
    // frontal rise (an eyebrow raise) moves each its own way.
    return changeAgreement(rows[0], rows[1], first, i, m_level) > t.correlation;
}

double EogBlinkCore::heightAt(int i) const {
    return (levelEndingAt(m_a.data(), i, m_level) - m_before[0] + levelEndingAt(m_b.data(), i, m_level) -
            m_before[1]) /
           2;
}

} // namespace Zuvion
