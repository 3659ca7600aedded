#include "api/HardwareVersion.h"

#include "detection/DeviceInfo.h"

namespace Zuvion {

namespace {

// Both versions are unsigned 16-bit numbers.
constexpr unsigned long MAX_VERSION = 0xffffu;

} // namespace

uint32_t hardwareVersionFromText(const std::string& text) {
    const auto dongle = static_cast<uint32_t>(deviceInfoNumber(text, DONGLE_VERSION_KEY, MAX_VERSION));
    const auto headset = static_cast<uint32_t>(deviceInfoNumber(text, HEADSET_VERSION_KEY, MAX_VERSION));
    return headset << 16 | dongle;
}

} // namespace Zuvion
