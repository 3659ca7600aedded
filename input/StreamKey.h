#pragma once
// The 16-byte AES key of one receiver's stream, and the decryption of the
// receiver's bytes with it. The key bytes live in memory that is wiped when
// the key is replaced or released.

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/secblock.h>

#include <cstddef>
#include <cstdint>

namespace Zuvion {

inline constexpr size_t STREAM_KEY_SIZE = 16;
inline constexpr size_t STREAM_BLOCK_SIZE = 16;

class StreamKey {
public:
    StreamKey();                          // all zero
    StreamKey(const StreamKey&) = delete; // one copy of a key is enough
    StreamKey& operator=(const StreamKey&) = delete;

    void set(const uint8_t* bytes); // STREAM_KEY_SIZE bytes
    void clear();                   // back to all zero
    const uint8_t* data() const { return m_bytes.data(); }

    // Decrypts the whole 16-byte blocks of length bytes (AES-128, ECB, each
    // block by itself) into dst; answers the number of bytes written.
    size_t decrypt(uint8_t* dst, const uint8_t* src, size_t length) const;

private:
    CryptoPP::FixedSizeSecBlock<CryptoPP::byte, STREAM_KEY_SIZE> m_bytes;
    // Keyed from m_bytes; its key schedule is wiped by the library.
    mutable CryptoPP::ECB_Mode<CryptoPP::AES>::Decryption m_cipher;
};

// Decrypts a receiver read. Only whole blocks are decrypted: a trailing
// remainder is dropped with a warning instead of becoming made-up samples.
// Answers the number of plain bytes written to dst.
size_t decryptStream(const StreamKey& key, uint8_t* dst, const uint8_t* src, size_t length);

} // namespace Zuvion
