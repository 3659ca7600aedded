#pragma once
// Profile managers make empty profiles and convert profiles to and from
// profile bytes, the binary archive of a HashTableProfile.

#include "model/ZuvProfile.h"

#include <string>

namespace Zuvion {

class ZuvProfileManager {
public:
    virtual ~ZuvProfileManager() = default;
    // A new empty profile; the caller owns it.
    virtual HashTableProfile* newProfile() = 0;
    // 0 with a new profile in *out (the caller owns it), or 3 when the bytes
    // are not a profile; *out is then untouched, never a half-read profile.
    virtual int createProfileFromStr(const std::string& bytes, HashTableProfile** out) = 0;
    // 0 with the profile bytes in bytes, or 3 (bytes unchanged).
    virtual int profileToStr(HashTableProfile* profile, std::string& bytes) = 0;
    // A new manager of the same kind; the caller owns it.
    virtual ZuvProfileManager* newManager() = 0;
};

class BoostProfileManager : public ZuvProfileManager {
public:
    // The manager's failure code; the engine API turns it into its own codes.
    static constexpr int ARCHIVE_ERROR = 3;

    HashTableProfile* newProfile() override;
    int createProfileFromStr(const std::string& bytes, HashTableProfile** out) override;
    int profileToStr(HashTableProfile* profile, std::string& bytes) override;
    ZuvProfileManager* newManager() override;
};

} // namespace Zuvion
