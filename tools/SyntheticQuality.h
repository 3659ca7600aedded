#pragma once
// Signal-quality content for the synthetic recordings, and the frames of the
// receiver boards 0 and 1, whose headsets carry their electrodes in other
// packet positions than the square-wave headsets (channel lists B and C).
//
// Quality events change what an electrode measures for a stretch of time: it
// reads flat, hums at the mains frequency, follows one signal shared by every
// electrode, drifts slowly or jumps by a fixed step. Each applies to one
// electrode (ChannelType) or, with electrode -1, to all; O1 and O2 stand for
// OZ and PO4, which boards 0 and 1 carry in their place.
//
// Boards 0 and 1: the recording keeps its samples in the square-wave
// headset's packet order (so its data file and packet stream stay as they
// are); sampleBlocks lays each sample out in the board's packet order when it
// builds the frames. Board 0's FP1 and FP2 come from a companion recording
// of the same plan with another seed (FP1 from the companion's AF3, FP2 from
// its AF4), so they are independent of every other electrode; events and
// quality events that name FP1 or FP2 go to those two.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

namespace Zuvion::Synthetic {

struct Plan;
struct Recording;

enum class QualityKind {
    Flat,   // the electrode reads 0 microvolts, whatever else happens
    Hum,    // adds a sine of `microvolts` amplitude at `hertz` (0: the plan's mains frequency)
    Shared, // replaces the electrode's activity by one signal common to every electrode, of
            // standard deviation `microvolts`; hum, drift and steps still add to it
    Drift,  // adds a slow sine of `microvolts` peak to peak at `hertz` (0: 0.5 Hz), zero at start
    Step,   // adds `microvolts` (a step up and, at the end, back down); a large one rails the electrode
};

struct QualityEvent {
    QualityKind kind = QualityKind::Flat;
    double start = 0;    // seconds from the first sample
    double duration = 0; // seconds
    int electrode = -1;  // ChannelType; -1 for every electrode
    double microvolts = 0;
    double hertz = 0;
};

// The electrode's microvolts at time t after the plan's quality events, from
// the value uv it would have had without them.
double applyQualityEvents(const Plan& plan, int electrode, double t, double uv);

// The truth lines of the quality events and of the board's frame layout;
// nothing for a plan that has neither.
void writeQualityLines(std::ostream& out, const Plan& plan);

// The 16 packet values of each sample as the plan's receiver board sends
// them: the recording's own order for the square-wave boards; for boards 0
// and 1 the order of their channel list (UNUSED positions at 0 microvolts).
class BoardPacketLayout {
public:
    explicit BoardPacketLayout(const Recording& recording);
    ~BoardPacketLayout();
    BoardPacketLayout(const BoardPacketLayout&) = delete;
    BoardPacketLayout& operator=(const BoardPacketLayout&) = delete;

    // Values of sample i (an index into recording.samples) into out[0..15].
    void values(size_t i, int32_t* out) const;

private:
    const Recording& m_recording;
    // Per packet position: the recording's packet position that fills it,
    // FROM_COMPANION_AF3/AF4, or AT_ZERO; empty for the square-wave boards.
    std::vector<int> m_source;
    std::unique_ptr<Recording> m_companion; // board 0 only
};

} // namespace Zuvion::Synthetic
