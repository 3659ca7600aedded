#pragma once
// The board-1 contact-quality analysis: per channel, a quality score from the
// EEG itself, over a window of recent segments. What it measures and what
// each parameter means is told in docs/contact-quality-processor.md; in
// short, the trimmed sample-to-sample activity of each segment, its median
// over the window against three limits, railed and flat segments as no
// usable signal, and large peak-to-peak swings as a penalty.
//
// Threads: owned by one detection, engine main thread only.

#include "foundation/numeric/Matrix.h"

#include <array>
#include <vector>

namespace Zuvion {

// Per-channel results of the contact-quality detection.
class ContactQualityState {
public:
    explicit ContactQualityState(int channels) { setChannelCount(channels); }

    // Refused (false, nothing changed) for a count below 1; else both lists
    // become that many zeros.
    bool setChannelCount(int channels);
    // Refused (false) unless the list has one entry per channel.
    bool setScores(const std::vector<float>& scores);
    bool setFlags(const std::vector<int>& flags);

    int channelCount() const { return m_channels; }
    // -1 (no usable signal) or 0..1, higher is better.
    const std::vector<float>& scores() const { return m_scores; }
    const std::vector<int>& flags() const { return m_flags; }

private:
    int m_channels = 0;
    std::vector<float> m_scores;
    std::vector<int> m_flags;
};

// What the detection reads from the profile for the processor, in the order
// of the profile's parameters.
struct ContactQualityParameters {
    int samplingRate = 0;
    int windowLength = 0;            // samples
    float param1 = 0;                // activity limit of good contact, squared microvolts
    float param2 = 0;                // activity limit of fair contact
    float param3 = 0;                // activity at which the score reaches 0
    int param4 = 0;                  // largest differences left out of a segment's activity
    float param5 = 0;                // peak-to-peak limit of a segment, microvolts
    std::vector<float> channelList1; // per channel: factor on param5
    std::vector<float> channelList2; // per channel: weight on the activity
    std::vector<float> channelList3; // per channel: ceiling of the score
};

class ContactQualityProcessor {
public:
    static constexpr int CHANNELS = 16;
    // The longest window kept, in segments (60 s of 0.25-s segments).
    static constexpr int MAX_WINDOW_SEGMENTS = 240;
    // A score below this sets the channel's flag (poor or worse).
    static constexpr float FLAG_BELOW = 0.7f;

    // Adds one segment (CHANNELS rows, at least 2 columns) to every channel's
    // window and leaves the channels' scores and flags in state. A segment of
    // another shape is ignored.
    void process(const Matrix<double>& segment, const ContactQualityParameters& parameters,
                 ContactQualityState& state);

private:
    struct SegmentResult {
        float activity = 0;
        float peakToPeak = 0;
        bool usable = false;
    };
    // The last results of one channel, oldest first from position start.
    struct Window {
        std::array<SegmentResult, MAX_WINDOW_SEGMENTS> results{};
        int start = 0;
        int count = 0;
        void push(const SegmentResult& r, int capacity);
        const SegmentResult& at(int i) const { return results[(start + i) % MAX_WINDOW_SEGMENTS]; }
    };

    float score(const Window& window, const ContactQualityParameters& p, int channel) const;

    std::array<Window, CHANNELS> m_windows{};
};

} // namespace Zuvion
