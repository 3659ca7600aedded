// The framed binary form in which matrices reach profiles and archives:
// 00 '(' rows cols elementSize (big-endian) 00 ')' elements (little-endian) 'E' 'O' 'M'.
// Streams come from files and the network, so every length is checked before
// anything is allocated or read.
#include "foundation/numeric/Matrix.h"

#include <stdexcept>

namespace Zuvion {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the stream stores elements as in little-endian memory");

namespace {
const std::size_t HEADER_SIZE = 16;
const std::size_t FOOTER_SIZE = 3;

void appendBigEndian(std::vector<char>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xff));
}

// Bounds-checked reads of the input; running past the end is an out-of-range
// error that the reader reports as a bad stream.
class ByteReader {
public:
    explicit ByteReader(const std::vector<char>& bytes) : m_bytes(bytes) {}

    unsigned char at(std::uint64_t pos) const {
        if (pos >= m_bytes.size())
            throw std::out_of_range("byte stream ends before position " + std::to_string(pos));
        return static_cast<unsigned char>(m_bytes[pos]);
    }

    std::uint32_t bigEndianAt(std::uint64_t pos) const {
        return std::uint32_t(at(pos)) << 24 | std::uint32_t(at(pos + 1)) << 16 |
               std::uint32_t(at(pos + 2)) << 8 | std::uint32_t(at(pos + 3));
    }

    const char* data(std::uint64_t pos) const { return m_bytes.data() + pos; }

private:
    const std::vector<char>& m_bytes;
};
} // namespace

template <typename T> void Matrix<T>::toByteStream(std::vector<char>& bytes) const {
    const std::size_t dataSize = sizeof(T) * std::size_t(size());
    bytes.reserve(bytes.size() + HEADER_SIZE + dataSize + FOOTER_SIZE);
    bytes.push_back(0x00);
    bytes.push_back('(');
    appendBigEndian(bytes, m_rows);
    appendBigEndian(bytes, m_cols);
    appendBigEndian(bytes, sizeof(T));
    bytes.push_back(0x00);
    bytes.push_back(')');
    const char* raw = reinterpret_cast<const char*>(m_elements);
    bytes.insert(bytes.end(), raw, raw + dataSize);
    bytes.push_back('E');
    bytes.push_back('O');
    bytes.push_back('M');
}

template <typename T> Matrix<T>::Matrix(const std::vector<char>& bytes, int* offset) : m_rows(1), m_cols(1) {
    try {
        const ByteReader in(bytes);
        const std::int64_t start = offset != nullptr ? *offset : 0;
        if (start < 0)
            throw std::out_of_range("negative byte stream offset");
        const std::uint64_t p = std::uint64_t(start);
        if (in.at(p) != 0x00 || in.at(p + 1) != '(')
            throw MatrixError(MATRIX_PARAMETERS_ERROR, "unexpected start of header");
        const std::uint32_t rows = in.bigEndianAt(p + 2);
        const std::uint32_t cols = in.bigEndianAt(p + 6);
        const std::uint32_t elementSize = in.bigEndianAt(p + 10);
        if (elementSize != sizeof(T))
            throw MatrixError(MATRIX_PARAMETERS_ERROR, "element size mismatch");
        if (in.at(p + 14) != 0x00 || in.at(p + 15) != ')')
            throw MatrixError(MATRIX_PARAMETERS_ERROR, "unexpected end of header");
        const std::uint64_t dataSize = std::uint64_t(rows) * cols * sizeof(T);
        if (dataSize > std::numeric_limits<std::uint32_t>::max())
            throw std::out_of_range("element data larger than 32 bits can count");
        const std::uint64_t footer = p + HEADER_SIZE + dataSize;
        if (in.at(footer) != 'E' || in.at(footer + 1) != 'O' || in.at(footer + 2) != 'M')
            throw MatrixError(MATRIX_PARAMETERS_ERROR, "unexpected end of footer");
        const std::uint64_t next = footer + FOOTER_SIZE;
        if (offset != nullptr && next > std::uint64_t(std::numeric_limits<int>::max()))
            throw std::out_of_range("byte stream ends beyond the offset range");

        Matrix<T> read(rows, cols);
        std::memcpy(read.m_elements, in.data(p + HEADER_SIZE), std::size_t(dataSize));
        swap(read);
        if (offset != nullptr)
            *offset = static_cast<int>(next);
    } catch (const std::exception& e) {
        throw MatrixError(MATRIX_PARAMETERS_ERROR,
                          std::string("incorrect format of input byte stream : ") + e.what());
    }
}

template void Matrix<double>::toByteStream(std::vector<char>&) const;
template void Matrix<unsigned int>::toByteStream(std::vector<char>&) const;
template Matrix<double>::Matrix(const std::vector<char>&, int*);
template Matrix<unsigned int>::Matrix(const std::vector<char>&, int*);

} // namespace Zuvion
