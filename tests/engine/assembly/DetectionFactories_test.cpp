#include "engine/assembly/CompositeDetection.h"
#include "engine/assembly/DetectionFactories.h"
#include "engine/assembly/EngineAssembly.h"

#include "detection/BatteryLevelDetection.h"
#include "detection/ContactQualityDetection.h"
#include "detection/EngagementDetectionG2.h"
#include "detection/ExciteIntegrateDetection.h"
#include "detection/FrustrationDetection.h"
#include "detection/MeditationDetectionG2.h"
#include "detection/ParameterMarkerDetection.h"
#include "detection/SignalQualityDetection.h"
#include "detection/SignalQualitySW.h"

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
    EXPECT_EQ(names, (std::vector<std::string>{"makeParameterMarkerDetection", "makeExcitementDetection",
                                               "makeSignalQualityDetection", "makeEngagementDetection",
                                               "makeMeditationDetection", "makeFrustrationDetection",
                                               "makeBatteryLevelDetection"}));
}

TEST(DetectionFactoriesTest, TheChainHoldsTheDetectionsOfTheBoardAndHarnessInOrder) {
    using Kinds = std::vector<std::type_index>;
    // The consumer boards' chain with the frustration detection of the harness.
    auto consumer = [](Kinds frustration) {
        Kinds kinds = {typeid(ParameterMarkerDetection), typeid(ExciteIntegrateDetection),
                       typeid(SignalQualitySW), typeid(EngagementDetectionG2), typeid(MeditationDetectionG2)};
        kinds.insert(kinds.end(), frustration.begin(), frustration.end());
        kinds.push_back(typeid(BatteryLevelDetection));
        return kinds;
    };
    const Kinds velcor = {typeid(FrustrationDetection_Velcor)};
    struct Case {
        int board, harness;
        Kinds expected;
    };
    const Case cases[] = {
        {3, 0, consumer(velcor)},
        {3, 1, consumer({typeid(FrustrationDetection)})},
        {5, 2, consumer(velcor)},
        // Harnesses 3 and 4 leave frustration out; 4 has no frustration detection anyway.
        {3, 3, consumer({})},
        {3, 4, consumer({})},
        {6, 1, consumer({typeid(FrustrationDetection)})},
        // Boards 0 and 1 have their own quality detections and no marker or battery detection.
        {0, 0,
         {typeid(ExciteIntegrateDetection), typeid(SignalQualityDetection), typeid(EngagementDetectionG2),
          typeid(MeditationDetectionG2), typeid(FrustrationDetection_Velcor)}},
        {1, 0,
         {typeid(ExciteIntegrateDetection), typeid(ContactQualityDetection14), typeid(EngagementDetectionG2),
          typeid(MeditationDetectionG2), typeid(FrustrationDetection_Velcor)}},
        // Boards 2 and 4 and unknown boards have only the harness-keyed frustration detection.
        {2, 2, velcor},
        {4, 0, velcor},
        {7, 0, velcor},
        {-1, 5, {}},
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
