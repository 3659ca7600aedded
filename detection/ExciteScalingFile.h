#pragma once
// "exciteScalingExpParam.cfg": the scaling value that the excitement
// detection stores with its defaults, and "exciteScalingExpParam_over-
// written.txt", the one-line message that tells the user it was taken.
// Both live in the working directory, which others may be able to write to,
// so neither is opened through a symbolic link and only regular files are
// used.
//
// The value file is outside input. The reader takes at most
// EXCITE_SCALING_MAX_BYTES; its first item (after white space, an optional
// '+') is read as a number in the C locale. The value is that number when it
// is finite and within (0, 10]; a file without a leading number, or with one
// outside that range, gives the default 0.5 with a warning. A missing file,
// one that is too large or not a regular file, or one that cannot be read,
// counts as missing: the default without a message file. Nothing throws.

#include <cstddef>
#include <string>
#include <string_view>

namespace Zuvion {

inline constexpr const char* EXCITE_SCALING_FILE = "exciteScalingExpParam.cfg";
inline constexpr const char* EXCITE_SCALING_MESSAGE_FILE = "exciteScalingExpParam_over-written.txt";
inline constexpr std::size_t EXCITE_SCALING_MAX_BYTES = 4096;
inline constexpr double EXCITE_SCALING_DEFAULT = 0.5;
inline constexpr double EXCITE_SCALING_MAX = 10.0;

struct ExciteScaling {
    double value = EXCITE_SCALING_DEFAULT;
    bool fileTaken = false; // a file was read (then the message is due)
};

// The value of a file's content, by the rules above (no file involved).
// number is set to whether a usable number led the text.
double parseExciteScaling(std::string_view text, bool* usable = nullptr);

// EXCITE_SCALING_FILE in the folder ("." is the working directory).
ExciteScaling readExciteScaling(const std::string& folder);

// The message line, the number printed with six decimals and a '.' whatever
// the locale. The board-0 wording says "over-written", the others'
// "overwritten".
std::string exciteScalingMessage(double value, bool boardZeroWording);

// Replaces EXCITE_SCALING_MESSAGE_FILE in the folder with the message; false
// (with a warning) when it cannot be written, which the caller may ignore.
bool writeExciteScalingMessage(const std::string& folder, double value, bool boardZeroWording);

} // namespace Zuvion
