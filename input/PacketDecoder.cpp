#include "input/PacketDecoder.h"

#include <cstring>

namespace Zuvion {

namespace {

// Value k occupies bits 14k .. 14k+13 of the field, counting from the top bit
// of its first byte; a 24-bit window starting at the value's first byte
// always holds all 14 bits.
inline void unpackInto(const uint8_t* field, int32_t* values) {
    for (int k = 0; k < SAMPLE_VALUE_COUNT; ++k) {
        const int bit = 14 * k;
        const int byte = bit >> 3;
        const int shift = bit & 7;
        uint32_t window = static_cast<uint32_t>(field[byte]) << 16 | static_cast<uint32_t>(field[byte + 1])
                                                                         << 8;
        if (byte + 2 < static_cast<int>(PACKED_VALUES_SIZE))
            window |= field[byte + 2];
        values[k] = static_cast<int32_t>((window >> (10 - shift)) & 0x3FFF);
    }
}

} // namespace

std::vector<Packet> splitPackets(const uint8_t* bytes, size_t length) {
    std::vector<Packet> packets;
    if (!bytes)
        return packets;
    const size_t count = length / PACKET_SIZE;
    packets.resize(count);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(packets[i].data(), bytes + i * PACKET_SIZE, PACKET_SIZE);
    return packets;
}

void decodePacket(int& batteryValue, const uint8_t* packet, SampleRecord& record) {
    record = SampleRecord{};
    const uint8_t head = packet[0];
    if (head & BATTERY_PACKET_BIT) {
        record.counter = BATTERY_PACKET_COUNTER;
        record.battery = head & 0x7F;
        batteryValue = record.battery;
    } else {
        record.counter = head;
        record.battery = batteryValue;
    }
    unpackInto(packet + 1, record.value);
    record.gyroX = packet[29] * 16 + (packet[31] >> 4);
    record.gyroY = packet[30] * 16 + (packet[31] & 0x0F);
    record.lastByte = packet[31];
}

std::vector<SampleRecord> decodePackets(int& batteryValue, const std::vector<Packet>& packets) {
    std::vector<SampleRecord> records(packets.size());
    for (size_t i = 0; i < packets.size(); ++i)
        decodePacket(batteryValue, packets[i].data(), records[i]);
    return records;
}

std::vector<int> unpack14BitValues(const uint8_t* field) {
    if (!field)
        return {};
    int32_t values[SAMPLE_VALUE_COUNT];
    unpackInto(field, values);
    return std::vector<int>(values, values + SAMPLE_VALUE_COUNT);
}

} // namespace Zuvion
