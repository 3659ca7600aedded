#include "foundation/StringUtils.h"

namespace Zuvion {

std::string detail::blankSeparators(const std::string& text, const std::string& separators) {
    std::string copy = text;
    if (separators == " " || copy.empty())
        return copy;
    for (char& c : copy) {
        if (separators.find(c) != std::string::npos)
            c = ' ';
    }
    return copy;
}

void splitString(const std::string& text, std::vector<std::string>& list, const std::string& separators) {
    detail::splitTo(list, separators, text);
}

} // namespace Zuvion
