#pragma once
// What the user sees of Mentrix: the class scores of each epoch become the
// current action and its power (smoothed, gated by the activation level and
// held by a display hysteresis), and every accepted training becomes a skill
// value in a three-deep history per action, from which the action ratings
// and the overall rating follow.
//
// One scoring manager belongs to each user's detection manager and is called
// on the engine main thread only, once per epoch; it takes no lock.
//
// Skill history: 3 x 14, one column per action code 1, 2, 4 ... 8192 (column
// i holds code 2^i), the newest value in row 0. Skill counters: 1 x 14, how
// many rows of that column are filled (0 to 3). A negative neutral counter
// switches every rating off.

#include "detection/mentrix/MentrixClassList.h"
#include "model/EngineEventTypes.h"
#include "model/ZuvProfile.h"
#include "model/state/ZuvState.h"
#include "foundation/numeric/FilterTxf.h"
#include "foundation/numeric/Matrix.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Zuvion {

class MentrixScoringManagerG2 {
public:
    static constexpr unsigned int HISTORY_ROWS = 3;
    static constexpr unsigned int ACTION_COLUMNS = 14;
    // Below this power an action that is not on display yet stays hidden.
    static constexpr double DISPLAY_HYSTERESIS = 0.3;
    // Power per epoch that counts as full skill.
    static constexpr double FULL_SKILL_POWER = 0.8;

    MentrixScoringManagerG2();

    // Forgets everything: display latch, history and counters (zeros), ratings,
    // training sums, event memory and the smoothing history.
    void reset();

    // The history and counters stored in the profile. They are outside input:
    // any shape other than 3 x 14 (1 x 14 for the counters) or a non-finite
    // value is refused with a level-3 log, and zeros of the right shape are
    // kept instead.
    void setSkillHistory(const Matrix<double>& history);
    void setSkillCounters(const Matrix<double>& counters);
    const Matrix<double>& skillHistory() const { return m_skillHistory; }
    const Matrix<double>& skillCounters() const { return m_skillCounters; }

    // The lead the best action needs over the second at an activation level
    // (1 most demanding .. 7 none): (3.5 - level) x 0.55 / 7 + 0.275.
    static double thresholdForLevel(int level);

    // One epoch. scores: the detector's column, one row per class of the
    // classifier in class order and one further row that counts as neutral;
    // the empty matrix when the epoch gave none. valid is the epoch's
    // validity, trained whether a classifier exists, code the Mentrix event
    // code of this epoch (ZE_MentrixEvent_t, 0 for none). Writes the Mentrix
    // fields of state and the ratings of the profile.
    void update(const Matrix<double>& scores, bool valid, bool trained, ZuvProfile& profile,
                ZuvStateHandle state, int code);

    // Records the skill of the training that just completed for an action.
    void updateActionSKillHistory(int code);
    // Forgets an action's skills (its training data was erased).
    void clearActionSkillHistory(int code);

    // The rating (0 to 100) of the first `level` of the four actions (level 1
    // to 4), each action's rating into the outputs that are given.
    double calcCurrentLevelSkill(int level, int a1, int a2, int a3, int a4, double* o1 = nullptr,
                                 double* o2 = nullptr, double* o3 = nullptr, double* o4 = nullptr);

    // Stores copies of the history and counters under `skillHistory` and
    // `skillCounters`.
    void saveSkillHistory(ZuvProfile& profile);

    // Inspection for callers and tests.
    double overallSkill() const { return m_overallSkill; }
    double actionSkill(int slot) const { return m_actionSkills[static_cast<size_t>(slot)]; }
    double trueForce() const { return m_trueForce; }
    double falseForce() const { return m_falseForce; }
    uint32_t sampleCount() const { return m_sampleCount; }
    int eventMemory() const { return m_eventMemory; }

private:
    // The action column of a code, or -1.
    int columnOf(int code) const;
    void handleEventMemory(int trainingAction, ZuvProfile& profile);
    void writeRatings(const std::vector<int>& actions, ZuvProfile& profile, ZuvStateHandle state);
    // Smoothing, threshold and hysteresis; answers the action and sets power.
    int scoreEpoch(const Matrix<double>& scores, const std::vector<int>& actions, double threshold,
                   double& power);
    void accountTraining(int trainingAction, int& action, double& power);
    void writeAction(ZuvStateHandle state, int action, double power);

    std::unique_ptr<FilterTxf<double>> m_smoothing;
    bool m_shown = false;
    std::map<int, int> m_actionColumns;
    Matrix<double> m_skillHistory;
    Matrix<double> m_skillCounters;
    double m_overallSkill = 0;
    double m_actionSkills[4] = {};
    int32_t m_previousAction = MTX_NEUTRAL;
    double m_previousPower = 0;
    double m_trueForce = 0;
    double m_falseForce = 0;
    uint32_t m_sampleCount = 0;
    int32_t m_eventMemory = 0;
    // The unknown level last reported, so that the message is not repeated on
    // every epoch while the level stays the same.
    std::optional<int> m_reportedUnknownLevel;
};

} // namespace Zuvion
