// The bridge's suite wrappers and optimization operations against a scripted
// engine: what each change announces and which training markers it leaves,
// that refusals announce nothing and outputs stay untouched, the vital lists
// in both directions, and the parameter access that never reaches anything.

#include "controlpanel/bridge/ZeEngineApi.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "platform/ScriptedAppPaths.h"
#include "support/CoreApplication.h"
#include "support/Emissions.h"
#include "support/FakeEngineApi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

// The bridge keeps its profiles in a folder of the test's own.
struct DataFolder {
    DataFolder() { paths.common = dir.path().string(); }
    ZuvTest::TempDir dir;
    ScriptedAppPaths paths;
};

class SuiteBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bridge.connectEngine()); }

    ZuvTest::CoreApplication app;
    ZuvTest::FakeEngineApi api;
    DataFolder data;
    ZuvEngineWidget bridge{api, data.paths};
    ZuvTest::Emissions<int> announced{&bridge, &ZuvEngineWidget::internalStateChanged};
};

// A change wrapper, the engine call it makes, and the Mentrix and Facior
// markers it leaves on success.
struct Change {
    const char* engineCall;
    std::function<bool(ZuvEngineWidget&)> run;
    int mentrixMarks;
    int faciorMarks;
};

const std::vector<Change>& changes() {
    static const std::vector<Change> all = {
        {"faciorSetThreshold 3 128 0 600", [](auto& b) { return b.faciorSetThreshold(3, 128, 0, 600); }, 0,
         0},
        {"faciorSetTrainingAction 3 256", [](auto& b) { return b.faciorSetTrainingAction(3, 256); }, 0, 0},
        {"faciorSetTrainingControl 3 1", [](auto& b) { return b.faciorSetTrainingControl(3, 1); }, 0, 2},
        {"faciorSetTrainingControl 3 5", [](auto& b) { return b.faciorSetTrainingControl(3, 5); }, 0, 1},
        {"faciorSetSignatureType 3 1", [](auto& b) { return b.faciorSetSignatureType(3, 1); }, 0, 0},
        {"mentrixStartSamplingNeutral 3", [](auto& b) { return b.mentrixStartSamplingNeutral(3); }, 0, 0},
        {"mentrixStopSamplingNeutral 3", [](auto& b) { return b.mentrixStopSamplingNeutral(3); }, 1, 0},
        {"mentrixSetTrainingAction 3 2", [](auto& b) { return b.mentrixSetTrainingAction(3, 2); }, 0, 0},
        {"mentrixSetTrainingControl 3 1", [](auto& b) { return b.mentrixSetTrainingControl(3, 1); }, 2, 0},
        {"mentrixSetTrainingControl 3 2", [](auto& b) { return b.mentrixSetTrainingControl(3, 2); }, 1, 0},
        {"mentrixSetTrainingControl 3 4", [](auto& b) { return b.mentrixSetTrainingControl(3, 4); }, 1, 0},
        // A control outside 1 to 5 that the engine takes leaves no marker.
        {"mentrixSetTrainingControl 3 6", [](auto& b) { return b.mentrixSetTrainingControl(3, 6); }, 0, 0},
        {"mentrixSetTrainingControl 3 0", [](auto& b) { return b.mentrixSetTrainingControl(3, 0); }, 0, 0},
        {"mentrixSetActiveActions 3 6", [](auto& b) { return b.mentrixSetActiveActions(3, 6) == 0; }, 1, 0},
        {"mentrixSetActivationLevel 3 5", [](auto& b) { return b.mentrixSetActivationLevel(3, 5); }, 0, 0},
        {"mentrixSetActionSensitivity 3 1 2 3 4",
         [](auto& b) { return b.mentrixSetActionSensitivity(3, 1, 2, 3, 4); }, 0, 0},
        {"mentrixSetSignatureCaching 3 1", [](auto& b) { return b.mentrixSetSignatureCaching(3, true); }, 0,
         0},
        {"mentrixSetSignatureSize 3 7", [](auto& b) { return b.mentrixSetSignatureSize(3, 7); }, 0, 0},
        {"resetDetection 3 1 0", [](auto& b) { return b.resetDetection(3, 1, 0); }, 0, 0},
    };
    return all;
}

std::string nameOf(const char* engineCall) {
    const std::string line = engineCall;
    return line.substr(0, line.find(' '));
}

TEST_F(SuiteBridgeTest, EveryChangeThatSucceedsLeavesItsMarkersAndIsAnnouncedForTheUser) {
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.engineCall);
        const int mentrixBefore = bridge.pendingMentrixEvents(3);
        const int faciorBefore = bridge.pendingFaciorEvents(3);
        const int announcedBefore = announced.count();
        api.suiteCalls.clear();

        EXPECT_TRUE(change.run(bridge));
        EXPECT_EQ(api.suiteCalls, std::vector<std::string>{change.engineCall});
        EXPECT_EQ(bridge.pendingMentrixEvents(3) - mentrixBefore, change.mentrixMarks);
        EXPECT_EQ(bridge.pendingFaciorEvents(3) - faciorBefore, change.faciorMarks);
        ASSERT_EQ(announced.count(), announcedBefore + 1);
        EXPECT_EQ(std::get<0>(announced.last()), 3);
    }
    EXPECT_EQ(bridge.pendingMentrixEvents(0), 0) << "another user's queue stays empty";
    EXPECT_TRUE(bridge.lastErrorText().isEmpty());
}

TEST_F(SuiteBridgeTest, ARefusedChangeLeavesNoMarkerAndIsNotAnnounced) {
    for (const Change& change : changes())
        api.suiteCodes[nameOf(change.engineCall)] = ZE_PARAMETER_LOCKED;
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.engineCall);
        EXPECT_FALSE(change.run(bridge));
    }
    EXPECT_EQ(bridge.pendingMentrixEvents(3), 0);
    EXPECT_EQ(bridge.pendingFaciorEvents(3), 0);
    EXPECT_EQ(announced.count(), 0);
    // Only the reset names its failure.
    EXPECT_EQ(bridge.lastErrorText(), "ZuvEngine was unable to reset one or more detections.");
}

TEST_F(SuiteBridgeTest, TheActiveActionsAnswerTheEnginesCodeItself) {
    EXPECT_EQ(bridge.mentrixSetActiveActions(0, 0x0006), 0);
    EXPECT_EQ(api.mentrixActiveActions, 0x0006u);
    api.suiteCodes["mentrixSetActiveActions"] = ZE_INVALID_ARGUMENT;
    EXPECT_EQ(bridge.mentrixSetActiveActions(0, 0x0010), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(bridge.pendingMentrixEvents(0), 1) << "only the success left a marker";
    EXPECT_EQ(announced.count(), 1);

    bridge.disconnectEngine();
    EXPECT_EQ(bridge.mentrixSetActiveActions(0, 0x0006), ZE_NO_ENGINE);
}

TEST_F(SuiteBridgeTest, GettersWriteTheirOutputsOnlyWhenTheEngineAnswered) {
    api.faciorSensitivity[2] = 640;
    api.faciorTrainedActions = 0x81;
    api.faciorTrainingTime = 8000;
    api.mentrixSignatureCaching = 3;
    api.mentrixSignatureSize = 12;
    api.mentrixActionSkill[4] = 0.25f;
    api.mentrixSensitivity[2] = 9;

    int sensitivity = -1, mask = -1, time = -1, size = -1;
    int s[4] = {-1, -1, -1, -1};
    bool caching = false;
    float skill = -1.0f;
    EXPECT_TRUE(bridge.faciorGetThreshold(0, 2, 0, &sensitivity));
    EXPECT_EQ(sensitivity, 640);
    EXPECT_TRUE(bridge.faciorGetTrainedSignatureActions(0, &mask));
    EXPECT_EQ(mask, 0x81);
    EXPECT_TRUE(bridge.faciorGetTrainingTime(0, &time));
    EXPECT_EQ(time, 8000);
    EXPECT_TRUE(bridge.mentrixGetSignatureCaching(0, &caching));
    EXPECT_TRUE(caching) << "any non-zero value is on";
    EXPECT_TRUE(bridge.mentrixGetSignatureSize(0, &size));
    EXPECT_EQ(size, 12);
    EXPECT_TRUE(bridge.mentrixGetActionSkillRating(0, 4, &skill));
    EXPECT_FLOAT_EQ(skill, 0.25f);
    EXPECT_TRUE(bridge.mentrixGetActionSensitivity(0, &s[0], &s[1], &s[2], &s[3]));
    EXPECT_EQ(s[2], 9);
    EXPECT_EQ(announced.count(), 0) << "reading changes nothing";

    // A refused read leaves every output as it was; a null output is refused.
    for (const char* name : {"faciorGetThreshold", "mentrixGetSignatureCaching",
                             "mentrixGetActionSensitivity", "mentrixGetOverallSkillRating"})
        api.suiteCodes[name] = ZE_NO_SUCH_USER;
    sensitivity = -1;
    s[0] = -1;
    EXPECT_FALSE(bridge.faciorGetThreshold(0, 2, 0, &sensitivity));
    EXPECT_EQ(sensitivity, -1);
    EXPECT_FALSE(bridge.mentrixGetSignatureCaching(0, &caching));
    EXPECT_TRUE(caching);
    EXPECT_FALSE(bridge.mentrixGetActionSensitivity(0, &s[0], &s[1], &s[2], &s[3]));
    EXPECT_EQ(s[0], -1);
    EXPECT_FALSE(bridge.mentrixGetOverallSkillRating(0, &skill));
    EXPECT_FLOAT_EQ(skill, 0.25f);
    EXPECT_FALSE(bridge.mentrixGetActiveActions(0, nullptr));
}

TEST_F(SuiteBridgeTest, TheVitalListsHoldTheCandidatesWhoseBitsTheMasksSet) {
    struct Case {
        uint32_t facior, moodra, mentrix;
        QVector<int> faciorBits, moodraBits, mentrixBits;
    };
    const std::vector<Case> cases = {
        {0x0006, 0, 0x2002, {2, 4}, {}, {2, 8192}},
        // The engine's default: every candidate of every suite.
        {0xffffffffu, 0xffffffffu, 0xffffffffu, VitalAlgorithmLists::candidates(0),
         VitalAlgorithmLists::candidates(1), VitalAlgorithmLists::candidates(2)},
        // Neutral's bit and bits beyond the candidates count for nothing.
        {0x1001, 0x10, 0x4001, {}, {}, {}},
    };
    for (const Case& c : cases) {
        api.optimization = {true, c.facior, c.moodra, c.mentrix};
        VitalAlgorithmLists lists;
        lists.appendMoodra(99); // replaced, not added to
        ASSERT_TRUE(bridge.getVitalAlgorithms(lists));
        EXPECT_EQ(lists.list(VitalAlgorithmLists::FACIOR), c.faciorBits);
        EXPECT_EQ(lists.list(VitalAlgorithmLists::MOODRA), c.moodraBits);
        EXPECT_EQ(lists.list(VitalAlgorithmLists::MENTRIX), c.mentrixBits);
    }
    EXPECT_EQ(VitalAlgorithmLists::candidates(0).size(), 11);
    EXPECT_EQ(VitalAlgorithmLists::candidates(1), (QVector<int>{1, 2, 4, 8}));
    EXPECT_EQ(VitalAlgorithmLists::candidates(2).size(), 13);

    api.suiteCodes["optimizationGetParam"] = ZE_NO_ENGINE;
    VitalAlgorithmLists untouched;
    untouched.appendFacior(4);
    VitalAlgorithmLists lists = untouched;
    EXPECT_FALSE(bridge.getVitalAlgorithms(lists));
    EXPECT_EQ(lists, untouched);
    EXPECT_EQ(api.optimizationParamsCreated, api.optimizationParamsFreed);
}

TEST_F(SuiteBridgeTest, EnablingSendsEachListAsAMaskAndIsAnnouncedForAllUsers) {
    VitalAlgorithmLists lists;
    lists.appendFacior(2);
    lists.appendFacior(128);
    lists.appendMentrix(8192);
    EXPECT_TRUE(bridge.enableOptimization(lists));
    EXPECT_EQ(api.optimization, (OptimizationParam_s{true, 130, 0, 8192}));

    // Three empty lists are three zero masks.
    EXPECT_TRUE(bridge.enableOptimization(VitalAlgorithmLists()));
    EXPECT_EQ(api.optimization, (OptimizationParam_s{true, 0, 0, 0}));
    bool enabled = false;
    EXPECT_TRUE(bridge.isOptimizationEnabled(enabled));
    EXPECT_TRUE(enabled);

    EXPECT_TRUE(bridge.disableOptimization());
    EXPECT_FALSE(api.optimization.enabled);
    ASSERT_EQ(announced.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::get<0>(announced.at(i)), -1);
    EXPECT_EQ(api.optimizationParamsCreated, api.optimizationParamsFreed);
}

// Mended: a setting the engine refused is reported as refused, and nobody
// hears of a change that did not happen.
TEST_F(SuiteBridgeTest, AnOptimizationTheEngineRefusesIsNeitherDoneNorAnnounced) {
    bridge.disconnectEngine();
    EXPECT_FALSE(bridge.enableOptimization(VitalAlgorithmLists()));
    EXPECT_FALSE(bridge.disableOptimization());
    bool enabled = true;
    EXPECT_FALSE(bridge.isOptimizationEnabled(enabled));
    EXPECT_TRUE(enabled) << "untouched";
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(api.optimizationParamsCreated, api.optimizationParamsFreed);
}

TEST_F(SuiteBridgeTest, TheParameterAccessAnswersFalseAndReachesNothing) {
    for (bool connected : {true, false}) {
        if (!connected)
            bridge.disconnectEngine();
        api.suiteCalls.clear();
        QString value = "kept";
        EXPECT_FALSE(bridge.accessAlgorithmParameter("mentrix", "targetChan", value));
        EXPECT_EQ(value, "kept");
        EXPECT_TRUE(api.suiteCalls.empty());
        EXPECT_TRUE(bridge.lastErrorText().isEmpty());
    }
    EXPECT_EQ(announced.count(), 0);
}

// The seam over the real functions answers as the API does without an engine.
TEST(ZeEngineApiSuitesTest, WithoutAnEngineTheSuiteCallsAnswerNoEngine) {
    ZuvTest::CoreApplication app;
    ZeEngineApi api;
    DataFolder data;
    ZuvEngineWidget bridge(api, data.paths);
    int level = -1;
    EXPECT_FALSE(bridge.mentrixSetActivationLevel(0, 4));
    EXPECT_FALSE(bridge.mentrixGetActivationLevel(0, &level));
    EXPECT_EQ(level, -1);
    EXPECT_EQ(bridge.mentrixSetActiveActions(0, 2), ZE_NO_ENGINE);
    EXPECT_FALSE(bridge.enableOptimization(VitalAlgorithmLists()));
    unsigned int version = 7;
    EXPECT_EQ(api.hardwareGetVersion(0, &version), ZE_NO_ENGINE);
    EXPECT_EQ(version, 7u);
}

} // namespace
