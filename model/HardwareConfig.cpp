#include "model/HardwareConfig.h"

#include <iterator>

namespace Zuvion {

namespace {

template <size_t N>
std::string nameOf(const char* const (&names)[N], unsigned int code, const char* unknown) {
    return std::string(code < N ? names[code] : unknown);
}

} // namespace

const HardwareConfig& hardwareConfig() {
    static const HardwareConfig config{"1.0.0.0", "25199", 0, 3, 2, 0, 1};
    return config;
}

std::string harnessName(unsigned int code) {
    static const char* const names[] = {"Velcor", "Brinel", "Jellun", "Tinvex", "Shielded Tinvex"};
    return nameOf(names, code, "Unknown harness");
}

std::string boardName(unsigned int code) {
    static const char* const names[] = {"SDK Board",      "Consumer 1.3", "Consumer 1.5", "Consumer 1.5.1",
                                        "Consumer 1.5.2", "Consumer 3.0", "Consumer 4.0"};
    return nameOf(names, code, "Unknown board");
}

std::string mappingName(unsigned int code) {
    static const char* const names[] = {"SF Mapping", "Sydney Mapping"};
    return nameOf(names, code, "Unknown mapping");
}

std::string sqModeName(unsigned int code) {
    static const char* const names[] = {"SQ On", "SQ Off"};
    return nameOf(names, code, "Unknown SQ mode");
}

} // namespace Zuvion
