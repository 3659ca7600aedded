#pragma once
// Profile keys of detection parameters and stored models: the MD5 digest of a
// fixed prefix followed by the readable name ("mentrix-activationThreshold"),
// as 32 lower-case hexadecimal digits. Profiles travel between installations,
// so the prefix and the digest never change.

#include <array>
#include <cstdint>
#include <string>

namespace Zuvion {

// The message digest of RFC 1321 over one byte range.
class MD5 {
public:
    MD5(const char* begin, const char* end);

    const std::array<unsigned char, 16>& digest() const { return m_digest; }

private:
    void update(const unsigned char* bytes, std::size_t length);
    void transform(const unsigned char block[64]);
    void finish();

    std::uint32_t m_state[4];
    std::uint64_t m_bitCount = 0;
    unsigned char m_buffer[64];
    std::array<unsigned char, 16> m_digest{};
};

// The six characters 739185.
std::string parameterKeyPrefix();

// Hashes anew on every call; pure and safe on any thread.
std::string parameterKey(const std::string& name);

} // namespace Zuvion
