#pragma once
// A receiver's road from the bytes of one read to decoded records: the
// stream key with its layout flags, decryption of encrypted headsets,
// splitting into packets and decoding. Each receiver owns one, so receivers
// of headsets with different versions never rebuild each other's keys.

#include "input/KeyLayouts.h"
#include "input/PacketDecoder.h"
#include "input/StreamKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

class StreamDecoder {
public:
    // Headsets from this version on send their stream encrypted.
    static constexpr uint16_t FIRST_ENCRYPTED_HEADSET_VERSION = 1362;

    // layouts may be null (not configured): encrypted streams then deliver
    // no records.
    explicit StreamDecoder(std::shared_ptr<const StreamKeyLayouts> layouts);

    static bool isEncrypted(uint16_t headsetVersion) {
        return headsetVersion >= FIRST_ENCRYPTED_HEADSET_VERSION;
    }

    // Rebuilds the stream key from the serial number under the current flag.
    void buildStreamKey(const std::wstring& serial);
    // A fresh headset version was read: the flag selects the layout that
    // version needs (1 while bits 8-11 are zero), remembering the old one.
    void headsetVersionRead(uint16_t version);
    bool keyLayoutChanged() const { return m_keyLayoutFlag != m_lastKeyLayoutFlag; }
    // Rebuilds the key when the flag changed since the last build.
    void rebuildKeyIfLayoutChanged(const std::wstring& serial);

    // Decrypts the bytes when the headset version calls for it, cuts them
    // into packets and appends one record per packet to records. Answers
    // false, with nothing appended, for an encrypted stream without key
    // layouts.
    bool decode(const uint8_t* bytes, size_t length, uint16_t headsetVersion, int& batteryValue,
                std::vector<SampleRecord>& records);

    int keyLayoutFlag() const { return m_keyLayoutFlag; }
    int lastKeyLayoutFlag() const { return m_lastKeyLayoutFlag; }
    const StreamKey& streamKey() const { return m_key; }
    bool hasKeyLayouts() const { return m_layouts != nullptr; }

private:
    std::shared_ptr<const StreamKeyLayouts> m_layouts;
    // The first read after start-up always rebuilds the key.
    int m_keyLayoutFlag = 1;
    int m_lastKeyLayoutFlag = 0;
    StreamKey m_key;
    std::vector<uint8_t> m_plain; // scratch for decrypted bytes, reused between reads
};

} // namespace Zuvion
