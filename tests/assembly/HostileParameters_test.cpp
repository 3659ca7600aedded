// Every parameter key of a user's profile, set to hostile values (NaN,
// infinities, huge, tiny and negative numbers), with the engine's whole
// detection chain for the build's hardware playing the demo recording: the
// state record must stay finite and within its ranges. A profile is outside
// input (a .zvu file, a set request of a client, a zdk.cfg marker), so no
// value it holds may turn a score into NaN.

#include "../detection/DetectionHarness.h"

#include "assembly/CompositeDetection.h"
#include "assembly/EngineAssembly.h"
#include "model/HardwareConfig.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

const std::string DEMO = std::string(ZUV_SOURCE_DIR) + "/Resources/demo_recording.csv";
// Long enough for every detection to score a few windows after its first
// (the frustration score's first update comes after about 8 s of the demo).
constexpr double PLAY_SECONDS = 12.0;

struct Hostile {
    const char* name; // of the test case
    double value;
};
const Hostile HOSTILE_VALUES[] = {{"NaN", std::numeric_limits<double>::quiet_NaN()},
                                  {"Infinity", std::numeric_limits<double>::infinity()},
                                  {"MinusInfinity", -std::numeric_limits<double>::infinity()},
                                  {"LargestDouble", std::numeric_limits<double>::max()},
                                  {"LowestDouble", -std::numeric_limits<double>::max()},
                                  {"BeyondFloat", 3.5e38},
                                  {"SquareBeyondFloat", 1e20},
                                  {"MinusSquareBeyondFloat", -1e20},
                                  {"Billion", 1e9},
                                  {"MinusBillion", -1e9},
                                  {"BeyondSixteenBits", 65536.5},
                                  {"SmallestDenormal", std::numeric_limits<double>::denorm_min()},
                                  {"Zero", 0},
                                  {"MinusHalf", -0.5},
                                  {"MinusOne", -1}};

void PrintTo(const Hostile& hostile, std::ostream* out) {
    *out << hostile.name << " (" << hostile.value << ")";
}

std::unique_ptr<MarkerControlDetection> chain() {
    return makeDetectionChain(hardwareConfig(), {}, false);
}

// The keys each detection of the chain writes into a fresh profile, in the
// chain's order; a key that two detections share belongs to the first.
std::vector<std::vector<std::string>> keysByDetection(const Synthetic::SampleBlocks& data) {
    std::vector<std::vector<std::string>> groups;
    std::set<std::string> seen;
    const auto prototype = chain();
    for (Detection* member : dynamic_cast<CompositeDetection&>(prototype->inner()).detections()) {
        DetectionHarness h;
        h.start(std::unique_ptr<Detection>(member->clone()), data.channels, data.deviceInfo);
        std::vector<std::string> keys;
        h.profile().listKeys(keys);
        std::vector<std::string> own;
        for (const std::string& key : keys)
            if (seen.insert(key).second)
                own.push_back(key);
        groups.push_back(own);
    }
    return groups;
}

// What is wrong with the record, or empty.
std::string faultOf(const ZuvState& s) {
    std::ostringstream out;
    const auto finite = [&](const char* name, float v) {
        if (!std::isfinite(v))
            out << name << " = " << v << "; ";
    };
    const auto within = [&](const char* name, double v, double low, double high) {
        if (!(v >= low && v <= high))
            out << name << " = " << v << " outside " << low << " .. " << high << "; ";
    };
    for (const auto& [name, v] : {std::pair<const char*, float>{"instGrad", s.instGrad},
                                  {"longTermGrad", s.longTermGrad},
                                  {"band1Grad", s.band1Grad},
                                  {"band2Grad", s.band2Grad},
                                  {"instScaledGrad", s.instScaledGrad},
                                  {"longTermScaledGrad", s.longTermScaledGrad},
                                  {"instSwp", s.instSwp},
                                  {"longTermSwp", s.longTermSwp},
                                  {"band1Swp", s.band1Swp},
                                  {"band2Swp", s.band2Swp},
                                  {"frustrationScore1", s.frustrationScore1},
                                  {"levelRating", s.levelRating},
                                  {"timeFromStart", s.timeFromStart}})
        finite(name, v);
    for (const auto& [name, v] : {std::pair<const char*, float>{"leftEyelid", s.leftEyelid},
                                  {"rightEyelid", s.rightEyelid},
                                  {"upperFacePower", s.upperFacePower},
                                  {"lowerFacePower", s.lowerFacePower},
                                  {"instScaledSwp", s.instScaledSwp},
                                  {"longTermScaledSwp", s.longTermScaledSwp},
                                  {"meditationScore", s.meditationScore},
                                  {"frustrationScore2", s.frustrationScore2},
                                  {"engagementBoredomScore", s.engagementBoredomScore},
                                  {"actionPower", s.actionPower},
                                  {"wirelessSignalStrength", s.wirelessSignalStrength}})
        within(name, v, 0, 1);
    within("eyeLocX", s.eyeLocX, -1, 1);
    within("eyeLocY", s.eyeLocY, -1, 1);
    for (const auto& [name, v] : {std::pair<const char*, int>{"isEyeLidActive", s.isEyeLidActive},
                                  {"isEyeMovementActive", s.isEyeMovementActive},
                                  {"isUpperFaceActive", s.isUpperFaceActive},
                                  {"isLowerFaceActive", s.isLowerFaceActive},
                                  {"isExcitementActive", s.isExcitementActive},
                                  {"isMeditationActive", s.isMeditationActive},
                                  {"isFrustrationActive", s.isFrustrationActive},
                                  {"isEngagementBoredomActive", s.isEngagementBoredomActive},
                                  {"isActive", s.isActive}})
        within(name, v, 0, 1);
    within("signalQualityLen", s.signalQualityLen, 0, ZS_SIGNAL_QUALITY_CAPACITY);
    for (int i = 0; i < ZS_CONTACT_QUALITY_CHANNELS; ++i)
        within("contact quality", s.signalQualityData[i], ZE_CQ_NO_SIGNAL, ZE_CQ_GOOD);
    within("batteryLevel", s.batteryLevel, -1, ZS_MAX_BATTERY_LEVEL);
    return out.str();
}

} // namespace

// One value per test, so that each stays short in a sanitizer build.
class HostileParameters : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileParameters, InEveryKeyOfTheProfileKeepTheStateFiniteAndInRange) {
    const double value = GetParam().value;
    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    const Synthetic::SampleBlocks data = dataFileBlocks(DEMO);
    ASSERT_FALSE(data.blocks.empty());
    const auto groups = keysByDetection(data);
    std::size_t keys = 0, slots = 0;
    for (const auto& group : groups) {
        keys += group.size();
        slots = std::max(slots, group.size());
    }
    ASSERT_GT(keys, 200u) << "the chain of the build's hardware writes its parameters";

    // The profile of a new user: every default in place.
    DetectionHarness fresh;
    fresh.start(chain(), data.channels, data.deviceInfo);
    const HashTableProfile defaults(fresh.profile());

    // Run i sets key i of every detection at once (the detections read only
    // their own keys), so that each key meets the value once.
    const std::size_t blocks = static_cast<std::size_t>(PLAY_SECONDS * Synthetic::SAMPLE_RATE / 4);
    int failures = 0;
    for (std::size_t slot = 0; slot < slots && failures < 10; ++slot) {
        auto profile = std::make_unique<HashTableProfile>(defaults);
        std::vector<std::string> set;
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (slot < groups[g].size()) {
                profile->set(groups[g][slot], new ZuvVariant(value));
                set.push_back("detection " + std::to_string(g) + " key " + groups[g][slot]);
            }
        DetectionHarness h;
        h.start(chain(), data.channels, data.deviceInfo, std::move(profile));
        for (std::size_t b = 0; b < blocks && b < data.blocks.size(); ++b) {
            h.feed(data.blocks[b]);
            const std::string fault = faultOf(h.state());
            if (fault.empty())
                continue;
            std::string which;
            for (const std::string& s : set)
                which += "\n  " + s;
            ADD_FAILURE() << "value " << value << " at " << blockEnd(data.blocks[b]) << " s: " << fault
                          << which;
            ++failures;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, HostileParameters, ::testing::ValuesIn(HOSTILE_VALUES),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                             return std::string(info.param.name);
                         });
