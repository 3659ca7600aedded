#pragma once
// Reads a text file line by line with a bound on what one line may hold, so
// that a file without line breaks can never make a reader grow without limit.

#include "foundation/RegularFile.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Zuvion {

class LineReader {
public:
    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens a regular file for reading; false (and a reason) otherwise.
    bool open(const std::string& path, std::string* reason = nullptr);
    bool isOpen() const { return m_file.isOpen(); }
    // No further character can be read (end of file, or a read error).
    bool atEnd();
    bool failed() const { return m_failed; }

    // Reads up to the next line feed, which is consumed but not stored, and
    // removes one carriage return before it. Keeps at most maxLength
    // characters; the rest of a longer line is skipped and tooLong is set.
    // False when nothing was left to read.
    bool readLine(std::string& line, size_t maxLength, bool& tooLong);

private:
    bool fill();

    RegularFile m_file;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
};

} // namespace Zuvion
