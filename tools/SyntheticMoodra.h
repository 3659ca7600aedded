#pragma once
// Test signals for the Moodra detections, as extensions of the synthetic
// generator's plan (SyntheticRecording.h): extra power in a band on chosen
// electrodes for a while, and electrodes that go flat, rail at either end of
// the 14-bit range or repeat another electrode. A plan without them gives
// exactly the samples it always gave.

#include <array>
#include <iosfwd>
#include <vector>

namespace Zuvion::Synthetic {

struct Plan;

// From start for duration seconds, the electrodes (ChannelType; empty for
// all 14) carry extra activity in [lowHz, highHz] whose power equals that of
// one sine of the given amplitude in microvolts: five sines spread over the
// band, faded in and out over 0.25 s.
struct BandRise {
    double start = 0;
    double duration = 0;
    double lowHz = 0;
    double highHz = 0;
    double microvolts = 0;
    std::vector<int> electrodes;
};

enum class ChannelFault {
    Flat,       // holds `microvolts` with no activity at all
    RailedHigh, // stuck at the top of the 14-bit range
    RailedLow,  // stuck at 0
    Copy,       // repeats the value of `source`, so the two are identical
};

// From start for duration seconds, the electrode (ChannelType; -1 for all)
// shows the fault. Later entries win over earlier ones.
struct ChannelOverride {
    double start = 0;
    double duration = 1e9;
    int electrode = -1;
    ChannelFault fault = ChannelFault::Flat;
    int source = -1;       // the electrode a Copy repeats
    double microvolts = 0; // the level a Flat electrode holds
};

// What the generator adds per sample for the plan's band rises and faults.
class MoodraSignals {
public:
    explicit MoodraSignals(const Plan& plan);
    // Microvolts of the band rises at an electrode (ChannelType) and time.
    double bandRise(int electrode, double t) const;
    // Applies the faults that hold at t to one sample's 16 packet values.
    void applyOverrides(double t, std::array<int, 16>& values) const;

private:
    const Plan& m_plan;
    std::vector<std::array<double, 5>> m_phases; // per band rise, one phase per sine
};

// The typical raw level of each electrode as the frustration detection's
// filters and the quality scoring assume it; setting the plan's offsets to
// them lets those start without a settling step.
void atTypicalLevels(Plan& plan);

// The truth lines of the band rises and faults; nothing for a plan without.
void writeMoodraLines(std::ostream& out, const Plan& plan);

} // namespace Zuvion::Synthetic
