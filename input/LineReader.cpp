#include "input/LineReader.h"

#include <algorithm>
#include <cstring>

namespace Zuvion {

namespace {
constexpr size_t BUFFER_SIZE = 64 * 1024;
}

bool LineReader::open(const std::string& path, std::string* reason) {
    if (m_file.isOpen())
        return true;
    if (!m_file.open(path)) {
        if (reason)
            *reason = m_file.error();
        return false;
    }
    m_buffer.resize(BUFFER_SIZE);
    m_pos = m_end = 0;
    m_eof = m_failed = false;
    return true;
}

bool LineReader::fill() {
    if (!m_file.isOpen() || m_eof || m_failed)
        return false;
    m_pos = 0;
    m_end = 0;
    const long n = m_file.read(m_buffer.data(), m_buffer.size());
    if (n > 0) {
        m_end = static_cast<size_t>(n);
        return true;
    }
    if (n == 0)
        m_eof = true;
    else
        m_failed = true;
    return false;
}

bool LineReader::atEnd() {
    return m_pos == m_end && !fill();
}

bool LineReader::readLine(std::string& line, size_t maxLength, bool& tooLong) {
    line.clear();
    tooLong = false;
    if (atEnd())
        return false;
    // One character more than allowed is kept, for the carriage return.
    const size_t keep = maxLength + 1;
    size_t total = 0;
    char last = 0;
    for (;;) {
        const char* start = m_buffer.data() + m_pos;
        const size_t available = m_end - m_pos;
        const void* feed = std::memchr(start, '\n', available);
        const size_t take = feed ? static_cast<size_t>(static_cast<const char*>(feed) - start) : available;
        if (take > 0) {
            if (line.size() < keep)
                line.append(start, std::min(take, keep - line.size()));
            total += take;
            last = start[take - 1];
        }
        m_pos += take;
        if (feed) {
            ++m_pos;
            break;
        }
        if (!fill())
            break;
    }
    if (last == '\r') {
        --total;
        if (line.size() > total)
            line.pop_back();
    }
    if (total > maxLength) {
        tooLong = true;
        line.resize(maxLength);
    }
    return true;
}

} // namespace Zuvion
