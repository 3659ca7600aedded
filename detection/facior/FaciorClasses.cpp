#include "detection/facior/FaciorClasses.h"

#include "foundation/ParameterKey.h"

#include <algorithm>

namespace Zuvion {

const std::array<int, FACIOR_CLASS_COUNT> FACIOR_CLASS_CODES = {
    FACIOR_NEUTRAL,     FACIOR_CLENCH,  FACIOR_SMILE,   FACIOR_NEUTRAL, FACIOR_SMIRK_LEFT,
    FACIOR_SMIRK_RIGHT, FACIOR_LAUGH,   FACIOR_NEUTRAL, FACIOR_NEUTRAL, FACIOR_NEUTRAL,
    FACIOR_NEUTRAL,     FACIOR_NEUTRAL, FACIOR_NEUTRAL, FACIOR_EYEBROW, FACIOR_FURROW,
    FACIOR_NEUTRAL,     FACIOR_NEUTRAL, FACIOR_NEUTRAL, FACIOR_NEUTRAL};

const std::array<int, 8> FACIOR_TRAINABLE_CLASSES = {0, 1, 2, 4, 5, 6, 13, 14};

// The headset input's channel-type numbers: AF3 1, F7 2, F3 3, FC5 4, T7 5,
// P7 6, O1 49, O2 50, P8 9, T8 10, FC6 11, F4 12, F8 13, AF4 14.
const std::array<int, FACIOR_CHANNEL_COUNT> FACIOR_CHANNELS = {1,  2, 3,  4,  5,  6,  49,
                                                               50, 9, 10, 11, 12, 13, 14};

int faciorClassIndexOf(int code) {
    const auto at = std::find(FACIOR_CLASS_CODES.begin(), FACIOR_CLASS_CODES.end(), code);
    return at == FACIOR_CLASS_CODES.end() ? -1 : static_cast<int>(at - FACIOR_CLASS_CODES.begin());
}

int faciorClassCode(int classIndex) {
    return classIndex >= 0 && classIndex < FACIOR_CLASS_COUNT ? FACIOR_CLASS_CODES[classIndex]
                                                              : FACIOR_NEUTRAL;
}

bool isTrainableClass(int classIndex) {
    return std::find(FACIOR_TRAINABLE_CLASSES.begin(), FACIOR_TRAINABLE_CLASSES.end(), classIndex) !=
           FACIOR_TRAINABLE_CLASSES.end();
}

int faciorPowerFeature(int classIndex) {
    if (classIndex == 0)
        return 1;
    return isUpperFaceClass(classIndex) ? FACIOR_UPPER_POWER_FEATURE : FACIOR_LOWER_POWER_FEATURE;
}

std::string faciorParameterKey(const std::string& name) {
    return parameterKey("ntfacior-" + name);
}

std::string faciorParameterKey(const std::string& name, int classIndex) {
    return faciorParameterKey(name + std::to_string(classIndex));
}

} // namespace Zuvion
