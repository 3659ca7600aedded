#pragma once
// Word and number splitting for the configuration and data-file readers.
// Every conversion failure is a StringConvertionException.

#include <cstddef>
#include <exception>
#include <istream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace Zuvion {

class StringConvertionException : public std::exception {
public:
    explicit StringConvertionException(const std::string& text) : m_message("StringConvertion -> " + text) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

namespace detail {
// A copy of the text in which every character of the separator set is a
// blank; a set of exactly one blank, or an empty text, is left alone.
std::string blankSeparators(const std::string& text, const std::string& separators);

template <typename T> std::string formatItem(const T& item) {
    std::ostringstream out;
    out << item;
    return out.str();
}

template <typename T> void appendItem(std::vector<T>& list, const T& item) {
    try {
        list.push_back(item);
    } catch (const std::bad_alloc&) {
        throw StringConvertionException("unable to convert [" + formatItem(item) + "]");
    }
}

// Reads items until the end of the text or the first item that does not
// begin with a value of T.
template <typename T>
void splitTo(std::vector<T>& list, const std::string& separators, const std::string& text) {
    list.clear();
    std::istringstream in(blankSeparators(text, separators));
    T item{};
    while (in >> item)
        appendItem(list, item);
}
} // namespace detail

void splitString(const std::string& text, std::vector<std::string>& list, const std::string& separators);

inline void splitToDoubles(std::vector<double>& list, const std::string& separators,
                           const std::string& text) {
    detail::splitTo(list, separators, text);
}

inline void splitToFloats(std::vector<float>& list, const std::string& separators, const std::string& text) {
    detail::splitTo(list, separators, text);
}

// 0..15 for a hexadecimal digit of either case, -1 for anything else.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value at the start of the text; what follows it is ignored.
template <typename T> T parseTo(const std::string& text) {
    std::istringstream in(text);
    T value{};
    if (!(in >> value))
        throw StringConvertionException("parseTo(): Fail to convert " + text);
    return value;
}

// Reads one line without its end (LF or CRLF); false at the end of the input.
// At most maxLength characters are kept, so that a file without line breaks
// cannot grow the line without limit; a longer line is consumed whole, only
// its start is kept, and tooLong is set.
bool readBoundedLine(std::istream& in, std::string& line, std::size_t maxLength, bool& tooLong);

} // namespace Zuvion
