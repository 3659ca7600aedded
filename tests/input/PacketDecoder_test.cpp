#include "input/PacketDecoder.h"

#include <gtest/gtest.h>

#include <random>

using namespace Zuvion;

namespace {

// Packs 16 values MSB first into 28 bytes, bit by bit: an oracle that shares
// nothing with the decoder's windowed reads.
std::array<uint8_t, 28> packBits(const int* values) {
    std::array<uint8_t, 28> field{};
    int bit = 0;
    for (int k = 0; k < 16; ++k)
        for (int b = 13; b >= 0; --b, ++bit)
            if (values[k] >> b & 1)
                field[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    return field;
}

Packet packet(uint8_t head) {
    Packet p{};
    p[0] = head;
    return p;
}

} // namespace

TEST(PacketDecoder, UnpacksFourteenBitFields) {
    struct Case {
        std::vector<uint8_t> bytes; // from byte 1 of the packet on
        std::vector<int> expected;  // leading values
    };
    const Case cases[] = {
        {{0xFF, 0xFC}, {16383, 0}}, {{0x00, 0x03, 0xFF, 0xF0, 0x00, 0x00}, {0, 16383, 0}},
        {{0x80, 0x00}, {8192}},     {{0x00, 0x02}, {0, 8192}},
        {{0x00, 0x04}, {1, 0}},
    };
    for (const Case& c : cases) {
        uint8_t field[28] = {};
        std::copy(c.bytes.begin(), c.bytes.end(), field);
        const std::vector<int> values = unpack14BitValues(field);
        ASSERT_EQ(values.size(), 16u);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(values[i], c.expected[i]) << "value " << i;
    }
    EXPECT_TRUE(unpack14BitValues(nullptr).empty());
}

TEST(PacketDecoder, UnpackAgreesWithABitByBitPacker) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 16383);
    for (int round = 0; round < 200; ++round) {
        int values[16];
        for (int& v : values)
            v = value(random);
        values[round % 16] = round % 2 ? 16383 : 0; // the extremes in every position
        const auto field = packBits(values);
        const std::vector<int> decoded = unpack14BitValues(field.data());
        ASSERT_EQ(decoded, std::vector<int>(values, values + 16));
    }
}

TEST(PacketDecoder, DecodesCounterGyroAndLastByte) {
    Packet p = packet(0x2A);
    p[29] = 0xAB;
    p[30] = 0xCD;
    p[31] = 0xEF;
    int battery = 127;
    const std::vector<SampleRecord> records = decodePackets(battery, {p});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].interpolated, 0);
    EXPECT_EQ(records[0].counter, 42);
    EXPECT_EQ(records[0].battery, 127);
    EXPECT_EQ(records[0].gyroX, 0xABE);
    EXPECT_EQ(records[0].gyroY, 0xCDF);
    EXPECT_EQ(records[0].lastByte, 0xEF);
}

TEST(PacketDecoder, BatteryPacketSetsTheBatteryOfLaterPackets) {
    int battery = 127;
    const std::vector<SampleRecord> records =
        decodePackets(battery, {packet(0x7F), packet(0x85), packet(0x00), packet(0x01)});
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].battery, 127);
    EXPECT_EQ(records[1].counter, 128);
    EXPECT_EQ(records[1].battery, 5);
    EXPECT_EQ(records[2].counter, 0);
    EXPECT_EQ(records[2].battery, 5);
    EXPECT_EQ(records[3].battery, 5);
    EXPECT_EQ(battery, 5);
}

TEST(PacketDecoder, SplitKeepsWholePacketsOnly) {
    std::vector<uint8_t> bytes(97);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(splitPackets(bytes.data(), 33).size(), 1u);
    EXPECT_TRUE(splitPackets(bytes.data(), 31).empty());
    EXPECT_TRUE(splitPackets(bytes.data(), 0).empty());
    const std::vector<Packet> three = splitPackets(bytes.data(), 97);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1][0], 32);
    EXPECT_EQ(three[2][31], 95);
}
