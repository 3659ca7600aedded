// Arbitrary bytes as a whole-store file, read by both store classes. A failed
// load must leave the store as it was.
#include "model/Archives.h"
#include "model/ProfileStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Zuvion::IndividualProfileManager individual("folder");
    individual.addProfile("kept");
    try {
        Zuvion::storeFromBytes(bytes, individual);
    } catch (const Zuvion::ArchiveFormatError&) {
        if (individual.profileCount() != 1 || !individual.hasProfile("kept") ||
            individual.getDirectory() != "folder")
            __builtin_trap();
    }
    Zuvion::ExternalProfileManager external;
    try {
        Zuvion::storeFromBytes(bytes, external);
    } catch (const Zuvion::ArchiveFormatError&) {
    }
    return 0;
}
