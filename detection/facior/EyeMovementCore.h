#pragma once
// The algorithm core behind the horizontal-eye detection: it turns the
// detection's upsampled epochs of F7 and F8 into a horizontal eye position.
// The detection owns one core per analysis state: setUp once per init, step
// once per analysed epoch, reset when a blink recentres the position, and
// destruction at stop.
//
// EogStepCore is the core the detection uses; docs/eye-movement-core.md
// describes its method. Tests put a scripted core behind the same four
// operations to check the detection's framing on its own.
//
// Threads: a core belongs to one detection on the engine main thread.

#include <vector>

namespace Zuvion {

class EyeMovementCore {
public:
    static constexpr int LOOK_LEFT = -1;
    static constexpr int CENTRE = 0;
    static constexpr int LOOK_RIGHT = 1;

    virtual ~EyeMovementCore() = default;

    // samplingRate: of the upsampled epochs (256 at a 128 Hz headset);
    // channels: rows of every step's samples; samplesPerEpoch: columns of a
    // usual step. Forgets everything seen before.
    virtual void setUp(double samplingRate, int channels, int samplesPerEpoch) = 0;
    // samples: channels x columns, row-major, F7 first then F8, in
    // microvolts. gradient (microvolts per upsampled sample), height
    // (microvolts) and correlation are the thresholds of a look; timeSpan the
    // upsampled samples a look is held at most; noise the level (microvolts)
    // above which nothing is decided. Answers LOOK_LEFT, CENTRE or LOOK_RIGHT.
    virtual int step(const double* samples, int columns, float gradient, float height, float correlation,
                     int timeSpan, float noise) = 0;
    // Back to centre, as after a blink; the next samples start a new history.
    virtual void reset() = 0;
};

// Looks as opposed steps of F7 and F8: a rise of F7 - F8 is a look left, a
// fall a look right, when it is high and steep enough, both electrodes carry
// a share of it, their changes (over 20 ms) correlate below the correlation
// threshold (a blink moves both the same way) and the recent samples are
// quiet enough for that head. A look is held until the opposite step or for
// the time span.
// docs/eye-movement-core.md gives the method and its figures.
class EogStepCore : public EyeMovementCore {
public:
    // The window over which height, gradient and correlation are measured,
    // in seconds: a saccade's step is over within it.
    static constexpr double WINDOW_SECONDS = 0.16;
    // The levels before and after a step are means over this span.
    static constexpr double LEVEL_SECONDS = 1.0 / 32;
    // The least part of a step's height that each electrode must carry.
    static constexpr double MIN_SHARE = 0.25;
    // The span over which the noise is measured: long enough for a steady
    // figure, so that a burst of muscle activity does not slip below the
    // threshold now and then.
    static constexpr double NOISE_SECONDS = 0.25;
    // The lag of the differences whose correlation tells opposed movement.
    static constexpr double LAG_SECONDS = 0.02;
    // Each electrode's resting noise follows a quieter epoch down, keeping
    // this share of its distance, and a noisier one up with this time
    // constant (the mean so far until then).
    // Measured per step, from the second noise window after setUp on.
    static constexpr double REST_DOWN_KEEP = 0.8;
    static constexpr double REST_RISE_SECONDS = 10.0;
    // How long the return of a look that no longer shows (held past the
    // time span, or recentred by a blink) is awaited: gaze rarely rests off
    // centre longer, and a return that was missed must not take the next
    // look the other way for itself.
    static constexpr double RETURN_SECONDS = 4.0;
    // How long the return of a step refused as a look (for its noise or its
    // correlation) is awaited: a glance aside and back.
    static constexpr double GLANCE_SECONDS = 1.0;
    static constexpr int MIN_WINDOW = 4;
    static constexpr int MAX_WINDOW = 1 << 16;

    // std::invalid_argument for a rate, channel count (at least 2) or epoch
    // length that is not positive.
    void setUp(double samplingRate, int channels, int samplesPerEpoch) override;
    // std::invalid_argument before setUp, for null samples or a negative
    // column count.
    int step(const double* samples, int columns, float gradient, float height, float correlation,
             int timeSpan, float noise) override;
    void reset() override;

    // The window in upsampled samples; 0 before setUp.
    int window() const { return m_window; }

private:
    struct Thresholds {
        double gradient, height, correlation, noise;
    };
    // The look (LOOK_LEFT or LOOK_RIGHT) whose step ends the window at
    // history index i, or CENTRE. refused: the side of a step with a look's
    // height, share and steepness but too much noise or correlation.
    int stepAt(int i, const Thresholds& t, int& refused) const;
    // The mean of the level-span samples of x ending at index last.
    double levelAt(const double* x, int last) const;
    // The larger over F7 and F8 of the RMS second difference in the noise
    // window ending at history index i, scaled to the noise's own size,
    // above that electrode's resting noise.
    double noiseAt(int i) const;
    // Moves the resting noise towards the noise window ending at history
    // index last, after a step of columns samples.
    void followRest(int last, int columns);
    void take(int look);
    // The return of a look that no longer shows is awaited for RETURN_SECONDS.
    void await(int look);
    // A step refused as a look, seen at centre.
    void glance(int look);

    int m_window = 0;
    int m_lag = 1;
    int m_level = 1;
    int m_noiseWindow = 0;
    // The last noise-window samples of the previous steps, then the current step's.
    std::vector<double> m_f7, m_f8;
    int m_kept = 0;
    int m_position = CENTRE;
    int m_heldFor = 0;      // samples since the position last became a look
    int m_quietFor = 0;     // samples left in which no new step is taken
    int m_pending = CENTRE; // a look whose return is still to come although it no longer shows
    int m_pendingFor = 0;   // samples left in which that return is awaited
    int m_returnWait = 1;   // RETURN_SECONDS in samples
    int m_glanceWait = 1;   // GLANCE_SECONDS in samples
    double m_samplingRate = 0;
    double m_restF7 = -1, m_restF8 = -1; // resting noise; below 0 before the first measure
    long long m_seen = 0;                // samples since setUp
    long long m_rested = 0;              // samples whose noise the resting levels followed
};

} // namespace Zuvion
