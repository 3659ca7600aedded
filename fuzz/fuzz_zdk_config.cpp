// Arbitrary text through the zdk.cfg reader, as if it were the file.
#include "model/ZuvConfigParser.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Zuvion::ZuvConfigParser parser;
    parser.parseStream(in);
    return 0;
}
