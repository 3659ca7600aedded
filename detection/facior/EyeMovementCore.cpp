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
    m_samplingRate = samplingRate;
    m_returnWait = static_cast<int>(std::clamp(std::round(RETURN_SECONDS * samplingRate), 1.0, 1e9));
    m_glanceWait = static_cast<int>(std::clamp(std::round(GLANCE_SECONDS * samplingRate), 1.0, 1e9));
    m_f7.assign(static_cast<size_t>(m_noiseWindow + samplesPerEpoch), 0.0);
    m_f8.assign(m_f7.size(), 0.0);
    m_position = CENTRE;
    m_pending = CENTRE;
    m_pendingFor = 0;
    m_restF7 = m_restF8 = -1;
    m_rested = 0;
    m_seen = 0;
    reset();
}

void EogStepCore::reset() {
    // A look shown until now still has its return step to come.
    if (m_position != CENTRE)
        await(m_position);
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
                await(m_position);
                m_position = CENTRE;
            }
        }
        if (m_pending != CENTRE && --m_pendingFor <= 0)
            m_pending = CENTRE;
        if (m_quietFor > 0) {
            --m_quietFor;
            continue;
        }
        if (i < m_noiseWindow)
            continue;
        int refused = CENTRE;
        const int look = stepAt(i, t, refused);
        if (look != CENTRE) {
            take(look);
            // The rest of this step is still in the window: not a new one.
            m_quietFor = m_window;
        } else if (refused != CENTRE && m_position == CENTRE) {
            glance(refused);
            m_quietFor = m_window;
        }
    }
    // The noise window ending at the last sample reaches one sample before it.
    if (total > m_noiseWindow)
        followRest(total - 1, columns);

    const int keep = std::min(m_noiseWindow, total);
    std::copy(m_f7.begin() + (total - keep), m_f7.begin() + total, m_f7.begin());
    std::copy(m_f8.begin() + (total - keep), m_f8.begin() + total, m_f8.begin());
    m_kept = keep;
    return m_position;
}

void EogStepCore::await(int look) {
    m_pending = look;
    m_pendingFor = m_returnWait;
}

void EogStepCore::followRest(int last, int columns) {
    // The first samples after setUp meet the interpolator's start from 0.
    m_seen += columns;
    if (columns <= 0 || m_seen < 2 * m_noiseWindow)
        return;
    const double span = REST_RISE_SECONDS * m_samplingRate;
    m_rested += columns;
    const double share = columns / std::min(span, static_cast<double>(m_rested));
    const auto follow = [&](double& rest, double now) {
        if (!std::isfinite(now))
            return;
        if (rest < 0)
            rest = now;
        else if (now < rest)
            rest = now + REST_DOWN_KEEP * (rest - now);
        else
            rest += (now - rest) * std::min(share, 1.0);
    };
    follow(m_restF7, upsampledNoise(m_f7.data(), last, m_noiseWindow));
    follow(m_restF8, upsampledNoise(m_f8.data(), last, m_noiseWindow));
}

void EogStepCore::glance(int look) {
    // A step refused for its noise or for both electrodes moving alike (the
    // lids often lift with a saccade) is most likely a look not shown: an
    // opposite step soon after is its return, not a look the other way. It
    // may itself be the return of a look that no longer shows.
    if (m_pending == -look) {
        m_pending = CENTRE;
        return;
    }
    // A return awaited longer the same way stays awaited as long.
    m_pendingFor = m_pending == look ? std::max(m_pendingFor, m_glanceWait) : m_glanceWait;
    m_pending = look;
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

int EogStepCore::stepAt(int i, const Thresholds& t, int& refused) const {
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
    double steepest = -std::numeric_limits<double>::infinity();
    for (int k = first + 1; k <= i; ++k)
        steepest = std::max(steepest, sign * ((a[k] - b[k]) - (a[k - 1] - b[k - 1])));
    if (!(steepest >= t.gradient))
        return CENTRE;

    const int look = h > 0 ? LOOK_LEFT : LOOK_RIGHT;
    // Differences over the lag rather than from sample to sample: the step
    // then outweighs the hum and noise that both electrodes pick up.
    if (!(noiseAt(i) <= t.noise) || !(changeAgreement(a, b, first, i, m_lag) < t.correlation)) {
        refused = look;
        return CENTRE;
    }
    return look;
}

double EogStepCore::levelAt(const double* x, int last) const {
    return levelEndingAt(x, last, m_level);
}

double EogStepCore::noiseAt(int i) const {
    // Real scalp EEG carries several times the high-frequency activity of a
    // quiet recording at F7 and F8, and more on one head than on another:
    // only what stands out from the electrode's own resting level counts.
    return std::max(upsampledNoise(m_f7.data(), i, m_noiseWindow) - std::max(m_restF7, 0.0),
                    upsampledNoise(m_f8.data(), i, m_noiseWindow) - std::max(m_restF8, 0.0));
}

} // namespace Zuvion
