// The engine's whole detection chain for the build's hardware (board 3), as
// ZE_EngineConnect assembles it, on three fixed recordings: the first real
// EEG run, the bundled demo recording and a generated facial session. Every
// state field a detection writes is pinned after every block, one pin file
// per recording and detection (tests/support/PinnedOutputs.h), so that speed
// work shows it moves no output and a deliberate change of one detection
// needs only its own files pinned again.

#include "assembly/EngineAssembly.h"
#include "detection/DetectionHarness.h"
#include "model/state/ZuvState.h"
#include "support/PinnedOutputs.h"
#include "support/TempDir.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

// The state fields of one detection (or of the quality detections).
struct FieldGroup {
    const char* name;
    const char* about;
    std::function<std::vector<double>(const ZuvState&)> fields;
};

const std::vector<FieldGroup>& fieldGroups() {
    static const std::vector<FieldGroup> groups = {
        {"quality", "headsetOn, signalQualityLen, the 18 contact levels, batteryLevel",
         [](const ZuvState& s) {
             std::vector<double> v = {double(s.headsetOn), double(s.signalQualityLen)};
             for (int i = 0; i < ZS_CONTACT_QUALITY_CHANNELS; ++i)
                 v.push_back(s.signalQualityData[i]);
             v.push_back(s.batteryLevel);
             return v;
         }},
        {"eyelids", "leftEyelid, rightEyelid, isEyeLidActive",
         [](const ZuvState& s) {
             return std::vector<double>{s.leftEyelid, s.rightEyelid, double(s.isEyeLidActive)};
         }},
        {"looks", "eyeLocX, eyeLocY, isEyeMovementActive",
         [](const ZuvState& s) {
             return std::vector<double>{s.eyeLocX, s.eyeLocY, double(s.isEyeMovementActive)};
         }},
        {"expressions",
         "upperFaceType, upperFacePower, lowerFaceType, lowerFacePower, isUpperFaceActive, isLowerFaceActive",
         [](const ZuvState& s) {
             return std::vector<double>{double(s.upperFaceType),     s.upperFacePower,
                                        double(s.lowerFaceType),     s.lowerFacePower,
                                        double(s.isUpperFaceActive), double(s.isLowerFaceActive)};
         }},
        {"excitement", "the twelve excitement fields in record order, isExcitementActive",
         [](const ZuvState& s) {
             return std::vector<double>{s.instGrad,
                                        s.instScaledGrad,
                                        s.longTermGrad,
                                        s.longTermScaledGrad,
                                        s.band1Grad,
                                        s.band2Grad,
                                        s.instSwp,
                                        s.instScaledSwp,
                                        s.longTermSwp,
                                        s.longTermScaledSwp,
                                        s.band1Swp,
                                        s.band2Swp,
                                        double(s.isExcitementActive)};
         }},
        {"engagement", "engagementBoredomScore, isEngagementBoredomActive",
         [](const ZuvState& s) {
             return std::vector<double>{s.engagementBoredomScore, double(s.isEngagementBoredomActive)};
         }},
        {"meditation", "meditationScore, isMeditationActive",
         [](const ZuvState& s) {
             return std::vector<double>{s.meditationScore, double(s.isMeditationActive)};
         }},
        {"frustration", "frustrationScore1, frustrationScore2, isFrustrationActive",
         [](const ZuvState& s) {
             return std::vector<double>{s.frustrationScore1, s.frustrationScore2,
                                        double(s.isFrustrationActive)};
         }},
        {"mentrix", "actionLabel, actionPower, levelRating, isActive, actionSkills, the 16 channel flags",
         [](const ZuvState& s) {
             std::vector<double> v = {double(s.actionLabel), s.actionPower, s.levelRating, double(s.isActive),
                                      double(s.actionSkills)};
             for (const int32_t flag : s.channelSignalFlags)
                 v.push_back(flag);
             return v;
         }},
    };
    return groups;
}

// Plays the recording's blocks through the chain and checks every group's pins.
void expectChainPinned(const std::string& recording, const Synthetic::SampleBlocks& data) {
    ASSERT_FALSE(data.blocks.empty()) << recording;
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd(dir.path());
    ZuvTest::DetectionHarness harness;
    harness.start(makeDetectionChain(hardwareConfig(), {}, false), data.channels, data.deviceInfo);
    std::vector<ZuvTest::PinnedSeries> series;
    for (const FieldGroup& group : fieldGroups())
        series.emplace_back("chain." + recording + "." + group.name,
                            std::string(group.name) + " of the board-3 chain on " + recording +
                                ", after every 4-sample block: " + group.about);
    for (const Matrix<double>& block : data.blocks) {
        harness.feed(block);
        for (std::size_t g = 0; g < series.size(); ++g)
            series[g].add(fieldGroups()[g].fields(harness.state()));
    }
    for (const ZuvTest::PinnedSeries& s : series) {
        SCOPED_TRACE(s.name());
        ZuvTest::expectPinned(s);
    }
}

} // namespace

TEST(PinnedOutputs, TheWholeChainOnTheFirstRealEegRun) {
    expectChainPinned("real-eeg-S001R03",
                      ZuvTest::dataFileBlocks(std::string(ZUV_TEST_DATA_DIR) + "/real-eeg/S001R03.csv"));
}

TEST(PinnedOutputs, TheWholeChainOnTheDemoRecording) {
    expectChainPinned("demo",
                      ZuvTest::dataFileBlocks(std::string(ZUV_SOURCE_DIR) + "/Resources/demo_recording.csv"));
}

TEST(PinnedOutputs, TheWholeChainOnAFacialSession) {
    expectChainPinned("facial", Synthetic::sampleBlocks(Synthetic::generate(Synthetic::facialPlan(60))));
}
