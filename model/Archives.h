#pragma once
// The archives this system writes and reads: the text archive of one event
// package (the body of a remote-event frame), the binary archive of one
// profile (profile bytes: .zvu files, profile events, the profile API) and the
// binary archive of a whole profile store. Readers treat their input as
// outside input: every failure is an ArchiveFormatError with a clear message,
// and nothing half-read is handed out.

#include "model/HardenedArchives.h"
#include "model/ZuvEventPackage.h"
#include "model/ZuvProfile.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Zuvion {

class ExternalProfileManager;
class IndividualProfileManager;

// The text of the package's archive, without the line end that the archive
// library appends when it closes. Throws ArchiveFormatError for a package of
// kind 5, 6 or 7 without a matching event, or a set-profile request without
// its profile.
std::string packageToText(const ZuvEventPackage& package);
// Reads one package. The package is reset first; on success it holds the kind
// and, for kinds 5, 6 and 7, a new event that the caller owns (null for any
// other kind). On failure the event stays null.
void packageFromText(const char* data, std::size_t size, ZuvEventPackage& package);
inline void packageFromText(const std::string& text, ZuvEventPackage& package) {
    packageFromText(text.data(), text.size(), package);
}

// Profile bytes. A loaded profile has no locked keys.
std::string profileToBytes(const HashTableProfile& profile);
std::unique_ptr<HashTableProfile> profileFromBytes(const char* data, std::size_t size);
inline std::unique_ptr<HashTableProfile> profileFromBytes(const std::string& bytes) {
    return profileFromBytes(bytes.data(), bytes.size());
}

// Whole-store archives. Loading replaces the store's map (and an individual
// store's folder) only when the archive loaded completely.
std::string storeToBytes(const ExternalProfileManager& store);
std::string storeToBytes(const IndividualProfileManager& store);
void storeFromBytes(const std::string& bytes, ExternalProfileManager& store);
void storeFromBytes(const std::string& bytes, IndividualProfileManager& store);

} // namespace Zuvion
