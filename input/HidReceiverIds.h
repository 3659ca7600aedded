#pragma once
// The (vendor id, product id) pairs that identify HID receivers. They cannot
// be known in advance, so they are a setting with no built-in value, in the
// receiver settings file beside the key layouts:
//
//   RECEIVER_IDS 1234:abcd [0x1234:0xabce]   vendor:product in hexadecimal, as lsusb shows them
//
// At most two pairs are taken, from one line or several. Without any, no
// receiver is listed. The receivers behind the vendor USB layer take their
// pairs the same way, from RAW_USB_IDS lines.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zuvion {

inline constexpr const char* RECEIVER_IDS_KEY = "RECEIVER_IDS";
inline constexpr const char* RAW_USB_IDS_KEY = "RAW_USB_IDS";

struct HidReceiverIds {
    static constexpr std::size_t MAX_PAIRS = 2;
    std::vector<std::pair<uint16_t, uint16_t>> pairs;

    bool matches(uint16_t vendorId, uint16_t productId) const;
    bool empty() const { return pairs.empty(); }
};

// The lines of the settings text that start with key (RECEIVER_IDS unless
// told otherwise), at most maxPairs pairs; a malformed pair is skipped with a
// warning naming its line (name is used in messages).
HidReceiverIds parseReceiverIds(const std::string& text, const std::string& name,
                                const char* key = RECEIVER_IDS_KEY,
                                std::size_t maxPairs = HidReceiverIds::MAX_PAIRS);

// The pairs of the settings file at path; none when it is missing or
// unreadable. Logs at level 1 when no pair is configured, saying where to
// give them (receivers names the receivers in that line).
HidReceiverIds loadReceiverIds(const std::string& path, const char* key = RECEIVER_IDS_KEY,
                               const char* receivers = "HID receivers");

// The process's pairs, loaded from receiverSettingsPath() on first use.
const HidReceiverIds& configuredReceiverIds();
// Likewise the RAW_USB_IDS pairs.
const HidReceiverIds& configuredRawUsbIds();

} // namespace Zuvion
