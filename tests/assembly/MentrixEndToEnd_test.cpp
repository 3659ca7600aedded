// Mental commands end to end: a synthetic training session played through
// the engine as ZE_EngineConnect assembles it (the detection chain of the
// build's hardware), paced by a manual clock, with the training commands sent
// as the set-parameter requests of the ZE_Mentrix functions at the segment
// starts; then the trained profile carried into a second engine.

#include "detection/mentrix/MentrixDetectionManagerG2.h"
#include "model/ProfileManager.h"
#include "foundation/ParameterKey.h"
#include "support/PacedEngine.h"
#include "support/TempDir.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

constexpr int NEUTRAL = 1, PUSH = 2, PULL = 4;
constexpr double SEGMENT = Synthetic::TRIAL_SECONDS;
constexpr double EPOCH = 0.125;

// Neutral, push and pull trained twice over, then held-out pull, push and
// neutral, played twice (60 s to 90 s and 90 s to 120 s), and a second more
// so that the user is still there at 120 s.
Synthetic::Plan sessionPlan() {
    Synthetic::Plan plan = Synthetic::trainingSessionPlan({PUSH, PULL}, 2);
    for (const int action : {PULL, PUSH, NEUTRAL}) {
        plan.mentalSegments.push_back({plan.seconds, SEGMENT, action});
        plan.seconds += SEGMENT;
    }
    plan.seconds += 1.0;
    return plan;
}

struct Shown {
    double time;
    int action;
    float power;
};

// The Mentrix block of every step's latest state record.
std::vector<Shown> shownOf(const ZuvTest::PacedEngine& engine) {
    std::vector<Shown> shown;
    for (const ZuvTest::PacedEngine::Step& s : engine.steps)
        shown.push_back({s.time, s.state.actionLabel, s.state.actionPower});
    return shown;
}

int mentrix(ZuvTest::PacedEngine& engine, const char* name, double value) {
    return engine.set("mentrix", name, value);
}

std::vector<int> train(ZuvTest::PacedEngine& engine, int action) {
    return engine.train("mentrix", "trainingAction", action, EPOCH);
}

// The stored classifier of profile bytes.
std::string storedClassifier(const std::string& bytes) {
    BoostProfileManager manager;
    HashTableProfile* profile = nullptr;
    if (manager.createProfileFromStr(bytes, &profile) != 0)
        return "";
    std::unique_ptr<HashTableProfile> owned(profile);
    const ZuvVariant* value = owned->get(parameterKey("mentrix-classifier"));
    return value && value->toString() ? *value->toString() : "";
}

std::vector<Shown> between(const std::vector<Shown>& shown, double from, double to) {
    std::vector<Shown> out;
    for (const Shown& s : shown)
        if (s.time > from + 1e-9 && s.time <= to + 1e-9)
            out.push_back(s);
    return out;
}

TEST(MentrixEndToEnd, TrainedCommandsReachTheStateRecordsAndTravelWithTheProfile) {
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    const std::string file = dir.file("session.csv");
    Synthetic::writeRecording(Synthetic::generate(sessionPlan()), file);

    ZuvTest::PacedEngine first(file);
    // ZE_MentrixSetActiveActions: the mask, then a rebuild.
    ASSERT_EQ(mentrix(first, "activeActions", PUSH | PULL), 0);
    ASSERT_EQ(mentrix(first, "rebuildSignature", 1), 0);
    const std::vector<int> trained = {ZE_MENTRIX_TRAINING_STARTED, ZE_MENTRIX_TRAINING_SUCCEEDED,
                                      ZE_MENTRIX_TRAINING_COMPLETED};
    const int firstRound[] = {NEUTRAL, PUSH, PULL};
    for (int i = 0; i < 3; ++i) {
        first.playTo(i * SEGMENT);
        EXPECT_EQ(train(first, firstRound[i]), trained) << "training " << i;
    }
    EXPECT_EQ(first.get("mentrix", "trainedActions"), NEUTRAL | PUSH | PULL);
    EXPECT_EQ(first.get("mentrix", "actionRating2"), 0.0) << "no skill is measured before a signature exists";
    // While a training runs, the active actions are locked.
    first.playTo(4 * SEGMENT);
    EXPECT_EQ(mentrix(first, "trainingControl", MTX_START), 0);
    first.playTo(first.now() + EPOCH);
    EXPECT_EQ(mentrix(first, "activeActions", PUSH), 0x303);
    EXPECT_EQ(mentrix(first, "trainingControl", MTX_RESET), 0);
    first.playTo(first.now() + EPOCH);
    EXPECT_EQ(first.takeMentrixEvents(),
              (std::vector<int>{ZE_MENTRIX_TRAINING_STARTED, ZE_MENTRIX_TRAINING_RESET}));

    // The second push training, measured against the signature.
    first.playTo(4 * SEGMENT + 0.25);
    EXPECT_EQ(train(first, PUSH), trained);
    const double pushRating = first.get("mentrix", "actionRating2");
    EXPECT_GT(pushRating, 0.0);
    first.playTo(6 * SEGMENT);
    const std::string bytes = first.profileBytes();
    ASSERT_FALSE(bytes.empty());

    // Held-out push shows push with its power (most of the time: how often
    // is judged on the detection alone).
    first.playTo(9 * SEGMENT);
    const std::vector<Shown> push = between(shownOf(first), 7 * SEGMENT + 2.0, 8 * SEGMENT);
    int pushShown = 0;
    for (const Shown& s : push)
        pushShown += s.action == PUSH && s.power > 0.0f ? 1 : 0;
    EXPECT_GT(pushShown, static_cast<int>(push.size()) / 2);
    for (const Shown& s : between(shownOf(first), 8 * SEGMENT + 2.0, 9 * SEGMENT))
        EXPECT_NE(s.action, PULL) << s.time;

    // The profile set again on the first engine, and loaded into a second
    // engine that played the same recording untrained.
    ASSERT_EQ(first.setProfileBytes(bytes), 0);
    const char* const kept[] = {"trainedActions", "activeActions", "actionRating2", "actionRating4",
                                "overallSkillRating"};
    std::vector<double> firstValues;
    for (const char* name : kept)
        firstValues.push_back(first.get("mentrix", name));
    EXPECT_EQ(firstValues[0], NEUTRAL | PUSH | PULL);
    EXPECT_EQ(firstValues[2], pushRating);
    first.playTo(12 * SEGMENT);

    ZuvTest::PacedEngine second(file);
    second.playTo(9 * SEGMENT, 1.0);
    EXPECT_EQ(second.get("mentrix", "trainedActions"), 0);
    ASSERT_EQ(second.setProfileBytes(bytes), 0);
    for (size_t i = 0; i < firstValues.size(); ++i)
        EXPECT_EQ(second.get("mentrix", kept[i]), firstValues[i]) << kept[i];
    EXPECT_EQ(storedClassifier(second.profileBytes()), storedClassifier(bytes));
    EXPECT_FALSE(storedClassifier(bytes).empty());
    second.playTo(12 * SEGMENT);

    const std::vector<Shown> a = between(shownOf(first), 9 * SEGMENT, 12 * SEGMENT);
    const std::vector<Shown> b = between(shownOf(second), 9 * SEGMENT, 12 * SEGMENT);
    ASSERT_EQ(a.size(), b.size());
    int pushes = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].time, b[i].time);
        EXPECT_EQ(a[i].action, b[i].action) << a[i].time;
        EXPECT_EQ(a[i].power, b[i].power) << a[i].time;
        pushes += a[i].action == PUSH ? 1 : 0;
    }
    EXPECT_GT(pushes, 0) << "the replayed held-out part shows push again";
}

} // namespace
