#include "input/StreamKey.h"

#include "foundation/Log.h"
#include "input/LogLimiter.h"

namespace Zuvion {

StreamKey::StreamKey() {
    clear();
}

void StreamKey::set(const uint8_t* bytes) {
    std::copy(bytes, bytes + STREAM_KEY_SIZE, m_bytes.begin());
    m_cipher.SetKey(m_bytes.data(), STREAM_KEY_SIZE);
}

void StreamKey::clear() {
    CryptoPP::SecureWipeArray(m_bytes.data(), STREAM_KEY_SIZE);
    m_cipher.SetKey(m_bytes.data(), STREAM_KEY_SIZE);
}

size_t StreamKey::decrypt(uint8_t* dst, const uint8_t* src, size_t length) const {
    const size_t whole = length - length % STREAM_BLOCK_SIZE;
    if (whole > 0)
        m_cipher.ProcessData(dst, src, whole);
    return whole;
}

size_t decryptStream(const StreamKey& key, uint8_t* dst, const uint8_t* src, size_t length) {
    const size_t written = key.decrypt(dst, src, length);
    if (written != length) {
        static LogLimiter limiter(3, 10000);
        if (limiter.allow())
            logMessage(LOG_WARNING,
                       "decryptStream: %zu bytes after the last whole block dropped (%d similar lines "
                       "suppressed)",
                       length - written, limiter.takeSuppressed());
    }
    return written;
}

} // namespace Zuvion
