#pragma once
// The parameters of the trained facial-expression detection ("ntfacior-"
// followed by the name), described once for setDefaultParameters, for the
// per-epoch reads and for the detection's request checks. Keys are hashed
// once, when the table is built.
//
// The training-control values of "trainingControl" live here too; a run's
// outcome is reported with the ZE_FaciorEvent_t codes.
//
// The table is immutable and shared by every detection instance.

#include "detection/DetectionParameters.h"
#include "detection/facior/FaciorClasses.h"

#include <string>
#include <vector>

namespace Zuvion {

// Values of "trainingControl".
enum FaciorTrainingControl : int {
    FCR_NONE = 0,
    FCR_START = 1,
    FCR_ACCEPT = 2,
    FCR_REJECT = 3,
    FCR_ERASE = 4,
    FCR_RESET = 5,
};

// The profile version whose parameter set this detection writes; any other
// (or none) makes init write every default and drop the stored training data.
inline constexpr int NTFACIOR_VERSION = 12;

struct NTFaciorParameters {
    NTFaciorParameters();
    NTFaciorParameters(const NTFaciorParameters&) = delete; // defaults points into it
    NTFaciorParameters& operator=(const NTFaciorParameters&) = delete;

    DetectionParameter version;
    DetectionParameter useUniversalSig;
    std::vector<DetectionParameter> sensitivities; // one per class index, 0 .. 1000
    DetectionParameter trainingExpression;
    DetectionParameter trainingControl;
    DetectionParameter trainingTimeInSec; // only reported to API callers
    // Written by the trained-action summary; not part of the default table.
    DetectionParameter trainedActions;
    DetectionParameter trainedSigEnabled;
    std::string resetDetectionKey; // never stored

    // What setDefaultParameters writes, besides the empty training data.
    std::vector<const DetectionParameter*> defaults;
    // Locked while a training run is active, in this order: the expression,
    // the signature choice, the summary and the 19 sensitivities.
    std::vector<std::string> trainingKeys;
    // The 25 keys that a detection disabled by optimization refuses.
    std::vector<std::string> guardedKeys;
};

const NTFaciorParameters& ntFaciorParameters();

} // namespace Zuvion
