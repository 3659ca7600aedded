#pragma once
// How the receiver fuzz targets cut their input into reads: each cut's length
// is the big-endian byte pair before it, held to what is left; a last lone
// byte is a cut of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>

template <typename Take> void forEachCut(const uint8_t* data, size_t size, Take take) {
    size_t pos = 0;
    while (pos < size) {
        size_t length = size - pos;
        if (pos + 2 <= size) {
            length = static_cast<size_t>(data[pos]) << 8 | data[pos + 1];
            pos += 2;
            length = std::min(length, size - pos);
        }
        take(data + pos, length);
        pos += length;
    }
}
