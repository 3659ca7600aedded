#include "input/LineReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zuvion {

namespace {
constexpr size_t BUFFER_SIZE = 64 * 1024;
}

LineReader::~LineReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LineReader::open(const std::string& path, std::string* reason) {
    if (m_fd >= 0)
        return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (reason)
            *reason = "not a regular file";
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_buffer.resize(BUFFER_SIZE);
    m_pos = m_end = 0;
    m_eof = m_failed = false;
    return true;
}

bool LineReader::fill() {
    if (m_fd < 0 || m_eof || m_failed)
        return false;
    m_pos = 0;
    m_end = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n > 0) {
            m_end = static_cast<size_t>(n);
            return true;
        }
        if (n == 0) {
            m_eof = true;
            return false;
        }
        if (errno != EINTR) {
            m_failed = true;
            return false;
        }
    }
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
