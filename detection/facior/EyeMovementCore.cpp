#include "detection/facior/EyeMovementCore.h"

#include "detection/facior/EogMeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Zuvion {

void EogStepCore::setUp(double samplingRate, int channels, int samplesPerEpoch) {
    if (!(samplingRate > 0) || channels < 2 || samplesPerEpoch < 1)
        throw std::invalid_argument("EogStepCore::setUp : needs a positive rate, two channels at least "
                                    "and a positive epoch length");
    // Only the first two rows (F7, F8) are looked at.
    m_window = static_cast<int>(std::clamp(std::round(WINDOW_SECONDS * samplingRate),
                                           static_cast<double>(MIN_WINDOW), static_cast<double>(MAX_WINDOW)));
    m_lag = static_cast<int>(std::clamp(std::round(LAG_SECONDS * samplingRate), 1.0, m_window / 2.0));
    m_level = static_cast<int>(std::clamp(std::round(LEVEL_SECONDS * samplingRate), 1.0, m_window / 4.0));
    m_noiseWindow =
        static_cast<int>(std::clamp(std::round(NOISE_SECONDS * samplingRate), static_cast<double>(m_window),
                                    static_cast<double>(MAX_WINDOW)));
    m_f7.assign(static_cast<size_t>(m_noiseWindow + samplesPerEpoch), 0.0);
    m_f8.assign(m_f7.size(), 0.0);
    m_position = CENTRE;
    m_pending = CENTRE;
    reset();
}

void EogStepCore::reset() {
    // A look shown until now still has its return step to come.
    if (m_position != CENTRE)
        m_pending = m_position;
    m_kept = 0;
    m_position = CENTRE;
    m_heldFor = 0;
    m_quietFor = 0;
}

int EogStepCore::step(const double* samples, int columns, float gradient, float height, float correlation,
                      int timeSpan, float noise) {
    if (m_window == 0)
        throw std::invalid_argument("EogStepCore::step : the core is not set up");
    if (!samples || columns < 0)
        throw std::invalid_argument("EogStepCore::step : no samples");
    const int total = m_kept + columns;
    if (m_f7.size() < static_cast<size_t>(total)) {
        m_f7.resize(static_cast<size_t>(total));
        m_f8.resize(static_cast<size_t>(total));
    }
    std::copy(samples, samples + columns, m_f7.begin() + m_kept);
    std::copy(samples + columns, samples + 2 * columns, m_f8.begin() + m_kept);

    const Thresholds t{gradient, height, correlation, noise};
    for (int i = m_kept; i < total; ++i) {
        if (m_position != CENTRE) {
            if (m_heldFor < timeSpan)
                ++m_heldFor;
            if (m_heldFor >= timeSpan) {
                m_pending = m_position;
                m_position = CENTRE;
            }
        }
        if (m_quietFor > 0) {
            --m_quietFor;
            continue;
        }
        if (i < m_noiseWindow)
            continue;
        const int look = stepAt(i, t);
        if (look != CENTRE) {
            take(look);
            // The rest of this step is still in the window: not a new one.
            m_quietFor = m_window;
        }
    }

    const int keep = std::min(m_noiseWindow, total);
    std::copy(m_f7.begin() + (total - keep), m_f7.begin() + total, m_f7.begin());
    std::copy(m_f8.begin() + (total - keep), m_f8.begin() + total, m_f8.begin());
    m_kept = keep;
    return m_position;
}

void EogStepCore::take(int look) {
    if (m_position == -look) {
        m_position = CENTRE;
        m_pending = CENTRE;
    } else if (m_position == look) {
        m_heldFor = 0;
    } else if (m_pending == -look) {
        // The eyes come back from a look that no longer shows (held past the
        // time span, or recentred by a blink): that is not a look the other way.
        m_pending = CENTRE;
    } else {
        m_position = look;
        m_heldFor = 0;
        m_pending = CENTRE;
    }
}

int EogStepCore::stepAt(int i, const Thresholds& t) const {
    const double* a = m_f7.data();
    const double* b = m_f8.data();
    const int first = i - m_window;
    // Levels as means over a few samples, so that a spike is no step.
    const double movedA = levelAt(a, i) - levelAt(a, first + m_level - 1);
    const double movedB = levelAt(b, i) - levelAt(b, first + m_level - 1);
    const double h = movedA - movedB;
    // NaN anywhere in the window fails every test below.
    if (!(std::fabs(h) >= t.height))
        return CENTRE;
    // Both electrodes take their part, each its own way: one electrode
    // drifting off is no look.
    const double sign = h > 0 ? 1.0 : -1.0;
    const double least = MIN_SHARE * std::fabs(h);
    if (!(sign * movedA >= least && -sign * movedB >= least))
        return CENTRE;
    if (!(noiseAt(i) <= t.noise))
        return CENTRE;

    double steepest = -std::numeric_limits<double>::infinity();
    for (int k = first + 1; k <= i; ++k)
        steepest = std::max(steepest, sign * ((a[k] - b[k]) - (a[k - 1] - b[k - 1])));
    if (!(steepest >= t.gradient))
        return CENTRE;

    // Differences over the lag rather than from sample to sample: the step
    // then outweighs the hum and noise that both electrodes pick up.
    const double r = changeAgreement(a, b, first, i, m_lag);
    if (!(r < t.correlation))
        return CENTRE;
    return h > 0 ? LOOK_LEFT : LOOK_RIGHT;
}

double EogStepCore::levelAt(const double* x, int last) const {
    return levelEndingAt(x, last, m_level);
}

double EogStepCore::noiseAt(int i) const {
    return std::max(upsampledNoise(m_f7.data(), i, m_noiseWindow),
                    upsampledNoise(m_f8.data(), i, m_noiseWindow));
}

} // namespace Zuvion
