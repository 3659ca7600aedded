#include "foundation/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Zuvion {

namespace {

constexpr std::size_t STREAM_BUFFER_SIZE = 64 * 1024;
// readAll grows its buffer by at most this much at a time.
constexpr std::size_t READ_ALL_STEP = 1024 * 1024;

} // namespace

RegularFile::~RegularFile() {
    close();
}

bool RegularFile::open(const std::string& path, LinkPolicy links) {
    close();
    m_error.clear();
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer.
    const int noFollow = links == LinkPolicy::Refuse ? O_NOFOLLOW : 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noFollow);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        m_error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        m_error = "not a regular file";
        ::close(fd);
        return false;
    }
    // Reads of a regular file never wait anyway; blocking mode keeps them
    // plain should the file system differ.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        m_error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    m_mode = info.st_mode;
    return true;
}

void RegularFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_mode = 0;
}

long RegularFile::read(char* buffer, std::size_t count) {
    if (m_fd < 0) {
        m_error = "not open";
        return -1;
    }
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, count);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR) {
            m_error = std::strerror(errno);
            return -1;
        }
    }
}

bool RegularFile::readExactly(char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const long n = read(buffer + done, count - done);
        if (n <= 0) {
            if (n == 0)
                m_error = "the file ended early";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool RegularFile::readAll(std::string& out, std::size_t maxBytes) {
    m_tooLarge = m_size > maxBytes;
    if (m_tooLarge) {
        m_error = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // One byte beyond the limit shows a file that grew since it was opened.
    const std::size_t limit = maxBytes + 1;
    std::string bytes;
    std::size_t filled = 0;
    try {
        bytes.resize(static_cast<std::size_t>(m_size) < limit ? static_cast<std::size_t>(m_size) + 1 : limit);
        for (;;) {
            if (filled == bytes.size()) {
                if (bytes.size() >= limit)
                    break;
                bytes.resize(bytes.size() + std::min(READ_ALL_STEP, limit - bytes.size()));
            }
            const long n = read(&bytes[filled], bytes.size() - filled);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            filled += static_cast<std::size_t>(n);
        }
    } catch (const std::bad_alloc&) {
        m_error = "out of memory";
        return false;
    }
    if (filled > maxBytes) {
        m_tooLarge = true;
        m_error = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    bytes.resize(filled);
    out.swap(bytes);
    return true;
}

bool overwriteRegularFile(const std::string& path, const std::string& text, std::string* error) {
    auto fail = [&](int fd, const char* why) {
        if (error)
            *error = why ? why : std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    };
    // The type is checked before the content is cut, so that nothing but a
    // regular file is ever truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
    if (fd < 0)
        return fail(-1, nullptr);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(fd, nullptr);
    if (!S_ISREG(info.st_mode))
        return fail(fd, "not a regular file");
    if (::ftruncate(fd, 0) != 0)
        return fail(fd, nullptr);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(fd, nullptr);
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
        return fail(-1, nullptr);
    return true;
}

RegularFileBuf::int_type RegularFileBuf::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (m_buffer.empty())
        m_buffer.resize(STREAM_BUFFER_SIZE);
    const long n = m_file.read(m_buffer.data(), m_buffer.size());
    if (n <= 0)
        return traits_type::eof();
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + n);
    return traits_type::to_int_type(*gptr());
}

} // namespace Zuvion
