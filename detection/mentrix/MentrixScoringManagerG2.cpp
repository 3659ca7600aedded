#include "detection/mentrix/MentrixScoringManagerG2.h"

#include "foundation/Log.h"
#include "foundation/numeric/ReshapingTransforms.h"
#include "foundation/numeric/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Zuvion {

namespace {

constexpr double SMOOTHING_B[2] = {0.2, 0.0};
constexpr double SMOOTHING_A[2] = {1.0, -0.8};
constexpr unsigned int RATED_ACTIONS = 4;
constexpr double FULL_HISTORY = 3.0;

// The profile keys the scoring writes, hashed once.
const std::string& ratingKey(int column) {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int c = 0; c < MENTRIX_ACTION_CODES; ++c)
            k.push_back(mentrixParameterKey("actionRating" + std::to_string(1 << c)));
        return k;
    }();
    return keys[static_cast<size_t>(column)];
}

const std::string& overallRatingKey() {
    static const std::string key = mentrixParameterKey("overallSkillRating");
    return key;
}

// Scores the epoch can be judged by: one finite column. Anything else counts
// as an epoch without scores, so that no NaN reaches the state or profile.
bool usableScores(const Matrix<double>& scores) {
    if (scores.isEmpty())
        return false;
    if (scores.cols() != 1 || !allFinite(scores)) {
        logMessage(LOG_DEBUG,
                   "MentrixScoringManagerG2 : ignoring a %u x %u score matrix that is not one "
                   "finite column",
                   scores.rows(), scores.cols());
        return false;
    }
    return true;
}

} // namespace

MentrixScoringManagerG2::MentrixScoringManagerG2() {
    reset();
}

void MentrixScoringManagerG2::reset() {
    m_shown = false;
    m_skillHistory = Matrix<double>(HISTORY_ROWS, ACTION_COLUMNS);
    m_skillCounters = Matrix<double>(1, ACTION_COLUMNS);
    m_overallSkill = 0;
    std::fill(std::begin(m_actionSkills), std::end(m_actionSkills), 0.0);
    m_previousAction = MTX_NEUTRAL;
    m_previousPower = 0;
    m_trueForce = 0;
    m_falseForce = 0;
    m_sampleCount = 0;
    m_eventMemory = 0;
    m_reportedUnknownLevel.reset();
    m_actionColumns.clear();
    for (int c = 0; c < MENTRIX_ACTION_CODES; ++c)
        m_actionColumns[1 << c] = c;
    m_smoothing = std::make_unique<FilterTxf<double>>(1, SMOOTHING_B, SMOOTHING_A);
}

void MentrixScoringManagerG2::setSkillHistory(const Matrix<double>& history) {
    if (history.rows() != HISTORY_ROWS || history.cols() != ACTION_COLUMNS || !allFinite(history)) {
        logMessage(LOG_ERROR,
                   "MentrixScoringManagerG2 : stored skill history is not 3 x 14 finite values (%u x %u); "
                   "starting from zeros",
                   history.rows(), history.cols());
        m_skillHistory = Matrix<double>(HISTORY_ROWS, ACTION_COLUMNS);
        return;
    }
    m_skillHistory = history;
}

void MentrixScoringManagerG2::setSkillCounters(const Matrix<double>& counters) {
    if (counters.rows() != 1 || counters.cols() != ACTION_COLUMNS || !allFinite(counters)) {
        logMessage(LOG_ERROR,
                   "MentrixScoringManagerG2 : stored skill counters are not 1 x 14 finite values (%u x %u); "
                   "starting from zeros",
                   counters.rows(), counters.cols());
        m_skillCounters = Matrix<double>(1, ACTION_COLUMNS);
        return;
    }
    m_skillCounters = counters;
}

double MentrixScoringManagerG2::thresholdForLevel(int level) {
    return (3.5 - level) * 0.55 / 7.0 + 0.275;
}

int MentrixScoringManagerG2::columnOf(int code) const {
    const auto found = m_actionColumns.find(code);
    return found == m_actionColumns.end() ? -1 : found->second;
}

void MentrixScoringManagerG2::update(const Matrix<double>& scores, bool valid, bool trained,
                                     ZuvProfile& profile, ZuvStateHandle state, int code) {
    std::vector<int> actions = activeClassList(profile);
    actions.erase(actions.begin());
    static const std::string trainingActionKey = mentrixParameterKey("trainingAction");
    static const std::string thresholdKey = mentrixParameterKey("activationThreshold");
    const int trainingAction = mentrixIntAtKey(profile, trainingActionKey, MTX_NEUTRAL);
    const double threshold = thresholdForLevel(mentrixIntAtKey(profile, thresholdKey, 4));

    if (code != 0 && code != m_eventMemory)
        m_eventMemory = code;
    handleEventMemory(trainingAction, profile);
    writeRatings(actions, profile, state);
    ZS_MentrixSetActive(state, valid ? 1 : 0);

    if (!trained) {
        ZS_MentrixSetCurrentAction(state, MTX_NEUTRAL);
        ZS_MentrixSetCurrentActionPower(state, 0.0f);
        return;
    }
    if (!usableScores(scores)) {
        ZS_MentrixSetCurrentAction(state, valid ? m_previousAction : MTX_NEUTRAL);
        ZS_MentrixSetCurrentActionPower(state, valid ? static_cast<float>(m_previousPower) : 0.0f);
        return;
    }
    double power = 0;
    int action = scoreEpoch(scores, actions, threshold, power);
    accountTraining(trainingAction, action, power);
    writeAction(state, action, power);
}

void MentrixScoringManagerG2::handleEventMemory(int trainingAction, ZuvProfile& profile) {
    switch (m_eventMemory) {
    case ZE_MENTRIX_TRAINING_STARTED:
        break;
    case ZE_MENTRIX_TRAINING_SUCCEEDED:
        m_previousAction = MTX_NEUTRAL;
        m_previousPower = 0;
        break;
    case ZE_MENTRIX_TRAINING_COMPLETED:
        logMessage(LOG_DEBUG, "%s [%d]\n", "MentrixScoringManagerG2 : updating action skill for type",
                   trainingAction);
        logMessage(LOG_DEBUG, "%s = %f\n", "MentrixScoringManagerG2 : trueForceTime", m_trueForce);
        logMessage(LOG_DEBUG, "%s = %f\n", "MentrixScoringManagerG2 : falseForceTime", m_falseForce);
        logMessage(LOG_DEBUG, "%s = %d\n", "MentrixScoringManagerG2 : updateSampleCount",
                   static_cast<int>(m_sampleCount));
        updateActionSKillHistory(trainingAction);
        m_sampleCount = 0;
        m_trueForce = 0;
        m_falseForce = 0;
        saveSkillHistory(profile);
        m_eventMemory = 0;
        break;
    case ZE_MENTRIX_TRAINING_DATA_ERASED:
        logMessage(LOG_DEBUG, "%s [%d]\n", "MentrixScoringManagerG2 : clearing action skill for type",
                   trainingAction);
        clearActionSkillHistory(trainingAction);
        saveSkillHistory(profile);
        m_eventMemory = 0;
        break;
    case ZE_MENTRIX_NO_EVENT:
    case ZE_MENTRIX_TRAINING_FAILED:
    case ZE_MENTRIX_TRAINING_REJECTED:
    case ZE_MENTRIX_TRAINING_RESET:
    case ZE_MENTRIX_NEUTRAL_SAMPLING_COMPLETED:
    case ZE_MENTRIX_SIGNATURE_UPDATED:
        m_sampleCount = 0;
        m_trueForce = 0;
        m_falseForce = 0;
        break;
    default:
        break;
    }
}

void MentrixScoringManagerG2::writeRatings(const std::vector<int>& actions, ZuvProfile& profile,
                                           ZuvStateHandle state) {
    // Four slots are rated; with more active actions the rest go unrated and
    // the overall rating is that of the first four.
    const size_t rated = std::min<size_t>(actions.size(), RATED_ACTIONS);
    int slots[RATED_ACTIONS] = {MTX_NEUTRAL, MTX_NEUTRAL, MTX_NEUTRAL, MTX_NEUTRAL};
    for (size_t i = 0; i < rated; ++i)
        slots[i] = actions[i];

    m_overallSkill =
        calcCurrentLevelSkill(static_cast<int>(rated), slots[0], slots[1], slots[2], slots[3],
                              &m_actionSkills[0], &m_actionSkills[1], &m_actionSkills[2], &m_actionSkills[3]);
    ZS_MentrixSetCurrentLevelRating(state, static_cast<float>(m_overallSkill));
    ZS_MentrixSetActionSkills(state, static_cast<int>(m_actionSkills[0]), static_cast<int>(m_actionSkills[1]),
                              static_cast<int>(m_actionSkills[2]), static_cast<int>(m_actionSkills[3]));
    profile.set(overallRatingKey(), new ZuvVariant(m_overallSkill / 100.0));
    for (size_t i = 0; i < rated; ++i)
        profile.set(ratingKey(columnOf(actions[i])), new ZuvVariant(m_actionSkills[i] / 100.0));
}

int MentrixScoringManagerG2::scoreEpoch(const Matrix<double>& scores, const std::vector<int>& actions,
                                        double threshold, double& power) {
    const unsigned int rows = scores.rows();
    const Matrix<double> smoothed = m_smoothing->apply(scores);

    // Row 0 is neutral, the last row counts as neutral too; the rows between
    // are the active actions in class order. A row beyond the class list has
    // no action and counts as neutral.
    double top = -std::numeric_limits<double>::infinity();
    for (unsigned int r = 1; r + 1 < rows; ++r)
        top = std::max(top, smoothed(r, 0));

    int action = MTX_NEUTRAL;
    power = 0;
    if (threshold <= top) {
        Matrix<double> labelled(rows, 2);
        for (unsigned int r = 0; r < rows; ++r) {
            const bool actionRow = r >= 1 && r + 1 < rows && r - 1 < actions.size();
            labelled(r, 0) = smoothed(r, 0);
            labelled(r, 1) = actionRow ? actions[r - 1] : MTX_NEUTRAL;
        }
        const Matrix<double> sorted = SortingTxf<double>(0, 0, 1).apply(labelled);
        action = static_cast<int>(sorted(0, 1));
        const double lead = action == MTX_NEUTRAL ? 0.0 : sorted(0, 0) - sorted(1, 0);
        power = std::clamp((lead - threshold) / (1.0 - threshold), 0.0, 1.0);
    }

    // Hysteresis: a weak action must first reach the display level; once shown,
    // it stays until its power drops to 0.
    if (power == 0.0)
        m_shown = false;
    else if (!m_shown && power < DISPLAY_HYSTERESIS)
        power = 0;
    else if (!m_shown)
        m_shown = true;
    if (power == 0.0)
        action = MTX_NEUTRAL;
    return action;
}

void MentrixScoringManagerG2::accountTraining(int trainingAction, int& action, double& power) {
    if (m_eventMemory == ZE_MENTRIX_TRAINING_STARTED) {
        ++m_sampleCount;
        if (trainingAction == MTX_NEUTRAL) {
            if (action == MTX_NEUTRAL)
                m_trueForce += 1.0 - power;
            else
                m_falseForce += power;
        } else if (action == trainingAction) {
            m_trueForce += power;
        } else if (action != MTX_NEUTRAL) {
            m_falseForce += power;
        }
        // During a training only the trained action is displayed.
        if (action != trainingAction) {
            action = MTX_NEUTRAL;
            power = 0;
            m_shown = false;
        }
    } else if (m_eventMemory == ZE_MENTRIX_TRAINING_SUCCEEDED) {
        action = MTX_NEUTRAL;
        power = 0;
        m_shown = false;
    }
}

void MentrixScoringManagerG2::writeAction(ZuvStateHandle state, int action, double power) {
    ZS_MentrixSetCurrentAction(state, action);
    ZS_MentrixSetCurrentActionPower(state, static_cast<float>(power));
    m_previousAction = action;
    m_previousPower = power;
    if (action != MTX_NEUTRAL)
        logMessage(LOG_DEBUG, "%s%d%s%f", "MentrixScoringManagerG2 : action type = ", action,
                   ", power = ", power);
}

void MentrixScoringManagerG2::updateActionSKillHistory(int code) {
    try {
        if (m_skillCounters.cols() != m_skillHistory.cols()) {
            logMessage(LOG_ERROR, "MentrixScoringManagerG2 : skill history size and counter size mismatch");
            return;
        }
        const int column = columnOf(code);
        if (column < 0) {
            logMessage(LOG_ERROR, "%s%d",
                       "MentrixScoringManagerG2 : update action type out of range: ", code);
            return;
        }
        const auto c = static_cast<unsigned int>(column);
        if (m_skillCounters(0, c) >= 0) {
            for (unsigned int r = m_skillHistory.rows() - 1; r > 0; --r)
                m_skillHistory(r, c) = m_skillHistory(r - 1, c);
            double skill = 0;
            if (m_sampleCount > 0) {
                const double full = m_sampleCount * FULL_SKILL_POWER;
                skill = code == MTX_NEUTRAL ? 1.0 - m_falseForce / full : m_trueForce / full;
                skill = std::clamp(skill, 0.0, 1.0);
            }
            m_skillHistory(0, c) = skill;
        }
        m_skillCounters(0, c) = std::min(m_skillCounters(0, c) + 1.0, FULL_HISTORY);
    } catch (const MatrixError& e) {
        logException(e, "MentrixScoringManagerG2::updateActionSKillHistory");
    }
}

void MentrixScoringManagerG2::clearActionSkillHistory(int code) {
    try {
        const int column = columnOf(code);
        if (column < 0) {
            logMessage(LOG_ERROR, "%s%d", "MentrixScoringManagerG2 : clear action type out of range: ", code);
            return;
        }
        const auto c = static_cast<unsigned int>(column);
        for (unsigned int r = 0; r < m_skillHistory.rows(); ++r)
            m_skillHistory(r, c) = 0;
        m_skillCounters(0, c) = 0;
    } catch (const MatrixError& e) {
        logException(e, "MentrixScoringManagerG2::clearActionSkillHistory");
    }
}

double MentrixScoringManagerG2::calcCurrentLevelSkill(int level, int a1, int a2, int a3, int a4, double* o1,
                                                      double* o2, double* o3, double* o4) {
    try {
        if (m_skillCounters.cols() != m_skillHistory.cols()) {
            logMessage(LOG_ERROR, "MentrixScoringManagerG2::calcCurrentLevelSkill() : skill history size and "
                                  "counter size mismatch");
            return 0;
        }
        const int codes[RATED_ACTIONS] = {a1, a2, a3, a4};
        double skills[RATED_ACTIONS] = {};
        for (unsigned int i = 0; i < RATED_ACTIONS; ++i) {
            const int column = columnOf(codes[i]);
            if (column < 0) {
                logMessage(LOG_ERROR,
                           "MentrixScoringManager::calcCurrentLevelSkill() : action type out of range: ");
                return 0;
            }
            const auto c = static_cast<unsigned int>(column);
            double sum = 0;
            for (unsigned int r = 0; r < m_skillHistory.rows(); ++r)
                sum += m_skillHistory(r, c);
            const double count = m_skillCounters(0, c);
            skills[i] = count > 0 ? sum / count : 0.0;
        }

        double result = 0;
        if (m_skillCounters(0, static_cast<unsigned int>(columnOf(MTX_NEUTRAL))) < 0) {
            std::fill(std::begin(skills), std::end(skills), 0.0);
        } else if (level >= 1 && level <= static_cast<int>(RATED_ACTIONS)) {
            for (int i = 0; i < level; ++i)
                result += skills[i];
            result /= level;
            m_reportedUnknownLevel.reset();
        } else if (m_reportedUnknownLevel != level) {
            // Logged once per change: with no active action this level holds
            // for every epoch.
            logMessage(LOG_ERROR, "%s%d", "MentrixScoringManagerG2::calcCurrentLevelSkill() : unknown level ",
                       level);
            m_reportedUnknownLevel = level;
        }
        result = std::clamp(result, 0.0, 1.0) * 100.0;

        double* outputs[RATED_ACTIONS] = {o1, o2, o3, o4};
        for (unsigned int i = 0; i < RATED_ACTIONS; ++i)
            if (outputs[i])
                *outputs[i] = skills[i] * 100.0;
        return result;
    } catch (const MatrixError& e) {
        logException(e, "MentrixScoringManagerG2::calcCurrentLevelSkill");
        return 0;
    }
}

void MentrixScoringManagerG2::saveSkillHistory(ZuvProfile& profile) {
    static const std::string historyKey = mentrixParameterKey("skillHistory");
    static const std::string countersKey = mentrixParameterKey("skillCounters");
    profile.set(historyKey, new ZuvVariant(m_skillHistory));
    profile.set(countersKey, new ZuvVariant(m_skillCounters));
}

} // namespace Zuvion
