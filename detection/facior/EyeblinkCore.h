#pragma once
// The algorithm core behind the eye-blink detection: it turns the
// detection's upsampled epochs of two frontal electrodes (FP1 and FP2, or
// AF3 and AF4) into "both eyes closed" or "open". The detection creates one
// core per init, steps it once per analysed epoch and deletes it at stop.
//
// EogBlinkCore is the core the detection uses; docs/eye-blink-core.md
// describes its method. Tests put a scripted core behind the same interface
// to check the detection's framing on its own.
//
// Threads: a core belongs to one detection on the engine main thread.

#include <cstdint>
#include <vector>

namespace Zuvion {

// The thresholds of one step, with the values of the detection's parameters.
struct EyeblinkThresholds {
    float gradient = 0;    // microvolts the signal climbs over 1/32 s
    float height = 0;      // microvolts above the level before the rise
    float correlation = 0; // the least agreement of the two electrodes' changes
    float time = 0;        // seconds the eyes count as closed at least
    float noise = 0;       // microvolts above which nothing is decided
    int32_t reserved[2] = {0, 0};
};

class EyeblinkCore {
public:
    static constexpr int OPEN = 0;
    static constexpr int CLOSED = 1;

    virtual ~EyeblinkCore() = default;

    // samples: 2 x columns, row-major, the first electrode's row first, in
    // microvolts; samplingRate: of these samples (256 at a 128 Hz headset).
    // Answers CLOSED while both eyes are closed, else OPEN.
    virtual int step(const double* samples, int columns, const EyeblinkThresholds& thresholds,
                     double samplingRate) = 0;
};

// A blink as a rise of both electrodes together: high and steep enough,
// both electrodes' changes agreeing, the signal quiet enough. The eyes stay
// closed until the signal falls back below half the height it reached, and
// for the time threshold at least. docs/eye-blink-core.md gives the method.
class EogBlinkCore : public EyeblinkCore {
public:
    // The span over which the rise is measured: an eyelid's swing up is over
    // within it.
    static constexpr double WINDOW_SECONDS = 0.25;
    // Levels are means over this span, and the climb is taken over it.
    static constexpr double LEVEL_SECONDS = 1.0 / 32;
    // The span over which the noise is measured.
    static constexpr double NOISE_SECONDS = 0.25;
    // A closure that lasts longer is a step of the electrodes, not an eyelid.
    static constexpr double LONGEST_CLOSURE_SECONDS = 2.0;

    // std::invalid_argument for null samples, a negative column count or a
    // rate that is not positive and finite. A new rate starts a new history.
    int step(const double* samples, int columns, const EyeblinkThresholds& thresholds,
             double samplingRate) override;

    bool closed() const { return m_closed; }

private:
    void setUp(double samplingRate);
    // Whether the rise ending at history index i closes the eyes; fills the
    // levels before it.
    bool closesAt(int i, const EyeblinkThresholds& t, double before[2]) const;
    // The mean height of both electrodes above the levels before the closure.
    double heightAt(int i) const;

    double m_rate = 0;
    int m_window = 0;
    int m_level = 1;
    int m_noiseWindow = 0;
    int m_history = 0; // samples kept from step to step
    std::vector<double> m_a, m_b;
    int m_kept = 0;

    bool m_closed = false;
    int m_closedFor = 0;     // samples since the eyes closed
    int m_quietFor = 0;      // samples left after an opening in which no closure is taken
    double m_before[2] = {}; // the levels before the closing rise
    double m_peak = 0;       // the highest mean height since the eyes closed
};

} // namespace Zuvion
