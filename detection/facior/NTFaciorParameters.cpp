#include "detection/facior/NTFaciorParameters.h"

#include <climits>

namespace Zuvion {

namespace {

constexpr double INT_LOW = INT_MIN;
constexpr double INT_HIGH = INT_MAX;
constexpr double DEFAULT_SENSITIVITY = 500.0;
constexpr double MAX_SENSITIVITY = 1000.0;

std::string fullName(const std::string& name) {
    return "ntfacior-" + name;
}

DetectionParameter intParameter(const std::string& name, int defaultValue) {
    return DetectionParameter(fullName(name), defaultValue, INT_LOW, INT_HIGH, ZuvVariant::Type::Int);
}

} // namespace

NTFaciorParameters::NTFaciorParameters()
    : version(intParameter("version", NTFACIOR_VERSION)), useUniversalSig(intParameter("useUniversalSig", 1)),
      trainingExpression(intParameter("trainingExpression", 0)),
      trainingControl(intParameter("trainingControl", FCR_NONE)),
      trainingTimeInSec(fullName("trainingTimeInSec"), 8.0, 0.0, 1e9),
      trainedActions(intParameter("trainedActions", 0)),
      trainedSigEnabled(intParameter("trainedSigEnabled", 0)),
      resetDetectionKey(faciorParameterKey("resetDetection")) {
    for (int i = 0; i < FACIOR_CLASS_COUNT; ++i)
        sensitivities.emplace_back(fullName("Class_" + std::to_string(i) + "_sensitivity"),
                                   DEFAULT_SENSITIVITY, 0.0, MAX_SENSITIVITY);

    defaults = {&version, &useUniversalSig};
    for (const DetectionParameter& s : sensitivities)
        defaults.push_back(&s);
    defaults.insert(defaults.end(), {&trainingExpression, &trainingControl, &trainingTimeInSec});

    trainingKeys = {trainingExpression.key(), useUniversalSig.key(), trainedSigEnabled.key(),
                    trainedActions.key()};
    for (const DetectionParameter& s : sensitivities)
        trainingKeys.push_back(s.key());

    guardedKeys = trainingKeys;
    guardedKeys.insert(guardedKeys.end(), {trainingControl.key(), resetDetectionKey});
}

const NTFaciorParameters& ntFaciorParameters() {
    static const NTFaciorParameters table;
    return table;
}

} // namespace Zuvion
