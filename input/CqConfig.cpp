#include "input/CqConfig.h"

#include "foundation/Log.h"
#include "foundation/RegularFile.h"
#include "foundation/StringUtils.h"
#include "input/ChannelTypes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace Zuvion {

namespace {

constexpr const char* WHO = "ZuvDongleCQScaledStream";
constexpr const char* SCALE_PREFIX = "CQ_SCALE_";
// Far beyond any useful high-pass; keeps a wrong order from asking for
// gigabytes of coefficients.
constexpr int MAX_ORDER = 64;

struct Where {
    const std::string& file;
    int line;
    const std::string& key;
};

void warnIgnored(const Where& at, const std::string& why) {
    logMessage(LOG_WARNING, "%s: %s line %d, %s: %s; the line is ignored", WHO, at.file.c_str(), at.line,
               at.key.c_str(), why.c_str());
}

double toDouble(const Where& at, const std::string& word) {
    try {
        return parseTo<double>(word);
    } catch (const StringConvertionException&) {
        throw StringConvertionException(at.file + " line " + std::to_string(at.line) + ", " + at.key +
                                        ": cannot convert [" + word + "]");
    }
}

int toInt(const Where& at, const std::string& word) {
    try {
        return parseTo<int>(word);
    } catch (const StringConvertionException&) {
        throw StringConvertionException(at.file + " line " + std::to_string(at.line) + ", " + at.key +
                                        ": cannot convert [" + word + "]");
    }
}

void logTaken(const std::string& key) {
    logMessage(LOG_DEBUG, "%s : setting param [%s] ...", WHO, key.c_str());
}
void logNotTaken(const std::string& key) {
    logMessage(LOG_DEBUG, "%s : unknown param [%s]", WHO, key.c_str());
}

// What the file says about the filter, checked once the whole file is read.
struct FilterLines {
    bool ordered = false; // a CQ_HP_ORDER line was taken
    int order = 0;
    std::vector<double> b, a;
    bool faulty = false;
    int lastLine = 0;
    std::string lastKey;
};

// Where a scalar of the scaling denominator came from.
struct ScalarLine {
    int line = 0;
    std::string key;
};

} // namespace

CqSettings CqSettings::builtIn() {
    CqSettings s;
    s.slope = 89;
    s.offset = 31;
    s.minimum = 0.85;
    s.signalScale = 180;
    s.order = 1;
    s.b = {0.976039573350463, -0.976039573350463};
    s.a = {1, -0.952079146700925};
    s.channelScale = {{AF3, 554.3}, {F7, 556.6}, {F3, 545.1},  {FC5, 538.2}, {T7, 577.3},
                      {P7, 586.5},  {OZ, 588.8}, {PO4, 499.1}, {P8, 499.1},  {T8, 494.5},
                      {FC6, 529},   {F4, 522.1}, {F8, 531.3},  {AF4, 529}};
    return s;
}

CqSettings parseCqConfig(std::istream& in, const std::string& name) {
    const CqSettings defaults = CqSettings::builtIn();
    CqSettings s = defaults;
    s.channelScale.clear();
    FilterLines filter;
    ScalarLine denominatorLine; // the last of CQ_SLOPE, CQ_OFFSET, CQ_MIN taken from the file

    std::string line;
    std::vector<std::string> words;
    int lineNumber = 0;
    bool tooLong = false;
    while (readBoundedLine(in, line, MAX_CQ_CONFIG_LINE, tooLong)) {
        ++lineNumber;
        if (tooLong) {
            // Its cut-off end could turn a number into another one.
            logMessage(LOG_WARNING, "%s: %s line %d is longer than %d characters; the line is ignored", WHO,
                       name.c_str(), lineNumber, static_cast<int>(MAX_CQ_CONFIG_LINE));
            continue;
        }
        splitString(line, words, " \t\r\v\f");
        if (words.size() < 2)
            continue;
        const std::string& key = words[0];
        const Where at{name, lineNumber, key};

        double* scalar = key == "CQ_SLOPE"          ? &s.slope
                         : key == "CQ_OFFSET"       ? &s.offset
                         : key == "CQ_MIN"          ? &s.minimum
                         : key == "CQ_SIGNAL_SCALE" ? &s.signalScale
                                                    : nullptr;
        if (scalar) {
            const double value = toDouble(at, words[1]);
            if (!std::isfinite(value)) {
                warnIgnored(at, "the value is not finite");
                continue;
            }
            if (scalar == &s.signalScale && value <= 0) {
                warnIgnored(at, "a scale must be above 0");
                continue;
            }
            *scalar = value;
            if (scalar != &s.signalScale)
                denominatorLine = {lineNumber, key};
            logTaken(key);
        } else if (key == "CQ_HP_ORDER") {
            const int order = toInt(at, words[1]);
            if (order == 0) {
                logNotTaken(key);
                continue;
            }
            filter = FilterLines();
            filter.ordered = true;
            filter.order = order;
            filter.lastLine = lineNumber;
            filter.lastKey = key;
            if (order < 0 || order > MAX_ORDER) {
                warnIgnored(at, "the order must be 1 to " + std::to_string(MAX_ORDER));
                filter.faulty = true;
                continue;
            }
            logTaken(key);
        } else if (key == "CQ_HP_COEFF_B" || key == "CQ_HP_COEFF_A") {
            if (!filter.ordered) {
                logNotTaken(key);
                continue;
            }
            filter.lastLine = lineNumber;
            filter.lastKey = key;
            if (filter.faulty)
                continue;
            std::vector<double>& target = key == "CQ_HP_COEFF_B" ? filter.b : filter.a;
            target.clear();
            const size_t needed = size_t(filter.order) + 1;
            for (size_t i = 1; i < words.size() && target.size() < needed; ++i)
                target.push_back(toDouble(at, words[i]));
            if (target.size() < needed) {
                warnIgnored(at, "it holds fewer than " + std::to_string(needed) + " coefficients");
                filter.faulty = true;
            } else if (!std::all_of(target.begin(), target.end(),
                                    [](double v) { return std::isfinite(v); })) {
                warnIgnored(at, "a coefficient is not finite");
                filter.faulty = true;
            } else {
                logTaken(key);
            }
        } else if (key.compare(0, std::char_traits<char>::length(SCALE_PREFIX), SCALE_PREFIX) == 0 &&
                   key.size() > std::char_traits<char>::length(SCALE_PREFIX)) {
            const std::string channel = key.substr(std::char_traits<char>::length(SCALE_PREFIX));
            const int type = channelTypeFromName(channel);
            if (type == UNUSED) {
                logMessage(LOG_DEBUG, "%s : unknown channel [%s]", WHO, channel.c_str());
                logNotTaken(key);
                continue;
            }
            const double value = toDouble(at, words[1]);
            if (!std::isfinite(value) || value <= 0) {
                warnIgnored(at, "a scale must be a finite number above 0; the channel is not scaled");
                continue;
            }
            s.channelScale[type] = value;
            logTaken(key);
        } else {
            logNotTaken(key);
        }
    }

    // The denominator slope x m - offset, with m at least minimum, must stay
    // above 0, or readings divide by zero or flip the signal's sign.
    if (!(s.slope > 0 && s.slope * s.minimum - s.offset > 0)) {
        const std::string key = denominatorLine.key;
        warnIgnored(
            Where{name, denominatorLine.line, key},
            "CQ_SLOPE x CQ_MIN - CQ_OFFSET must be above 0; CQ_SLOPE, CQ_OFFSET and CQ_MIN keep their "
            "built-in values");
        s.slope = defaults.slope;
        s.offset = defaults.offset;
        s.minimum = defaults.minimum;
    }

    const size_t needed = size_t(filter.order) + 1;
    if (filter.ordered && !filter.faulty && filter.b.size() == needed && filter.a.size() == needed) {
        s.order = filter.order;
        s.b = filter.b;
        s.a = filter.a;
    } else if (filter.ordered && !filter.faulty) {
        warnIgnored(
            Where{name, filter.lastLine, filter.lastKey},
            "CQ_HP_ORDER needs both CQ_HP_COEFF_B and CQ_HP_COEFF_A after it; the built-in filter is used");
    } else if (filter.ordered) {
        logMessage(LOG_WARNING, "%s: %s: the built-in high-pass filter is used", WHO, name.c_str());
    } else {
        logMessage(LOG_WARNING, "%s: %s gives no high-pass filter; the built-in one is used", WHO,
                   name.c_str());
    }
    return s;
}

CqSettings loadCqConfig(const std::string& path) {
    RegularFile file;
    if (!file.open(path))
        return CqSettings::builtIn();
    std::string text;
    if (!file.readAll(text, MAX_CQ_CONFIG_BYTES)) {
        logMessage(LOG_ERROR, "%s: %s is not used (%s); the built-in values are used", WHO, path.c_str(),
                   file.tooLarge() ? "larger than a settings file can be" : file.error().c_str());
        return CqSettings::builtIn();
    }
    std::istringstream in(text);
    CqSettings settings = parseCqConfig(in, path);
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    logMessage(LOG_INFO, "%s: applied %s", WHO, (error ? path : absolute.string()).c_str());
    return settings;
}

} // namespace Zuvion
