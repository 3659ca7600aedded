#pragma once
// Report lengths from a HID report descriptor, as the kernel hands it out.
// The descriptor comes from the device, so every length is bounded.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zuvion {

struct HidReportLengths {
    // Longest report of each kind plus one byte for the report id, as Windows
    // counts them; 0 when the descriptor has no report of that kind.
    int input = 0;
    int output = 0;
    int feature = 0;
    // Whether the device numbers its reports (then hidraw passes the report
    // id as the first byte of every input report).
    bool numbered = false;
};

// The largest report this layer accepts, report id included (the kernel's
// own limit for one hidraw report).
inline constexpr int HID_MAX_REPORT_LENGTH = 16384;

// Throws std::runtime_error for a descriptor that is cut off, nests its
// global state too deep or describes a report longer than
// HID_MAX_REPORT_LENGTH.
HidReportLengths parseReportDescriptor(const uint8_t* bytes, std::size_t length);

} // namespace Zuvion
