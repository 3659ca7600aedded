#pragma once
// A 100-bin histogram that follows a running mean and variance: its bins hold
// the counts a normal distribution of the current mean and variance would
// give, the caller adds observations to the bins, and update re-estimates
// mean and variance from them (three quarters new, one quarter old) and
// rebuilds the bins.
//
// The bins span mean - 2.5 x lowerFactor x sd .. mean + 2.5 x upperFactor x
// sd (the lower edge at least 0 when clampAtZero is set). The limits handed
// out are mean + upperFactor x sd and mean - lowerFactor x sd.
//
// Persistent form: nine ZuvVariant values, in order mean (float), variance
// (float), count (int), upper limit (float), lower limit (float), upper
// factor (float), lower factor (float), clamp-at-zero flag (int), maximum
// count (int). It comes from the user's profile, so a list that is not nine
// numbers, holds a non-finite value, a variance or factor of at most 0, or a
// negative count is refused with MatrixError kind 4.

#include "foundation/ZuvVariant.h"

#include <vector>

namespace Zuvion {

class GaussianHistogram {
public:
    static constexpr int BIN_COUNT = 100;
    static constexpr int LIST_SIZE = 9;

    // Loads the list (see above), computes the edges and builds the bins.
    explicit GaussianHistogram(const std::vector<ZuvVariant>& list);

    // Writes the current state into list (resized to nine values).
    void save(std::vector<ZuvVariant>& list);
    // Re-estimates mean and variance from bins first .. 98 (first is 0 when
    // clamped at zero, else 1) and rebuilds; fewer than two counted
    // observations keep mean and variance. Hands out the new limits.
    void update(float& upperLimit, float& lowerLimit);

    // Expected counts per bin; callers add their observations here. Bin
    // counts saturate at the int range.
    std::vector<int> bins = std::vector<int>(BIN_COUNT, 0);

    int count() const { return m_count; }
    float mean() const { return m_mean; }
    float variance() const { return m_variance; }
    float lowerEdge() const { return m_lowerEdge; }
    float upperEdge() const { return m_upperEdge; }
    float binWidth() const { return m_binWidth; }
    bool clampAtZero() const { return m_clampAtZero != 0; }

private:
    void computeEdges();
    void limits(float& upperLimit, float& lowerLimit) const;
    void rebuild();

    int m_count = 0;
    int m_clampAtZero = 0;
    float m_binWidth = 0;
    float m_upperEdge = 0;
    float m_lowerEdge = 0;
    float m_variance = 0;
    float m_mean = 0;
    float m_upperFactor = 0;
    float m_lowerFactor = 0;
    int m_maximumCount = 0;
};

} // namespace Zuvion
