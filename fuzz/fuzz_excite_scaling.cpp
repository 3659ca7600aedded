// Arbitrary "exciteScalingExpParam.cfg" content through the reader, as a
// file in a folder of its own: the value is always one the excitement core
// can use, a file beyond the size limit counts as missing, the reader and
// the text parser agree, and the message it leads to names the value with a
// point and six decimals.
#include "detection/ExciteScalingFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

using namespace Zuvion;

namespace {

// A folder of its own for the run, removed at exit.
struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zuvfuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& folder() {
    static const Folder f;
    return f.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(folder() + "/" + EXCITE_SCALING_FILE, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const ExciteScaling read = readExciteScaling(folder());
    if (!(std::isfinite(read.value) && read.value > 0 && read.value <= EXCITE_SCALING_MAX))
        std::abort();
    if (size > EXCITE_SCALING_MAX_BYTES) {
        if (read.fileTaken || read.value != EXCITE_SCALING_DEFAULT)
            std::abort();
        return 0;
    }
    bool usable = false;
    if (!read.fileTaken || parseExciteScaling(text, &usable) != read.value)
        std::abort();
    if (!usable && read.value != EXCITE_SCALING_DEFAULT)
        std::abort();

    char expected[64];
    std::snprintf(expected, sizeof expected, " to %.6f. ", read.value);
    if (!writeExciteScalingMessage(folder(), read.value, size % 2 == 0))
        std::abort();
    std::ifstream in(folder() + "/" + EXCITE_SCALING_MESSAGE_FILE, std::ios::binary);
    const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (message != exciteScalingMessage(read.value, size % 2 == 0) ||
        message.find(expected) == std::string::npos)
        std::abort();
    return 0;
}
