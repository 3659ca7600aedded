#include "input/HidReceiverIds.h"

#include "foundation/Log.h"
#include "input/KeyLayouts.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Zuvion {

namespace {

constexpr const char* KEY = "RECEIVER_IDS";
// Far above any real settings file; keeps a wrong path from being read whole.
constexpr std::size_t MAX_SETTINGS_BYTES = 64 * 1024;

// One to four hexadecimal digits (lsusb prints four), with or without 0x.
bool parseHex16(std::string text, uint16_t& value) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    if (text.empty() || text.size() > 4)
        return false;
    unsigned result = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        result = result * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c))
                                            ? c - '0'
                                            : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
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

HidReceiverIds parseReceiverIds(const std::string& text, const std::string& name) {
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
        std::string key, value;
        if (!(words >> key) || key != KEY)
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
                           name.c_str(), lineNumber, KEY, value.c_str());
                continue;
            }
            if (ids.pairs.size() == HidReceiverIds::MAX_PAIRS) {
                logMessage(LOG_WARNING, "%s line %d: more than %zu receiver id pairs; [%s] ignored",
                           name.c_str(), lineNumber, HidReceiverIds::MAX_PAIRS, value.c_str());
                continue;
            }
            ids.pairs.push_back(pair);
        }
        if (!any)
            logMessage(LOG_WARNING, "%s line %d: %s without a vendor:product pair", name.c_str(), lineNumber,
                       KEY);
    }
    return ids;
}

HidReceiverIds loadReceiverIds(const std::string& path) {
    HidReceiverIds ids;
    std::error_code error;
    if (!path.empty() && std::filesystem::is_regular_file(path, error) &&
        std::filesystem::file_size(path, error) <= MAX_SETTINGS_BYTES && !error) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ids = parseReceiverIds(text.str(), path);
    }
    if (ids.empty())
        logMessage(
            LOG_INFO,
            "HID receivers: no receiver ids configured, so no receiver is listed; give them as %s lines "
            "in %s (or the file named by %s)",
            KEY, path.empty() ? RECEIVER_SETTINGS_FILE : path.c_str(), RECEIVER_SETTINGS_ENV);
    return ids;
}

const HidReceiverIds& configuredReceiverIds() {
    static std::once_flag once;
    static HidReceiverIds ids;
    std::call_once(once, [] { ids = loadReceiverIds(receiverSettingsPath()); });
    return ids;
}

} // namespace Zuvion
