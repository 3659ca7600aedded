#pragma once
// Named profiles kept as profile bytes, without decoding them.
// ExternalProfileManager holds the name-to-bytes map in memory and can write
// or read the whole map as one archive file; IndividualProfileManager adds a
// folder with one ".zvu" file per profile whose content is exactly its bytes.
// Failures are reported by the results alone (and, for a file that could not
// be written, by lastWriteError): nothing is logged or raised.

#include "model/ProfileFiles.h"

#include <cstddef>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace Zuvion {

class ExternalProfileManager {
public:
    ExternalProfileManager() = default;
    virtual ~ExternalProfileManager();

    // The whole store as one binary archive; the old file stays as it was when
    // the write fails.
    virtual bool saveToFile(const std::string& path);
    // Replaces the map with the file's entries only when the file loaded
    // completely; otherwise the store is unchanged.
    virtual bool loadFromFile(const std::string& path);
    virtual bool clear();
    // False when the name is present; else adds it with empty bytes.
    virtual bool addProfile(const std::string& name);
    virtual bool removeProfile(const std::string& name);
    // Stores a copy of the length bytes (inserting the name when absent);
    // false only for a negative length or missing data.
    virtual bool setProfileBytes(const std::string& name, const char* data, int length);
    // With *length at least the size, non-zero, and a buffer: copies the bytes
    // and sets *length to the size. Otherwise *length = the size (0 for an
    // absent name) and false, so that *length = 0 asks for the size.
    virtual bool getProfileBytes(const std::string& name, char* buffer, unsigned* length);
    virtual bool listProfiles(std::vector<std::string>& out);
    virtual bool hasProfile(const std::string& name);
    virtual int profileCount();
    virtual bool getProfileSize(const std::string& name, int* size);

    // The writer that whole-store and profile files go through; tests put in
    // one that fails like a full disk. Null restores the real one.
    void setFileWriteOps(const FileWriteOps* ops) { m_writeOps = ops ? ops : &defaultFileWriteOps(); }
    // Why the last file this store tried to write was not written (no
    // space, a read-only disk, no permission...); empty after a write that
    // succeeded, and when no write was tried (no entry, an invalid name).
    const std::error_code& lastWriteError() const { return m_lastWriteError; }

protected:
    friend struct ArchiveAccess; // the archive layouts read and write the fields
    const FileWriteOps& writeOps() const { return *m_writeOps; }
    bool saveArchive(const std::string& path, const std::string& bytes);
    // Writes through the store's writer and keeps the reason of a failure.
    bool writeFile(const std::string& path, const char* data, std::size_t size);
    // A save refused before any write leaves no reason behind.
    void forgetWriteError() { m_lastWriteError.clear(); }

    std::map<std::string, std::string> profiles; // name -> profile bytes

private:
    const FileWriteOps* m_writeOps = &defaultFileWriteOps();
    std::error_code m_lastWriteError;
};

class IndividualProfileManager : public ExternalProfileManager {
public:
    // The archive reader constructs an instance with an empty folder.
    explicit IndividualProfileManager(const std::string& directory = std::string());
    ~IndividualProfileManager() override;

    bool saveToFile(const std::string& path) override;
    // Keeps this store's folder: a folder named in a file is taken only
    // through loadFromFile(path, true).
    bool loadFromFile(const std::string& path) override;
    bool loadFromFile(const std::string& path, bool adoptDirectory);

    // True when the name can be a profile file's name: none of \ / ? : * < > " |,
    // no NUL or other control character, and short enough for a file name.
    // The empty name is valid.
    virtual bool isValidName(const std::string& name);
    // Writes the stored bytes to the profile's file; false when the name has
    // no entry or is invalid, or the write fails (the old file then stays).
    virtual bool saveProfileFile(const std::string& name);
    // Writes the bytes to the profile's file without an entry in the map;
    // false when the name is invalid or the write fails (the old file then
    // stays).
    bool writeProfileFile(const std::string& name, const char* data, std::size_t size);
    // Reads the profile's file into its entry; false (map unchanged) when the
    // file is missing, larger than MAX_PROFILE_FILE_SIZE or unreadable.
    virtual bool loadProfileFile(const std::string& name);
    // Without fullPaths the names of the profile files (valid names only);
    // with fullPaths the paths of every regular file. Returns out.size().
    virtual int listDirectory(std::vector<std::string>& out, bool fullPaths);
    virtual bool deleteProfileFile(const std::string& name);

    void setDirectory(const std::string& directory) { this->directory = directory; }
    const std::string& getDirectory() const { return directory; }
    // The folder joined with name + ".zvu", or empty for an invalid name.
    std::string profilePath(const std::string& name);

private:
    friend struct ArchiveAccess;

    std::string directory;
};

} // namespace Zuvion
