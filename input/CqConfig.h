#pragma once
// The coefficients of the contact-quality-scaled stream, from "CQ.cfg" in the
// working directory or built in. One setting a line: a key and its value or
// values, separated by white space.

#include <cstddef>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace Zuvion {

inline constexpr const char* CQ_CONFIG_FILE = "CQ.cfg";
// Far above any real "CQ.cfg"; a larger file is refused whole.
inline constexpr std::size_t MAX_CQ_CONFIG_BYTES = 64 * 1024;
// Lines are at most this long, as in zdk.cfg; a longer line is skipped.
inline constexpr std::size_t MAX_CQ_CONFIG_LINE = 1023;

struct CqSettings {
    double slope = 0;
    double offset = 0;
    double minimum = 0;
    double signalScale = 0;
    // High-pass filter of order n: n + 1 numerator and denominator coefficients.
    int order = 0;
    std::vector<double> b;
    std::vector<double> a;
    std::map<int, double> channelScale; // by channel type

    static CqSettings builtIn();
};

// Reads the settings from a file's lines; name is used in messages. An
// existing file replaces all built-in channel scales; a scalar or the filter
// that the file leaves out, or gives with a value that cannot be used, keeps
// its built-in value, with a warning. A value that does not convert throws
// StringConvertionException naming the file, line and key.
CqSettings parseCqConfig(std::istream& in, const std::string& name);

// The settings of the file at path, or the built-in ones when it cannot be
// opened.
CqSettings loadCqConfig(const std::string& path);

} // namespace Zuvion
