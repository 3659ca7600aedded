#pragma once
// Synthetic data and a chain for the Moodra detection tests: the detection
// runs after the square-wave quality detection, as in the engine's chain,
// over a generated recording in 4-sample blocks of the board-3 receiver
// layout, and the state record is kept after every call that completes a
// 0.5 s segment.

#include "DetectionHarness.h"
#include "detection/SignalQualitySW.h"
#include "model/state/ZuvState.h"
#include "support/DetectionChain.h"
#include "tools/SyntheticRecording.h"

#include <cmath>
#include <memory>
#include <vector>

namespace ZuvTest {

inline constexpr int SEGMENT_SAMPLES = 64;

// Demo-like rhythms (alpha at the back) without events or mains hum, every
// electrode at its typical raw level.
inline Zuvion::Synthetic::Plan quietPlan(double seconds, uint64_t seed = 11) {
    Zuvion::Synthetic::Plan plan;
    plan.seed = seed;
    plan.seconds = seconds;
    plan.mainsMicrovolts = 0;
    plan.channelBands[Zuvion::O1] = {8, 5, 25, 4, 1.5};
    plan.channelBands[Zuvion::O2] = {8, 5, 24, 4, 1.5};
    plan.channelBands[Zuvion::P7] = {8, 5, 15, 4, 1.5};
    plan.channelBands[Zuvion::P8] = {8, 5, 15, 4, 1.5};
    plan.headsetVersion = 1376;
    plan.dongleVersion = 4624;
    Zuvion::Synthetic::atTypicalLevels(plan);
    return plan;
}

inline Zuvion::Synthetic::SampleBlocks blocksOf(const Zuvion::Synthetic::Plan& plan) {
    return Zuvion::Synthetic::sampleBlocks(Zuvion::Synthetic::generate(plan));
}

// The square-wave quality detection followed by the given detections.
inline std::unique_ptr<DetectionChain>
afterQuality(std::vector<std::unique_ptr<Zuvion::Detection>> detections) {
    auto chain = std::make_unique<DetectionChain>();
    chain->add(std::make_unique<Zuvion::SignalQualitySW>(hardwareOn(3)));
    for (auto& d : detections)
        chain->add(std::move(d));
    return chain;
}
template <typename... D> std::unique_ptr<DetectionChain> afterQuality(std::unique_ptr<D>... detections) {
    std::vector<std::unique_ptr<Zuvion::Detection>> list;
    (list.push_back(std::move(detections)), ...);
    return afterQuality(std::move(list));
}

// The state after a call that completed a segment, and when that segment
// ended (seconds of its last sample).
struct SegmentState {
    double end = 0;
    ZuvState state{};
};

// Feeds every block and keeps the state after each call that completed a
// segment; each may look at the state and the detection after the call.
template <typename Each>
std::vector<SegmentState> feedSegments(DetectionHarness& harness, const Zuvion::Synthetic::SampleBlocks& data,
                                       Each each) {
    std::vector<SegmentState> out;
    long samples = 0;
    for (const auto& block : data.blocks) {
        const long before = samples / SEGMENT_SAMPLES;
        harness.feed(block);
        samples += block.cols();
        if (samples / SEGMENT_SAMPLES > before) {
            out.push_back({blockEnd(block), harness.state()});
            each(out.back());
        }
    }
    return out;
}
inline std::vector<SegmentState> feedSegments(DetectionHarness& harness,
                                              const Zuvion::Synthetic::SampleBlocks& data) {
    return feedSegments(harness, data, [](const SegmentState&) {});
}

// The mean of a value over the segments that ended within [from, to).
template <typename Value>
double meanOver(const std::vector<SegmentState>& segments, double from, double to, Value value) {
    double sum = 0;
    int n = 0;
    for (const auto& s : segments)
        if (s.end >= from && s.end < to) {
            sum += value(s.state);
            ++n;
        }
    return n ? sum / n : std::nan("");
}

} // namespace ZuvTest
