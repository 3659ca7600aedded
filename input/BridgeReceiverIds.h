#pragma once
// The USB ids of the two serial-bridge receivers. Like the HID receivers'
// ids they are settings with no built-in value, in the receiver settings file:
//
//   BRIDGE_IDS_30 1234:abcd   the 16-channel receiver (board 5), vendor:product in hexadecimal
//   BRIDGE_IDS_40 1234:abce   the 4-channel receiver (board 6)
//
// One pair each; without it that receiver is never listed.

#include "input/HidReceiverIds.h"

#include <string>

namespace Zuvion {

inline constexpr const char* BRIDGE_IDS_30_KEY = "BRIDGE_IDS_30";
inline constexpr const char* BRIDGE_IDS_40_KEY = "BRIDGE_IDS_40";

struct BridgeReceiverIds {
    HidReceiverIds ids30; // at most one pair
    HidReceiverIds ids40; // at most one pair
};

BridgeReceiverIds parseBridgeReceiverIds(const std::string& text, const std::string& name);

// The pairs of the settings file at path; none when it is missing or
// unreadable. Logs at level 1 for each receiver without a pair, saying where
// to give it.
BridgeReceiverIds loadBridgeReceiverIds(const std::string& path);

// The process's pairs, loaded from receiverSettingsPath() on first use.
const BridgeReceiverIds& configuredBridgeReceiverIds();

} // namespace Zuvion
