#include "MentrixManagerFixture.h"
#include "support/MentrixUser.h"

#include <cmath>
#include <limits>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

using EpochPipeline = MentrixManagerTest;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Steady rhythms without events, seconds long.
Synthetic::Recording quietRecording(double seconds, const std::vector<Synthetic::Event>& events = {}) {
    Synthetic::Plan plan;
    plan.seconds = seconds;
    plan.events = events;
    return Synthetic::generate(plan);
}

// A profile whose stored training data (synthetic feature vectors of
// neutral and push) gives the detection a classifier at init.
std::unique_ptr<HashTableProfile> trainedProfile() {
    auto profile = std::make_unique<HashTableProfile>();
    writeMentrixDefaults(*profile);
    MentrixFeatureGenerator generator = commandGenerator(11, 6.0);
    storeTrainingData(*profile, generator, {NEUTRAL, PUSH});
    return profile;
}

// A 14-channel manager set up on a default profile.
void initOnDefaults(MentrixDetectionManagerG2& manager, HashTableProfile& profile) {
    writeMentrixDefaults(profile);
    manager.setChannels(velcorChannels());
    manager.init(profile, nullptr, 128);
}

std::vector<double> values(const Matrix<double>& m) {
    return std::vector<double>(&m[0], &m[0] + m.size());
}

// 98 features of value v, with some rows changed.
Matrix<double> features(double v, const std::vector<std::pair<unsigned int, double>>& rows = {}) {
    Matrix<double> f = ones(98, 1) * v;
    for (const auto& [row, value] : rows)
        f[row] = value;
    return f;
}

TEST(EpochPipelineTiming, TheFirstFeaturesComeOneSecondAfterStartThenOneEveryEpoch) {
    MentrixUser user(quietRecording(3));
    const MentrixDetectionManagerG2& manager = user.detection().manager();
    std::vector<uint32_t> counts;
    for (int epoch = 1; epoch <= 12; ++epoch) {
        user.playTo(epoch * MentrixUser::EPOCH_SECONDS);
        counts.push_back(manager.meanCount());
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(manager.runningMean().rows(), 98u);
}

TEST_F(EpochPipeline, TheRunningMeanIsAPlainAverageUntil480EpochsThenAnExponentialOne) {
    init();
    Matrix<double> normalised;
    manager.normalizeFeatures(features(2.0), normalised);
    EXPECT_EQ(values(normalised), values(features(0.0)));
    manager.normalizeFeatures(features(4.0), normalised);
    EXPECT_EQ(values(manager.runningMean()), values(features(3.0)));
    EXPECT_EQ(values(normalised), values(features(1.0)));

    for (int i = 2; i < 480; ++i)
        manager.normalizeFeatures(features(3.0), normalised);
    EXPECT_EQ(manager.meanCount(), 480u);
    manager.normalizeFeatures(features(3.0 + 480.0), normalised);
    EXPECT_EQ(manager.meanCount(), 480u);
    // The 481st epoch weighs 1/480, as the 480th did.
    EXPECT_NEAR(manager.runningMean()[0], 4.0, 1e-9);
    EXPECT_NEAR(normalised[0], 479.0, 1e-9);
}

TEST_F(EpochPipeline, FeatureBoundsAreInclusiveAndNameEachChannelOnce) {
    init();
    // Feature r belongs to channel position r / 7.
    struct Case {
        const char* what;
        Matrix<double> values;
        bool within;
        std::vector<int> channels;
    };
    const Case cases[] = {
        {"on both bounds", features(0.0, {{0, 35.0}, {97, -40.0}}), true, {}},
        {"just above", features(0.0, {{10, 35.000001}}), false, {1}},
        {"just below", features(0.0, {{97, -40.000001}}), false, {13}},
        {"two bands of one channel and another",
         features(0.0, {{15, 50}, {20, -90}, {3, 36}}),
         false,
         {0, 2}},
        {"112 features", ones(112, 1) * 99.0, false, {}},
        {"none", Matrix<double>(), false, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> channels = {42};
        EXPECT_EQ(manager.checkFeatureBounds(c.values, channels), c.within) << c.what;
        EXPECT_EQ(channels, c.channels) << c.what;
    }
}

TEST(EpochPipelineValidity, BoundsHoldExceptOnHarnesses2To4AndNonFiniteFeaturesAlwaysMarkTheirChannel) {
    const Matrix<double> quality = ones(14, 8);
    for (int harness = 0; harness <= 5; ++harness) {
        SCOPED_TRACE(harness);
        HardwareConfig hardware = hardwareConfig();
        hardware.harness = harness;
        HashTableProfile profile;
        MentrixDetectionManagerG2 manager(hardware);
        initOnDefaults(manager, profile);
        const bool boundsApply = harness < 2 || harness > 4;

        std::vector<int> bad;
        EXPECT_EQ(manager.sanityCheck(features(0.0, {{8, 60.0}}), quality, bad), !boundsApply);
        EXPECT_EQ(bad, boundsApply ? std::vector<int>{1} : std::vector<int>{});
        for (const double odd : {NaN, INF, -INF}) {
            EXPECT_FALSE(manager.sanityCheck(features(0.0, {{8, 60.0}, {90, odd}}), quality, bad));
            EXPECT_EQ(bad, boundsApply ? (std::vector<int>{1, 12}) : std::vector<int>{12});
        }
        EXPECT_TRUE(manager.sanityCheck(features(-3.0), quality, bad));
        EXPECT_TRUE(bad.empty());
        EXPECT_FALSE(manager.sanityCheck(Matrix<double>(), quality, bad));
        EXPECT_FALSE(manager.sanityCheck(features(-3.0), Matrix<double>(), bad));
        EXPECT_TRUE(bad.empty());
    }
}

TEST(EpochPipelineValidity, TheQualityGateRunsOnlyInSignalQualityMode0) {
    Matrix<double> quality = ones(14, 8);
    quality(5, 3) = 0.49;
    quality(9, 7) = 0.5;
    for (const int mode : {0, 1}) {
        HardwareConfig hardware = hardwareConfig();
        hardware.sqMode = mode;
        HashTableProfile profile;
        MentrixDetectionManagerG2 manager(hardware);
        initOnDefaults(manager, profile);
        std::vector<int> bad;
        EXPECT_EQ(manager.sanityCheck(features(0.0, {{30, 70.0}}), quality, bad), false);
        EXPECT_EQ(bad, mode == 0 ? (std::vector<int>{4, 5}) : std::vector<int>{4}) << mode;
    }
}

TEST(EpochPipelineValidity, SixteenChannelsFailTheBoundsTestByLengthAndStayValid) {
    std::vector<int> rows = MentrixDetectionG2::channels16();
    rows.push_back(CLOCK);
    std::string log;
    uint32_t count = 0;
    log = logged([&] {
        MentrixUser user(quietRecording(3), nullptr, hardwareConfig(), true, rows);
        user.playTo(2.0);
        count = user.detection().manager().meanCount();
        EXPECT_TRUE(user.detection().manager().lastEpochValid());
        EXPECT_EQ(user.detection().manager().runningMean().rows(), 112u);
    });
    EXPECT_EQ(count, 9u);
    EXPECT_GE(occurrences(log, "MentrixDetectionManagerG2::sanityCheck : feature values out of bound"), 8);
}

TEST_F(EpochPipeline, ClassWeightsFollowTheActionSensitivities) {
    init();
    struct Case {
        int active;
        std::vector<int> sensitivities;
        std::vector<double> weights;
    };
    const Case cases[] = {
        {0, {5, 5, 5, 5}, {1}},
        {2, {5, 5, 5, 5}, {1, 1}},
        {2 | 8, {1, 10, 5, 5}, {1, 0.01, 316.2277660168380}},
        {2 | 4 | 8 | 16, {3, 7, 6, 4}, {1, 0.1, 10, 3.1622776601683795, 0.31622776601683794}},
        {2 | 4 | 8 | 16 | 32, {5, 5, 5, 5}, {1, 1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        set("activeActions", c.active);
        for (int i = 0; i < 4; ++i)
            set("action" + std::to_string(i + 1) + "Threshold", static_cast<float>(c.sensitivities[i]));
        Matrix<double> weights;
        manager.classWeights(profile, weights);
        ASSERT_EQ(weights.rows(), c.weights.size()) << c.active;
        for (unsigned int i = 0; i < weights.rows(); ++i)
            EXPECT_NEAR(weights[i], c.weights[i], 1e-12) << c.active << " row " << i;
    }
}

TEST_F(EpochPipeline, ClassesBeyondTheClassListWeighNothing) {
    storeTrainingData({NEUTRAL, PUSH, PULL});
    set("activeActions", PUSH | PULL);
    init();
    ASSERT_EQ(manager.classifier().numClasses(), 3u);
    // The active actions change without a rebuild.
    set("activeActions", PUSH);
    Matrix<double> scores;
    manager.detect(generator.draw(PUSH, 1), profile, scores);
    EXPECT_EQ(values(manager.scoreDetector().classWeights()), (std::vector<double>{1, 1, 0}));
    EXPECT_EQ(scores.rows(), 4u);
    manager.detect(Matrix<double>(), profile, scores);
    EXPECT_TRUE(scores.isEmpty());
}

TEST_F(EpochPipeline, ErrorSetClassifiersReplaceOneThatReadsABadChannel) {
    storeTrainingData({NEUTRAL, PUSH});
    set("enableErrorSetClassifiers", 1);
    init();
    ASSERT_TRUE(manager.errorSetDetection());
    const Matrix<unsigned int>& inUse = manager.classifier().channelInUse();
    ASSERT_GE(inUse.size(), 2u);
    const int used = static_cast<int>(inUse[0]);
    std::vector<int> unused;
    for (int c = 0; c < 14 && unused.size() < 5; ++c)
        if (std::find(&inUse[0], &inUse[0] + inUse.size(), static_cast<unsigned int>(c)) ==
            &inUse[0] + inUse.size())
            unused.push_back(c);
    const Matrix<double> x = generator.draw(PUSH, 1);
    Matrix<double> scores;
    bool ok = false;

    // No bad channel in use: the current classifier.
    manager.runDetection(x, profile, scores, {unused[0]}, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(scores.rows(), 3u);
    EXPECT_EQ(manager.errorSetCache().size(), 0u);

    // A bad channel in use: built once, then taken from the cache.
    std::string log = logged([&] { manager.runDetection(x, profile, scores, {used}, ok); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(scores.rows(), 3u);
    EXPECT_NE(log.find("MentrixDetectionManagerG2::runDetection : new error set classifier built "),
              std::string::npos);
    EXPECT_NE(log.find("current number of error set classifiers = 1"), std::string::npos);
    log = logged([&] { manager.runDetection(x, profile, scores, {used}, ok); });
    EXPECT_NE(log.find("detect using error set classifier..."), std::string::npos);
    EXPECT_EQ(manager.errorSetCache().size(), 1u);

    // Five bad channels are too many for the default of four.
    std::vector<int> five = {used};
    five.insert(five.end(), unused.begin(), unused.begin() + 4);
    std::sort(five.begin(), five.end());
    log = logged([&] { manager.runDetection(x, profile, scores, five, ok); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(scores.isEmpty());
    EXPECT_NE(log.find("signal is too noisy!"), std::string::npos);

    // Without push's data no classifier can be built.
    MentrixGaussianDatabase().clearClassesData(profile, {PUSH});
    log = logged([&] { manager.runDetection(x, profile, scores, {used, unused[0]}, ok); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(scores.isEmpty());
    EXPECT_NE(log.find("error set classifier CANNOT BE BUILT!!"), std::string::npos);
    EXPECT_EQ(manager.errorSetCache().size(), 1u);

    // An untrained classifier or no features: the last outcome stands.
    manager.runDetection(Matrix<double>(), profile, scores, {used}, ok);
    EXPECT_EQ(ok, manager.lastDetectionOk());
}

TEST(EpochPipelineErrorSets, AnEpochWithABadChannelIsInvalidSoNoErrorSetClassifierIsEverBuilt) {
    auto profile = trainedProfile();
    profile->set(parameterKey("mentrix-enableErrorSetClassifiers"), new ZuvVariant(1));
    // A strong muscle burst at the temples from 2 s to 4 s.
    MentrixUser user(quietRecording(6, {{Synthetic::EventKind::MuscleBurst, 2.0, 2.0, 1000.0, -1, 0}}),
                     std::move(profile));
    const MentrixDetectionManagerG2& manager = user.detection().manager();
    ASSERT_TRUE(manager.errorSetDetection());
    ASSERT_FALSE(manager.classifier().isEmpty());
    int invalid = 0;
    while (!user.finished()) {
        user.playTo(user.now() + MentrixUser::EPOCH_SECONDS);
        invalid += manager.lastEpochValid() ? 0 : 1;
    }
    EXPECT_GE(invalid, 16);
    EXPECT_EQ(manager.errorSetCache().size(), 0u);
}

TEST(EpochPipelineRebuild, ASignatureRebuildPostsEvent9AndAFailedOneLeavesNoDetection) {
    MentrixUser user(quietRecording(6), trainedProfile());
    const MentrixDetectionManagerG2& manager = user.detection().manager();
    user.playTo(2.0);
    ASSERT_FALSE(manager.classifier().isEmpty());
    EXPECT_EQ(manager.previousScores().rows(), 3u);
    EXPECT_TRUE(user.takeEvents().empty());

    ASSERT_EQ(user.request("rebuildSignature", 1), 0);
    user.playTo(2.125);
    EXPECT_EQ(user.takeEvents(), std::vector<int>{ZE_MENTRIX_SIGNATURE_UPDATED});
    EXPECT_EQ(user.stored("rebuildSignature"), 0);
    EXPECT_FALSE(manager.classifier().isEmpty());

    // Pull joins the active actions, as ZE_MentrixSetActiveActions asks: it
    // has no training data.
    ASSERT_EQ(user.request("activeActions", PUSH | PULL), 0);
    ASSERT_EQ(user.request("rebuildSignature", 1), 0);
    user.playTo(2.25);
    EXPECT_EQ(user.takeEvents(), std::vector<int>{ZE_MENTRIX_SIGNATURE_UPDATED});
    EXPECT_TRUE(manager.classifier().isEmpty());
    MentrixClassifierG2 stored;
    ASSERT_TRUE(stored.loadClassifier(&user.profile()));
    EXPECT_TRUE(stored.isEmpty()) << "the reset classifier is what the profile holds";
    user.playTo(4.0);
    EXPECT_TRUE(manager.previousScores().isEmpty());
    EXPECT_EQ(ZS_MentrixGetCurrentAction(&user.state()), NEUTRAL);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&user.state()), 0.0f);
    EXPECT_TRUE(user.takeEvents().empty());
}

TEST(EpochPipelineSampling, WhileNeutralIsSampledTheScoresSayNeutral) {
    MentrixUser user(quietRecording(6), trainedProfile());
    const MentrixDetectionManagerG2& manager = user.detection().manager();
    user.playTo(2.0);
    ASSERT_EQ(manager.previousScores().rows(), 3u);
    ASSERT_EQ(user.request("autoSamplingNeutral", 1), 0);
    for (int epoch = 0; epoch < 8; ++epoch) {
        user.playTo(user.now() + MentrixUser::EPOCH_SECONDS);
        EXPECT_TRUE(manager.isNeutralSampling());
        EXPECT_EQ(values(manager.previousScores()), (std::vector<double>{1, 0, 0}));
        EXPECT_EQ(ZS_MentrixGetCurrentAction(&user.state()), NEUTRAL);
    }
}

TEST(EpochPipelineSampling, AStartDuringSamplingEndsItAndPostsOnlyTheStart) {
    MentrixUser user(quietRecording(6));
    user.playTo(1.0);
    ASSERT_EQ(user.request("autoSamplingNeutral", 1), 0);
    user.playTo(4.0); // 24 sampled epochs: enough to train neutral on the switch
    ASSERT_TRUE(user.detection().manager().isNeutralSampling());
    ASSERT_TRUE(user.takeEvents().empty());

    ASSERT_EQ(user.request("trainingControl", MTX_START), 0);
    user.playTo(4.125);
    EXPECT_EQ(user.takeEvents(), std::vector<int>{ZE_MENTRIX_TRAINING_STARTED});
    EXPECT_FALSE(user.detection().manager().isNeutralSampling());
    EXPECT_TRUE(user.detection().manager().isTrainingInProgress());
    EXPECT_EQ(user.stored("autoSamplingNeutral"), 0);
    EXPECT_EQ(user.stored("trainedActions"), NEUTRAL) << "the sampled epochs trained neutral";
}

} // namespace
