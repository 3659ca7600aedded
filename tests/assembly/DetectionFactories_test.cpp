#include "assembly/CompositeDetection.h"
#include "assembly/DetectionFactories.h"
#include "assembly/EngineAssembly.h"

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

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

using namespace Zuvion;

namespace {

HardwareConfig hardware(int board, int harness) {
    HardwareConfig record = hardwareConfig();
    record.board = board;
    record.harness = harness;
    return record;
}

// The kinds of the chain's children, in order.
std::vector<std::type_index> chainOf(const HardwareConfig& record) {
    std::unique_ptr<MarkerControlDetection> chain = makeDetectionChain(record, {}, true);
    std::vector<std::type_index> kinds;
    for (Detection* child : dynamic_cast<CompositeDetection&>(chain->inner()).detections())
        kinds.emplace_back(typeid(*child));
    return kinds;
}

TEST(DetectionFactoriesTest, TheTableKeepsTheCallingOrder) {
    std::vector<std::string> names;
    for (const DetectionFactoryEntry& entry : detectionFactories())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"makeParameterMarkerDetection", "makeBlinkWinkDetection",
                                               "makeNTFaciorDetection", "makeHorizontalEyeDetection",
                                               "makeExcitementDetection", "makeSignalQualityDetection",
                                               "makeMentrixDetection", "makeEngagementDetection",
                                               "makeMeditationDetection", "makeFrustrationDetection",
                                               "makeBatteryLevelDetection"}));
}

TEST(DetectionFactoriesTest, TheChainHoldsTheDetectionsOfTheBoardAndHarnessInOrder) {
    using Kinds = std::vector<std::type_index>;
    const std::type_index marker = typeid(ParameterMarkerDetection),
                          excitement = typeid(ExciteIntegrateDetection), squareWave = typeid(SignalQualitySW),
                          engagement = typeid(EngagementDetectionG2),
                          meditation = typeid(MeditationDetectionG2), battery = typeid(BatteryLevelDetection);
    const std::type_index blinkWink = typeid(blinkWinkG3Detection), trainedFacior = typeid(NTFaciorDetection),
                          eyeBoardZero = typeid(HorizontalEyeDetection),
                          eyeConsumer = typeid(HorizontalEyeDetection_Consumer);
    const std::type_index mentrix14 = typeid(MentrixDetectionG2_Velcor),
                          mentrix16 = typeid(MentrixDetectionG2),
                          frustration14 = typeid(FrustrationDetection_Velcor),
                          frustration16 = typeid(FrustrationDetection);
    // A Moodra board's chain around its quality detection, with the Mentrix
    // and frustration detections of the harness (none where there is none).
    auto chain = [&](std::vector<std::type_index> head, std::type_index quality, Kinds mentrix,
                     Kinds frustration, Kinds tail) {
        Kinds kinds = head;
        kinds.push_back(excitement);
        kinds.push_back(quality);
        kinds.insert(kinds.end(), mentrix.begin(), mentrix.end());
        kinds.push_back(engagement);
        kinds.push_back(meditation);
        kinds.insert(kinds.end(), frustration.begin(), frustration.end());
        kinds.insert(kinds.end(), tail.begin(), tail.end());
        return kinds;
    };
    auto consumer = [&](Kinds mentrix, Kinds frustration) {
        return chain({marker, blinkWink, trainedFacior, eyeConsumer}, squareWave, mentrix, frustration,
                     {battery});
    };
    struct Case {
        int board, harness;
        Kinds expected;
    };
    const Case cases[] = {
        {3, 0, consumer({mentrix14}, {frustration14})},
        {3, 1, consumer({mentrix16}, {frustration16})},
        {5, 2, consumer({mentrix14}, {frustration14})},
        // Harness 3 leaves frustration out; harness 4 has no Mentrix either.
        {3, 3, consumer({mentrix14}, {})},
        {3, 4, consumer({}, {})},
        {6, 1, consumer({mentrix16}, {frustration16})},
        {3, 5, consumer({}, {})},
        // Boards 0 and 1 have their own quality and horizontal-eye detections
        // and no marker, blink/wink, trained Facior or battery detection.
        {0, 0, chain({eyeBoardZero}, typeid(SignalQualityDetection), {mentrix14}, {frustration14}, {})},
        {1, 0, chain({eyeConsumer}, typeid(ContactQualityDetection14), {mentrix14}, {frustration14}, {})},
        // Boards 2 and 4 and unknown boards have only the harness-keyed detections.
        {2, 2, {mentrix14, frustration14}},
        {4, 0, {mentrix14, frustration14}},
        {7, 1, {mentrix16, frustration16}},
        {-1, 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chainOf(hardware(c.board, c.harness)), c.expected)
            << "board " << c.board << " harness " << c.harness;
}

TEST(DetectionFactoriesTest, TheChainCarriesTheMarkerSwitch) {
    MarkerControlDetection::MarkerTable markers;
    markers[4]["mentrix-activationLevel"] = ZuvVariant(0.5f);
    EXPECT_FALSE(makeDetectionChain(hardwareConfig(), markers, false)->isMarkerControlEnabled());
    EXPECT_TRUE(makeDetectionChain(hardwareConfig(), markers, true)->isMarkerControlEnabled());
}

} // namespace
