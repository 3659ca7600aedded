// Arbitrary bytes as the report descriptor a HID device hands the kernel: the
// reader either refuses them or gives report lengths within the limit.
#include "platform/HidReportDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

bool inRange(int length) {
    return length >= 0 && length <= Zuvion::HID_MAX_REPORT_LENGTH;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const Zuvion::HidReportLengths lengths = Zuvion::parseReportDescriptor(data, size);
        if (!inRange(lengths.input) || !inRange(lengths.output) || !inRange(lengths.feature))
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
