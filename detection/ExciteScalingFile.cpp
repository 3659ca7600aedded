#include "detection/ExciteScalingFile.h"

#include "foundation/Log.h"
#include "foundation/RegularFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace Zuvion {

namespace {

constexpr const char* WHO = "ExciteIntegrateDetection";

std::string pathIn(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

} // namespace

double parseExciteScaling(std::string_view text, bool* usable) {
    if (usable)
        *usable = false;
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    double value = 0;
    const char* first = text.data() + at;
    const std::from_chars_result read = std::from_chars(first, text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr == first)
        return EXCITE_SCALING_DEFAULT;
    if (!(std::isfinite(value) && value > 0 && value <= EXCITE_SCALING_MAX))
        return EXCITE_SCALING_DEFAULT;
    if (usable)
        *usable = true;
    return value;
}

ExciteScaling readExciteScaling(const std::string& folder) {
    ExciteScaling scaling;
    const std::string path = pathIn(folder, EXCITE_SCALING_FILE);
    RegularFile file;
    if (!file.open(path, LinkPolicy::Refuse)) {
        // A missing file is the normal case; anything else is worth a line.
        if (errno != ENOENT && logThreshold <= LOG_WARNING)
            logMessage(LOG_WARNING, "%s: %s is not used (%s)", WHO, EXCITE_SCALING_FILE,
                       file.error().c_str());
        return scaling;
    }
    std::string text;
    if (!file.readAll(text, EXCITE_SCALING_MAX_BYTES)) {
        if (logThreshold <= LOG_WARNING)
            logMessage(LOG_WARNING, "%s: %s is not used (%s)", WHO, EXCITE_SCALING_FILE,
                       file.error().c_str());
        return scaling;
    }
    bool usable = false;
    scaling.value = parseExciteScaling(text, &usable);
    scaling.fileTaken = true;
    if (!usable && logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING, "%s: %s does not start with a number above 0 and at most 10; %g is used", WHO,
                   EXCITE_SCALING_FILE, EXCITE_SCALING_DEFAULT);
    else if (usable && logThreshold <= LOG_INFO)
        logMessage(LOG_INFO, "%s: %s gives the scaling value %g", WHO, EXCITE_SCALING_FILE, scaling.value);
    return scaling;
}

std::string exciteScalingMessage(double value, bool boardZeroWording) {
    char number[64];
    const std::to_chars_result printed =
        std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 6);
    const std::string digits = printed.ec == std::errc() ? std::string(number, printed.ptr) : "0.500000";
    return std::string("exciteScalingExpParam is ") + (boardZeroWording ? "over-written" : "overwritten") +
           " to " + digits + ". Remember to create a new profile to make sure of the new value\n";
}

bool writeExciteScalingMessage(const std::string& folder, double value, bool boardZeroWording) {
    std::string error;
    if (overwriteRegularFile(pathIn(folder, EXCITE_SCALING_MESSAGE_FILE),
                             exciteScalingMessage(value, boardZeroWording), &error))
        return true;
    if (logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING, "%s: %s is not written (%s)", WHO, EXCITE_SCALING_MESSAGE_FILE,
                   error.c_str());
    return false;
}

} // namespace Zuvion
