#include "detection/mentrix/MentrixParameters.h"

#include "detection/mentrix/MentrixClassList.h"
#include "model/ZuvProfile.h"
#include "foundation/ParameterKey.h"

#include <limits>
#include <memory>

namespace Zuvion {

namespace {

using Type = ZuvVariant::Type;

constexpr double INT_LOW = std::numeric_limits<int>::min();
constexpr double INT_HIGH = std::numeric_limits<int>::max();
constexpr double ANY_LOW = std::numeric_limits<double>::lowest();
constexpr double ANY_HIGH = std::numeric_limits<double>::max();
// Neutral and every action bit.
constexpr double ALL_ACTIONS = (1 << MENTRIX_ACTION_CODES) - 1;

DetectionParameter number(const char* name, double value, double low, double high, Type type) {
    return DetectionParameter(std::string("mentrix-") + name, value, low, high, type);
}

} // namespace

MentrixParameters::MentrixParameters()
    // The version is the float 2.2475 widened, as it has always been stored.
    : version(number("version", static_cast<double>(2.2475f), -1e9, 1e9, Type::Double)),
      featureWindowInSec(number("featureWindowInSec", 1.0, 0.0, 10.0, Type::Double)),
      featureStepInSec(number("featureStepInSec", 0.125, 0.0, 1.0, Type::Double)),
      cellFeatures(number("cellFeatures", 1, INT_LOW, INT_HIGH, Type::Int)),
      activeActions(number("activeActions", 2, 0, ALL_ACTIONS, Type::Int)),
      maxActiveActions(number("maxActiveActions", 4, 0, MENTRIX_ACTION_CODES - 1, Type::Int)),
      activationThreshold(number("activationThreshold", 4, 1, 7, Type::Int)),
      actionThreshold{
          number("action1Threshold", 5, 1, 10, Type::Int), number("action2Threshold", 5, 1, 10, Type::Int),
          number("action3Threshold", 5, 1, 10, Type::Int), number("action4Threshold", 5, 1, 10, Type::Int)},
      qualityWeight(number("qualityWeight", 0.5, ANY_LOW, ANY_HIGH, Type::Double)),
      detectorParameter(number("detectorParameter", 0.01, 0.0, 1.0, Type::Double)),
      maxErrorSetChannels(number("maxErrorSetChannels", 4, 0, INT_HIGH, Type::Int)),
      enableErrorSetClassifiers(number("enableErrorSetClassifiers", 0, INT_LOW, INT_HIGH, Type::Int)),
      maxErrorSetClassifiers(number("maxErrorSetClassifiers", 20, 0, INT_HIGH, Type::Int)),
      enableCachedClassifiers(number("enableCachedClassifiers", 1, INT_LOW, INT_HIGH, Type::Int)),
      maxCachedClassifiers(number("maxCachedClassifiers", 20, 0, INT_HIGH, Type::Int)),
      rebuildSignature(number("rebuildSignature", 0, INT_LOW, INT_HIGH, Type::Int)),
      // A training of no epochs would reset the classifier for nothing.
      minTrainingEpochs(number("minTrainingEpochs", 12, 1, INT_HIGH, Type::Int)),
      // Dropping the oldest entry needs room for one.
      maxTrainingEpochs(number("maxTrainingEpochs", 100, 1, MAX_BUFFERED_EPOCHS, Type::Int)),
      maxTrainingRecords(number("maxTrainingRecords", 10, 0, INT_HIGH, Type::Int)),
      trainingAction(number("trainingAction", MTX_NEUTRAL, INT_LOW, INT_HIGH, Type::Int)),
      trainingControl(number("trainingControl", 0, INT_LOW, INT_HIGH, Type::Int)),
      trainingStartInSec(number("trainingStartInSec", 1.0, 0.0, ANY_HIGH, Type::Double)),
      trainingTimeInSec(number("trainingTimeInSec", 8.0, 0.0, ANY_HIGH, Type::Double)),
      autoSamplingNeutral(number("autoSamplingNeutral", 0, INT_LOW, INT_HIGH, Type::Int)),
      trainedActions(number("trainedActions", 0, 0, ALL_ACTIONS, Type::Int)),
      overallSkillRating(number("overallSkillRating", 0.0, ANY_LOW, ANY_HIGH, Type::Double)) {
    for (int bit = 0; bit < MENTRIX_ACTION_CODES; ++bit)
        actionRatings.push_back(number(("actionRating" + std::to_string(1 << bit)).c_str(), 0.0, ANY_LOW,
                                       ANY_HIGH, Type::Double));
}

std::vector<const DetectionParameter*> MentrixParameters::all() const {
    std::vector<const DetectionParameter*> out = {&version,
                                                  &featureWindowInSec,
                                                  &featureStepInSec,
                                                  &cellFeatures,
                                                  &activeActions,
                                                  &maxActiveActions,
                                                  &activationThreshold,
                                                  &actionThreshold[0],
                                                  &actionThreshold[1],
                                                  &actionThreshold[2],
                                                  &actionThreshold[3],
                                                  &qualityWeight,
                                                  &detectorParameter,
                                                  &maxErrorSetChannels,
                                                  &enableErrorSetClassifiers,
                                                  &maxErrorSetClassifiers,
                                                  &enableCachedClassifiers,
                                                  &maxCachedClassifiers,
                                                  &rebuildSignature,
                                                  &minTrainingEpochs,
                                                  &maxTrainingEpochs,
                                                  &maxTrainingRecords,
                                                  &trainingAction,
                                                  &trainingControl,
                                                  &trainingStartInSec,
                                                  &trainingTimeInSec,
                                                  &autoSamplingNeutral,
                                                  &trainedActions,
                                                  &overallSkillRating};
    for (const DetectionParameter& rating : actionRatings)
        out.push_back(&rating);
    return out;
}

const MentrixParameters& mentrixParameters() {
    static const MentrixParameters parameters;
    return parameters;
}

Matrix<double> defaultBandEdges() {
    static const double edges[14] = {4, 7, 8, 12, 13, 17, 18, 22, 23, 26, 27, 30, 31, 57};
    return Matrix<double>(1, 14, edges, 14);
}

Matrix<double> defaultSkillHistory() {
    return Matrix<double>(3, MENTRIX_ACTION_CODES);
}

Matrix<double> defaultSkillCounters() {
    return Matrix<double>(1, MENTRIX_ACTION_CODES);
}

void writeMentrixDefaults(ZuvProfile& profile) {
    writeDefaultParameters(&profile, mentrixParameters().all());
    const auto store = [&profile](const char* name, const Matrix<double>& value) {
        auto variant = std::make_unique<ZuvVariant>(value);
        profile.set(parameterKey(name), variant.release());
    };
    store(MENTRIX_BAND_EDGES, defaultBandEdges());
    store(MENTRIX_SKILL_HISTORY, defaultSkillHistory());
    store(MENTRIX_SKILL_COUNTERS, defaultSkillCounters());
}

} // namespace Zuvion
