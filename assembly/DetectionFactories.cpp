#include "assembly/DetectionFactories.h"

#include "detection/BatteryLevelDetection.h"
#include "detection/ContactQualityDetection.h"
#include "detection/EngagementDetectionG2.h"
#include "detection/ExciteIntegrateDetection.h"
#include "detection/FrustrationDetection.h"
#include "detection/MeditationDetectionG2.h"
#include "detection/ParameterMarkerDetection.h"
#include "detection/SignalQualityDetection.h"
#include "detection/SignalQualitySW.h"
#include "detection/facior/BlinkWinkG3Detection.h"
#include "detection/facior/HorizontalEyeDetection.h"
#include "detection/facior/NTFaciorDetection.h"
#include "detection/mentrix/MentrixDetectionG2.h"
#include "assembly/CompositeDetection.h"

namespace Zuvion {

namespace {

// The boards of the consumer headsets with the square-wave contact signal.
bool isSquareWaveBoard(int board) {
    return board == 3 || board == 5 || board == 6;
}

// The boards whose headsets carry the channels of the Moodra detections.
bool isMoodraBoard(int board) {
    return board == 0 || board == 1 || isSquareWaveBoard(board);
}

// The frustration detection is left out of the chain for these harnesses.
bool skipsFrustration(int harness) {
    return harness == 3 || harness == 4;
}

} // namespace

std::unique_ptr<Detection> makeParameterMarkerDetection(HardwareConfig hardware) {
    if (!isSquareWaveBoard(hardware.board))
        return nullptr;
    return std::make_unique<ParameterMarkerDetection>();
}

std::unique_ptr<Detection> makeBlinkWinkDetection(HardwareConfig hardware) {
    if (!isSquareWaveBoard(hardware.board))
        return nullptr;
    return std::make_unique<blinkWinkG3Detection>();
}

std::unique_ptr<Detection> makeNTFaciorDetection(HardwareConfig hardware) {
    if (!isSquareWaveBoard(hardware.board))
        return nullptr;
    return std::make_unique<NTFaciorDetection>();
}

std::unique_ptr<Detection> makeHorizontalEyeDetection(HardwareConfig hardware) {
    if (hardware.board == 0)
        return std::make_unique<HorizontalEyeDetection>();
    if (hardware.board == 1 || isSquareWaveBoard(hardware.board))
        return std::make_unique<HorizontalEyeDetection_Consumer>();
    return nullptr;
}

std::unique_ptr<Detection> makeExcitementDetection(HardwareConfig hardware) {
    if (!isMoodraBoard(hardware.board))
        return nullptr;
    return std::make_unique<ExciteIntegrateDetection>(hardware);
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

std::unique_ptr<Detection> makeEngagementDetection(HardwareConfig hardware) {
    if (!isMoodraBoard(hardware.board))
        return nullptr;
    return std::make_unique<EngagementDetectionG2>();
}

std::unique_ptr<Detection> makeMeditationDetection(HardwareConfig hardware) {
    if (!isMoodraBoard(hardware.board))
        return nullptr;
    return std::make_unique<MeditationDetectionG2>();
}

std::unique_ptr<Detection> makeFrustrationDetection(HardwareConfig hardware) {
    if (hardware.harness == 1)
        return std::make_unique<FrustrationDetection>();
    if (hardware.harness == 0 || hardware.harness == 2 || hardware.harness == 3)
        return std::make_unique<FrustrationDetection_Velcor>();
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
        {"makeBlinkWinkDetection", makeBlinkWinkDetection},
        {"makeNTFaciorDetection", makeNTFaciorDetection},
        // After the blink/wink detection, so that a blink's recentring
        // request reaches it at its next epoch, in the same block when it has one.
        {"makeHorizontalEyeDetection", makeHorizontalEyeDetection},
        {"makeExcitementDetection", makeExcitementDetection},
        {"makeSignalQualityDetection", makeSignalQualityDetection},
        {"makeMentrixDetection", makeMentrixDetection},
        {"makeEngagementDetection", makeEngagementDetection},
        {"makeMeditationDetection", makeMeditationDetection},
        {"makeFrustrationDetection", makeFrustrationDetection},
        {"makeBatteryLevelDetection", makeBatteryLevelDetection},
    };
    return table;
}

void addFactoryDetections(CompositeDetection& composite, const HardwareConfig& hardware) {
    for (const DetectionFactoryEntry& entry : detectionFactories()) {
        if (entry.make == makeFrustrationDetection && skipsFrustration(hardware.harness))
            continue;
        composite.addDetection(entry.make(hardware));
    }
}

} // namespace Zuvion
