#include "MentrixManagerFixture.h"

using namespace Zuvion;
using namespace ZuvTest;

namespace {

class TrainingControl : public MentrixManagerTest {
protected:
    void SetUp() override {
        storeTrainingData({NEUTRAL, PUSH});
        init();
        ASSERT_EQ(manager.classifier().classIds(), (std::vector<int>{NEUTRAL, PUSH}));
    }

    void start(int action) {
        set("trainingAction", action);
        set("trainingControl", MTX_START);
    }

    // The epoch (1-based) of each reported code, over n epochs.
    std::vector<std::pair<int, int>> reports(int drawn, unsigned int n, bool valid = true) {
        std::vector<std::pair<int, int>> out;
        for (unsigned int i = 1; i <= n; ++i) {
            const Outcome o = epoch(drawn, valid);
            if (o.code != 0)
                out.emplace_back(static_cast<int>(i), o.code);
        }
        return out;
    }

    const char* const trainingKeys[9] = {"trainingAction",      "autoSamplingNeutral", "activeActions",
                                         "activationThreshold", "action1Threshold",    "action2Threshold",
                                         "action3Threshold",    "action4Threshold",    "rebuildSignature"};
    int lockedTrainingKeys() const {
        int n = 0;
        for (const char* name : trainingKeys)
            n += locked(name) ? 1 : 0;
        return n;
    }
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(TrainingControl, ACleanTrainingStartsSucceedsOnceAndKeepsEightSecondsOfVectors) {
    start(PUSH);
    // Data time passes 1.0 s after epoch 8 and 8.0 s after epoch 64.
    EXPECT_EQ(reports(PUSH, 80),
              (Pairs{{1, ZE_MENTRIX_TRAINING_STARTED}, {65, ZE_MENTRIX_TRAINING_SUCCEEDED}}));
    EXPECT_EQ(manager.bufferedEpochs(), 56u);
    EXPECT_EQ(manager.timeStampBuffer().front()[0], 1.7e9 + 8 * 0.125); // the ninth epoch's
    EXPECT_TRUE(manager.isTrainingInProgress());

    // Waiting for acceptance: the training keys stay locked, the control is free.
    EXPECT_EQ(lockedTrainingKeys(), 9);
    EXPECT_FALSE(locked("trainingControl"));

    set("trainingControl", MTX_REJECT);
    const Outcome rejected = epoch(PUSH);
    EXPECT_EQ(rejected.code, ZE_MENTRIX_TRAINING_REJECTED);
    EXPECT_TRUE(rejected.reset);
    EXPECT_EQ(lockedTrainingKeys(), 0);
    EXPECT_EQ(manager.bufferedEpochs(), 0u);
    EXPECT_EQ(intAt("trainingControl"), MTX_NONE);
    EXPECT_EQ(storedAlgebra(PUSH).records().size(), 1u); // nothing learnt
}

TEST_F(TrainingControl, ALongerTrainingKeepsTheNewestHundredVectors) {
    set("trainingTimeInSec", 20.0);
    start(PUSH);
    EXPECT_EQ(reports(PUSH, 170),
              (Pairs{{1, ZE_MENTRIX_TRAINING_STARTED}, {161, ZE_MENTRIX_TRAINING_SUCCEEDED}}));
    EXPECT_EQ(manager.bufferedEpochs(), 100u);
    // Epochs 61 .. 160 remain of the 152 collected.
    EXPECT_EQ(manager.timeStampBuffer().front()[0], 1.7e9 + 60 * 0.125);
    EXPECT_EQ(manager.timeStampBuffer().back()[0], 1.7e9 + 159 * 0.125);
}

TEST_F(TrainingControl, ANeverValidSignalFailsAtTheWallClockLimitAndReturnsToIdle) {
    start(PUSH);
    // Wall time reaches 9.5 s on epoch 77 (the first epoch reads 0).
    EXPECT_EQ(reports(PUSH, 76, false), (Pairs{{1, ZE_MENTRIX_TRAINING_STARTED}}));
    EXPECT_EQ(lockedTrainingKeys(), 9);
    const Outcome failed = epoch(PUSH, false);
    EXPECT_EQ(failed.code, ZE_MENTRIX_TRAINING_FAILED);
    EXPECT_TRUE(failed.reset);
    EXPECT_EQ(intAt("trainingControl"), MTX_NONE);
    EXPECT_EQ(lockedTrainingKeys(), 0);
    EXPECT_FALSE(manager.isTrainingInProgress());
}

TEST_F(TrainingControl, AcceptTrainsSavesAndUnlocks) {
    const std::vector<int> codes = train(PUSH);
    EXPECT_EQ(codes, (std::vector<int>{ZE_MENTRIX_TRAINING_STARTED, ZE_MENTRIX_TRAINING_SUCCEEDED,
                                       ZE_MENTRIX_TRAINING_COMPLETED}));
    EXPECT_EQ(storedAlgebra(PUSH).records().size(), 2u);
    EXPECT_EQ(lockedTrainingKeys(), 0);
    EXPECT_EQ(intAt("trainingControl"), MTX_NONE);
    EXPECT_EQ(intAt("trainingAction"), MTX_NEUTRAL);
    EXPECT_EQ(manager.bufferedEpochs(), 0u);
    EXPECT_FALSE(manager.classifier().isEmpty());
}

TEST_F(TrainingControl, AnEarlyAcceptLearnsNothingReportsFailureAndUnlocks) {
    start(PUSH);
    epochs(PUSH, 15); // six vectors collected
    ASSERT_EQ(lockedTrainingKeys(), 9);
    set("trainingControl", MTX_ACCEPT);
    const Outcome early = epoch(PUSH);
    EXPECT_EQ(early.code, ZE_MENTRIX_TRAINING_FAILED);
    EXPECT_TRUE(early.reset);
    EXPECT_EQ(lockedTrainingKeys(), 0);
    EXPECT_EQ(storedAlgebra(PUSH).records().size(), 1u);
}

TEST_F(TrainingControl, AnActionThatIsNoClassIsNeverLearnt) {
    // 3 shares a bit with the active push, so the start is allowed through.
    const std::string classifierBefore =
        *profile.get(parameterKey(MentrixClassifierG2::PROFILE_NAME))->toString();
    start(3);
    epochs(PUSH, 65);
    set("trainingControl", MTX_ACCEPT);
    Outcome accepted;
    const std::string log = logged([&] { accepted = epoch(PUSH); });
    EXPECT_EQ(accepted.code, ZE_MENTRIX_TRAINING_FAILED);
    EXPECT_NE(log.find("training action 3 is not one of the active classes"), std::string::npos);
    EXPECT_EQ(storedData(3), "");
    EXPECT_EQ(storedAlgebra(PUSH).records().size(), 1u);
    EXPECT_EQ(*profile.get(parameterKey(MentrixClassifierG2::PROFILE_NAME))->toString(), classifierBefore);
    EXPECT_EQ(lockedTrainingKeys(), 0);

    // train() itself refuses new epochs of such an action.
    start(3);
    epochs(PUSH, 20);
    MentrixClassifierG2 untouched;
    EXPECT_FALSE(manager.train(profile, {}, true, untouched));
    EXPECT_TRUE(untouched.isEmpty());
}

TEST_F(TrainingControl, RejectAndResetEndATrainingWithTheirOwnEvents) {
    for (const int command : {MTX_REJECT, MTX_RESET}) {
        start(PUSH);
        epochs(PUSH, 30);
        set("trainingControl", command);
        const Outcome ended = epoch(PUSH);
        EXPECT_EQ(ended.code,
                  command == MTX_REJECT ? ZE_MENTRIX_TRAINING_REJECTED : ZE_MENTRIX_TRAINING_RESET);
        EXPECT_TRUE(ended.reset);
        EXPECT_EQ(lockedTrainingKeys(), 0);
        EXPECT_EQ(manager.bufferedEpochs(), 0u);
    }
    // A new training starts afresh.
    start(PUSH);
    EXPECT_EQ(epoch(PUSH).code, ZE_MENTRIX_TRAINING_STARTED);
}

TEST_F(TrainingControl, StopDuringATrainingUnlocksItsKeys) {
    start(PUSH);
    epochs(PUSH, 30);
    ASSERT_EQ(lockedTrainingKeys(), 9);
    manager.stop(profile);
    EXPECT_EQ(lockedTrainingKeys(), 0);
    EXPECT_EQ(intAt("trainingControl"), MTX_NONE);
    EXPECT_EQ(manager.bufferedEpochs(), 0u);
}

TEST_F(TrainingControl, ErasingAnActiveActionResetsAndSavesTheClassifier) {
    ASSERT_EQ(intAt("trainedActions"), NEUTRAL | PUSH);
    set("trainingAction", PUSH);
    set("trainingControl", MTX_ERASE);
    const Outcome erased = epoch(PUSH);
    EXPECT_EQ(erased.code, ZE_MENTRIX_TRAINING_DATA_ERASED);
    EXPECT_TRUE(erased.reset);
    EXPECT_TRUE(manager.classifier().isEmpty());
    EXPECT_TRUE(profile.has(parameterKey(MentrixClassifierG2::PROFILE_NAME)));
    EXPECT_TRUE(storedClassifier().isEmpty());
    EXPECT_EQ(intAt("trainedActions"), NEUTRAL);
    EXPECT_EQ(manager.signatureCache().size(), 0u);
    EXPECT_EQ(intAt("trainingControl"), MTX_NONE);
}

TEST_F(TrainingControl, ASecondOfNeutralSamplingEndsWithoutTraining) {
    set("autoSamplingNeutral", 1);
    EXPECT_TRUE(epochs(NEUTRAL, 8).empty());
    EXPECT_TRUE(manager.isNeutralSampling());
    EXPECT_TRUE(locked("activeActions"));
    EXPECT_FALSE(locked("autoSamplingNeutral"));

    set("autoSamplingNeutral", 0);
    Outcome ended;
    const std::string log = logged([&] { ended = epoch(NEUTRAL); });
    EXPECT_EQ(ended.code, ZE_MENTRIX_NEUTRAL_SAMPLING_COMPLETED);
    EXPECT_EQ(log.find("Loading existing training data..."), std::string::npos);
    EXPECT_EQ(intAt("autoSamplingNeutral"), 0);
    EXPECT_FALSE(locked("activeActions"));
    EXPECT_FALSE(manager.isNeutralSampling());
    EXPECT_EQ(manager.bufferedEpochs(), 0u);
    EXPECT_EQ(storedAlgebra(NEUTRAL).records().size(), 1u);
}

TEST_F(TrainingControl, NeutralSamplingTrainsNeutralAndKeepsTheNewestHour) {
    const unsigned int limit = MentrixDetectionManagerG2::NEUTRAL_SAMPLING_LIMIT;
    set("autoSamplingNeutral", 1);
    const Matrix<double> vector = generator.draw(NEUTRAL, 1);
    int code = 0;
    for (unsigned int i = 0; i < limit + 10; ++i) {
        Matrix<double> stamp(1, 1);
        stamp[0] = i;
        manager.handleNeutralSampling(vector, stamp, true, profile, code);
    }
    EXPECT_EQ(manager.bufferedEpochs(), limit);
    EXPECT_EQ(manager.timeStampBuffer().front()[0], 10.0);
    EXPECT_EQ(code, 0);

    // Ended: the sampled vectors become one more neutral summary.
    set("autoSamplingNeutral", 0);
    manager.handleNeutralSampling(Matrix<double>(), Matrix<double>(), false, profile, code);
    EXPECT_EQ(code, ZE_MENTRIX_NEUTRAL_SAMPLING_COMPLETED);
    const MentrixGaussianAlgebra neutral = storedAlgebra(NEUTRAL);
    ASSERT_EQ(neutral.records().size(), 2u);
    EXPECT_EQ(neutral.records()[1].count[0], static_cast<double>(limit));
    EXPECT_EQ(intAt("trainedActions"), NEUTRAL | PUSH);
}

TEST_F(TrainingControl, AStartDuringSamplingEndsItAndTrainsTheStartedAction) {
    set("trainingAction", PUSH); // chosen before the sampling locked it
    set("autoSamplingNeutral", 1);
    epochs(NEUTRAL, 20);
    ASSERT_EQ(manager.bufferedEpochs(), 20u);

    set("trainingControl", MTX_START);
    const Outcome started = epoch(PUSH);
    // Event 8 of the same epoch is replaced by event 1.
    EXPECT_EQ(started.code, ZE_MENTRIX_TRAINING_STARTED);
    EXPECT_FALSE(manager.isNeutralSampling());
    EXPECT_TRUE(manager.isTrainingInProgress());
    EXPECT_EQ(storedAlgebra(NEUTRAL).records().size(), 2u);
    EXPECT_EQ(intAt("trainingAction"), PUSH);
    EXPECT_EQ(intAt("autoSamplingNeutral"), 0);

    epochs(PUSH, 64);
    set("trainingControl", MTX_ACCEPT);
    EXPECT_EQ(epoch(PUSH).code, ZE_MENTRIX_TRAINING_COMPLETED);
    EXPECT_EQ(storedAlgebra(PUSH).records().size(), 2u);
    EXPECT_EQ(storedAlgebra(NEUTRAL).records().size(), 2u);
}

TEST_F(TrainingControl, TrainRefusesNewEpochsItDoesNotHold) {
    MentrixClassifierG2 classifier;
    EXPECT_FALSE(manager.train(profile, {}, true, classifier));
    EXPECT_TRUE(classifier.isEmpty());
}

} // namespace
