#include "detection/ContactQualityProcessor.h"

#include "detection/DetectionNumerics.h"

#include <algorithm>
#include <cmath>

namespace Zuvion {

namespace {

// A segment's activity is its trimmed mean difference squared times this:
// about the summed squared change of a 32-sample segment.
constexpr float ACTIVITY_SCALE = 32.0f;
// The flat floor, as a part of param1.
constexpr float FLAT_PART_OF_PARAM1 = 1e-4f;
// trimmedMeanAbsDiffChecked's answer for a row with a sample outside 20..7200.
constexpr float RAILED_MARK = 100.0f;
// Scores at param1 and param2.
constexpr float SCORE_AT_PARAM1 = 0.9f;
constexpr float SCORE_AT_PARAM2 = 0.4f;
// The most a window of swinging segments takes off the score.
constexpr float SWING_PENALTY = 0.5f;

float listEntry(const std::vector<float>& list, int channel) {
    return static_cast<size_t>(channel) < list.size() ? list[static_cast<size_t>(channel)] : 1.0f;
}

// From 1 at no activity through SCORE_AT_PARAM1 at limit1 and SCORE_AT_PARAM2
// at limit2 to 0 at limit3, linear in the log of the activity past limit1.
float activityScore(float a, float limit1, float limit2, float limit3) {
    if (a <= limit1)
        return 1.0f - (1.0f - SCORE_AT_PARAM1) * a / limit1;
    if (a <= limit2)
        return SCORE_AT_PARAM1 -
               (SCORE_AT_PARAM1 - SCORE_AT_PARAM2) * std::log(a / limit1) / std::log(limit2 / limit1);
    if (a <= limit3)
        return SCORE_AT_PARAM2 * (1.0f - std::log(a / limit2) / std::log(limit3 / limit2));
    return 0.0f;
}

float median(float* values, int n) {
    const int mid = n / 2;
    std::nth_element(values, values + mid, values + n);
    if (n % 2 == 1)
        return values[mid];
    return 0.5f * (values[mid] + *std::max_element(values, values + mid));
}

} // namespace

bool ContactQualityState::setChannelCount(int channels) {
    if (channels < 1)
        return false;
    m_channels = channels;
    m_scores.assign(static_cast<size_t>(channels), 0.0f);
    m_flags.assign(static_cast<size_t>(channels), 0);
    return true;
}

bool ContactQualityState::setScores(const std::vector<float>& scores) {
    if (scores.size() != static_cast<size_t>(m_channels))
        return false;
    m_scores = scores;
    return true;
}

bool ContactQualityState::setFlags(const std::vector<int>& flags) {
    if (flags.size() != static_cast<size_t>(m_channels))
        return false;
    m_flags = flags;
    return true;
}

void ContactQualityProcessor::Window::push(const SegmentResult& r, int capacity) {
    while (count > 0 && count >= capacity) {
        start = (start + 1) % MAX_WINDOW_SEGMENTS;
        --count;
    }
    results[static_cast<size_t>((start + count) % MAX_WINDOW_SEGMENTS)] = r;
    ++count;
}

void ContactQualityProcessor::process(const Matrix<double>& segment, const ContactQualityParameters& p,
                                      ContactQualityState& state) {
    const int cols = static_cast<int>(segment.cols());
    if (segment.rows() != CHANNELS || cols < 2 || state.channelCount() != CHANNELS)
        return;
    const int differences = cols - 1;
    const int trimmed = std::clamp(p.param4, 0, differences - 1);
    const float upperTrim =
        trimmed == 0 ? 0.0f : (static_cast<float>(trimmed) - 0.5f) / static_cast<float>(differences);
    const double* rows[CHANNELS];
    for (int r = 0; r < CHANNELS; ++r)
        rows[r] = &segment(static_cast<unsigned int>(r), 0);
    float meanDifference[CHANNELS];
    trimmedMeanAbsDiffChecked(cols, CHANNELS, rows, upperTrim, 0.0f, meanDifference);

    const int capacity = std::clamp(p.windowLength / cols, 1, MAX_WINDOW_SEGMENTS);
    const float flatFloor = FLAT_PART_OF_PARAM1 * p.param1;
    std::vector<float> scores(CHANNELS);
    std::vector<int> flags(CHANNELS);
    for (int r = 0; r < CHANNELS; ++r) {
        SegmentResult result;
        const auto [low, high] = std::minmax_element(rows[r], rows[r] + cols);
        result.peakToPeak = static_cast<float>(*high - *low);
        result.activity = ACTIVITY_SCALE * meanDifference[r] * meanDifference[r];
        result.usable = meanDifference[r] != RAILED_MARK && result.activity >= flatFloor;
        Window& window = m_windows[static_cast<size_t>(r)];
        window.push(result, capacity);
        scores[static_cast<size_t>(r)] = score(window, p, r);
        flags[static_cast<size_t>(r)] = scores[static_cast<size_t>(r)] < FLAG_BELOW ? 1 : 0;
    }
    state.setScores(scores);
    state.setFlags(flags);
}

float ContactQualityProcessor::score(const Window& window, const ContactQualityParameters& p,
                                     int channel) const {
    float activities[MAX_WINDOW_SEGMENTS];
    int usable = 0, swinging = 0;
    const float swingLimit = p.param5 * listEntry(p.channelList1, channel);
    for (int i = 0; i < window.count; ++i) {
        const SegmentResult& r = window.at(i);
        if (!r.usable)
            continue;
        activities[usable++] = r.activity;
        if (r.peakToPeak > swingLimit)
            ++swinging;
    }
    if (2 * usable < window.count)
        return -1.0f;

    const float limit1 = p.param1;
    const float limit2 = std::max(p.param2, limit1);
    const float limit3 = std::max(p.param3, limit2);
    const float a = median(activities, usable) * listEntry(p.channelList2, channel);
    float s = activityScore(a, limit1, limit2, limit3);
    s *= 1.0f - SWING_PENALTY * static_cast<float>(swinging) / static_cast<float>(usable);
    return std::clamp(std::min(s, listEntry(p.channelList3, channel)), 0.0f, 1.0f);
}

} // namespace Zuvion
