#include "MentrixManagerFixture.h"

#include <cmath>
#include <limits>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

using ManagerSetUp = MentrixManagerTest;

// A signature for the classes, built from their stored training data.
MentrixClassifierG2 signatureFor(HashTableProfile& profile, const std::vector<int>& classes) {
    std::vector<MentrixGaussianAlgebra> algebras;
    MentrixGaussianDatabase().loadClassesData(profile, classes, algebras);
    MentrixClassifierG2 classifier;
    bool ok = false;
    MentrixGaussianTraining().run(algebras, MentrixFeatureGenerator::featureTable(), {}, classifier, ok);
    EXPECT_TRUE(ok);
    classifier.classIds() = classes;
    return classifier;
}

TEST_F(ManagerSetUp, AFreshProfileConfiguresThePipelineButCannotBuildAClassifier) {
    const std::string log = logged([&] { init(); });

    // No classifier yet is where every user starts: no error.
    EXPECT_EQ(
        occurrences(log, "I MentrixDetectionManagerG2 : No trained classifier of the active actions yet."),
        1);
    EXPECT_EQ(occurrences(log, "Error in loading classifier!"), 0);
    EXPECT_NE(log.find("MentrixDetectionManagerG2 : Error in training: type 1 has no training data, "
                       "aborting training..."),
              std::string::npos);
    EXPECT_NE(log.find("MentrixDetectionManagerG2 : Classifier cannot be built."), std::string::npos);
    EXPECT_TRUE(manager.classifier().isEmpty());
    EXPECT_EQ(intAt("trainedActions"), 0);

    // The default pipeline: 98 cell features over 7 bands, 1-s windows every
    // 0.125 s, quality over 0.25 s, and 8 quality values per window.
    EXPECT_EQ(manager.featureCount(), 98u);
    EXPECT_TRUE(manager.cellFeatures());
    EXPECT_EQ(manager.bandEdges().size(), 14u);
    EXPECT_EQ(manager.featureIndex()(97, 0), 13);
    EXPECT_EQ(manager.featureIndex()(97, 1), 6);
    EXPECT_EQ(manager.signalStream()->windowLength(), 128);
    EXPECT_EQ(manager.signalStream()->stepLength(), 16);
    EXPECT_EQ(manager.qualityInputStream()->windowLength(), 32);
    EXPECT_EQ(manager.qualityStream()->windowLength(), 8);
    EXPECT_EQ(manager.qualityStream()->stepLength(), 1);
    EXPECT_EQ(manager.minimumEpochs(), 12u);
    EXPECT_EQ(manager.maximumEpochs(), 100u);
    EXPECT_EQ(manager.trainingData().maxRecords(), 10);
    EXPECT_DOUBLE_EQ(manager.scoreDetector().detectorParameter(), 0.01);
    EXPECT_EQ(intAt("trainingControl"), MTX_NONE);
    EXPECT_EQ(intAt("trainingAction"), MTX_NEUTRAL);
}

TEST_F(ManagerSetUp, AStoredClassifierForOtherClassesIsRebuiltForTheActiveOnes) {
    storeTrainingData({NEUTRAL, PUSH, PULL});
    ASSERT_TRUE(signatureFor(profile, {NEUTRAL, PUSH, PULL}).saveClassifier(&profile));
    set("activeActions", PUSH);

    const std::string log = logged([&] { init(); });

    EXPECT_NE(log.find("MentrixDetectionManagerG2 : Building classifier..."), std::string::npos);
    EXPECT_NE(log.find("MentrixDetectionManagerG2 : Classifier built."), std::string::npos);
    EXPECT_EQ(manager.classifier().classIds(), (std::vector<int>{NEUTRAL, PUSH}));
    EXPECT_EQ(manager.classifier().numClasses(), 2u);
    EXPECT_EQ(storedClassifier().classIds(), (std::vector<int>{NEUTRAL, PUSH}));
    EXPECT_EQ(intAt("trainedActions"), NEUTRAL | PUSH | PULL);
    EXPECT_EQ(manager.signatureCache().size(), 1u);
}

TEST_F(ManagerSetUp, AStoredClassifierThatDoesNotFitTheSetUpCountsAsNotLoaded) {
    storeTrainingData({NEUTRAL, PUSH});
    const MentrixClassifierG2 good = signatureFor(profile, {NEUTRAL, PUSH});
    // An untrained classifier or one of other actions is no fault (the user
    // has not trained the active actions yet); one that cannot be read or
    // does not fit the pipeline is.
    enum Note { NONE, NOT_YET, BROKEN };
    struct Case {
        const char* what;
        void (*spoil)(MentrixClassifierG2&);
        bool rebuilt;
        Note note;
        bool unreadable = false;
    };
    const Case cases[] = {
        {"fits", [](MentrixClassifierG2&) {}, false, NONE},
        {"untrained", [](MentrixClassifierG2& c) { c.reset(); }, true, NOT_YET},
        {"other classes",
         [](MentrixClassifierG2& c) {
             c.classIds() = {NEUTRAL, PULL};
         },
         true, NOT_YET},
        {"feature beyond the set",
         [](MentrixClassifierG2& c) { c.featureIndex()[c.featureIndex().size() - 1] = 98; }, true, BROKEN},
        {"channel beyond the list",
         [](MentrixClassifierG2& c) { c.channelInUse()[c.channelInUse().size() - 1] = 14; }, true, BROKEN},
        {"unreadable", [](MentrixClassifierG2&) {}, true, BROKEN, true},
    };
    for (const Case& c : cases) {
        MentrixClassifierG2 stored = good;
        c.spoil(stored);
        ASSERT_TRUE(stored.saveClassifier(&profile)) << c.what;
        if (c.unreadable)
            set("classifier", ZuvVariant(std::string("not a classifier")));

        const std::string log = logged([&] { init(); });

        EXPECT_EQ(log.find("Building classifier...") != std::string::npos, c.rebuilt) << c.what;
        EXPECT_EQ(log.find("classifier loaded.") != std::string::npos, !c.rebuilt) << c.what;
        EXPECT_EQ(occurrences(log,
                              "I MentrixDetectionManagerG2 : No trained classifier of the active actions "
                              "yet."),
                  c.note == NOT_YET ? 1 : 0)
            << c.what;
        EXPECT_EQ(occurrences(log, "E MentrixDetectionManagerG2 : Error in loading classifier!"),
                  c.note == BROKEN ? 1 : 0)
            << c.what;
        // Either way the detection ends with a classifier of this set-up.
        EXPECT_EQ(manager.classifier().classIds(), (std::vector<int>{NEUTRAL, PUSH})) << c.what;
        EXPECT_EQ(manager.signatureCache().size(), 1u) << c.what;
        const Matrix<unsigned int>& index = manager.classifier().featureIndex();
        for (unsigned int i = 0; i < index.size(); ++i)
            ASSERT_LT(index[i], 98u) << c.what;
    }
}

TEST_F(ManagerSetUp, NewEpochsOfAnActionThatIsNotTheFirstClassUpdateAndSaveOnlyItsData) {
    storeTrainingData({NEUTRAL, PUSH});
    init();
    const std::string neutralBefore = storedData(NEUTRAL);
    ASSERT_EQ(storedAlgebra(PUSH).records().size(), 1u);

    EXPECT_EQ(train(PUSH), (std::vector<int>{1, 2, 4}));

    EXPECT_EQ(storedData(NEUTRAL), neutralBefore);
    const MentrixGaussianAlgebra push = storedAlgebra(PUSH);
    ASSERT_EQ(push.records().size(), 2u);
    EXPECT_EQ(push.records()[1].count[0], 56.0); // the accepted trial's 56 vectors
    EXPECT_EQ(manager.classifier().classIds(), (std::vector<int>{NEUTRAL, PUSH}));
    EXPECT_EQ(storedClassifier().classIds(), (std::vector<int>{NEUTRAL, PUSH}));
    EXPECT_EQ(intAt("trainedActions"), NEUTRAL | PUSH);
}

TEST_F(ManagerSetUp, NeutralTrainingAloneGivesTrainedActionsOneAndNoClassifier) {
    init();
    EXPECT_EQ(train(NEUTRAL), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(intAt("trainedActions"), NEUTRAL);
    EXPECT_TRUE(manager.classifier().isEmpty()); // push has no data yet
    EXPECT_EQ(storedAlgebra(NEUTRAL).records().size(), 1u);
    EXPECT_EQ(storedData(PUSH), "");
    ASSERT_TRUE(MentrixClassifierG2::isStoredIn(profile)) << "the untrained classifier is saved";

    // The user's next set-up finds that untrained classifier: as before any
    // training, no error.
    const std::string log = logged([&] { init(); });
    EXPECT_EQ(
        occurrences(log, "I MentrixDetectionManagerG2 : No trained classifier of the active actions yet."),
        1);
    EXPECT_EQ(occurrences(log, "Error in loading classifier!"), 0);
}

TEST_F(ManagerSetUp, TheSignatureCacheServesAKnownClassListWithoutTraining) {
    storeTrainingData({NEUTRAL, PUSH, PULL});
    init();
    ASSERT_EQ(manager.signatureCache().size(), 1u);
    const MentrixClassifierG2 forPush = manager.classifier();

    MentrixClassifierG2 built;
    set("activeActions", PUSH | PULL);
    ASSERT_TRUE(manager.train(profile, {}, false, built));
    EXPECT_EQ(built.classIds(), (std::vector<int>{NEUTRAL, PUSH, PULL}));
    EXPECT_EQ(manager.signatureCache().size(), 2u);

    // Back to push alone: the cached signature, its use counted, no training.
    set("activeActions", PUSH);
    MentrixClassifierG2 cached;
    bool found = false;
    const std::string log = logged([&] { found = manager.train(profile, {}, false, cached); });
    EXPECT_TRUE(found);
    EXPECT_NE(log.find("Target classifier found in cache."), std::string::npos);
    EXPECT_EQ(log.find("Start training..."), std::string::npos);
    EXPECT_EQ(cached.useCount(), 1u);
    EXPECT_EQ(cached.featureIndex().size(), forPush.featureIndex().size());

    manager.stop(profile);
    EXPECT_EQ(manager.signatureCache().size(), 2u);
    init(); // cleared, then holding the loaded classifier only
    EXPECT_EQ(manager.signatureCache().size(), 1u);
}

TEST_F(ManagerSetUp, AnErrorSetBuildBypassesTheSignatureCacheAndLeavesItsChannelsOut) {
    storeTrainingData({NEUTRAL, PUSH});
    init();
    ASSERT_EQ(manager.signatureCache().size(), 1u);
    const unsigned int o1 = MentrixFeatureGenerator::feature("O1", 10) / MentrixFeatureGenerator::BANDS;

    MentrixClassifierG2 errorSet;
    bool built = false;
    const std::string log =
        logged([&] { built = manager.train(profile, {static_cast<int>(o1)}, false, errorSet); });

    ASSERT_TRUE(built);
    EXPECT_EQ(log.find("Searching cached classifier..."), std::string::npos);
    EXPECT_EQ(manager.signatureCache().size(), 1u);
    for (unsigned int i = 0; i < errorSet.channelInUse().size(); ++i)
        EXPECT_NE(errorSet.channelInUse()[i], o1);
}

TEST_F(ManagerSetUp, StoredSummariesOfAnotherFeatureSetFailTheBuildButNotTheCommand) {
    storeTrainingData({NEUTRAL, PUSH});
    // Four bands: 56 features, against stored summaries of 98.
    const double edges[8] = {4, 7, 8, 12, 13, 17, 18, 22};
    set("bandEdges", Matrix<double>(1, 8, edges, 8));
    init();
    ASSERT_EQ(manager.featureCount(), 56u);
    EXPECT_TRUE(manager.classifier().isEmpty());

    // A training of the new feature set is accepted; its build fails on the
    // mixed summaries, and the state machine still ends with the classifier reset.
    generator = MentrixFeatureGenerator(3);
    set("trainingAction", PUSH);
    set("trainingControl", MTX_START);
    for (int i = 0; i < 65; ++i) {
        Matrix<double> features(56, 1);
        const Matrix<double> drawn = generator.draw(PUSH, 1);
        for (unsigned int f = 0; f < 56; ++f)
            features[f] = drawn[f];
        Matrix<double> stamp(1, 1);
        stamp[0] = 1.7e9 + i;
        int code = 0;
        bool reset = false;
        manager.handleTrainingControl(features, stamp, true, profile, reset, code);
        clock.advanceMs(125);
    }
    set("trainingControl", MTX_ACCEPT);
    int code = 0;
    bool reset = false;
    const std::string log = logged([&] {
        manager.handleTrainingControl(Matrix<double>(), Matrix<double>(), false, profile, reset, code);
    });
    EXPECT_EQ(code, ZE_MENTRIX_TRAINING_COMPLETED);
    EXPECT_TRUE(reset);
    EXPECT_NE(log.find("MentrixDetectionManagerG2::train - C++ exception"), std::string::npos);
    EXPECT_TRUE(manager.classifier().isEmpty());
    EXPECT_FALSE(locked("activeActions"));
}

// Values a profile may hold where a number belongs.
struct BadValue {
    const char* what;
    std::unique_ptr<ZuvVariant> (*make)();
};

const BadValue BAD_VALUES[] = {
    {"absent", [] { return std::unique_ptr<ZuvVariant>(); }},
    {"matrix", [] { return std::make_unique<ZuvVariant>(Matrix<double>(2, 2)); }},
    {"text", [] { return std::make_unique<ZuvVariant>(std::string("12")); }},
    {"NaN", [] { return std::make_unique<ZuvVariant>(std::numeric_limits<float>::quiet_NaN()); }},
    {"negative", [] { return std::make_unique<ZuvVariant>(-1.0f); }},
    {"huge", [] { return std::make_unique<ZuvVariant>(3e38f); }},
};

TEST_F(ManagerSetUp, MalformedParametersGiveDefaultsAndTrainingStillWorks) {
    // The parameters that set-up and training read, but for those the test drives.
    const std::string names[] = {"featureWindowInSec",
                                 "featureStepInSec",
                                 "bandEdges",
                                 "cellFeatures",
                                 "activeActions",
                                 "minTrainingEpochs",
                                 "maxTrainingEpochs",
                                 "maxTrainingRecords",
                                 "maxCachedClassifiers",
                                 "enableCachedClassifiers",
                                 "maxErrorSetClassifiers",
                                 "enableErrorSetClassifiers",
                                 "trainingStartInSec",
                                 "trainingTimeInSec",
                                 "detectorParameter",
                                 "skillHistory",
                                 "skillCounters"};
    HashTableProfile defaults;
    writeMentrixDefaults(defaults);
    std::vector<std::string> keys;
    defaults.listKeys(keys);
    for (const std::string& name : names)
        for (const BadValue& bad : BAD_VALUES) {
            SCOPED_TRACE(name + " " + bad.what);
            HashTableProfile fresh;
            for (const std::string& k : keys)
                if (k != key(name))
                    fresh.set(k, new ZuvVariant(*defaults.get(k)));
            if (std::unique_ptr<ZuvVariant> value = bad.make())
                fresh.set(key(name), value.release());
            profile = fresh;
            storeTrainingData({NEUTRAL});

            ASSERT_NO_THROW(init());
            EXPECT_EQ(manager.featureCount(), 98u);
            const std::vector<int> codes = train(PUSH);
            ASSERT_FALSE(codes.empty());
            EXPECT_EQ(codes.front(), ZE_MENTRIX_TRAINING_STARTED);
            // A start beyond any training's length is a valid setting that
            // collects nothing; every other training completes.
            if (name == "trainingStartInSec" && std::string(bad.what) == "huge") {
                EXPECT_EQ(codes.back(), ZE_MENTRIX_TRAINING_FAILED);
                continue;
            }
            EXPECT_EQ(codes.back(), ZE_MENTRIX_TRAINING_COMPLETED);
            EXPECT_EQ(manager.classifier().classIds(), (std::vector<int>{NEUTRAL, PUSH}));
        }
}

TEST_F(ManagerSetUp, AValueOutsideItsRangeWarnsOncePerKeyAndInit) {
    set("maxTrainingEpochs", 0);
    set("featureStepInSec", 0.3); // its quality stream would have no whole step
    set("trainingTimeInSec", -8.0);
    const std::string log = logged([&] {
        for (int run = 0; run < 2; ++run) {
            init();
            set("trainingControl", MTX_START);
            epochs(NEUTRAL, 20); // the training length is read on every epoch
        }
    });
    EXPECT_EQ(occurrences(log, "mentrix-maxTrainingEpochs"), 2);
    EXPECT_EQ(occurrences(log, "mentrix-featureStepInSec"), 2);
    EXPECT_EQ(occurrences(log, "mentrix-trainingTimeInSec"), 2);
    EXPECT_EQ(manager.maximumEpochs(), 100u);
    EXPECT_EQ(manager.signalStream()->stepLength(), 16);
}

TEST_F(ManagerSetUp, TheFeatureSetTakesItsDefaultsUnlessEdgesWindowAndCountFit) {
    struct Case {
        const char* what;
        std::vector<double> edges; // empty: the default edges
        int cellFeatures;
        double window, step;
        unsigned int features, bands, windowSamples, stepSamples;
    };
    const Case cases[] = {
        {"defaults", {}, 1, 1.0, 0.125, 98, 7, 128, 16},
        {"two bands", {8, 12, 13, 30}, 1, 1.0, 0.125, 28, 2, 128, 16},
        {"band edges at the Nyquist rate", {0, 64}, 1, 1.0, 0.125, 14, 1, 128, 16},
        {"odd edge count", {8, 12, 13}, 1, 1.0, 0.125, 98, 7, 128, 16},
        {"low above high", {12, 8}, 1, 1.0, 0.125, 98, 7, 128, 16},
        {"above the Nyquist rate", {8, 65}, 1, 1.0, 0.125, 98, 7, 128, 16},
        {"negative edge", {-1, 8}, 1, 1.0, 0.125, 98, 7, 128, 16},
        {"NaN edge", {8, std::nan("")}, 1, 1.0, 0.125, 98, 7, 128, 16},
        // The pair form over the default bands: 2,842 features, refused.
        {"pairs over seven bands", {}, 0, 1.0, 0.125, 98, 7, 128, 16},
        // The pair form over one band: 91 pairs of channels, accepted.
        {"pairs over one band", {8, 12}, 0, 1.0, 0.125, 91, 1, 128, 16},
        {"two-second window", {}, 1, 2.0, 0.25, 98, 7, 256, 32},
        {"window above 10 s", {}, 1, 10.5, 0.125, 98, 7, 128, 16},
        {"step above the window", {}, 1, 0.5, 0.75, 98, 7, 64, 16},
        {"step below one sample", {}, 1, 1.0, 0.005, 98, 7, 128, 16},
        {"window of one sample", {}, 1, 0.01, 0.0078125, 98, 7, 128, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeMentrixDefaults(profile);
        if (!c.edges.empty())
            set("bandEdges", Matrix<double>(1, static_cast<unsigned int>(c.edges.size()), c.edges.data(),
                                            static_cast<unsigned int>(c.edges.size())));
        set("cellFeatures", c.cellFeatures);
        set("featureWindowInSec", c.window);
        set("featureStepInSec", c.step);
        init();
        EXPECT_EQ(manager.featureCount(), c.features);
        EXPECT_EQ(manager.bandEdges().size() / 2, c.bands);
        EXPECT_EQ(manager.signalStream()->windowLength(), static_cast<int>(c.windowSamples));
        EXPECT_EQ(manager.signalStream()->stepLength(), static_cast<int>(c.stepSamples));
    }
}

} // namespace
