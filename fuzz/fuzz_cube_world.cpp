// Arbitrary bytes through the cube's world-file reader: it takes a world
// whole or refuses it with a message, never half, and every triangle count
// it hands out stays within the limits.
#include "controlpanel/suites/mentrix/core/CubeWorld.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Zuvion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::vector<Sector> sectors;
    QString error;
    const bool ok = readCubeWorld(buffer, sectors, &error);
    if (ok != error.isEmpty() || (!ok && !sectors.empty()) || sectors.size() > MAX_WORLD_SECTORS)
        std::abort();
    for (const Sector& sector : sectors) {
        if (sector.numTriangles() > MAX_SECTOR_TRIANGLES)
            std::abort();
    }
    return 0;
}
