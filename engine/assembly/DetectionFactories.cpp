#include "engine/assembly/DetectionFactories.h"

#include "detection/BatteryLevelDetection.h"
#include "detection/ContactQualityDetection.h"
#include "detection/ParameterMarkerDetection.h"
#include "detection/SignalQualityDetection.h"
#include "detection/SignalQualitySW.h"
#include "detection/mentrix/MentrixDetectionG2.h"
#include "engine/assembly/CompositeDetection.h"

namespace Zuvion {

namespace {

// The boards of the consumer headsets with the square-wave contact signal.
bool isSquareWaveBoard(int board) {
    return board == 3 || board == 5 || board == 6;
}

} // namespace

std::unique_ptr<Detection> makeParameterMarkerDetection(HardwareConfig hardware) {
    if (!isSquareWaveBoard(hardware.board))
        return nullptr;
    return std::make_unique<ParameterMarkerDetection>();
}

std::unique_ptr<Detection> makeSignalQualityDetection(HardwareConfig hardware) {
    if (hardware.board == 0)
        return std::make_unique<SignalQualityDetection>(hardware);
    if (hardware.board == 1)
        return std::make_unique<ContactQualityDetection14>(hardware);
    if (!isSquareWaveBoard(hardware.board))
        return nullptr;
    return std::make_unique<SignalQualitySW>(hardware);
}

std::unique_ptr<Detection> makeMentrixDetection(HardwareConfig hardware) {
    if (hardware.harness == 1)
        return std::make_unique<MentrixDetectionG2>(hardware);
    if (hardware.harness == 0 || hardware.harness == 2 || hardware.harness == 3)
        return std::make_unique<MentrixDetectionG2_Velcor>(hardware);
    return nullptr;
}

std::unique_ptr<Detection> makeBatteryLevelDetection(HardwareConfig hardware) {
    if (!isSquareWaveBoard(hardware.board))
        return nullptr;
    return std::make_unique<BatteryLevelDetection>();
}

const std::vector<DetectionFactoryEntry>& detectionFactories() {
    // One entry per line, in calling order.
    static const std::vector<DetectionFactoryEntry> table = {
        {"makeParameterMarkerDetection", makeParameterMarkerDetection},
        {"makeSignalQualityDetection", makeSignalQualityDetection},
        {"makeMentrixDetection", makeMentrixDetection},
        {"makeBatteryLevelDetection", makeBatteryLevelDetection},
    };
    return table;
}

void addFactoryDetections(CompositeDetection& composite, const HardwareConfig& hardware) {
    for (const DetectionFactoryEntry& entry : detectionFactories())
        composite.addDetection(entry.make(hardware));
}

} // namespace Zuvion
