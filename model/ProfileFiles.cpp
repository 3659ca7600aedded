#include "model/ProfileFiles.h"

#include "foundation/RegularFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// Why 64 MiB is enough: the largest profile entries are the Facior training
// rows (19 classes x 320 rows x 232 features of 8 bytes, about 11.3 MB) and
// the Mentrix trial summaries (14 actions x 10 summaries, each with a 112 x 112
// covariance, about 14 MB); with the classifiers and every other setting a
// full profile stays below 30 MB, well inside the limit.

namespace Zuvion {

int FileWriteOps::create(std::string& pattern) const {
    return ::mkostemp(&pattern[0], O_CLOEXEC);
}

std::size_t FileWriteOps::write(std::FILE* file, const char* data, std::size_t size) const {
    return std::fwrite(data, 1, size, file);
}

int FileWriteOps::flush(std::FILE* file) const {
    return std::fflush(file);
}

int FileWriteOps::sync(std::FILE* file) const {
    return ::fsync(::fileno(file));
}

const FileWriteOps& defaultFileWriteOps() {
    static const FileWriteOps ops;
    return ops;
}

namespace {

// Links followed at most, as the system itself does.
constexpr int MAX_LINK_HOPS = 40;

// Makes the rename itself durable; a folder that cannot be synced changes
// nothing about the result, the data is already on disk.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file a path names once its symbolic links are followed, so that
// replacing it replaces the link's target and keeps the link; a loop of
// links names nothing (empty).
std::filesystem::path linkTarget(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int hops = 0; hops < MAX_LINK_HOPS; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(at, error))
            return at;
        const std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error)
            return {};
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return {};
}

} // namespace

namespace {

// The reason the step that just failed gave; one that gave none counts as an
// input/output error.
std::error_code stepError() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

bool replaceFile(const std::string& path, const char* data, std::size_t size, const FileWriteOps& ops,
                 std::error_code& why) {
    if (path.empty() || (size > 0 && !data)) {
        why = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    const std::filesystem::path target = linkTarget(path);
    if (target.empty()) {
        why = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        return false;
    }
    // A short name of its own, so that a target name of the longest length
    // still leaves room; mkstemp creates it owner-only (0600) beside the target.
    std::string temporary = (target.parent_path() / ".zuvtmp-XXXXXX").string();
    errno = 0;
    const int fd = ops.create(temporary);
    if (fd < 0) {
        why = stepError();
        return false;
    }
    // A file that is there keeps its permissions; a new one stays owner-only.
    struct stat existing = {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
    errno = 0;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        why = stepError();
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    // Each step runs only after the one before succeeded; the first to fail
    // gives the reason.
    const auto step = [&why](bool done) {
        if (!done && !why)
            why = stepError();
        return done;
    };
    errno = 0;
    bool ok = step(size == 0 || ops.write(file, data, size) == size);
    ok = ok && step(ops.flush(file) == 0);
    ok = ok && step(ops.sync(file) == 0);
    errno = 0;
    ok = step(std::fclose(file) == 0) && ok;
    errno = 0;
    ok = ok && step(std::rename(temporary.c_str(), target.c_str()) == 0);
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

} // namespace

bool writeFileAtomically(const std::string& path, const char* data, std::size_t size, const FileWriteOps& ops,
                         std::error_code* error) {
    std::error_code why;
    const bool written = replaceFile(path, data, size, ops, why);
    if (error)
        *error = written ? std::error_code() : why;
    return written;
}

bool readWholeFile(const std::string& path, std::string& out, std::size_t maxSize) {
    RegularFile file;
    return file.open(path) && file.readAll(out, maxSize);
}

bool writeBufferToFile(const std::string& path, const char* data, int length, std::error_code* error) {
    if (length < 0) {
        if (error)
            *error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    return writeFileAtomically(path, data, static_cast<std::size_t>(length), defaultFileWriteOps(), error);
}

bool getFileSize(const std::string& path, int* size) {
    if (!size)
        return false;
    *size = 0;
    RegularFile file;
    if (!file.open(path) || file.size() > MAX_PROFILE_FILE_SIZE)
        return false;
    *size = static_cast<int>(file.size());
    return true;
}

bool readFileToBuffer(const std::string& path, char* buffer, unsigned capacity) {
    if (!buffer)
        return false;
    RegularFile file;
    return file.open(path) && file.size() <= capacity && file.size() <= MAX_PROFILE_FILE_SIZE &&
           file.readExactly(buffer, static_cast<std::size_t>(file.size()));
}

} // namespace Zuvion
