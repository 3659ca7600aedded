#include "api/HardwareVersion.h"

#include "foundation/StringUtils.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace Zuvion {

namespace {

// atoi's reading without its undefined overflow: strtol saturates at the
// long range, which is then clamped to int.
int leadingInt(const std::string& word) {
    const long value = std::strtol(word.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

uint32_t low16(int value) {
    return static_cast<uint32_t>(value) & 0xffffu;
}

} // namespace

uint32_t hardwareVersionFromText(const std::string& text) {
    std::vector<std::string> words;
    splitString(text, words, ":,");
    uint32_t dongle = 0;
    uint32_t headset = 0;
    if (!words.empty() && words.size() % 2 == 0) {
        for (std::size_t i = 0; i < words.size(); i += 2) {
            if (words[i] == "dongleVersion")
                dongle = low16(leadingInt(words[i + 1]));
            else if (words[i] == "headsetVersion")
                headset = low16(leadingInt(words[i + 1]));
        }
    }
    return headset << 16 | dongle;
}

} // namespace Zuvion
