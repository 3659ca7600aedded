#include "input/HidReceiverIds.h"

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "input/ReceiverSettings.h"

#include <mutex>
#include <sstream>

namespace Zuvion {

namespace {

// One to four hexadecimal digits (lsusb prints four), with or without 0x.
bool parseHex16(std::string text, uint16_t& value) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    if (text.empty() || text.size() > 4)
        return false;
    unsigned result = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        result = result * 16 + unsigned(digit);
    }
    value = uint16_t(result);
    return true;
}

} // namespace

bool HidReceiverIds::matches(uint16_t vendorId, uint16_t productId) const {
    for (const auto& pair : pairs)
        if (pair.first == vendorId && pair.second == productId)
            return true;
    return false;
}

HidReceiverIds parseReceiverIds(const std::string& text, const std::string& name, const char* key,
                                std::size_t maxPairs) {
    HidReceiverIds ids;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word, value;
        if (!(words >> word) || word != key)
            continue;
        bool any = false;
        while (words >> value) {
            any = true;
            const std::size_t colon = value.find(':');
            std::pair<uint16_t, uint16_t> pair;
            if (colon == std::string::npos || !parseHex16(value.substr(0, colon), pair.first) ||
                !parseHex16(value.substr(colon + 1), pair.second)) {
                logMessage(LOG_WARNING,
                           "%s line %d: %s takes vendor:product pairs in hexadecimal; [%s] ignored",
                           name.c_str(), lineNumber, key, value.c_str());
                continue;
            }
            if (ids.pairs.size() >= maxPairs) {
                logMessage(LOG_WARNING, "%s line %d: more than %zu %s pairs; [%s] ignored", name.c_str(),
                           lineNumber, maxPairs, key, value.c_str());
                continue;
            }
            ids.pairs.push_back(pair);
        }
        if (!any)
            logMessage(LOG_WARNING, "%s line %d: %s without a vendor:product pair", name.c_str(), lineNumber,
                       key);
    }
    return ids;
}

HidReceiverIds loadReceiverIds(const std::string& path, const char* key, const char* receivers) {
    HidReceiverIds ids;
    if (!path.empty()) {
        try {
            ids = parseReceiverIds(readReceiverSettingsFile(path), path, key);
        } catch (const ReceiverSettingsError& e) {
            logMessage(LOG_INFO, "%s: receiver settings not used (%s)", receivers, e.what());
        }
    }
    if (ids.empty())
        logMessage(LOG_INFO,
                   "%s: no receiver ids configured, so no receiver is listed; give them as %s lines "
                   "in %s (or the file named by %s)",
                   receivers, key, path.empty() ? RECEIVER_SETTINGS_FILE : path.c_str(),
                   RECEIVER_SETTINGS_ENV);
    return ids;
}

const HidReceiverIds& configuredReceiverIds() {
    static std::once_flag once;
    static HidReceiverIds ids;
    std::call_once(once, [] { ids = loadReceiverIds(receiverSettingsPath()); });
    return ids;
}

const HidReceiverIds& configuredRawUsbIds() {
    static std::once_flag once;
    static HidReceiverIds ids;
    std::call_once(
        once, [] { ids = loadReceiverIds(receiverSettingsPath(), RAW_USB_IDS_KEY, "Raw USB receivers"); });
    return ids;
}

} // namespace Zuvion
