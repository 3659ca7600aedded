#include "MentrixTestData.h"
#include "detection/mentrix/MentrixDetectionG2.h"
#include "detection/mentrix/MentrixGaussianDatabase.h"
#include "input/ChannelTypes.h"
#include "support/CapturedLog.h"
#include "support/MentrixUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Zuvion;
using ZuvTest::MentrixUser;

namespace {

// A few seconds of the demo's rhythms.
const Synthetic::Recording& shortRecording() {
    static const Synthetic::Recording recording = [] {
        Synthetic::Plan plan;
        plan.seconds = 3;
        return Synthetic::generate(plan);
    }();
    return recording;
}

class MentrixDetectionTest : public ::testing::Test {
protected:
    int request(const std::string& name, double value) { return user.request(name, value); }
    int store(const std::string& name, const ZuvVariant& value) {
        user.profile().set(parameterKey("mentrix-" + name), new ZuvVariant(value));
        return 0;
    }
    MentrixGaussianDatabase database;
    ZuvTest::MentrixFeatureGenerator generator = ZuvTest::commandGenerator(11, 6.0);
    MentrixUser user{shortRecording()};
};

TEST_F(MentrixDetectionTest, TheTwoFormsReadTheirChannelListsInEpochsOfAnEighthOfASecond) {
    const MentrixDetectionG2 sixteen;
    const MentrixDetectionG2_Velcor fourteen;
    EXPECT_EQ(sixteen.requestedChannels(),
              (std::vector<int>{FP1, AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4, FP2}));
    EXPECT_EQ(sixteen.manager().channels(), sixteen.requestedChannels());
    EXPECT_EQ(fourteen.requestedChannels(),
              (std::vector<int>{AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4}));
    EXPECT_EQ(fourteen.manager().channels(), fourteen.requestedChannels());
    EXPECT_FLOAT_EQ(fourteen.segmentLength(), 0.125f);
    EXPECT_FLOAT_EQ(fourteen.segmentStep(), 0.125f);
    EXPECT_TRUE(fourteen.isTrainable());

    // A clone is a fresh detection of the same form.
    const std::unique_ptr<Detection> a(sixteen.clone()), b(fourteen.clone());
    EXPECT_EQ(typeid(*a), typeid(MentrixDetectionG2));
    EXPECT_EQ(typeid(*b), typeid(MentrixDetectionG2_Velcor));
    EXPECT_EQ(static_cast<MentrixDetectionG2&>(*b).requestedChannels(), fourteen.requestedChannels());
    EXPECT_TRUE(static_cast<MentrixDetectionG2&>(*b).manager().classifier().isEmpty());
}

TEST_F(MentrixDetectionTest, ANewProfileGetsTheWholeDefaultTable) {
    // The session's init wrote it into the empty profile.
    EXPECT_EQ(user.profile().get(parameterKey("mentrix-version"))->type(), ZuvVariant::Type::Double);
    EXPECT_EQ(user.stored("version"), 2.247499942779541);
    const std::vector<std::pair<const char*, double>> defaults = {
        {"featureWindowInSec", 1.0},    {"featureStepInSec", 0.125},      {"cellFeatures", 1},
        {"activeActions", 2},           {"maxActiveActions", 4},          {"activationThreshold", 4},
        {"action4Threshold", 5},        {"qualityWeight", 0.5},           {"detectorParameter", 0.01},
        {"maxErrorSetChannels", 4},     {"enableErrorSetClassifiers", 0}, {"maxErrorSetClassifiers", 20},
        {"enableCachedClassifiers", 1}, {"maxCachedClassifiers", 20},     {"rebuildSignature", 0},
        {"minTrainingEpochs", 12},      {"maxTrainingEpochs", 100},       {"maxTrainingRecords", 10},
        {"trainingAction", 1},          {"trainingControl", 0},           {"trainingStartInSec", 1.0},
        {"trainingTimeInSec", 8.0},     {"autoSamplingNeutral", 0},       {"trainedActions", 0},
        {"overallSkillRating", 0.0},    {"actionRating1", 0.0},           {"actionRating8192", 0.0}};
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(user.stored(name), value) << name;
    const Matrix<double>* edges = user.profile().get(parameterKey("mentrix-bandEdges"))->toMatrix();
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(edges->cols(), 14u);
    EXPECT_EQ((*edges)[13], 57.0);
    EXPECT_EQ(user.profile().get(parameterKey("mentrix-skillHistory"))->toMatrix()->rows(), 3u);
}

TEST_F(MentrixDetectionTest, TheVersionIsComparedAsAFloat) {
    struct Case {
        const char* what;
        ZuvVariant version;
        bool kept;
    };
    const Case cases[] = {{"the double 2.2475", ZuvVariant(2.2475), true},
                          {"the float", ZuvVariant(2.2475f), true},
                          {"another version", ZuvVariant(2.0), false},
                          {"a text", ZuvVariant(std::string("2.2475")), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store("version", c.version);
        store("activeActions", 6);
        ZuvTest::storeTrainingData(user.profile(), generator, {ZuvTest::PUSH});
        ASSERT_EQ(user.detection().init(), 0);
        EXPECT_EQ(user.stored("activeActions"), c.kept ? 6 : 2);
        std::vector<bool> present;
        database.isClassesDataExist(user.profile(), {ZuvTest::PUSH}, present);
        EXPECT_EQ(present[0], c.kept) << "defaults erase the training data";
    }
}

TEST_F(MentrixDetectionTest, ActiveActionsMustBeActionBitsWithinTheMaximum) {
    struct Case {
        double mask;
        int code;
    };
    const Case cases[] = {{1, 0x306},
                          {0, 0},
                          {0x3FFE, 0x307},
                          {2 | 4 | 8 | 16, 0},
                          {2 | 4 | 8 | 16 | 32, 0x307},
                          {0x4000, 0x306},
                          {3, 0x306},
                          {-2, 0x306},
                          {6.7, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(request("activeActions", c.mask), c.code) << c.mask;
    // A raised maximum lets five through.
    ASSERT_EQ(request("maxActiveActions", 5), 0);
    EXPECT_EQ(request("activeActions", 2 | 4 | 8 | 16 | 32), 0);

    const std::string log = ZuvTest::logged([&] { request("activeActions", 1); });
    EXPECT_NE(log.find("MentrixDetectionG2: parameterSanityCheck failed. Invalid active action(s)."),
              std::string::npos);
    const std::string tooMany = ZuvTest::logged([&] { request("activeActions", 0x3FFE); });
    EXPECT_NE(tooMany.find("MentrixDetectionG2: parameterSanityCheck failed. Max active actions reached."),
              std::string::npos);
}

TEST_F(MentrixDetectionTest, TrainingCommandsAreAcceptedOnlyWhereTheTrainingCanTakeThem) {
    struct Case {
        const char* what;
        int current;
        int action;
        int active;
        double command;
        int code;
    };
    const Case cases[] = {
        {"a second start", MTX_START, 1, 2, MTX_START, 0x305},
        {"start of an inactive action", MTX_NONE, 4, 2, MTX_START, 0x304},
        {"start of neutral with no action", MTX_NONE, 1, 0, MTX_START, 0},
        {"start of an active action", MTX_NONE, 4, 6, MTX_START, 0},
        {"start of two actions at once", MTX_NONE, 6, 6, MTX_START, 0x304},
        {"start of push and neutral at once", MTX_NONE, 3, 2, MTX_START, 0x304},
        {"accept while idle", MTX_NONE, 1, 2, MTX_ACCEPT, 0x305},
        {"reject while idle", MTX_NONE, 1, 2, MTX_REJECT, 0x305},
        {"accept while started", MTX_START, 1, 2, MTX_ACCEPT, 0},
        {"reject while started", MTX_START, 1, 2, MTX_REJECT, 0},
        {"erase during a training", MTX_START, 2, 2, MTX_ERASE, 0x305},
        {"erase while idle", MTX_NONE, 2, 2, MTX_ERASE, 0},
        {"erase while accepting", MTX_ACCEPT, 2, 2, MTX_ERASE, 0x305},
        {"reset while started", MTX_START, 1, 2, MTX_RESET, 0},
        {"reset while idle", MTX_NONE, 1, 2, MTX_RESET, 0},
        {"none while started", MTX_START, 1, 2, MTX_NONE, 0x305},
        {"none while idle", MTX_NONE, 1, 2, MTX_NONE, 0},
        {"an unknown command", MTX_NONE, 1, 2, 6, 0x305},
        {"a negative command", MTX_NONE, 1, 2, -1, 0x305},
    };
    for (const Case& c : cases) {
        store("trainingControl", c.current);
        store("trainingAction", c.action);
        store("activeActions", c.active);
        EXPECT_EQ(user.detection().parameterSanityCheck(parameterKey("mentrix-trainingControl"),
                                                        ZuvVariant(static_cast<float>(c.command))),
                  c.code)
            << c.what;
    }

    store("trainingControl", MTX_NONE);
    store("trainingAction", 4);
    store("activeActions", 2);
    const std::string log = ZuvTest::logged([&] { request("trainingControl", MTX_START); });
    EXPECT_NE(log.find("MentrixDetectionG2: parameterSanityCheck failed. Unexpected training action: 4"),
              std::string::npos);
    const std::string idle = ZuvTest::logged([&] { request("trainingControl", MTX_ACCEPT); });
    EXPECT_NE(idle.find("MentrixDetectionG2: parameterSanityCheck failed. Unexpected training control flag: "
                        "MTX_ACCEPT"),
              std::string::npos);
    const std::string unknown = ZuvTest::logged([&] { request("trainingControl", 9); });
    EXPECT_NE(
        unknown.find("MentrixDetectionG2: parameterSanityCheck failed. Unknown training control parameter."),
        std::string::npos);
}

TEST_F(MentrixDetectionTest, TheSignatureCacheSettingsAreChecked) {
    struct Case {
        const char* name;
        double value;
        int code;
    };
    const Case cases[] = {{"enableCachedClassifiers", 0, 0},      {"enableCachedClassifiers", 1, 0},
                          {"enableCachedClassifiers", 2, 0x302},  {"enableCachedClassifiers", 0.5, 0x302},
                          {"enableCachedClassifiers", -1, 0x302}, {"maxCachedClassifiers", 0, 0},
                          {"maxCachedClassifiers", 40, 0},        {"maxCachedClassifiers", -1, 0x301}};
    for (const Case& c : cases)
        EXPECT_EQ(request(c.name, c.value), c.code) << c.name << " " << c.value;
}

TEST_F(MentrixDetectionTest, OptimizationSwitchesTheDetectionByItsVitalActionBits) {
    MentrixDetectionG2& detection = user.detection();
    OptimizationParam_s setting;
    setting.enabled = true;
    setting.mentrixVitalBits = 1 | 0x4000; // neutral and a bit beyond the actions: no action is vital
    detection.applyOptimization(setting);
    EXPECT_FALSE(detection.isEnabled());

    // Disabled: what would train or change it is refused; the rest keeps its own rules.
    for (const char* name : {"activationThreshold", "trainingAction", "trainingControl", "activeActions",
                             "action3Threshold", "rebuildSignature", "autoSamplingNeutral", "resetDetection"})
        EXPECT_EQ(request(name, 1), 0x800) << name;
    EXPECT_EQ(request("maxCachedClassifiers", -1), 0x301);
    EXPECT_EQ(request("maxErrorSetChannels", 3), 0);
    const std::string log = ZuvTest::logged([&] { request("activationThreshold", 2); });
    EXPECT_NE(log.find("MentrixDetectionG2:  parameterSanityCheck failed. Training while detection is "
                       "deactivated due to optimization."),
              std::string::npos);

    setting.mentrixVitalBits = 0x2000;
    detection.applyOptimization(setting);
    EXPECT_TRUE(detection.isEnabled());
    EXPECT_EQ(request("activationThreshold", 2), 0);
    setting.mentrixVitalBits = 0;
    detection.applyOptimization(setting);
    detection.clearOptimization();
    EXPECT_TRUE(detection.isEnabled());
}

TEST_F(MentrixDetectionTest, ResetDetectionRestoresTheDefaultsAndErasesTheTraining) {
    ZuvTest::storeTrainingData(user.profile(), generator, {ZuvTest::NEUTRAL, ZuvTest::PUSH});
    store("activationThreshold", 7);
    ASSERT_EQ(user.detection().init(), 0);
    ASSERT_FALSE(user.detection().manager().classifier().isEmpty());
    ASSERT_EQ(user.stored("trainedActions"), ZuvTest::NEUTRAL | ZuvTest::PUSH);

    // The engine answers success and stores nothing for 0x900.
    EXPECT_EQ(user.detection().parameterSanityCheck(parameterKey("mentrix-resetDetection"), ZuvVariant(1.0f)),
              CHECK_HANDLED);
    EXPECT_FALSE(user.profile().has(parameterKey("mentrix-resetDetection")));
    EXPECT_EQ(user.stored("activationThreshold"), 4);
    EXPECT_EQ(user.stored("trainedActions"), 0);
    std::vector<bool> present;
    database.isClassesDataExist(user.profile(), {1, 2, 4, 8192}, present);
    EXPECT_EQ(present, (std::vector<bool>{false, false, false, false}));
    // Nothing the erased data built is used or stored any longer.
    EXPECT_TRUE(user.detection().manager().classifier().isEmpty());
    MentrixClassifierG2 stored;
    EXPECT_TRUE(stored.loadClassifier(&user.profile()));
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(MentrixDetectionTest, EpochsReachTheManagerUnlessTheDetectionIsDisabled) {
    user.playTo(2.0);
    // Eight epochs fill the first feature window; each one after gives one more.
    EXPECT_EQ(user.detection().manager().meanCount(), 9u);
    OptimizationParam_s setting;
    setting.mentrixVitalBits = 0;
    user.detection().applyOptimization(setting);
    user.playTo(3.0);
    EXPECT_EQ(user.detection().manager().meanCount(), 9u);
}

} // namespace
