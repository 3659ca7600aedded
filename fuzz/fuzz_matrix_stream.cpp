// Arbitrary bytes through the matrix byte-stream readers, as profiles and
// network archives hand them over. Every stream that reads must write back
// to exactly the bytes it came from; every failure must be a kind 4 error.
#include "foundation/numeric/Matrix.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
template <typename T> void readAll(const std::vector<char>& bytes) {
    int offset = 0;
    while (offset < static_cast<int>(bytes.size())) {
        const int start = offset;
        try {
            const Zuvion::Matrix<T> m(bytes, &offset);
            std::vector<char> again;
            m.toByteStream(again);
            if (offset <= start || again.size() != std::size_t(offset - start) ||
                std::memcmp(again.data(), bytes.data() + start, again.size()) != 0)
                std::abort();
        } catch (const Zuvion::MatrixError& e) {
            if (e.kind() != Zuvion::MATRIX_PARAMETERS_ERROR || offset != start)
                std::abort();
            return;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> bytes(reinterpret_cast<const char*>(data),
                                  reinterpret_cast<const char*>(data) + size);
    readAll<double>(bytes);
    readAll<unsigned int>(bytes);
    return 0;
}
