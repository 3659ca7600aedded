#include "input/StreamDecoder.h"

#include "foundation/Log.h"

#include <atomic>

namespace Zuvion {

StreamDecoder::StreamDecoder(std::shared_ptr<const StreamKeyLayouts> layouts)
    : m_layouts(std::move(layouts)) {}

void StreamDecoder::buildStreamKey(const std::wstring& serial) {
    if (m_layouts)
        m_layouts->buildKey(serial, m_keyLayoutFlag, m_key);
    else
        m_key.clear();
}

void StreamDecoder::headsetVersionRead(uint16_t version) {
    m_lastKeyLayoutFlag = m_keyLayoutFlag;
    m_keyLayoutFlag = (version & 0x0F00) == 0 ? 1 : 0;
}

void StreamDecoder::rebuildKeyIfLayoutChanged(const std::wstring& serial) {
    if (!keyLayoutChanged())
        return;
    buildStreamKey(serial);
    m_lastKeyLayoutFlag = m_keyLayoutFlag;
}

bool StreamDecoder::decode(const uint8_t* bytes, size_t length, uint16_t headsetVersion, int& batteryValue,
                           std::vector<SampleRecord>& records) {
    if (!bytes || length == 0)
        return true;
    const uint8_t* plain = bytes;
    if (isEncrypted(headsetVersion)) {
        if (!m_layouts) {
            static std::atomic<bool> reported{false};
            if (!reported.exchange(true))
                logMessage(LOG_ERROR,
                           "A headset with an encrypted stream is attached, but the stream key layouts are "
                           "not configured: its samples are dropped. Name the receiver settings file in %s "
                           "or create %s.",
                           RECEIVER_SETTINGS_ENV, receiverSettingsPath().c_str());
            return false;
        }
        m_plain.resize(length);
        length = decryptStream(m_key, m_plain.data(), bytes, length);
        plain = m_plain.data();
    }
    const size_t count = length / PACKET_SIZE;
    const size_t first = records.size();
    records.resize(first + count);
    for (size_t i = 0; i < count; ++i)
        decodePacket(batteryValue, plain + i * PACKET_SIZE, records[first + i]);
    return true;
}

} // namespace Zuvion
