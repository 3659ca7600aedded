#include "detection/DeviceInfo.h"

namespace Zuvion {

unsigned long deviceInfoNumber(const std::string& info, const std::string& key, unsigned long maximum) {
    if (key.empty())
        return 0;
    size_t item = 0;
    while (item <= info.size()) {
        size_t end = info.find(',', item);
        if (end == std::string::npos)
            end = info.size();
        if (info.compare(item, key.size(), key) == 0 && item + key.size() <= end) {
            const size_t first = item + key.size();
            if (first == end)
                return 0;
            unsigned long value = 0;
            for (size_t i = first; i < end; ++i) {
                const char c = info[i];
                if (c < '0' || c > '9')
                    return 0;
                const unsigned long digit = static_cast<unsigned long>(c - '0');
                if (digit > maximum || value > (maximum - digit) / 10)
                    return 0;
                value = value * 10 + digit;
            }
            return value;
        }
        item = end + 1;
    }
    return 0;
}

} // namespace Zuvion
