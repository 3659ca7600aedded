#include "input/InputDevice.h"

#include <atomic>
#include <climits>

namespace Zuvion {

bool InputDevice::executeInputDeviceCommand(int, const std::string&, ZuvVariant*) {
    return false;
}

int newDeviceId() {
    static std::atomic<int> next{1};
    int id = next.load();
    int following;
    do {
        following = id == INT_MAX ? 1 : id + 1; // wraps long after any device of the same number closed
    } while (!next.compare_exchange_weak(id, following));
    return id;
}

std::string cleanDeviceInfoValue(const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == ',' || c == ':' || u < 0x20 || u == 0x7F)
            continue;
        clean.push_back(c);
    }
    return clean;
}

} // namespace Zuvion
