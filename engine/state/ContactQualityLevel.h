#pragma once
// The contact-quality level (ZE_EEG_ContactQuality_t, 0 no signal .. 4 good)
// that a quality score on the 0-1 scale stands for. Header only, so that the
// state record's C library needs no C++ symbol of its own.

namespace Zuvion {

// 4 above 0.9; else 3 from 0.7; else 2 from 0.4; else 1 from 0; else 0, also
// for NaN. The score is widened and compared with the double constants, so
// the float nearest 0.9 gives 3 and the float nearest 0.7 (just below) gives 2.
inline int contactQualityLevel(float score) {
    const double s = score;
    if (s > 0.9)
        return 4;
    if (s >= 0.7)
        return 3;
    if (s >= 0.4)
        return 2;
    if (s >= 0.0)
        return 1;
    return 0;
}

} // namespace Zuvion
