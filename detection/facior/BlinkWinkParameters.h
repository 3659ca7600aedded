#pragma once
// The parameters of the blink/wink detection, each stored as a double under
// parameterKey of "blinkWinkG3-" and its name. The detection writes them all
// at init when the stored version is not 1.2 (as a float); the blink model
// and the detection read them every epoch by the checked rule of
// DetectionParameters.h (a missing one reads as its default).
//
// The model parameters set the blink model's feature step (docs/blink-model.md):
//   modelParam_1, _2  left and right eye-gate widths, microvolts (their mean
//                     also scales the horizontal dipole index)
//   modelParam_3      common gate width, microvolts
//   modelParam_4      time constant of the high-frequency power, seconds
//   modelParam_5      limit of a channel's deviation from its baseline, microvolts
//   modelParam_6      limit of a channel's change from one epoch to the next, microvolts
//   modelParam_7, _8  the baseline's keep factors per epoch for a signal below
//                     and above it
//   modelParam_9      not read
//   modelParam_10     epochs after init whose features count as settling

#include "detection/DetectionParameters.h"

#include <string>
#include <vector>

namespace Zuvion {

struct BlinkWinkParameters {
    DetectionParameter version;
    DetectionParameter closedTime;
    DetectionParameter blinkSensitivity;
    DetectionParameter leftWinkSensitivity;
    DetectionParameter rightWinkSensitivity;
    DetectionParameter openWeight;
    DetectionParameter rejectScale;
    DetectionParameter blinkHoldTime;
    DetectionParameter winkHoldTime;
    DetectionParameter modelParam[10]; // modelParam_1 .. modelParam_10

    // A request only, never stored: resets the detection.
    std::string resetDetectionKey;
    // The horizontal-eye detection's request to recentre after a blink.
    std::string resetFromBlinkKey;
    // The horizontal-eye detection's time span: it holds a look no longer.
    std::string lookSpanKey;

    // The stored table, in the order setDefaultParameters writes it.
    std::vector<const DetectionParameter*> all() const;
};

const BlinkWinkParameters& blinkWinkParameters();

} // namespace Zuvion
