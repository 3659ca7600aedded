#include "FaciorTestData.h"
#include "NTFaciorDriver.h"

#include "detection/facior/FaciorTraining.h"
#include "detection/facior/NTFaciorDatabase.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using FaciorTest::FaciorDriver;
using FaciorTest::Report;

namespace {

// Stores the feature rows of synthetic epochs of the expression for its
// class, as accepted trainings leave them.
void storeRows(HashTableProfile& profile, int code, uint64_t seed) {
    const Matrix<double> rows = FaciorTest::featureRows(code, seed);
    Matrix<double> stamps(rows.rows(), 1);
    for (unsigned i = 0; i < rows.rows(); ++i)
        stamps[i] = 1.7e9 + i;
    NTFaciorDatabase().saveClassesData({faciorClassIndexOf(code)}, profile, {rows}, {stamps});
}

void setInt(HashTableProfile& profile, const std::string& name, int value) {
    profile.set(faciorParameterKey(name), new ZuvVariant(value));
}

// A profile of the current parameter set with stored rows of the expressions.
std::unique_ptr<HashTableProfile> trainedProfile(const std::vector<int>& codes, int useUniversalSig) {
    auto profile = std::make_unique<HashTableProfile>();
    setInt(*profile, "version", NTFACIOR_VERSION);
    setInt(*profile, "useUniversalSig", useUniversalSig);
    uint64_t seed = 900;
    for (const int code : codes)
        storeRows(*profile, code, ++seed);
    return profile;
}

bool hasModel(HashTableProfile& profile) {
    return profile.has(faciorParameterKey("classifierMask"));
}

void setSentinels(ZuvState& s) {
    s.upperFaceType = 777;
    s.upperFacePower = 0.25f;
    s.lowerFaceType = 888;
    s.lowerFacePower = 0.75f;
    s.isUpperFaceActive = 0;
    s.isLowerFaceActive = 0;
}

void expectSentinels(const ZuvState& s) {
    EXPECT_EQ(s.upperFaceType, 777);
    EXPECT_EQ(s.upperFacePower, 0.25f);
    EXPECT_EQ(s.lowerFaceType, 888);
    EXPECT_EQ(s.lowerFacePower, 0.75f);
}

} // namespace

TEST(NTFaciorDetection, UniversalSignatureReportsBurstsAndNeutralBackground) {
    FaciorDriver user;
    EXPECT_TRUE(user.manager().universalInUse());
    const std::vector<int> codes = {FACIOR_SMILE, FACIOR_CLENCH, FACIOR_EYEBROW};
    const std::vector<Report> bursts = user.feed(FaciorTest::burstPlan(codes, 20, 501));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const double start = 2.0 + 6.0 * static_cast<double>(i);
        const double rate = FaciorTest::hitRate(bursts, start, start + 3.0, codes[i]);
        EXPECT_GT(rate, 0.75) << codes[i];
        std::printf("universal signature: expression %d recognised in %.3f of its burst's epochs\n", codes[i],
                    rate);
    }
    EXPECT_EQ(user.harness.state().isUpperFaceActive, 1);
    EXPECT_EQ(user.harness.state().isLowerFaceActive, 1);

    const std::vector<Report> quiet = user.feed(Synthetic::facialBackgroundPlan(12, 502));
    for (const Report& r : quiet) {
        EXPECT_EQ(r.upper, FACIOR_NEUTRAL) << r.end;
        EXPECT_EQ(r.lower, FACIOR_NEUTRAL) << r.end;
        EXPECT_EQ(r.upperPower, 0.0f);
        EXPECT_EQ(r.lowerPower, 0.0f);
    }

    // The sensitivities are read every epoch: smile at 0 is never reported.
    EXPECT_EQ(user.request("Class_2_sensitivity", 0.0f), 0);
    for (const Report& r : user.feed(FaciorTest::burstPlan({FACIOR_SMILE}, 8, 503)))
        EXPECT_NE(r.action(), FACIOR_SMILE) << r.end;
}

TEST(NTFaciorDetection, InitWritesTheDefaultsUnlessTheVersionIs12) {
    struct Case {
        const char* name;
        ZuvVariant* version; // null: none stored
        bool keeps;
    };
    const Case cases[] = {{"no version", nullptr, false},
                          {"version 11", new ZuvVariant(11), false},
                          {"a text", new ZuvVariant(std::string("12")), false},
                          {"version 12", new ZuvVariant(12), true}};
    for (const Case& c : cases) {
        auto profile = std::make_unique<HashTableProfile>();
        if (c.version)
            profile->set(faciorParameterKey("version"), c.version);
        storeRows(*profile, FACIOR_NEUTRAL, 31);
        profile->set(faciorParameterKey("Class_2_sensitivity"), new ZuvVariant(300.0));
        FaciorDriver user(std::move(profile));
        EXPECT_EQ(user.storedInt("version"), 12) << c.name;
        EXPECT_EQ(user.storedRows(0) > 0, c.keeps) << c.name;
        const ZuvVariant* s = user.harness.stored("ntfacior-Class_2_sensitivity");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->toDouble(), c.keeps ? 300.0 : 500.0) << c.name;
        EXPECT_EQ(user.storedInt("useUniversalSig"), 1) << c.name;
        EXPECT_EQ(user.storedInt("trainedActions"), c.keeps ? FACIOR_NEUTRAL : 0) << c.name;
        EXPECT_EQ(user.storedInt("trainedSigEnabled"), 0) << c.name;
        EXPECT_EQ(user.storedInt("trainingExpression"), FACIOR_NEUTRAL) << c.name;
        EXPECT_EQ(user.storedInt("trainingControl"), FCR_NONE) << c.name;
    }
}

TEST(NTFaciorDetection, ABlockWithoutAnEpochSetsTheActiveFlagsAndKeepsTheFields) {
    FaciorDriver user;
    user.tick(8);
    setSentinels(user.harness.state());
    user.emptyBlock();
    EXPECT_EQ(user.harness.state().isUpperFaceActive, 1);
    EXPECT_EQ(user.harness.state().isLowerFaceActive, 1);
    expectSentinels(user.harness.state());
    user.tick();
    EXPECT_EQ(user.harness.state().upperFaceType, FACIOR_NEUTRAL) << "an epoch writes them again";
}

TEST(NTFaciorDetection, SwitchesToTheTrainedSignatureOnlyWhenEnabledAndLoadable) {
    FaciorDriver user(trainedProfile({FACIOR_NEUTRAL, FACIOR_SMILE}, 1));
    user.tick(4);
    ASSERT_TRUE(user.manager().universalInUse());
    EXPECT_FALSE(hasModel(user.harness.profile())) << "the universal choice builds nothing";

    EXPECT_EQ(user.request("useUniversalSig", 0), 0);
    EXPECT_EQ(user.request("trainedSigEnabled", 0), 0);
    user.tick(3);
    EXPECT_TRUE(user.manager().universalInUse()) << "not enabled";

    EXPECT_EQ(user.request("trainedSigEnabled", 1), 0);
    user.tick(3);
    EXPECT_TRUE(user.manager().universalInUse()) << "no stored model yet";

    // A model appears in the profile: the next epoch loads it.
    NTFaciorClassifier model;
    ASSERT_TRUE(trainClassifier(
        {0, 2}, {FaciorTest::featureRows(FACIOR_NEUTRAL, 5), FaciorTest::featureRows(FACIOR_SMILE, 6)},
        model));
    ASSERT_TRUE(model.save(user.harness.profile()));
    user.tick();
    EXPECT_FALSE(user.manager().universalInUse());
    EXPECT_EQ(user.manager().currentClassifier().classes, (std::vector<int>{0, 2}));

    EXPECT_EQ(user.request("useUniversalSig", 1), 0);
    user.tick();
    EXPECT_TRUE(user.manager().universalInUse());
    EXPECT_EQ(user.manager().currentClassifier().classCount, 8);
}

TEST(NTFaciorDetection, SetUpWithTheTrainedSignatureRebuildsAndSavesOrFallsBack) {
    // What the profile holds besides the rows: no model yet (no fault), a
    // model of neutral and smile, or such a model that cannot be loaded.
    enum Model { NO_MODEL, MODEL, UNLOADABLE_MODEL };
    struct Case {
        const char* name;
        std::vector<int> stored;
        Model model;
        bool trained;
    };
    const Case cases[] = {{"neutral and smile", {FACIOR_NEUTRAL, FACIOR_SMILE}, NO_MODEL, true},
                          {"neutral, smile and clench over a stale model",
                           {FACIOR_NEUTRAL, FACIOR_SMILE, FACIOR_CLENCH},
                           MODEL,
                           true},
                          {"neutral alone over a loadable model", {FACIOR_NEUTRAL}, MODEL, false},
                          {"neutral and smile over a model that does not load",
                           {FACIOR_NEUTRAL, FACIOR_SMILE},
                           UNLOADABLE_MODEL,
                           true}};
    for (const Case& c : cases) {
        auto profile = trainedProfile(c.stored, 0);
        if (c.model != NO_MODEL) {
            NTFaciorClassifier model;
            ASSERT_TRUE(trainClassifier(
                {0, 2},
                {FaciorTest::featureRows(FACIOR_NEUTRAL, 5), FaciorTest::featureRows(FACIOR_SMILE, 6)},
                model));
            ASSERT_TRUE(model.save(*profile));
        }
        if (c.model == UNLOADABLE_MODEL)
            profile->set(faciorParameterKey("classifierMask"), new ZuvVariant(Matrix<double>(1, 1)));
        std::unique_ptr<FaciorDriver> user;
        const std::string log =
            ZuvTest::logged([&] { user = std::make_unique<FaciorDriver>(std::move(profile)); });
        EXPECT_EQ(!user->manager().universalInUse(), c.trained) << c.name;
        EXPECT_EQ(ZuvTest::count(log, "I NTFaciorDetectionManager : No classifier stored yet."),
                  c.model == NO_MODEL ? 1 : 0)
            << c.name;
        EXPECT_EQ(ZuvTest::count(log, "E NTFaciorDetectionManager : Error in loading classifier!"),
                  c.model == UNLOADABLE_MODEL ? 1 : 0)
            << c.name;
        EXPECT_EQ(ZuvTest::count(log, "NTFaciorDetectionManager : Building classifier..."), 1) << c.name;
        HashTableProfile& p = user->harness.profile();
        if (c.trained) {
            EXPECT_EQ(ZuvTest::count(log, "NTFaciorDetectionManager : Classifier built."), 1) << c.name;
            EXPECT_EQ(user->manager().currentClassifier().classCount, static_cast<int>(c.stored.size()));
            NTFaciorClassifier saved;
            ASSERT_TRUE(saved.load(p)) << c.name;
            EXPECT_EQ(saved.classes, user->manager().currentClassifier().classes) << "saved as rebuilt";
            EXPECT_EQ(user->storedInt("useUniversalSig"), 0);
            EXPECT_EQ(user->storedInt("trainedSigEnabled"), 1);
        } else {
            EXPECT_EQ(ZuvTest::count(log,
                                     "NTFaciorDetectionManager : Classifier cannot be built - switching to "
                                     "universal signature."),
                      1);
            EXPECT_EQ(user->storedInt("useUniversalSig"), 1);
            EXPECT_EQ(user->storedInt("trainedSigEnabled"), 0);
        }
    }
}

TEST(NTFaciorDetection, RequestChecksFollowTheTrainingState) {
    const std::string unexpected =
        "NTFaciorDetection: parameterSanityCheck failed.  Unexpected training control flag: ";
    struct Case {
        int stored; // the stored "trainingControl"
        const char* name;
        float value;
        int code;
        std::string logged; // a line the refusal writes; empty: none
    };
    const Case cases[] = {
        {FCR_NONE, "trainingControl", FCR_NONE, 0, ""},
        {FCR_NONE, "trainingControl", FCR_START, 0, ""},
        {FCR_NONE, "trainingControl", FCR_ACCEPT, 0x302, unexpected + "FCR_ACCEPT"},
        {FCR_NONE, "trainingControl", FCR_REJECT, 0x302, unexpected + "FCR_REJECT"},
        {FCR_NONE, "trainingControl", FCR_ERASE, 0, ""},
        {FCR_NONE, "trainingControl", FCR_RESET, 0, ""},
        {FCR_NONE, "trainingControl", 6, 0x302,
         "NTFaciorDetction:  parameterSanityCheck failed. Unknown training control parameter."},
        {FCR_NONE, "trainingControl", -1, 0x302, "Unknown training control parameter."},
        {FCR_START, "trainingControl", FCR_NONE, 0x302, unexpected + "FCR_NONE"},
        {FCR_START, "trainingControl", FCR_START, 0x302, unexpected + "FCR_START"},
        {FCR_START, "trainingControl", FCR_ACCEPT, 0, ""},
        {FCR_START, "trainingControl", FCR_REJECT, 0, ""},
        {FCR_START, "trainingControl", FCR_ERASE, 0, unexpected + "FCR_ERASE"},
        {FCR_START, "trainingControl", FCR_RESET, 0, ""},
        {FCR_NONE, "trainingExpression", FACIOR_SMILE, 0, ""},
        {FCR_NONE, "trainingExpression", FACIOR_FURROW, 0, ""},
        {FCR_NONE, "trainingExpression", FACIOR_BLINK, 0x302,
         "NTFaciorDetection:  parameterSanityCheck failed. Expression not valid for training."},
        {FCR_NONE, "trainingExpression", 3, 0x302, "Expression not valid for training."},
        {FCR_NONE, "trainingTimeInSec", 4, 0, ""},
    };
    FaciorDriver user;
    for (const Case& c : cases) {
        setInt(user.harness.profile(), "trainingControl", c.stored);
        int code = -1;
        const std::string log = ZuvTest::logged([&] { code = user.request(c.name, c.value); });
        EXPECT_EQ(code, c.code) << c.name << " " << c.value << " over " << c.stored;
        if (c.logged.empty())
            EXPECT_EQ(log.find("parameterSanityCheck"), std::string::npos) << log;
        else
            EXPECT_EQ(ZuvTest::count(log, c.logged), 1) << c.name << " " << c.value << "\n" << log;
    }

    // Starting needs an expression of the class table.
    setInt(user.harness.profile(), "trainingControl", FCR_NONE);
    setInt(user.harness.profile(), "trainingExpression", 3);
    const std::string log =
        ZuvTest::logged([&] { EXPECT_EQ(user.request("trainingControl", FCR_START), 0x302); });
    EXPECT_EQ(ZuvTest::count(log, "NTFaciorDetction:  parameterSanityCheck failed. Unknown expression."), 1);
}

TEST(NTFaciorDetection, OptimizationWithoutTrainedExpressionBitsDisablesIt) {
    FaciorDriver user;
    user.tick(6);
    OptimizationParam_s setting;
    setting.enabled = true;
    setting.faciorVitalBits = 0x1F; // the eye detections only
    user.detection->applyOptimization(setting);
    EXPECT_FALSE(user.detection->isEnabled());

    std::vector<std::string> guarded = {"trainingExpression", "trainingControl", "trainedSigEnabled",
                                        "trainedActions",     "useUniversalSig", "resetDetection"};
    for (int i = 0; i < FACIOR_CLASS_COUNT; ++i)
        guarded.push_back("Class_" + std::to_string(i) + "_sensitivity");
    for (const std::string& name : guarded) {
        const std::string log = ZuvTest::logged([&] { EXPECT_EQ(user.request(name, 1), 0x800) << name; });
        EXPECT_EQ(ZuvTest::count(log,
                                 "NTFaciorDetction:  parameterSanityCheck failed. Training while detection "
                                 "is deactivated due to optimization."),
                  1);
    }
    EXPECT_EQ(user.request("trainingTimeInSec", 6), 0) << "not one of the 25";

    setSentinels(user.harness.state());
    user.tick(4);
    expectSentinels(user.harness.state());

    setting.faciorVitalBits = FACIOR_SMILE;
    user.detection->applyOptimization(setting);
    EXPECT_TRUE(user.detection->isEnabled());
    EXPECT_EQ(user.request("Class_2_sensitivity", 600), 0);
    user.tick(4); // the disabled detection zeroed what its buffer held
    EXPECT_EQ(user.harness.state().lowerFaceType, FACIOR_NEUTRAL);
}

TEST(NTFaciorDetection, ResetDetectionErasesTheTrainingDataAndIsNotStored) {
    FaciorDriver user(trainedProfile({FACIOR_NEUTRAL, FACIOR_SMILE}, 0));
    ASSERT_FALSE(user.manager().universalInUse());
    setInt(user.harness.profile(), "Class_13_sensitivity", 100);
    EXPECT_EQ(user.detection->parameterSanityCheck(faciorParameterKey("resetDetection"), ZuvVariant(1.0f)),
              CHECK_HANDLED);
    EXPECT_FALSE(user.harness.profile().has(faciorParameterKey("resetDetection")));
    EXPECT_EQ(user.storedRows(0), 0u);
    EXPECT_EQ(user.storedRows(2), 0u);
    EXPECT_EQ(user.harness.stored("ntfacior-Class_13_sensitivity")->toDouble(), 500.0);
    EXPECT_TRUE(user.manager().universalInUse());

    // Without its channels the detection cannot start again: the reset fails.
    ZuvTest::DetectionHarness bare;
    auto* d = bare.start(std::make_unique<NTFaciorDetection>(), {COUNTER, CLOCK});
    EXPECT_EQ(d->parameterSanityCheck(faciorParameterKey("resetDetection"), ZuvVariant(1.0f)),
              CHECK_RESET_FAILED);
}
