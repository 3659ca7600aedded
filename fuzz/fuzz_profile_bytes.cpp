// Arbitrary bytes as profile bytes (a .zvu file, a profile event, the profile
// API). A profile that loads must convert back to bytes that load again.
#include "model/Archives.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<Zuvion::HashTableProfile> profile;
    try {
        profile = Zuvion::profileFromBytes(reinterpret_cast<const char*>(data), size);
    } catch (const Zuvion::ArchiveFormatError&) {
        return 0;
    }
    const std::string bytes = Zuvion::profileToBytes(*profile);
    if (Zuvion::profileToBytes(*Zuvion::profileFromBytes(bytes)) != bytes)
        __builtin_trap();
    return 0;
}
