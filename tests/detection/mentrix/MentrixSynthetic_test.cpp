// The Mentrix detection judged on synthetic training sessions whose truth is
// known: each action raises one band on one electrode pair by a few
// decibels inside its segments (push: 8-12 Hz at O1 and O2; pull: 23-26 Hz
// at F3 and F4). The detection runs in a user session and is trained through
// set-parameter requests at the segment starts, as the control panel does.

#include "support/MentrixUser.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Zuvion;
using ZuvTest::MentrixUser;

namespace {

constexpr int NEUTRAL = 1, PUSH = 2, PULL = 4;
constexpr double SEGMENT = Synthetic::TRIAL_SECONDS;
// The feature window (1 s) and the scoring's smoothing (about 1 s) settle.
constexpr double SETTLE_SECONDS = 2.0;

// Push and pull active, as the panel sets them (the mask, then a rebuild).
void activatePushAndPull(MentrixUser& user) {
    ASSERT_EQ(user.request("activeActions", PUSH | PULL), 0);
    ASSERT_EQ(user.request("rebuildSignature", 1), 0);
}

// Trains each segment of the plan's training rounds at its start.
void trainRounds(MentrixUser& user, int rounds) {
    const int order[] = {NEUTRAL, PUSH, PULL};
    for (int i = 0; i < 3 * rounds; ++i) {
        user.playTo(SEGMENT * i);
        const std::vector<int> codes = user.train(order[i % 3]);
        ASSERT_EQ(codes, (std::vector<int>{ZE_MENTRIX_TRAINING_STARTED, ZE_MENTRIX_TRAINING_SUCCEEDED,
                                           ZE_MENTRIX_TRAINING_COMPLETED}))
            << "training " << i;
    }
}

struct Shown {
    int epochs = 0;
    std::map<int, int> actions; // action shown with a power above 0 (neutral otherwise)
};

// What the state record shows on every epoch of a segment once it settled.
Shown watchSegment(MentrixUser& user, double start) {
    user.playTo(start + SETTLE_SECONDS);
    Shown shown;
    while (user.now() < start + SEGMENT - 1e-9 && !user.finished()) {
        user.playTo(user.now() + MentrixUser::EPOCH_SECONDS);
        const int action = ZS_MentrixGetCurrentAction(&user.state());
        const bool powered = ZS_MentrixGetCurrentActionPower(&user.state()) > 0.0f;
        ++shown.epochs;
        ++shown.actions[powered ? action : NEUTRAL];
    }
    return shown;
}

TEST(MentrixSyntheticSession, TrainedPushAndNeutralAreRecognisedOnHeldOutSegments) {
    // The default session of zuv_synth --training 2,4: three rounds of
    // neutral, push and pull, then held-out pull, push and neutral.
    MentrixUser user(Synthetic::generate(Synthetic::trainingSessionPlan({PUSH, PULL})));
    activatePushAndPull(user);
    trainRounds(user, 3);
    EXPECT_EQ(user.stored("trainedActions"), NEUTRAL | PUSH | PULL);
    EXPECT_EQ(user.detection().manager().classifier().classIds(), (std::vector<int>{NEUTRAL, PUSH, PULL}));

    const Shown pull = watchSegment(user, 9 * SEGMENT);
    const Shown push = watchSegment(user, 10 * SEGMENT);
    const Shown neutral = watchSegment(user, 11 * SEGMENT);
    ASSERT_EQ(push.epochs, 64);
    EXPECT_GE(push.actions.at(PUSH), 0.7 * push.epochs);
    EXPECT_GE(neutral.actions.at(NEUTRAL), 0.9 * neutral.epochs);
    // Neither command is taken for the other.
    EXPECT_EQ(push.actions.count(PULL), 0u);
    EXPECT_EQ(pull.actions.count(PUSH), 0u);
    EXPECT_GT(pull.actions.count(PULL), 0u);
}

// The rating push gets from a second training whose segment raises push's
// cells by `decibels` (the first round at the usual +6 dB).
double secondPushRating(double decibels) {
    Synthetic::Plan plan = Synthetic::trainingSessionPlan({PUSH, PULL}, 2);
    // The second round's push segment plays an action code of its own with
    // push's cells at the given strength; the training still trains push.
    constexpr int STAND_IN = 8, SECOND_PUSH_SEGMENT = 4;
    std::map<int, Synthetic::BandDecibels> offsets = Synthetic::trainingOffsets(PUSH);
    for (auto& [electrode, bands] : offsets)
        for (double& band : bands)
            band = band != 0 ? decibels : 0.0;
    plan.actionOffsets[STAND_IN] = offsets;
    plan.mentalSegments[SECOND_PUSH_SEGMENT].action = STAND_IN;

    MentrixUser user(Synthetic::generate(plan));
    activatePushAndPull(user);
    trainRounds(user, 1);
    EXPECT_EQ(user.stored("actionRating2"), 0.0) << "no skill is measured before a signature exists";
    user.playTo(SECOND_PUSH_SEGMENT * SEGMENT);
    EXPECT_EQ(user.train(PUSH).back(), ZE_MENTRIX_TRAINING_COMPLETED);
    return user.stored("actionRating2");
}

TEST(MentrixSyntheticSession, ASecondPushTrainingRatesAClearPushClearlyAboveABarelyDetectedOne) {
    // The first push training counts 0 (no signature yet): two trainings
    // rate at most half of what the second one shows.
    const double clear = secondPushRating(6.0);
    const double barely = secondPushRating(2.0);
    EXPECT_GE(clear, 0.15);
    EXPECT_LE(barely, 0.05);
}

TEST(MentrixSyntheticSession, AnArtefactOutOfBoundsInvalidatesItsEpochsAndNoTrainingCollectsThem) {
    // A strong muscle burst at the temples from 12 s to 15 s, inside push's
    // training segment (10 s to 20 s): its high band lies far above 35 dB.
    Synthetic::Plan plan = Synthetic::trainingSessionPlan({PUSH}, 1);
    plan.events.push_back({Synthetic::EventKind::MuscleBurst, 12.0, 3.0, 1000.0, -1, 0});
    MentrixUser user(Synthetic::generate(plan));
    ASSERT_EQ(user.train(NEUTRAL).back(), ZE_MENTRIX_TRAINING_COMPLETED);
    user.playTo(SEGMENT);

    ASSERT_EQ(user.request("trainingAction", PUSH), 0);
    ASSERT_EQ(user.request("trainingControl", MTX_START), 0);
    const MentrixDetectionManagerG2& manager = user.detection().manager();
    int invalid = 0, validDuringBurst = 0, invalidOutside = 0;
    std::size_t buffered = 0;
    uint32_t meanCount = manager.meanCount();
    std::vector<int> codes;
    while (codes.size() < 2) {
        user.playTo(user.now() + MentrixUser::EPOCH_SECONDS);
        for (const int code : user.takeEvents())
            codes.push_back(code);
        const bool valid = manager.lastEpochValid();
        // The epoch's 1-s window ends now; the burst's edges rise over 0.05 s.
        const bool touchesBurst = user.now() > 12.3 && user.now() - 1.0 < 14.7;
        invalid += valid ? 0 : 1;
        validDuringBurst += valid && touchesBurst ? 1 : 0;
        invalidOutside += !valid && user.now() > 16.2 ? 1 : 0;
        EXPECT_EQ(ZS_MentrixIsActive(&user.state()), valid ? 1 : 0);
        if (!valid) {
            EXPECT_EQ(manager.bufferedEpochs(), buffered) << "at " << user.now();
            EXPECT_EQ(manager.meanCount(), meanCount) << "at " << user.now();
        }
        buffered = manager.bufferedEpochs();
        meanCount = manager.meanCount();
        ASSERT_LT(user.now(), 3 * SEGMENT);
    }
    EXPECT_EQ(codes, (std::vector<int>{ZE_MENTRIX_TRAINING_STARTED, ZE_MENTRIX_TRAINING_SUCCEEDED}));
    EXPECT_GE(invalid, 24); // at least the 3 s of the burst
    EXPECT_EQ(validDuringBurst, 0);
    EXPECT_EQ(invalidOutside, 0);
    // The invalid epochs gave no data time: the training ran into its wall
    // clock limit with fewer than the 56 epochs of a clean one.
    EXPECT_LT(buffered, 56u);
    EXPECT_GE(buffered, 12u);
}

} // namespace
