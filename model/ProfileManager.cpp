#include "model/ProfileManager.h"

#include "model/Archives.h"
#include "foundation/Log.h"

#include <memory>

namespace Zuvion {

HashTableProfile* BoostProfileManager::newProfile() {
    return new HashTableProfile;
}

int BoostProfileManager::createProfileFromStr(const std::string& bytes, HashTableProfile** out) {
    const char* const context = "BoostProfileManager::createProfileFromStr";
    if (!out) {
        logException(ArchiveFormatError("no place for the profile"), context);
        return ARCHIVE_ERROR;
    }
    try {
        *out = profileFromBytes(bytes).release();
        return 0;
    } catch (const ArchiveFormatError& e) {
        logException(e, context);
        return ARCHIVE_ERROR;
    }
}

int BoostProfileManager::profileToStr(HashTableProfile* profile, std::string& bytes) {
    const char* const context = "BoostProfileManager::profileToStr";
    if (!profile) {
        logException(ArchiveFormatError("no profile to convert"), context);
        return ARCHIVE_ERROR;
    }
    try {
        std::string converted = profileToBytes(*profile);
        bytes.swap(converted);
        return 0;
    } catch (const ArchiveFormatError& e) {
        logException(e, context);
        return ARCHIVE_ERROR;
    }
}

ZuvProfileManager* BoostProfileManager::newManager() {
    return new BoostProfileManager;
}

} // namespace Zuvion
