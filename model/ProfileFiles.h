#pragma once
// Files of user data: profile files and whole-store files. Writes go to a
// temporary file in the same folder, flushed and synced, that is then renamed
// over the old file, so a failed write (a full disk) leaves the old file as it
// was. New files are readable and writable by their owner only; a file that
// is replaced keeps its permissions, and a link its target.

#include <cstddef>
#include <cstdio>
#include <string>
#include <system_error>

namespace Zuvion {

// Profile files above this size are refused before they are read. The largest
// profile the training stores produce is a few MiB, see ProfileFiles.cpp.
inline constexpr std::size_t MAX_PROFILE_FILE_SIZE = 64u * 1024u * 1024u;
// A whole-store file holds every profile of a store: it is refused when it is
// larger than this many profile files of the largest size (1 GiB).
inline constexpr std::size_t MAX_STORE_FILE_PROFILES = 16;
inline constexpr std::size_t MAX_STORE_FILE_SIZE = MAX_PROFILE_FILE_SIZE * MAX_STORE_FILE_PROFILES;

// The steps of a write that the disk or the folder can make fail. Each
// answers like its C library counterpart: create (mkostemp on the pattern,
// whose XXXXXX it replaces) the descriptor or -1, write the count written,
// flush and sync 0 on success or -1; a failure leaves errno set.
class FileWriteOps {
public:
    virtual ~FileWriteOps() = default;
    virtual int create(std::string& pattern) const;
    virtual std::size_t write(std::FILE* file, const char* data, std::size_t size) const;
    virtual int flush(std::FILE* file) const;
    virtual int sync(std::FILE* file) const;
};

const FileWriteOps& defaultFileWriteOps();

// Replaces the file at path with the bytes; true when the new content is in
// place. On failure the temporary file is removed and the old file is intact,
// and `error` (when given) gets the system's reason (no space, a read-only
// disk, no permission...), so that the user can be told what to do; it is
// cleared on success.
// A path that is a symbolic link is written through: the link's target is
// replaced and the link stays. A file that was there keeps its permission
// bits; a new one is its owner's only.
bool writeFileAtomically(const std::string& path, const char* data, std::size_t size,
                         const FileWriteOps& ops = defaultFileWriteOps(), std::error_code* error = nullptr);

// Reads a whole file of at most maxSize bytes; false when it cannot be opened,
// is not a regular file, is larger or cannot be read.
bool readWholeFile(const std::string& path, std::string& out, std::size_t maxSize);

// The file helpers of the engine's profile preloading.
// Writes length bytes (atomically, as above, `error` likewise); false for a
// negative length.
bool writeBufferToFile(const std::string& path, const char* data, int length,
                       std::error_code* error = nullptr);
// The file's size; false with *size = 0 when it cannot be opened or is larger
// than a profile file may be (MAX_PROFILE_FILE_SIZE).
bool getFileSize(const std::string& path, int* size);
// False when buffer is null, the file cannot be opened, is larger than
// capacity or than MAX_PROFILE_FILE_SIZE, or the read fails.
bool readFileToBuffer(const std::string& path, char* buffer, unsigned capacity);

} // namespace Zuvion
