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

bool readBoundedLine(std::istream& in, std::string& line, std::size_t maxLength, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf* buffer = in.rdbuf();
    if (!buffer)
        return false;
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof())
        return false;
    // One character more than the limit, so that a CR before the LF fits.
    const std::size_t keep = maxLength + 1;
    while (c != std::char_traits<char>::eof() && c != '\n') {
        if (line.size() < keep)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
        c = buffer->sbumpc();
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > maxLength) {
        tooLong = true;
        line.resize(maxLength);
    }
    return true;
}

} // namespace Zuvion
