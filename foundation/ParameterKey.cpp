#include "foundation/ParameterKey.h"

#include <cstring>

namespace Zuvion {

namespace {
const char KEY_PREFIX[] = "739185";

inline std::uint32_t rotateLeft(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Per-step shift amounts and the sine-derived constants of the four rounds.
const int SHIFTS[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const std::uint32_t SINES[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
} // namespace

MD5::MD5(const char* begin, const char* end) : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {
    update(reinterpret_cast<const unsigned char*>(begin), static_cast<std::size_t>(end - begin));
    finish();
}

void MD5::update(const unsigned char* bytes, std::size_t length) {
    std::size_t used = static_cast<std::size_t>((m_bitCount / 8) % 64);
    m_bitCount += std::uint64_t(length) * 8;
    std::size_t i = 0;
    if (used > 0) {
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(m_buffer + used, bytes, take);
        used += take;
        i = take;
        if (used < 64)
            return;
        transform(m_buffer);
    }
    for (; i + 64 <= length; i += 64)
        transform(bytes + i);
    if (i < length)
        std::memcpy(m_buffer, bytes + i, length - i);
}

void MD5::transform(const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
               std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int step = 0; step < 64; ++step) {
        std::uint32_t f;
        int g;
        if (step < 16) {
            f = (b & c) | (~b & d);
            g = step;
        } else if (step < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * step + 1) % 16;
        } else if (step < 48) {
            f = b ^ c ^ d;
            g = (3 * step + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * step) % 16;
        }
        const std::uint32_t rotated = b + rotateLeft(a + f + SINES[step] + x[g], SHIFTS[step]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::finish() {
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(m_bitCount >> (8 * i));
    // Pad with 0x80 and zeros up to 56 bytes modulo 64, then the bit length.
    static const unsigned char PADDING[64] = {0x80};
    const std::size_t used = static_cast<std::size_t>((m_bitCount / 8) % 64);
    const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
    update(PADDING, padLength);
    update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_digest[4 * i + j] = static_cast<unsigned char>(m_state[i] >> (8 * j));
}

std::string parameterKeyPrefix() {
    return KEY_PREFIX;
}

std::string parameterKey(const std::string& name) {
    const std::string text = parameterKeyPrefix() + name;
    const MD5 md5(text.data(), text.data() + text.size());
    static const char HEX[] = "0123456789abcdef";
    std::string key;
    key.reserve(32);
    for (unsigned char byte : md5.digest()) {
        key += HEX[byte >> 4];
        key += HEX[byte & 0x0f];
    }
    return key;
}

} // namespace Zuvion
