// The device text behind ZE_HardwareGetVersion, which a remote engine sends:
// any bytes must give a value, and only the two version keys can make it
// non-zero.
#include "api/HardwareVersion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const uint32_t version = Zuvion::hardwareVersionFromText(text);
    if (version != 0 && text.find("Version") == std::string::npos)
        std::abort();
    return 0;
}
