#pragma once
// The adaptive normaliser behind the frustration, meditation and
// engagement/boredom scores. It clips a raw score against bounds that follow
// the running mean and standard deviation of the scores it has accepted,
// learns those statistics from the median of its last few inputs, and maps
// a score onto 0..1 between its two scale bounds.
//
// The four bounds start as given to the constructor (they are not derived
// from the prior mean and variance); the first update that changes the
// statistics puts them at mean - width x sd .. mean + width x sd. With
// oneSided non-zero nothing is clipped at the low end and the two low bounds
// never fall below 0.
//
// Threads: belongs to one detection of one user, on the engine main thread.

#include <cstdint>
#include <vector>

namespace Zuvion {

// The constructor's arguments, in its order, for the detections that keep
// them as one record.
struct MoodraNormalizerSettings {
    unsigned int countLimit;
    unsigned int medianLength;
    unsigned int priorCount;
    double lowScaleWidth;
    double highScaleWidth;
    double lowClipWidth;
    double highClipWidth;
    double priorVariance;
    double priorMean;
    double oneSided;
    double highScaleBound;
    double lowScaleBound;
    double highClipBound;
    double lowClipBound;
};

class MoodraScoreNormalizer {
public:
    // A median length of 0 is a MatrixError kind 4 (there would be no
    // median); the detections refuse such a profile value before this.
    MoodraScoreNormalizer(unsigned int countLimit, unsigned int medianLength, unsigned int priorCount,
                          double lowScaleWidth, double highScaleWidth, double lowClipWidth,
                          double highClipWidth, double priorVariance, double priorMean, double oneSided,
                          double highScaleBound, double lowScaleBound, double highClipBound,
                          double lowClipBound);
    explicit MoodraScoreNormalizer(const MoodraNormalizerSettings& s)
        : MoodraScoreNormalizer(s.countLimit, s.medianLength, s.priorCount, s.lowScaleWidth, s.highScaleWidth,
                                s.lowClipWidth, s.highClipWidth, s.priorVariance, s.priorMean, s.oneSided,
                                s.highScaleBound, s.lowScaleBound, s.highClipBound, s.lowClipBound) {}

    struct Clipped {
        double value;
        bool inside; // strictly between the clip bounds (no low bound when one-sided)
    };
    // x held at the high clip bound and, unless one-sided, at the low one.
    Clipped clip(double x) const;
    // Puts x into the median ring and answers the ring's median (the upper of
    // the two middle values for an even length). Once the ring has been
    // filled, the median moves the mean, the variance (at least 1e-6) and
    // the count (at most the count limit), and the bounds follow them. An x
    // that is not finite (answered as it is), or an update whose statistics
    // or bounds would not be finite, leaves the normaliser as it was.
    double update(double x);
    // (min(max(x, lo), hi) - lo) / (hi - lo) between the scale bounds:
    // exactly 0 at or below lo and 1 at or above hi.
    double scale(double x) const;

    double mean() const { return m_mean; }
    double variance() const { return m_variance; }
    unsigned int count() const { return m_count; }
    double lowScaleBound() const { return m_lowScaleBound; }
    double highScaleBound() const { return m_highScaleBound; }
    double lowClipBound() const { return m_lowClipBound; }
    double highClipBound() const { return m_highClipBound; }

private:
    unsigned int m_count;
    unsigned int m_countLimit;
    double m_oneSided;
    double m_variance;
    double m_mean;
    double m_lowScaleWidth;
    double m_highScaleWidth;
    double m_lowClipWidth;
    double m_highClipWidth;
    double m_highScaleBound;
    double m_lowScaleBound;
    double m_highClipBound;
    double m_lowClipBound;
    unsigned int m_medianLength;
    std::uint64_t m_received = 0;
    std::vector<double> m_ring;   // the last median-length inputs, in arrival order
    std::vector<double> m_sorted; // scratch for the median
};

} // namespace Zuvion
