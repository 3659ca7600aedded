#pragma once
// The excitement core: the per-user state of the excitement detection,
// which turns each 0.5 s segment of its eight channels (AF3, F7, T7, O1,
// O2, T8, F8, AF4) into a short-term and a long-term excitement score.
// docs/excitement.md tells the design and why; in short:
//
// - Activity: per channel, the trimmed mean of the absolute sample-to-
//   sample differences (microvolts); it weighs fast rhythms (beta, gamma)
//   far above slow ones and ignores the electrode's offset. The segment's
//   activity is the mean over the eight channels.
// - Status 0 (active) unless a channel's contact-quality level is below the
//   minimum (1), a channel holds a value that is not finite or has no
//   activity (flat or railed: 2), or a channel's activity exceeds the
//   ceiling (muscle or a loose electrode: 3). Other segments change nothing
//   and answer the scores of the last active one.
// - Baseline: a GaussianHistogram of the user's activity. Every active
//   segment adds its activity; every few active segments the histogram
//   re-estimates mean and variance, and its limits (mean - 2 sd .. mean +
//   2 sd, the lower one at least 0) place an activity at a position 0..1.
//   The histogram's nine values are the persisted state.
// - Scores: the position raised to 1 / scaling value, averaged over the last
//   few seconds (short-term) and over the last n seconds (long-term) with
//   linearly falling weights, the newest weighing most.
//
// Threads: belongs to one detection of one user, on the engine main thread.

#include "detection/GaussianHistogram.h"
#include "detection/WeightedRing.h"
#include "foundation/ZuvVariant.h"
#include "foundation/numeric/Matrix.h"

#include <vector>

struct ZuvState;

namespace Zuvion {

enum ExcitementStatus : int {
    EXCITEMENT_ACTIVE = 0,
    EXCITEMENT_NO_CONTACT = 1,
    EXCITEMENT_NO_SIGNAL = 2,
    EXCITEMENT_ARTEFACT = 3,
};

// What the core is started with (the detection reads them from the
// profile).
struct ExcitementSettings {
    double trim = 0.12;            // share of the smallest and of the largest differences left out
    double activityCeiling = 25.0; // microvolts; a channel above it makes the segment an artefact
    double minContactLevel = 1.0;  // a channel with a lower contact-quality level has no contact
    double shortSeconds = 6.0;     // the short-term average's window
    double longSeconds = 60.0;     // n: the long-term average's window
    int updateEvery = 5;           // active segments between two re-estimates of the baseline
    double scalingValue = 0.5;     // the position p becomes p^(1 / scalingValue)
};

struct ExcitementResult {
    int status = EXCITEMENT_ACTIVE;
    float shortTerm = 0;
    float longTerm = 0;
    // The baseline was re-estimated: its nine values are due in the profile.
    bool baselineChanged = false;
};

class Algo_Excitement {
public:
    // A channel with less activity has no signal (microvolts).
    static constexpr float FLAT_ACTIVITY = 0.1f;
    // Each active segment counts this many times in the baseline.
    static constexpr int OBSERVATION_WEIGHT = 20;
    // The baseline's variance is kept at or above this (square microvolts).
    static constexpr float MIN_VARIANCE = 0.01f;

    // channels: the types of the segment's rows (for their contact-quality
    // entries). baseline: the nine persisted values, already checked by the
    // caller; a list the histogram refuses is a MatrixError kind 4.
    Algo_Excitement(const std::vector<int>& channels, int samplesPerSegment, float segmentStep,
                    const ExcitementSettings& settings, const std::vector<ZuvVariant>& baseline);

    // One segment: rows in channel order, samplesPerSegment columns or more.
    // The state record (may be null) gives the contact-quality levels.
    ExcitementResult step(const Matrix<double>& segment, const ZuvState* state);

    // The baseline's nine values, in their persisted order and types.
    std::vector<ZuvVariant> baseline();

    float activity() const { return m_activity; }
    float lowerLimit() const { return m_lowerLimit; }
    float upperLimit() const { return m_upperLimit; }
    float baselineMean() const { return m_histogram.mean(); }
    float baselineVariance() const { return m_histogram.variance(); }
    int baselineCount() const { return m_histogram.count(); }

private:
    int judge(const Matrix<double>& segment, const ZuvState* state);
    void observe(float activity);
    void reestimate();
    // Rebuilds the histogram from its persisted form with the count advanced
    // by the observations since the last rebuild and the variance floored.
    void rebuild();
    float instantScore(float activity) const;
    static void prime(WeightedRing& ring, float value, float step);

    std::vector<int> m_qualityEntries;
    int m_samples;
    float m_step;
    ExcitementSettings m_settings;
    GaussianHistogram m_histogram;
    float m_upperLimit = 0;
    float m_lowerLimit = 0;
    int m_pendingObservations = 0;
    int m_activeSinceUpdate = 0;
    WeightedRing m_short;
    WeightedRing m_long;
    float m_elapsed = 0; // seconds since the last push into the rings
    float m_shortScore = 0;
    float m_longScore = 0;
    float m_activity = 0;
    std::vector<float> m_channelActivity;
};

} // namespace Zuvion
