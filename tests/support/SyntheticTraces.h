#pragma once
// Reading a synthetic recording back: one electrode's signal over a stretch
// of time, in microvolts, and the amplitude of a sine in it.

#include "tools/SyntheticRecording.h"

#include <cmath>
#include <vector>

namespace ZuvTest {

// The electrode's samples whose time lies in [from, to) seconds.
inline std::vector<double> trace(const Zuvion::Synthetic::Recording& r, int electrode, double from = 0,
                                 double to = 1e9) {
    using namespace Zuvion::Synthetic;
    const size_t slot = packetSlotOf(electrode);
    std::vector<double> x;
    for (size_t i = 0; i < r.samples.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        if (t >= from && t < to)
            x.push_back(microvolts(r.samples[i].values[slot]));
    }
    return x;
}

// Amplitude of the sine at f in x, by the Goertzel recurrence: an oracle that
// shares nothing with the project's FFT. f must fall on a bin of x.
inline double goertzel(const std::vector<double>& x, double f) {
    const double n = static_cast<double>(x.size());
    const double w = 2.0 * M_PI * f / Zuvion::Synthetic::SAMPLE_RATE;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (const double v : x) {
        const double s = v + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double re = s1 - s2 * std::cos(w);
    const double im = s2 * std::sin(w);
    return 2.0 * std::sqrt(re * re + im * im) / n;
}

} // namespace ZuvTest
