#include "detection/mentrix/MentrixClassList.h"
#include "detection/mentrix/MentrixScoringManagerG2.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"
#include "support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

constexpr int PUSH = 2, PULL = 4, LIFT = 8, DROP = 16, LEFT = 32;

Matrix<double> column(const std::vector<double>& values) {
    return Matrix<double>(static_cast<unsigned int>(values.size()), 1, values.data(),
                          static_cast<unsigned int>(values.size()));
}

// Scores of neutral, the given actions and the extra row, with one action
// leading all others by `lead`.
Matrix<double> leading(size_t actions, size_t leader, double lead) {
    std::vector<double> s(actions + 2, 0.1);
    s[leader] = 0.1 + lead;
    return column(s);
}

using ZuvTest::logged;

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class MentrixScoring : public testing::Test {
protected:
    void SetUp() override {
        ZS_Init(&state);
        set("activeActions", PUSH);
        set("activationThreshold", 7); // threshold 0: the power is the lead
        set("trainingAction", MTX_NEUTRAL);
    }

    void set(const std::string& name, int value) {
        profile.set(mentrixParameterKey(name), new ZuvVariant(value));
    }

    void epoch(const Matrix<double>& scores, int code = 0, bool valid = true, bool trained = true) {
        scoring.update(scores, valid, trained, profile, &state, code);
    }
    void epochs(const Matrix<double>& scores, int n) {
        for (int i = 0; i < n; ++i)
            epoch(scores);
    }

    // A training of `action` at constant scores, smoothed to their steady
    // values first: started, `count` counted epochs, succeeded, accepted.
    void train(int action, const Matrix<double>& scores, int count) {
        set("trainingAction", action);
        epochs(scores, 200);
        epoch(scores, ZE_MENTRIX_TRAINING_STARTED);
        epochs(scores, count - 1);
        epoch(scores, ZE_MENTRIX_TRAINING_SUCCEEDED);
        epoch(scores, ZE_MENTRIX_TRAINING_COMPLETED);
    }

    int action() const { return ZS_MentrixGetCurrentAction(&state); }
    float power() const { return ZS_MentrixGetCurrentActionPower(&state); }
    const ZuvVariant* stored(const std::string& name) { return profile.get(mentrixParameterKey(name)); }
    double rating(int code) {
        const ZuvVariant* v = stored("actionRating" + std::to_string(code));
        return v ? v->toDouble() : std::nan("");
    }
    std::vector<unsigned int> packedSkills() const {
        unsigned int a = 0, b = 0, c = 0, d = 0;
        ZS_MentrixGetActionSkills(&state, &a, &b, &c, &d);
        return {a, b, c, d};
    }

    HashTableProfile profile;
    ZuvState state{};
    MentrixScoringManagerG2 scoring;
};

} // namespace

TEST(MentrixClassList, NeutralFirstThenTheActiveBitsInAscendingOrder) {
    const struct {
        bool stored;
        int activeActions;
        std::vector<int> classes;
    } cases[] = {
        {false, 0, {1}},
        {true, 0, {1}},
        {true, PUSH, {1, 2}},
        {true, LEFT | PUSH | LIFT, {1, 2, 8, 32}},
        {true, 1 | PULL, {1, 4}},             // neutral is never listed twice
        {true, 0x7FFF0000 | 8192, {1, 8192}}, // bits beyond 8192 are no class
    };
    for (const auto& c : cases) {
        HashTableProfile profile;
        if (c.stored)
            profile.set(mentrixParameterKey("activeActions"), new ZuvVariant(c.activeActions));
        EXPECT_EQ(activeClassList(profile), c.classes) << c.activeActions;
    }
    EXPECT_EQ(mentrixParameterKey("activeActions"), parameterKey("mentrix-activeActions"));
}

TEST_F(MentrixScoring, ThresholdsOfTheSevenLevels) {
    const double expected[] = {0.4714285714, 0.3928571429, 0.3142857143, 0.2357142857,
                               0.1571428571, 0.0785714286, 0.0};
    for (int level = 1; level <= 7; ++level)
        EXPECT_NEAR(MentrixScoringManagerG2::thresholdForLevel(level), expected[level - 1], 1e-10) << level;
}

TEST_F(MentrixScoring, ActionBelowTheThresholdIsNeutral) {
    // Push leads by 0.45, but its smoothed score stays below 0.4714.
    set("activationThreshold", 1);
    epochs(column({0.0, 0.45, 0.0}), 300);
    EXPECT_EQ(action(), MTX_NEUTRAL);
    EXPECT_EQ(power(), 0.0f);
    EXPECT_EQ(ZS_MentrixIsActive(&state), 1);

    set("activationThreshold", 5); // 0.1571: the same scores pass, scaled to what lies above it
    epoch(column({0.0, 0.45, 0.0}));
    EXPECT_EQ(action(), PUSH);
    EXPECT_NEAR(power(), (0.45 - 0.1571428571) / (1 - 0.1571428571), 1e-6);
}

TEST_F(MentrixScoring, HysteresisHidesAWeakActionUntilItIsStrongOnce) {
    // A steady lead of 0.25 never reaches the display.
    for (int i = 0; i < 200; ++i) {
        epoch(leading(1, 1, 0.25));
        ASSERT_EQ(action(), MTX_NEUTRAL) << i;
        ASSERT_EQ(power(), 0.0f) << i;
    }
    // Rising towards 0.4, it appears at 0.3 or above, never below.
    int shownAt = -1;
    for (int i = 0; i < 200; ++i) {
        epoch(leading(1, 1, 0.4));
        if (action() == PUSH && shownAt < 0) {
            shownAt = i;
            EXPECT_GE(power(), 0.3f);
        }
    }
    ASSERT_GE(shownAt, 1);
    EXPECT_NEAR(power(), 0.4, 1e-6);
    // Once shown, a lead of 0.1 stays visible.
    epochs(leading(1, 1, 0.1), 200);
    EXPECT_EQ(action(), PUSH);
    EXPECT_NEAR(power(), 0.1, 1e-6);
    // Falling behind (power 0) hides it, and 0.25 is suppressed again.
    epochs(leading(1, 1, -0.05), 200);
    EXPECT_EQ(action(), MTX_NEUTRAL);
    epoch(leading(1, 1, 0.25));
    EXPECT_EQ(action(), MTX_NEUTRAL);
    EXPECT_EQ(power(), 0.0f);
}

TEST_F(MentrixScoring, NeutralRowsWinningGiveNeutral) {
    // The extra last row, then the neutral row, lead by far.
    for (const auto& scores : {column({0.1, 0.3, 0.9}), column({0.9, 0.3, 0.1})}) {
        MentrixScoringManagerG2 fresh;
        for (int i = 0; i < 100; ++i)
            fresh.update(scores, true, true, profile, &state, 0);
        EXPECT_EQ(action(), MTX_NEUTRAL);
        EXPECT_EQ(power(), 0.0f);
    }
}

TEST_F(MentrixScoring, EpochsWithoutScoresRepeatTheLastActionWhileValid) {
    epochs(leading(1, 1, 0.5), 200);
    ASSERT_EQ(action(), PUSH);
    const float shown = power();

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Matrix<double> scores;
        bool valid, trained;
        int action;
        float power;
    } cases[] = {
        {Matrix<double>(), true, true, PUSH, shown},
        {column({0.1, nan, 0.1}), true, true, PUSH, shown}, // a NaN column counts as none
        {column({0.1, std::numeric_limits<double>::infinity(), 0.1}), true, true, PUSH, shown},
        {Matrix<double>(), false, true, MTX_NEUTRAL, 0.0f},
        {leading(1, 1, 0.5), true, false, MTX_NEUTRAL, 0.0f}, // no classifier
        {Matrix<double>(), true, true, PUSH, shown},          // the last scored epoch is still remembered
    };
    for (const auto& c : cases) {
        epoch(c.scores, 0, c.valid, c.trained);
        EXPECT_EQ(action(), c.action);
        EXPECT_EQ(power(), c.power);
        EXPECT_EQ(ZS_MentrixIsActive(&state), c.valid ? 1 : 0);
        EXPECT_TRUE(std::isfinite(ZS_MentrixGetCurrentLevelRating(&state)));
    }
}

TEST_F(MentrixScoring, PushTrainingRatesTheShareOfFullPower) {
    // 56 counted epochs at power 0.4: true force 22.4, skill 0.5.
    train(PUSH, leading(1, 1, 0.4 + 1e-6), 56);
    const Matrix<double>* history = stored("skillHistory")->toMatrix();
    const Matrix<double>* counters = stored("skillCounters")->toMatrix();
    ASSERT_TRUE(history && counters);
    EXPECT_NEAR((*history)(0, 1), 0.5, 1e-5);
    EXPECT_EQ((*counters)(0, 1), 1.0);
    EXPECT_EQ((*counters)(0, 0), 0.0);

    epoch(leading(1, 1, 0.4)); // ratings are written on every epoch
    EXPECT_NEAR(rating(PUSH), 0.5, 1e-5);
    EXPECT_NEAR(stored("overallSkillRating")->toDouble(), 0.5, 1e-5);
    EXPECT_NEAR(ZS_MentrixGetCurrentLevelRating(&state), 50.0f, 1e-3f);
    EXPECT_EQ(packedSkills(), (std::vector<unsigned int>{50, 0, 0, 0}));
    EXPECT_EQ(scoring.sampleCount(), 0u);
    EXPECT_EQ(scoring.eventMemory(), 0);
}

TEST_F(MentrixScoring, DuringATrainingOnlyTheTrainedActionIsShown) {
    set("activeActions", PUSH | PULL);
    set("trainingAction", PUSH);
    const Matrix<double> pullLeads = leading(2, 2, 0.4);
    epochs(pullLeads, 200);
    ASSERT_EQ(action(), PULL);
    epoch(pullLeads, ZE_MENTRIX_TRAINING_STARTED);
    epochs(pullLeads, 9);
    EXPECT_EQ(action(), MTX_NEUTRAL);
    EXPECT_EQ(power(), 0.0f);
    EXPECT_EQ(scoring.sampleCount(), 10u);
    EXPECT_NEAR(scoring.falseForce(), 4.0, 1e-6);
    EXPECT_EQ(scoring.trueForce(), 0.0);

    // Waiting for acceptance, even the trained action stays hidden.
    const Matrix<double> pushLeads = leading(2, 1, 0.6);
    epochs(pushLeads, 100);
    epoch(pushLeads, ZE_MENTRIX_TRAINING_SUCCEEDED);
    EXPECT_EQ(action(), MTX_NEUTRAL);
    // Rejection ends the training without a skill value.
    epoch(pushLeads, ZE_MENTRIX_TRAINING_REJECTED);
    EXPECT_EQ(scoring.sampleCount(), 0u);
    EXPECT_EQ(scoring.skillCounters()(0, 1), 0.0);
}

TEST_F(MentrixScoring, AFourthTrainingDropsTheOldestSkill) {
    const double leads[] = {0.4, 0.56, 0.64, 0.72}; // skills 0.5, 0.7, 0.8, 0.9
    for (const double lead : leads)
        train(PUSH, leading(1, 1, lead + 1e-6), 40);
    const Matrix<double>& history = scoring.skillHistory();
    EXPECT_NEAR(history(0, 1), 0.9, 1e-5);
    EXPECT_NEAR(history(1, 1), 0.8, 1e-5);
    EXPECT_NEAR(history(2, 1), 0.7, 1e-5);
    EXPECT_EQ(scoring.skillCounters()(0, 1), 3.0);
    epoch(leading(1, 1, 0.5));
    EXPECT_NEAR(rating(PUSH), 0.8, 1e-5);
}

TEST_F(MentrixScoring, NeutralTrainingRatesOneLessTheWrongPower) {
    // Push keeps showing at 0.4 while neutral is trained: 0.4 false force per epoch.
    train(MTX_NEUTRAL, leading(1, 1, 0.4), 30);
    EXPECT_NEAR(scoring.skillHistory()(0, 0), 1.0 - 12.0 / (30 * 0.8), 1e-5);
    EXPECT_EQ(scoring.skillCounters()(0, 0), 1.0);

    // A neutral training in which neutral wins throughout rates 1.
    MentrixScoringManagerG2 calm;
    set("trainingAction", MTX_NEUTRAL);
    calm.update(column({0.8, 0.1, 0.1}), true, true, profile, &state, ZE_MENTRIX_TRAINING_STARTED);
    for (int i = 0; i < 20; ++i)
        calm.update(column({0.8, 0.1, 0.1}), true, true, profile, &state, 0);
    calm.update(column({0.8, 0.1, 0.1}), true, true, profile, &state, ZE_MENTRIX_TRAINING_COMPLETED);
    EXPECT_EQ(calm.skillHistory()(0, 0), 1.0);
}

TEST_F(MentrixScoring, ErasingAnActionZeroesItsColumnAndRating) {
    set("activeActions", PUSH | PULL);
    train(PUSH, leading(2, 1, 0.4 + 1e-6), 20);
    train(PULL, leading(2, 2, 0.64 + 1e-6), 20);
    epoch(leading(2, 1, 0.5));
    ASSERT_NEAR(rating(PUSH), 0.5, 1e-5);
    ASSERT_EQ(packedSkills(), (std::vector<unsigned int>{50, 80, 0, 0}));

    set("trainingAction", PUSH);
    epoch(leading(2, 1, 0.5), ZE_MENTRIX_TRAINING_DATA_ERASED);
    for (unsigned int r = 0; r < 3; ++r)
        EXPECT_EQ(scoring.skillHistory()(r, 1), 0.0);
    EXPECT_EQ(scoring.skillCounters()(0, 1), 0.0);
    EXPECT_EQ(rating(PUSH), 0.0);
    EXPECT_NEAR(rating(PULL), 0.8, 1e-5);
    EXPECT_EQ(packedSkills(), (std::vector<unsigned int>{0, 80, 0, 0}));
    EXPECT_NEAR(ZS_MentrixGetCurrentLevelRating(&state), 40.0f, 1e-3f);
    EXPECT_EQ((*stored("skillCounters")->toMatrix())(0, 1), 0.0); // saved at once
}

TEST_F(MentrixScoring, MoreThanFourActionsRateTheFirstFourAndLabelEveryRow) {
    set("activeActions", PUSH | PULL | LIFT | DROP | LEFT);
    Matrix<double> history(3, 14), counters(1, 14);
    const double skills[] = {0.8, 0.6, 0.4, 0.2, 1.0}; // columns of 2, 4, 8, 16, 32
    for (unsigned int i = 0; i < 5; ++i) {
        history(0, i + 1) = skills[i];
        counters(0, i + 1) = 1;
    }
    scoring.setSkillHistory(history);
    scoring.setSkillCounters(counters);

    // Seven score rows: neutral, five actions, the extra row; the fifth action leads.
    epochs(leading(5, 5, 0.5), 100);
    EXPECT_EQ(action(), LEFT);
    EXPECT_NEAR(power(), 0.5, 1e-6);
    EXPECT_NEAR(scoring.overallSkill(), 50.0, 1e-9);
    EXPECT_EQ(packedSkills(), (std::vector<unsigned int>{80, 60, 40, 20}));
    EXPECT_NEAR(rating(DROP), 0.2, 1e-9);
    EXPECT_EQ(stored("actionRating32"), nullptr);

    // A score row beyond the class list has no action: it counts as neutral.
    set("activeActions", PUSH);
    epochs(column({0.1, 0.2, 0.9, 0.1}), 100);
    EXPECT_EQ(action(), MTX_NEUTRAL);
}

TEST_F(MentrixScoring, StoredHistoryOfAnotherShapeOrWithNonFiniteValuesIsRefused) {
    Matrix<double> good(3, 14), goodCounters(1, 14);
    good(0, 1) = 0.6;
    goodCounters(0, 1) = 1;
    Matrix<double> withNan = good;
    withNan(2, 5) = std::nan("");
    Matrix<double> countersWithInf = goodCounters;
    countersWithInf(0, 3) = std::numeric_limits<double>::infinity();

    const struct {
        Matrix<double> history, counters;
        bool historyKept, countersKept;
    } cases[] = {
        {good, goodCounters, true, true},
        {Matrix<double>(2, 14), goodCounters, false, true},
        {Matrix<double>(3, 13), Matrix<double>(1, 13), false, false},
        {good, Matrix<double>(14, 1), true, false},
        {withNan, countersWithInf, false, false},
        {Matrix<double>(), Matrix<double>(), false, false},
    };
    for (const auto& c : cases) {
        MentrixScoringManagerG2 s;
        const std::string log = logged([&] {
            s.setSkillHistory(c.history);
            s.setSkillCounters(c.counters);
        });
        ASSERT_EQ(s.skillHistory().rows(), 3u);
        ASSERT_EQ(s.skillHistory().cols(), 14u);
        ASSERT_EQ(s.skillCounters().rows(), 1u);
        ASSERT_EQ(s.skillCounters().cols(), 14u);
        EXPECT_EQ(s.skillHistory()(0, 1), c.historyKept ? 0.6 : 0.0);
        EXPECT_EQ(s.skillCounters()(0, 1), c.countersKept ? 1.0 : 0.0);
        EXPECT_EQ(occurrences(log, " E MentrixScoringManagerG2 : stored skill"),
                  size_t(!c.historyKept) + size_t(!c.countersKept));
        // A refused history still rates and trains without reading past it.
        EXPECT_TRUE(std::isfinite(s.calcCurrentLevelSkill(1, PUSH, 1, 1, 1)));
    }
}

TEST_F(MentrixScoring, LevelSkillAveragesTheFirstActions) {
    Matrix<double> history(3, 14), counters(1, 14);
    history(0, 1) = 0.9, history(1, 1) = 0.6, history(2, 1) = 0.3; // push: (0.9 + 0.6 + 0.3) / 3
    counters(0, 1) = 3;
    history(0, 2) = 0.4; // pull: one value
    counters(0, 2) = 1;
    history(0, 3) = 0.7; // lift: a value but no count reads 0
    scoring.setSkillHistory(history);
    scoring.setSkillCounters(counters);

    double o[4] = {-1, -1, -1, -1};
    const double expected[] = {60.0, 50.0, 100.0 / 3, 25.0};
    for (int level = 1; level <= 4; ++level)
        EXPECT_NEAR(scoring.calcCurrentLevelSkill(level, PUSH, PULL, LIFT, 1, &o[0], &o[1], &o[2], &o[3]),
                    expected[level - 1], 1e-9);
    EXPECT_NEAR(o[0], 60.0, 1e-9);
    EXPECT_NEAR(o[1], 40.0, 1e-9);
    EXPECT_EQ(o[2], 0.0);
    EXPECT_EQ(o[3], 0.0);

    // An unknown action code gives 0 and leaves the outputs alone.
    o[0] = -1;
    EXPECT_EQ(scoring.calcCurrentLevelSkill(2, PUSH, 3, 1, 1, &o[0]), 0.0);
    EXPECT_EQ(o[0], -1.0);

    // A negative neutral counter switches every rating off.
    counters(0, 0) = -1;
    scoring.setSkillCounters(counters);
    EXPECT_EQ(scoring.calcCurrentLevelSkill(2, PUSH, PULL, 1, 1, &o[0], &o[1]), 0.0);
    EXPECT_EQ(o[0], 0.0);
    EXPECT_EQ(o[1], 0.0);
}

TEST_F(MentrixScoring, UnknownLevelIsLoggedOncePerChange) {
    set("activeActions", 0);
    const std::string log = logged([&] {
        epochs(Matrix<double>(), 20); // no active action: level 0 on every epoch
        set("activeActions", PUSH);
        epochs(Matrix<double>(), 5);
        set("activeActions", 0);
        epochs(Matrix<double>(), 5);
    });
    EXPECT_EQ(occurrences(log, "MentrixScoringManagerG2::calcCurrentLevelSkill() : unknown level 0"), 2u);
    EXPECT_EQ(ZS_MentrixGetCurrentLevelRating(&state), 0.0f);
}

TEST_F(MentrixScoring, CompletedTrainingIsLoggedWithItsSums) {
    const std::string log = logged([&] { train(PUSH, leading(1, 1, 0.5), 10); });
    EXPECT_NE(log.find("MentrixScoringManagerG2 : updating action skill for type [2]"), std::string::npos);
    EXPECT_NE(log.find("MentrixScoringManagerG2 : trueForceTime = 5.0000"), std::string::npos) << log;
    EXPECT_NE(log.find("MentrixScoringManagerG2 : updateSampleCount = 10"), std::string::npos);
    EXPECT_NE(log.find("MentrixScoringManagerG2 : action type = 2, power = 0.5"), std::string::npos);
}
