#include "model/ProfileStore.h"

#include "model/Archives.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <new>

namespace Zuvion {

namespace {

const char* const PROFILE_EXTENSION = ".zvu";
const std::size_t PROFILE_EXTENSION_LENGTH = 4;
// The longest file name the file systems we run on accept, in bytes.
const std::size_t MAX_FILE_NAME = 255;

bool isRefusedCharacter(unsigned char c) {
    return c < 0x20 || c == 0x7f || std::strchr("\\/?:*<>\"|", c) != nullptr;
}

} // namespace

// ---- ExternalProfileManager ----

ExternalProfileManager::~ExternalProfileManager() = default;

bool ExternalProfileManager::saveArchive(const std::string& path, const std::string& bytes) {
    return writeFile(path, bytes.data(), bytes.size());
}

bool ExternalProfileManager::writeFile(const std::string& path, const char* data, std::size_t size) {
    return writeFileAtomically(path, data, size, writeOps(), &m_lastWriteError);
}

bool ExternalProfileManager::saveToFile(const std::string& path) {
    try {
        return saveArchive(path, storeToBytes(*this));
    } catch (const ArchiveFormatError&) {
        forgetWriteError();
        return false;
    }
}

bool ExternalProfileManager::loadFromFile(const std::string& path) {
    std::string bytes;
    if (!readWholeFile(path, bytes, MAX_STORE_FILE_SIZE))
        return false;
    try {
        storeFromBytes(bytes, *this);
        return true;
    } catch (const ArchiveFormatError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ExternalProfileManager::clear() {
    profiles.clear();
    return true;
}

bool ExternalProfileManager::addProfile(const std::string& name) {
    return profiles.emplace(name, std::string()).second;
}

bool ExternalProfileManager::removeProfile(const std::string& name) {
    return profiles.erase(name) != 0;
}

bool ExternalProfileManager::setProfileBytes(const std::string& name, const char* data, int length) {
    if (length < 0 || (length > 0 && !data))
        return false;
    profiles[name].assign(length > 0 ? data : "", static_cast<std::size_t>(length));
    return true;
}

bool ExternalProfileManager::getProfileBytes(const std::string& name, char* buffer, unsigned* length) {
    if (!length)
        return false;
    const auto found = profiles.find(name);
    if (found == profiles.end()) {
        *length = 0;
        return false;
    }
    const std::string& bytes = found->second;
    const bool fits = bytes.size() <= UINT_MAX && *length >= bytes.size();
    const bool copy = fits && *length != 0 && buffer;
    if (copy && !bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    *length = static_cast<unsigned>(bytes.size());
    return copy;
}

bool ExternalProfileManager::listProfiles(std::vector<std::string>& out) {
    out.clear();
    out.reserve(profiles.size());
    for (const auto& entry : profiles)
        out.push_back(entry.first);
    return true;
}

bool ExternalProfileManager::hasProfile(const std::string& name) {
    return profiles.count(name) != 0;
}

int ExternalProfileManager::profileCount() {
    return static_cast<int>(profiles.size());
}

bool ExternalProfileManager::getProfileSize(const std::string& name, int* size) {
    if (!size)
        return false;
    const auto found = profiles.find(name);
    if (found == profiles.end()) {
        *size = 0;
        return false;
    }
    *size = static_cast<int>(std::min<std::size_t>(found->second.size(), INT_MAX));
    return true;
}

// ---- IndividualProfileManager ----

IndividualProfileManager::IndividualProfileManager(const std::string& directory) : directory(directory) {}

IndividualProfileManager::~IndividualProfileManager() = default;

bool IndividualProfileManager::saveToFile(const std::string& path) {
    try {
        return saveArchive(path, storeToBytes(*this));
    } catch (const ArchiveFormatError&) {
        forgetWriteError();
        return false;
    }
}

bool IndividualProfileManager::loadFromFile(const std::string& path) {
    return loadFromFile(path, false);
}

bool IndividualProfileManager::loadFromFile(const std::string& path, bool adoptDirectory) {
    std::string bytes;
    if (!readWholeFile(path, bytes, MAX_STORE_FILE_SIZE))
        return false;
    IndividualProfileManager loaded;
    try {
        storeFromBytes(bytes, loaded);
    } catch (const ArchiveFormatError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    profiles.swap(loaded.profiles);
    if (adoptDirectory)
        directory.swap(loaded.directory);
    return true;
}

bool IndividualProfileManager::isValidName(const std::string& name) {
    if (name.size() + PROFILE_EXTENSION_LENGTH > MAX_FILE_NAME)
        return false;
    for (const char c : name) {
        if (isRefusedCharacter(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string IndividualProfileManager::profilePath(const std::string& name) {
    if (!isValidName(name))
        return std::string();
    const std::string fileName = name + PROFILE_EXTENSION;
    const std::filesystem::path path = std::filesystem::path(directory) / fileName;
    // The name holds no separator, so the file sits directly in the folder;
    // checked anyway, since a path outside it must never be used.
    if (path.filename() != fileName)
        return std::string();
    return path.string();
}

bool IndividualProfileManager::saveProfileFile(const std::string& name) {
    const auto found = profiles.find(name);
    if (found == profiles.end()) {
        forgetWriteError();
        return false;
    }
    return writeProfileFile(name, found->second.data(), found->second.size());
}

bool IndividualProfileManager::writeProfileFile(const std::string& name, const char* data, std::size_t size) {
    const std::string path = profilePath(name);
    if (path.empty()) {
        forgetWriteError();
        return false;
    }
    return writeFile(path, data, size);
}

bool IndividualProfileManager::loadProfileFile(const std::string& name) {
    const std::string path = profilePath(name);
    if (path.empty())
        return false;
    std::string bytes;
    if (!readWholeFile(path, bytes, MAX_PROFILE_FILE_SIZE))
        return false;
    profiles[name].swap(bytes);
    return true;
}

int IndividualProfileManager::listDirectory(std::vector<std::string>& out, bool fullPaths) {
    out.clear();
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec))
        return 0;
    std::filesystem::directory_iterator it(directory, ec);
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        if (fullPaths) {
            out.push_back(it->path().string());
            continue;
        }
        const std::string fileName = it->path().filename().string();
        if (fileName.size() <= PROFILE_EXTENSION_LENGTH ||
            fileName.compare(fileName.size() - PROFILE_EXTENSION_LENGTH, PROFILE_EXTENSION_LENGTH,
                             PROFILE_EXTENSION) != 0)
            continue;
        const std::string name = fileName.substr(0, fileName.size() - PROFILE_EXTENSION_LENGTH);
        if (isValidName(name))
            out.push_back(name);
    }
    return static_cast<int>(out.size());
}

bool IndividualProfileManager::deleteProfileFile(const std::string& name) {
    const std::string path = profilePath(name);
    if (path.empty())
        return false;
    std::error_code ec;
    return std::filesystem::remove(path, ec) && !ec;
}

} // namespace Zuvion
