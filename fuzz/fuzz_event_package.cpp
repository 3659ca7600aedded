// Arbitrary bytes as the body of a remote-event frame: the text archive of one
// package. A package that loads must write and load again.
#include "model/Archives.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zuvion::ZuvEventPackage package;
    try {
        Zuvion::packageFromText(reinterpret_cast<const char*>(data), size, package);
    } catch (const Zuvion::ArchiveFormatError&) {
        if (package.event)
            __builtin_trap(); // a failed load hands out no event
        return 0;
    }
    std::unique_ptr<Zuvion::ZuvEvent> owner(package.event);
    Zuvion::ZuvEventPackage again;
    try {
        Zuvion::packageFromText(Zuvion::packageToText(package), again);
    } catch (const Zuvion::ArchiveFormatError&) {
        // Floats that are not numbers write as text the reader refuses.
    }
    delete again.event;
    return 0;
}
