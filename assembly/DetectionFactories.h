#pragma once
// The detection factories of the engine's chain. Each takes the hardware
// record by value and makes the detection that serves its board (or
// harness), or null when that hardware has none; board codes above 6 get
// null from every board-keyed factory.
//
// The table lists the factories in the order the assembly calls them, which
// is the order of the children in the chain: parameter marker, blink/wink,
// trained Facior, horizontal eye, excitement, signal quality, Mentrix,
// engagement/boredom, meditation, frustration (not called for harnesses 3
// and 4), battery level. A detection that is built gets its entry at its
// place in that order.

#include "model/HardwareConfig.h"
#include "engine/session/Detection.h"

#include <memory>
#include <vector>

namespace Zuvion {

class CompositeDetection;

using DetectionFactory = std::unique_ptr<Detection> (*)(HardwareConfig hardware);

struct DetectionFactoryEntry {
    const char* name;
    DetectionFactory make;
};

// Boards 3, 5, 6: ParameterMarkerDetection.
std::unique_ptr<Detection> makeParameterMarkerDetection(HardwareConfig hardware);
// Boards 3, 5, 6: blinkWinkG3Detection.
std::unique_ptr<Detection> makeBlinkWinkDetection(HardwareConfig hardware);
// Boards 3, 5, 6: NTFaciorDetection.
std::unique_ptr<Detection> makeNTFaciorDetection(HardwareConfig hardware);
// Board 0: HorizontalEyeDetection; boards 1, 3, 5, 6:
// HorizontalEyeDetection_Consumer.
std::unique_ptr<Detection> makeHorizontalEyeDetection(HardwareConfig hardware);
// Boards 0, 1, 3, 5, 6: ExciteIntegrateDetection in the board's form.
std::unique_ptr<Detection> makeExcitementDetection(HardwareConfig hardware);
// Board 0: SignalQualityDetection; board 1: ContactQualityDetection14;
// boards 3, 5, 6: SignalQualitySW.
std::unique_ptr<Detection> makeSignalQualityDetection(HardwareConfig hardware);
// Harness 1: MentrixDetectionG2 (16 channels); harnesses 0, 2 and 3:
// MentrixDetectionG2_Velcor (14 channels).
std::unique_ptr<Detection> makeMentrixDetection(HardwareConfig hardware);
// Boards 0, 1, 3, 5, 6: EngagementDetectionG2.
std::unique_ptr<Detection> makeEngagementDetection(HardwareConfig hardware);
// Boards 0, 1, 3, 5, 6: MeditationDetectionG2.
std::unique_ptr<Detection> makeMeditationDetection(HardwareConfig hardware);
// Harness 1: FrustrationDetection; harnesses 0, 2, 3: FrustrationDetection_Velcor.
std::unique_ptr<Detection> makeFrustrationDetection(HardwareConfig hardware);
// Boards 3, 5, 6: BatteryLevelDetection.
std::unique_ptr<Detection> makeBatteryLevelDetection(HardwareConfig hardware);

// The factories in calling order.
const std::vector<DetectionFactoryEntry>& detectionFactories();

// Adds the detection of every factory, in the table's order, to the
// composite (which ignores null results).
void addFactoryDetections(CompositeDetection& composite, const HardwareConfig& hardware);

} // namespace Zuvion
