#include "engine/assembly/CompositeDetection.h"
#include "engine/assembly/DetectionFactories.h"
#include "engine/assembly/EngineAssembly.h"

#include "detection/BatteryLevelDetection.h"
#include "detection/ContactQualityDetection.h"
#include "detection/ParameterMarkerDetection.h"
#include "detection/SignalQualityDetection.h"
#include "detection/SignalQualitySW.h"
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
    EXPECT_EQ(names, (std::vector<std::string>{"makeParameterMarkerDetection", "makeSignalQualityDetection",
                                               "makeMentrixDetection", "makeBatteryLevelDetection"}));
}

TEST(DetectionFactoriesTest, TheChainHoldsTheDetectionsOfTheBoardAndHarnessInOrder) {
    const std::type_index marker = typeid(ParameterMarkerDetection), squareWave = typeid(SignalQualitySW),
                          velcor = typeid(MentrixDetectionG2_Velcor), sixteen = typeid(MentrixDetectionG2),
                          battery = typeid(BatteryLevelDetection);
    struct Case {
        int board, harness;
        std::vector<std::type_index> expected;
    };
    const Case cases[] = {
        {3, 0, {marker, squareWave, velcor, battery}},
        {3, 3, {marker, squareWave, velcor, battery}},
        {3, 4, {marker, squareWave, battery}},
        {5, 0, {marker, squareWave, velcor, battery}},
        {6, 1, {marker, squareWave, sixteen, battery}},
        {3, 5, {marker, squareWave, battery}},
        {3, -1, {marker, squareWave, battery}},
        // Boards 0 and 1 have their own quality detections; boards 2 and 4
        // have none of the board-keyed ones; unknown boards none at all. The
        // Mentrix detection follows the harness alone.
        {0, 0, {typeid(SignalQualityDetection), velcor}},
        {1, 0, {typeid(ContactQualityDetection14), velcor}},
        {2, 2, {velcor}},
        {4, 0, {velcor}},
        {7, 1, {sixteen}},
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
