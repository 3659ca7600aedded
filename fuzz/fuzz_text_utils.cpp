// Arbitrary text through the splitters and parsers that the configuration
// and data-file readers use. The first byte picks the separator set.
#include "foundation/StringUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char* const SEPARATORS[] = {" ", ",", ", ", ":", "\t;=", ""};
    const std::string separators = SEPARATORS[data[0] % 6];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> words;
    Zuvion::splitString(text, words, separators);
    std::vector<double> doubles;
    Zuvion::splitToDoubles(doubles, separators, text);
    std::vector<float> floats;
    Zuvion::splitToFloats(floats, separators, text);
    try {
        (void)Zuvion::parseTo<int>(text);
    } catch (const Zuvion::StringConvertionException&) {
    }
    try {
        (void)Zuvion::parseTo<double>(text);
    } catch (const Zuvion::StringConvertionException&) {
    }
    return 0;
}
