#pragma once
// The one way files from outside are opened for reading: settings, recorded
// data files, profiles and profile stores. Only a regular file is read. A
// FIFO or a device at such a path would make a plain open or read wait
// forever, so the open does not wait and the file's type is checked before
// any byte is read.

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Zuvion {

// Whether a symbolic link as the last part of a path is followed. Files in
// a folder that others may write to (the working directory) are opened
// without following one, so that a planted link cannot point the program
// at another file.
enum class LinkPolicy { Follow, Refuse };

// A read-only descriptor of a regular file, closed by the destructor.
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // False, with the reason in error(), when the path cannot be opened or
    // is anything but a regular file (or, with LinkPolicy::Refuse, a
    // symbolic link). An open file is closed first.
    bool open(const std::string& path, LinkPolicy links = LinkPolicy::Follow);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const std::string& error() const { return m_error; }

    // As the file was when it was opened.
    std::uint64_t size() const { return m_size; }
    mode_t mode() const { return m_mode; }

    // Reads up to count bytes, retrying interrupted reads: the number read,
    // 0 at the end of the file, -1 on an error (the reason in error()).
    long read(char* buffer, std::size_t count);
    // Reads exactly count bytes; false on an error or an early end.
    bool readExactly(char* buffer, std::size_t count);
    // Reads the rest of the file into out, never holding more than maxBytes
    // + 1 bytes, so a file that grew after it was opened is still bounded.
    // False (out untouched) when the file holds more than maxBytes, or on an
    // error or a failed allocation.
    bool readAll(std::string& out, std::size_t maxBytes);
    // Whether the last readAll failed because the file was too large.
    bool tooLarge() const { return m_tooLarge; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    mode_t m_mode = 0;
    bool m_tooLarge = false;
    std::string m_error;
};

// Replaces the content of the file at path with text, creating it when it is
// missing, without following a symbolic link at the path and without
// waiting on a FIFO. False, with the reason in *error (when given), for
// anything but a regular file or a failed write. Not atomic: meant for
// short messages to the user, not for data that must survive a crash.
bool overwriteRegularFile(const std::string& path, const std::string& text, std::string* error = nullptr);

// A stream buffer over a regular file, for the readers that parse from a
// std::istream.
class RegularFileBuf : public std::streambuf {
public:
    bool open(const std::string& path) { return m_file.open(path); }
    const std::string& error() const { return m_file.error(); }

protected:
    int_type underflow() override;

private:
    RegularFile m_file;
    std::vector<char> m_buffer;
};

} // namespace Zuvion
