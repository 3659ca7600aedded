#pragma once
// The vocabulary that the trained facial-expression parts share: the 19 class
// indices and their expression bits, the eight trainable classes, the 14
// channels of an epoch and the layout of the 232-value feature row. The
// feature row and the class indices are part of the stored profile format,
// so none of these tables may change.

#include <array>
#include <string>

namespace Zuvion {

// Facior expression bits, as the state record and the engine API report them.
enum FaciorExpression : int {
    FACIOR_NEUTRAL = 1,
    FACIOR_BLINK = 2,
    FACIOR_WINK_LEFT = 4,
    FACIOR_WINK_RIGHT = 8,
    FACIOR_HORIZONTAL_EYE = 16,
    FACIOR_EYEBROW = 32,
    FACIOR_FURROW = 64,
    FACIOR_SMILE = 128,
    FACIOR_CLENCH = 256,
    FACIOR_LAUGH = 512,
    FACIOR_SMIRK_LEFT = 1024,
    FACIOR_SMIRK_RIGHT = 2048,
};

inline constexpr int FACIOR_CLASS_COUNT = 19;
// Classes 0 .. 12 are lower-face classes, 13 .. 18 upper-face classes.
inline constexpr int FACIOR_LAST_LOWER_CLASS = 12;
inline constexpr int FACIOR_FEATURE_COUNT = 232;
inline constexpr int FACIOR_CHANNEL_COUNT = 14;
// A class counts as trained with this many stored rows.
inline constexpr unsigned FACIOR_MIN_TRAINED_ROWS = 20;

// Expression bit of each class index; the unnamed classes report neutral.
extern const std::array<int, FACIOR_CLASS_COUNT> FACIOR_CLASS_CODES;
// The trainable classes, in the order in which they are always handled:
// neutral, clench, smile, smirk left, smirk right, laugh, eyebrow, furrow.
extern const std::array<int, 8> FACIOR_TRAINABLE_CLASSES;
// Channel types of the epoch rows: AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8,
// FC6, F4, F8, AF4.
extern const std::array<int, FACIOR_CHANNEL_COUNT> FACIOR_CHANNELS;

// Feature row: 0 .. 209 log spectral powers (14 blocks of the bins 4 .. 60 Hz,
// AF4 first), 210 .. 223 relative variances (channel order), 224 .. 231 ratios.
inline constexpr int FACIOR_SPECTRUM_BINS = 15;
inline constexpr int FACIOR_FIRST_VARIANCE = 210;
inline constexpr int FACIOR_LOWER_POWER_FEATURE = 225; // (T7 + T8) / (O1 + O2)
inline constexpr int FACIOR_UPPER_POWER_FEATURE = 226; // (AF3 + AF4) / (O1 + O2)

// The first class index holding the code; -1 for a code outside the table.
int faciorClassIndexOf(int code);
// The code of a class index (0 .. 18); 1 (neutral) for anything else.
int faciorClassCode(int classIndex);
inline bool isUpperFaceClass(int classIndex) {
    return classIndex > FACIOR_LAST_LOWER_CLASS;
}
bool isTrainableClass(int classIndex);
// The feature the model training reads a class's power bounds from: class 0
// feature 1, lower-face classes 225, upper-face classes 226.
int faciorPowerFeature(int classIndex);

// The profile key of a parameter of the suite "ntfacior": the parameter key of
// "ntfacior-" followed by the name.
std::string faciorParameterKey(const std::string& name);
// The same for a name followed by a class index in decimal.
std::string faciorParameterKey(const std::string& name, int classIndex);

} // namespace Zuvion
