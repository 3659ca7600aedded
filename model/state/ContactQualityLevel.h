#pragma once
// The contact-quality level (0 no signal .. 4 good) that the state record
// carries for a quality score on the 0..1 scale, higher being better. Used by
// the quality detections and by the simulator's scripts alike.

namespace Zuvion {

// The score is widened to double and compared with the double thresholds,
// so the float nearest 0.7 (just below it) gives 2 and the float nearest 0.9
// gives 3. Negative scores and NaN give 0.
inline int contactQualityLevel(float score) {
    const double value = score;
    if (value > 0.9)
        return 4;
    if (value >= 0.7)
        return 3;
    if (value >= 0.4)
        return 2;
    if (value >= 0.0)
        return 1;
    return 0;
}

} // namespace Zuvion
