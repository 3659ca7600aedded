#include "input/ReceiverSettings.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zuvion {

std::string receiverSettingsPath() {
    if (const char* named = std::getenv(RECEIVER_SETTINGS_ENV); named && *named)
        return named;
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        folder = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    else
        return std::string();
    return folder + "/zuvion/" + RECEIVER_SETTINGS_FILE;
}

std::string readReceiverSettingsFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ReceiverSettingsError("cannot open " + path + ": " + std::strerror(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw ReceiverSettingsError("cannot examine " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw ReceiverSettingsError(path + " is not a regular file");
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        throw ReceiverSettingsError(path + " is refused: others may write it");
    if (static_cast<uint64_t>(info.st_size) > MAX_RECEIVER_SETTINGS_BYTES)
        throw ReceiverSettingsError(path + " is refused: larger than a settings file can be");

    // One byte more than allowed, so that a file that grew since fstat is seen.
    std::string text(MAX_RECEIVER_SETTINGS_BYTES + 1, '\0');
    size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t n = ::read(fd, &text[filled], text.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ReceiverSettingsError("cannot read " + path + ": " + std::strerror(errno));
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    if (filled > MAX_RECEIVER_SETTINGS_BYTES)
        throw ReceiverSettingsError(path + " is refused: larger than a settings file can be");
    text.resize(filled);
    return text;
}

} // namespace Zuvion
