// Arbitrary "CQ.cfg" content through the reader: it either gives settings
// whose filter and scaling can be used, or refuses a value that does not
// convert.

#include "foundation/StringUtils.h"
#include "input/CqConfig.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const Zuvion::CqSettings s = Zuvion::parseCqConfig(in, "CQ.cfg");
        // What the stream relies on: a complete filter and a positive denominator.
        if (s.order < 1 || s.b.size() != size_t(s.order) + 1 || s.a.size() != size_t(s.order) + 1)
            std::abort();
        if (!(s.slope > 0 && s.slope * s.minimum - s.offset > 0 && s.signalScale > 0))
            std::abort();
        for (const auto& entry : s.channelScale)
            if (!(entry.second > 0) || !std::isfinite(entry.second))
                std::abort();
    } catch (const Zuvion::StringConvertionException&) {
    }
    return 0;
}
