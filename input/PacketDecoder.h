#pragma once
// Cutting a receiver's plain byte stream into 32-byte headset packets and
// decoding each into a SampleRecord.

#include "input/SampleRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zuvion {

inline constexpr size_t PACKET_SIZE = 32;
inline constexpr size_t PACKED_VALUES_SIZE = 28;
// A packet whose counter byte has this bit set carries the battery value.
inline constexpr uint8_t BATTERY_PACKET_BIT = 0x80;
inline constexpr int32_t BATTERY_PACKET_COUNTER = 128;

using Packet = std::array<uint8_t, PACKET_SIZE>;

// Packet i is bytes 32i .. 32i+31; a shorter remainder is dropped.
std::vector<Packet> splitPackets(const uint8_t* bytes, size_t length);

// One record per packet, in order. A battery packet updates batteryValue,
// which every later packet carries until the next battery packet.
std::vector<SampleRecord> decodePackets(int& batteryValue, const std::vector<Packet>& packets);

// Decodes one packet into an existing record (the hot path of decodePackets).
void decodePacket(int& batteryValue, const uint8_t* packet, SampleRecord& record);

// The 16 values of 14 bits each, most significant bit first, packed into the
// 28 bytes at field; empty for a null pointer.
std::vector<int> unpack14BitValues(const uint8_t* field);

} // namespace Zuvion
