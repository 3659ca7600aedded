#include "NTFaciorDriver.h"

#include "model/ZuvProfile.h"
#include "engine/session/UserSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using FaciorTest::FaciorDriver;
using FaciorTest::Report;

namespace {

using Events = std::vector<int>;

const std::vector<std::string> TRAINING_KEYS = {"trainingExpression",  "useUniversalSig",
                                                "trainedSigEnabled",   "trainedActions",
                                                "Class_0_sensitivity", "Class_18_sensitivity"};

void expectLocked(FaciorDriver& user, bool locked) {
    for (const std::string& name : TRAINING_KEYS)
        EXPECT_EQ(user.locked(name), locked) << name;
    EXPECT_FALSE(user.locked("trainingControl"));
}

// The training state after a reset: idle, keys free, neutral chosen.
void expectIdle(FaciorDriver& user) {
    expectLocked(user, false);
    EXPECT_EQ(user.storedInt("trainingControl"), FCR_NONE);
    EXPECT_EQ(user.storedInt("trainingExpression"), FACIOR_NEUTRAL);
    EXPECT_EQ(user.manager().collectedRowCount(), 0u);
}

// Starts a run of the expression; the epochs after this count as its data.
void start(FaciorDriver& user, int code) {
    ASSERT_EQ(user.request("trainingExpression", static_cast<float>(code)), 0);
    ASSERT_EQ(user.request("trainingControl", FCR_START), 0);
}

// Recognition of the expression's bursts and of the gaps between them: the
// share of epochs inside the bursts reporting it, and the share of epochs
// in the gaps (from 1 s after a burst to the next) reporting neutral on
// both halves.
struct Recognition {
    double bursts = 0;
    double neutral = 0;
};
Recognition recognition(const std::vector<Report>& reports, int code, int burstCount) {
    Recognition r;
    unsigned gapEpochs = 0, gapNeutral = 0;
    for (int i = 0; i < burstCount; ++i) {
        const double begin = 2.0 + 6.0 * i;
        r.bursts += FaciorTest::hitRate(reports, begin, begin + 3.0, code) / burstCount;
        for (const Report& e : reports)
            if (e.end - 0.5 >= begin + 4.0 && e.end <= begin + 6.0) {
                ++gapEpochs;
                gapNeutral += e.upper == FACIOR_NEUTRAL && e.lower == FACIOR_NEUTRAL ? 1 : 0;
            }
    }
    r.neutral = gapEpochs ? static_cast<double>(gapNeutral) / gapEpochs : 0.0;
    return r;
}

} // namespace

TEST(NTFaciorTraining, NeutralThenSmileSwitchesToTheTrainedSignatureAndEraseFallsBack) {
    // Smile bursts at 2, 8, 14 and 20 s; the gaps are neutral.
    const auto test =
        FaciorTest::epochBlocks(FaciorTest::burstPlan(std::vector<int>(4, FACIOR_SMILE), 26, 611));
    FaciorDriver untrained;
    const Recognition before = recognition(untrained.feed(test), FACIOR_SMILE, 4);

    FaciorDriver user;
    EXPECT_EQ(user.train(FACIOR_NEUTRAL, 12, 601), (Events{1, 2}));
    expectLocked(user, true);
    EXPECT_EQ(user.request("Class_2_sensitivity", 300), 0x303);
    EXPECT_EQ(user.request("trainingControl", FCR_START), 0x302);
    EXPECT_EQ(user.manager().collectedRowCount(), 60u) << "2.625 .. 10.0 s of data";
    EXPECT_EQ(user.request("trainingControl", FCR_ACCEPT), 0);
    user.tick();
    EXPECT_EQ(user.events(), (Events{4})) << "completed although neutral alone builds no model";
    expectIdle(user);
    EXPECT_EQ(user.storedRows(0), 60u);
    EXPECT_EQ(user.storedInt("trainedActions"), FACIOR_NEUTRAL);
    EXPECT_EQ(user.storedInt("trainedSigEnabled"), 0);
    EXPECT_TRUE(user.manager().universalInUse());

    EXPECT_EQ(user.train(FACIOR_SMILE, 12, 602), (Events{1, 2}));
    EXPECT_EQ(user.request("trainingControl", FCR_ACCEPT), 0);
    user.tick();
    EXPECT_EQ(user.events(), (Events{4}));
    expectIdle(user);
    EXPECT_EQ(user.storedRows(2), 60u);
    EXPECT_EQ(user.storedInt("trainedActions"), FACIOR_NEUTRAL | FACIOR_SMILE);
    EXPECT_EQ(user.storedInt("trainedSigEnabled"), 1);
    EXPECT_EQ(user.storedInt("useUniversalSig"), 0) << "saved";
    user.tick();
    ASSERT_FALSE(user.manager().universalInUse());
    EXPECT_EQ(user.manager().currentClassifier().classes, (std::vector<int>{0, 2}));

    const Recognition after = recognition(user.feed(test), FACIOR_SMILE, 4);
    EXPECT_GT(after.bursts, 0.8);
    EXPECT_GT(after.neutral, 0.95);
    std::printf("smile bursts recognised: universal %.3f, trained %.3f; gaps neutral: universal %.3f, "
                "trained %.3f\n",
                before.bursts, after.bursts, before.neutral, after.neutral);

    // Erasing smile leaves neutral alone, which builds no model.
    EXPECT_EQ(user.request("trainingExpression", FACIOR_SMILE), 0);
    EXPECT_EQ(user.request("trainingControl", FCR_ERASE), 0);
    user.tick();
    EXPECT_EQ(user.events(), (Events{5}));
    expectIdle(user);
    EXPECT_EQ(user.storedRows(2), 0u);
    EXPECT_EQ(user.storedRows(0), 60u);
    EXPECT_EQ(user.storedInt("trainedActions"), FACIOR_NEUTRAL);
    EXPECT_EQ(user.storedInt("trainedSigEnabled"), 0);
    EXPECT_EQ(user.storedInt("useUniversalSig"), 1);
    EXPECT_TRUE(user.manager().universalInUse());
}

TEST(NTFaciorTraining, RejectAndResetDiscardTheRun) {
    for (const auto& [control, event] : {std::pair{FCR_REJECT, 6}, std::pair{FCR_RESET, 7}}) {
        FaciorDriver user;
        EXPECT_EQ(user.train(FACIOR_CLENCH, 12, 620), (Events{1, 2}));
        user.tick(3);
        EXPECT_TRUE(user.events().empty()) << "an ended run waits, posting nothing";
        expectLocked(user, true);
        EXPECT_EQ(user.request("trainingControl", static_cast<float>(control)), 0);
        user.tick();
        EXPECT_EQ(user.events(), (Events{event}));
        expectIdle(user);
        EXPECT_EQ(user.storedRows(1), 0u);
    }
}

TEST(NTFaciorTraining, AcceptWithTooFewRowsReportsFailureAndFreesTheKeys) {
    FaciorDriver user;
    user.tick(4);
    start(user, FACIOR_EYEBROW);
    user.tick(32); // 4.0 s of data: rows at 2.625 .. 4.0
    EXPECT_EQ(user.events(), (Events{1}));
    EXPECT_EQ(user.manager().collectedRowCount(), 12u);
    EXPECT_EQ(user.request("trainingControl", FCR_ACCEPT), 0);
    user.tick();
    EXPECT_EQ(user.events(), (Events{3}));
    expectIdle(user);
    EXPECT_EQ(user.storedRows(13), 0u);
    EXPECT_EQ(user.request("Class_13_sensitivity", 400), 0);
}

TEST(NTFaciorTraining, WallClockEndsARunOfSlowData) {
    FaciorDriver user;
    user.tick(4);
    start(user, FACIOR_SMILE);
    user.tick(16); // 2.0 s of data: started, the wall clock runs from here
    EXPECT_EQ(user.events(), (Events{1}));
    user.tick(23);
    EXPECT_EQ(user.manager().collectedRowCount(), 19u);
    user.clock.advanceMs(11499);
    user.tick();
    EXPECT_TRUE(user.events().empty());
    EXPECT_EQ(user.manager().collectedRowCount(), 20u);
    user.clock.advanceMs(1);
    user.emptyBlock(); // the limit ends a run also between epochs
    EXPECT_EQ(user.events(), (Events{2}));
    EXPECT_EQ(user.manager().collectedRowCount(), 20u);
    EXPECT_EQ(user.request("trainingControl", FCR_ACCEPT), 0);
    user.tick();
    EXPECT_EQ(user.events(), (Events{4}));
    EXPECT_EQ(user.storedRows(2), 20u);
}

TEST(NTFaciorTraining, ARunWithoutDataNeverStarts) {
    FaciorDriver user;
    start(user, FACIOR_SMILE);
    for (int i = 0; i < 200; ++i) {
        user.emptyBlock();
        user.clock.advanceMs(100);
    }
    EXPECT_TRUE(user.events().empty());
    expectLocked(user, true);
    EXPECT_EQ(user.storedInt("trainingControl"), FCR_START);
    EXPECT_EQ(user.request("trainingControl", FCR_RESET), 0);
    user.emptyBlock();
    EXPECT_EQ(user.events(), (Events{7}));
    expectIdle(user);
}

TEST(NTFaciorTraining, RowsThatCannotBeTrainedOnCountAsDataOnly) {
    FaciorDriver user;
    user.tick(8);
    start(user, FACIOR_CLENCH);
    // Flat channels: zero powers and variances give non-finite features.
    const Matrix<double> flat(static_cast<unsigned>(FaciorDriver::blockChannels().size()), 16);
    for (int i = 0; i < 4; ++i) // until the epochs hold flat samples only
        user.harness.feed(flat);
    ZuvState& state = user.harness.state();
    state.lowerFaceType = 999;
    state.lowerFacePower = 0.5f;
    for (int i = 4; i < 12 * 8; ++i)
        user.harness.feed(flat);
    EXPECT_EQ(user.events(), (Events{1, 3}));
    EXPECT_EQ(state.lowerFaceType, 999) << "not classified";
    EXPECT_EQ(state.lowerFacePower, 0.5f);
    expectIdle(user);
}

TEST(NTFaciorTraining, EpochsOfAnotherLengthAreNeverCollected) {
    // At 129 Hz an epoch of 64 samples is not half a second.
    ManualClock clock;
    ZuvTest::RecordingEngine engine;
    auto detection = std::make_unique<NTFaciorDetection>(clock);
    NTFaciorDetection* d = detection.get();
    d->setEngine(&engine);
    UserSession session(std::make_unique<HashTableProfile>(), 1, 0, std::move(detection), 129,
                        FaciorDriver::blockChannels(), "");
    d->clearOptimization();
    HashTableProfile& profile = *session.profile();
    profile.set(faciorParameterKey("trainingExpression"), new ZuvVariant(static_cast<float>(FACIOR_SMILE)));
    profile.set(faciorParameterKey("trainingControl"), new ZuvVariant(static_cast<float>(FCR_START)));
    for (auto block : FaciorTest::epochBlocks(FaciorTest::heldPlan(FACIOR_SMILE, 12, 630)).blocks)
        session.process(block);
    EXPECT_EQ(d->manager().collectedRowCount(), 0u);
    std::vector<int> events;
    while (auto e = engine.takeOutput(0))
        events.push_back(e->getFaciorEvent());
    EXPECT_EQ(events, (Events{1, 3}));
}

TEST(NTFaciorTraining, StopEndsARunWithoutAnEventAndFreesTheKeys) {
    FaciorDriver user;
    user.tick(4);
    start(user, FACIOR_FURROW);
    user.tick(30);
    EXPECT_EQ(user.events(), (Events{1}));
    expectLocked(user, true);
    EXPECT_EQ(user.detection->stop(), 0);
    EXPECT_EQ(user.detection->init(), 0); // a profile swap
    EXPECT_TRUE(user.events().empty());
    expectIdle(user);
    EXPECT_EQ(user.request("Class_14_sensitivity", 700), 0);
}

TEST(NTFaciorTraining, EraseKeepsTheStoredModelUntilTheNextSetUp) {
    FaciorDriver user;
    for (const auto& [code, seed] :
         {std::pair{FACIOR_NEUTRAL, 640}, std::pair{FACIOR_SMILE, 641}, std::pair{FACIOR_CLENCH, 642}}) {
        user.train(code, 11, static_cast<uint64_t>(seed));
        ASSERT_EQ(user.request("trainingControl", FCR_ACCEPT), 0);
        user.tick();
        EXPECT_EQ(user.events(), (Events{4}));
    }
    user.tick();
    ASSERT_EQ(user.manager().currentClassifier().classes, (std::vector<int>{0, 1, 2}));

    EXPECT_EQ(user.request("useUniversalSig", 1), 0);
    user.tick();
    ASSERT_TRUE(user.manager().universalInUse());
    EXPECT_EQ(user.request("trainingExpression", FACIOR_CLENCH), 0);
    EXPECT_EQ(user.request("trainingControl", FCR_ERASE), 0);
    user.tick();
    EXPECT_EQ(user.events(), (Events{5}));
    EXPECT_TRUE(user.manager().universalInUse()) << "the rebuild succeeded; the choice stays";
    EXPECT_EQ(user.storedInt("trainedActions"), FACIOR_NEUTRAL | FACIOR_SMILE);
    EXPECT_EQ(user.storedInt("trainedSigEnabled"), 1);

    EXPECT_EQ(user.request("useUniversalSig", 0), 0);
    user.tick();
    ASSERT_FALSE(user.manager().universalInUse());
    EXPECT_EQ(user.manager().currentClassifier().classes, (std::vector<int>{0, 1, 2})) << "the stored model";

    // The next set-up brings the stored model in line with the stored rows.
    user.detection->stop();
    user.detection->init();
    EXPECT_EQ(user.manager().currentClassifier().classes, (std::vector<int>{0, 2}));
    NTFaciorClassifier saved;
    ASSERT_TRUE(saved.load(user.harness.profile()));
    EXPECT_EQ(saved.classes, (std::vector<int>{0, 2}));
}
