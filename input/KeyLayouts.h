#pragma once
// The two layouts from which a receiver's stream key is built out of its
// serial number. They must match the receivers, so they are a setting, not
// code: the receiver settings file holds them, and nothing logs its content.
//
// The file is the receiver settings file (input/ReceiverSettings.h). One
// setting a line, "#" starts a comment:
//
//   KEY_LAYOUT_1 <16 entries>   used while bits 8-11 of the headset version are zero
//   KEY_LAYOUT_0 <16 entries>   used otherwise
//
// An entry is S0..S3 (the low byte of the first .. fourth of the serial
// number's last four characters; each appears exactly twice) or a constant
// byte written 0x00..0xFF. Other keys belong to other receiver settings.

#include "input/ReceiverSettings.h"
#include "input/StreamKey.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Zuvion {

class KeyLayoutError : public ReceiverSettingsError {
public:
    using ReceiverSettingsError::ReceiverSettingsError;
};

class StreamKeyLayouts {
public:
    // Serial numbers shorter than this give the all-zero key.
    static constexpr size_t MIN_SERIAL_LENGTH = 5;

    // Throws KeyLayoutError naming the line and key, never a value.
    static std::shared_ptr<const StreamKeyLayouts> parse(const std::string& text);
    // Also throws ReceiverSettingsError for a file that readReceiverSettingsFile refuses.
    static std::shared_ptr<const StreamKeyLayouts> loadFile(const std::string& path);

    ~StreamKeyLayouts();
    StreamKeyLayouts(const StreamKeyLayouts&) = delete;
    StreamKeyLayouts& operator=(const StreamKeyLayouts&) = delete;

    // The key for a serial number under the layout the flag selects.
    void buildKey(const std::wstring& serial, int keyLayoutFlag, StreamKey& key) const;

private:
    StreamKeyLayouts() = default;

    // Entry: 0..3 a serial position, or -1 with the constant byte.
    struct Entry {
        int8_t serialIndex = -1;
        uint8_t constant = 0;
    };
    using Layout = std::array<Entry, STREAM_KEY_SIZE>;
    std::array<Layout, 2> m_layouts{}; // [flag != 0]
};

// Loads the layouts from the file at path and logs only whether they were
// loaded or why they are not configured; null when they are not.
std::shared_ptr<const StreamKeyLayouts> loadConfiguredKeyLayouts(const std::string& path);

// The process's layouts, loaded from receiverSettingsPath() on first use.
std::shared_ptr<const StreamKeyLayouts> configuredKeyLayouts();

} // namespace Zuvion
