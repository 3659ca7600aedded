#include "detection/ExcitementCore.h"

#include "detection/DetectionNumerics.h"
#include "detection/MoodraDetection.h"
#include "model/state/ZuvState.h"
#include "foundation/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zuvion {

namespace {

// Positions of the persisted list (the histogram's persistent form).
constexpr size_t VARIANCE = 1, COUNT = 2, UPPER_LIMIT = 3, LOWER_LIMIT = 4;
constexpr int LAST_COUNTED_BIN = GaussianHistogram::BIN_COUNT - 2;

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

// The ring's weights add up to (length + 1) / length; this makes them 1.
float normalised(const WeightedRing& ring, float sum) {
    const int n = ring.length();
    return n > 0 ? sum * static_cast<float>(n) / static_cast<float>(n + 1) : 0.0f;
}

} // namespace

Algo_Excitement::Algo_Excitement(const std::vector<int>& channels, int samplesPerSegment, float segmentStep,
                                 const ExcitementSettings& settings, const std::vector<ZuvVariant>& baseline)
    : m_samples(samplesPerSegment), m_step(segmentStep), m_settings(settings), m_histogram(baseline),
      m_short(static_cast<float>(settings.shortSeconds), segmentStep),
      m_long(static_cast<float>(settings.longSeconds), segmentStep), m_channelActivity(channels.size()) {
    for (const int channel : channels)
        m_qualityEntries.push_back(contactQualityEntry(channel));
    rebuild();
    // The averages start where a segment at the baseline's mean would put
    // them, not at 0.
    const float neutral = instantScore(m_histogram.mean());
    prime(m_short, neutral, segmentStep);
    prime(m_long, neutral, segmentStep);
    m_shortScore = clamp01(neutral);
    m_longScore = clamp01(neutral);
}

void Algo_Excitement::prime(WeightedRing& ring, float value, float step) {
    for (int i = 0; i < ring.length(); ++i)
        ring.push(value, step);
}

ExcitementResult Algo_Excitement::step(const Matrix<double>& segment, const ZuvState* state) {
    m_elapsed += m_step;
    ExcitementResult result;
    result.status = judge(segment, state);
    if (result.status == EXCITEMENT_ACTIVE) {
        observe(m_activity);
        if (++m_activeSinceUpdate >= m_settings.updateEvery) {
            m_activeSinceUpdate = 0;
            reestimate();
            result.baselineChanged = true;
        }
        const float instant = instantScore(m_activity);
        m_shortScore = clamp01(normalised(m_short, m_short.push(instant, m_elapsed)));
        m_longScore = clamp01(normalised(m_long, m_long.push(instant, m_elapsed)));
        m_elapsed = 0;
    }
    result.shortTerm = m_shortScore;
    result.longTerm = m_longScore;
    return result;
}

int Algo_Excitement::judge(const Matrix<double>& segment, const ZuvState* state) {
    const unsigned int rows = static_cast<unsigned int>(m_channelActivity.size());
    if (segment.rows() < rows || segment.cols() < static_cast<unsigned int>(std::max(2, m_samples)))
        return EXCITEMENT_NO_SIGNAL;
    if (state)
        for (const int entry : m_qualityEntries)
            if (state->signalQualityData[entry] < m_settings.minContactLevel)
                return EXCITEMENT_NO_CONTACT;
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned int c = 0; c < segment.cols(); ++c)
            if (!std::isfinite(segment(r, c)))
                return EXCITEMENT_NO_SIGNAL;
    const auto trim = static_cast<float>(m_settings.trim);
    std::vector<const double*> rowPointers(rows);
    for (unsigned int r = 0; r < rows; ++r)
        rowPointers[r] = &segment(r, 0);
    trimmedMeanAbsDiff(static_cast<int>(segment.cols()), static_cast<int>(rows), rowPointers.data(), trim,
                       trim, m_channelActivity.data());
    double sum = 0;
    int status = EXCITEMENT_ACTIVE;
    for (const float a : m_channelActivity) {
        if (!(a >= FLAT_ACTIVITY) || !std::isfinite(a))
            return EXCITEMENT_NO_SIGNAL;
        if (a > m_settings.activityCeiling)
            status = EXCITEMENT_ARTEFACT;
        sum += a;
    }
    m_activity = static_cast<float>(sum / rows);
    return status;
}

void Algo_Excitement::observe(float activity) {
    // An activity beyond the bins counts in the outermost counted bin, so a
    // lasting change of level is still learned, step by step.
    const int first = m_histogram.clampAtZero() ? 0 : 1;
    const float width = m_histogram.binWidth();
    int bin = first;
    if (width > 0 && std::isfinite(width)) {
        const float position = std::floor((activity - m_histogram.lowerEdge()) / width);
        bin = static_cast<int>(
            std::clamp(position, static_cast<float>(first), static_cast<float>(LAST_COUNTED_BIN)));
    }
    int& count = m_histogram.bins[static_cast<size_t>(bin)];
    count = saturatingCast<int>(static_cast<double>(count) + OBSERVATION_WEIGHT);
    ++m_pendingObservations;
}

void Algo_Excitement::reestimate() {
    float upper = 0, lower = 0;
    m_histogram.update(upper, lower);
    rebuild();
}

void Algo_Excitement::rebuild() {
    std::vector<ZuvVariant> list;
    m_histogram.save(list);
    const double advanced = static_cast<double>(list[COUNT].toInt()) +
                            static_cast<double>(m_pendingObservations) * OBSERVATION_WEIGHT;
    m_pendingObservations = 0;
    list[COUNT] = ZuvVariant(saturatingCast<int>(advanced));
    if (!(list[VARIANCE].toFloat() >= MIN_VARIANCE))
        list[VARIANCE] = ZuvVariant(MIN_VARIANCE);
    m_histogram = GaussianHistogram(list);
    m_histogram.save(list);
    m_upperLimit = list[UPPER_LIMIT].toFloat();
    m_lowerLimit = list[LOWER_LIMIT].toFloat();
}

float Algo_Excitement::instantScore(float activity) const {
    const float span = m_upperLimit - m_lowerLimit;
    float position = span > 0 ? (activity - m_lowerLimit) / span : activity > m_lowerLimit ? 1.0f : 0.0f;
    position = clamp01(position);
    return clamp01(std::pow(position, static_cast<float>(1.0 / m_settings.scalingValue)));
}

std::vector<ZuvVariant> Algo_Excitement::baseline() {
    std::vector<ZuvVariant> list;
    m_histogram.save(list);
    return list;
}

} // namespace Zuvion
