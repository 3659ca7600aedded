// Framing, decoding, contact quality and filtering of the serial-bridge
// receivers' packets, below the receiver.

#include "input/BridgePackets.h"
#include "tools/BridgeRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>

using namespace Zuvion;
using Synthetic::BridgeForm;

namespace {

std::array<int, 16> levels(int base) {
    std::array<int, 16> v{};
    for (int k = 0; k < 16; ++k)
        v[std::size_t(k)] = base + 37 * k;
    return v;
}

// n packets with counters from first, then the next packet's first byte, so
// that the last packet is confirmed.
std::vector<uint8_t> confirmedPackets(BridgeForm form, int n, int first, const std::array<int, 16>& values) {
    std::vector<std::array<int, 16>> all(std::size_t(n), values);
    std::vector<uint8_t> bytes = Synthetic::bridgePackets(form, all, first);
    bytes.push_back(Synthetic::encodeBridgePacket(form, first + n, values)[0]);
    return bytes;
}

double gainDb(const std::array<double, BRIDGE_LOWPASS_TAPS>& taps, double hz, double rate) {
    std::complex<double> sum = 0;
    for (std::size_t k = 0; k < taps.size(); ++k)
        sum += taps[k] * std::polar(1.0, -2 * M_PI * hz / rate * double(k));
    return 20 * std::log10(std::abs(sum));
}

} // namespace

TEST(BridgePackets, SixteenChannelPacketDecodesIntoItsSlots) {
    std::array<int, 16> values = levels(1000);
    values[8] = 0x2345;
    std::vector<uint8_t> b = Synthetic::encodeBridgePacket(BridgeForm::Channels16, 5, values, 0xABC);
    b[0] |= 0x0A;
    const SampleRecord r = decodeBridge30Packet(b.data());
    EXPECT_EQ(r.counter, 5);
    EXPECT_EQ(r.lastByte, 0x0A);
    EXPECT_EQ(r.battery, 127);
    EXPECT_EQ(r.interpolated, 0);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(r.value[k], k == 7 ? 0 : values[std::size_t(k)]) << k;
    // gyroX reads the bytes of value[8] (0x8D, 0x14) as 12 bits.
    EXPECT_EQ(b[17], 0x8D);
    EXPECT_EQ(b[18], 0x14);
    EXPECT_EQ(r.gyroX, 0x8D1);
    EXPECT_EQ(r.gyroY, 0xABC);
}

TEST(BridgePackets, FourChannelPacketDecodesItsFourValues) {
    const std::vector<uint8_t> b = {0x7B, 0x12, 0x34, 0xFF, 0xFF, 0x00, 0x03, 0x80, 0x00};
    const SampleRecord r = decodeBridge40Packet(b.data());
    EXPECT_EQ(r.counter, 0x0B);
    EXPECT_EQ(r.lastByte, 0x70);
    EXPECT_EQ(r.battery, 127);
    EXPECT_EQ(r.value[0], 0x1234 >> 2);
    EXPECT_EQ(r.value[1], 0x3FFF);
    EXPECT_EQ(r.value[2], 0);
    EXPECT_EQ(r.value[3], 0x2000);
    EXPECT_EQ(r.gyroX, 0);
    EXPECT_EQ(r.gyroY, 0);
}

TEST(BridgePackets, FramingTakesConfirmedPacketsAndCarriesTheRest) {
    const std::array<int, 16> values = levels(4000);
    const std::vector<uint8_t> three =
        Synthetic::bridgePackets(BridgeForm::Channels16, {values, values, values}, 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::size_t> starts;
        std::size_t left;
    };
    std::vector<Case> cases;
    cases.push_back({"clean: the last packet waits", three, {0, 33}, 33});
    cases.push_back(
        {"exactly one packet in step", std::vector<uint8_t>(three.begin(), three.begin() + 33), {}, 33});
    cases.push_back(
        {"a packet and the next counter", std::vector<uint8_t>(three.begin(), three.begin() + 34), {0}, 1});
    // Bytes that no counter after them confirms.
    std::vector<uint8_t> garbage = {0x99, 0x99, 0x99, 0x99, 0x99};
    garbage.insert(garbage.end(), three.begin(), three.end());
    cases.push_back({"garbage in front is skipped", garbage, {5, 38}, 33});
    // The second packet's counter is damaged: the third confirms the first,
    // and the damaged one is passed over.
    std::vector<uint8_t> damaged = three;
    damaged.push_back(Synthetic::encodeBridgePacket(BridgeForm::Channels16, 6, values)[0]);
    damaged[33] = 0xF0;
    cases.push_back({"second packet's counter damaged", damaged, {0, 66}, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> starts;
        EXPECT_EQ(frameBridge30Packets(c.bytes.data(), c.bytes.size(), starts), c.left);
        EXPECT_EQ(starts, c.starts);
    }

    const std::vector<uint8_t> four =
        Synthetic::bridgePackets(BridgeForm::Channels4, {values, values, values}, 14);
    std::vector<std::size_t> starts;
    EXPECT_EQ(frameBridge40Packets(four.data(), 9, starts), 9u);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(frameBridge40Packets(four.data(), 10, starts), 1u);
    EXPECT_EQ(starts, std::vector<std::size_t>{0});
    std::vector<uint8_t> shifted = {0x0E, 0x0E};
    shifted.insert(shifted.end(), four.begin(), four.end());
    starts.clear();
    EXPECT_EQ(frameBridge40Packets(shifted.data(), shifted.size(), starts), 9u);
    EXPECT_EQ(starts, (std::vector<std::size_t>{2, 11}));
}

TEST(BridgePackets, QualityFollowsTheRawStreamAtItsPhases) {
    struct Case {
        const char* name;
        BridgeQualityPhases phases;
        int phase, value, average, quality;
        int wantAverage, wantQuality;
    };
    const Case cases[] = {
        {"16: average follows the value", BRIDGE30_QUALITY, 7, 6400, 0, 5, 100, 5},
        {"16: other phases change nothing", BRIDGE30_QUALITY, 0, 6400, 64, 5, 64, 5},
        {"16: below zero stores 0", BRIDGE30_QUALITY, 3, 640, 0, 0, -10, 0},
        {"16: no cap", BRIDGE30_QUALITY, 3, 0, 0, 220, 0, 206},
        {"4: m = 3300 stores 200", BRIDGE40_QUALITY, 6, 0, 0, 220, 0, 200},
        {"4: m = 3215 is 200 uncapped", BRIDGE40_QUALITY, 6, 0, 5, 214, 4, 200},
        {"4: m = 3216 is capped", BRIDGE40_QUALITY, 6, 0, 6, 214, 5, 200},
        {"4: below zero stores 0", BRIDGE40_QUALITY, 6, 6400, 0, 3, -100, 0},
        {"4: average phase", BRIDGE40_QUALITY, 14, 640, 64, 3, 73, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int average = c.average, quality = c.quality;
        updateBridgeQuality(c.phases, c.phase, c.value, average, quality);
        EXPECT_EQ(average, c.wantAverage);
        EXPECT_EQ(quality, c.wantQuality);
    }
}

TEST(BridgePackets, QualitySlotsFollowTheOutputCounter) {
    int quality16[16], quality4[4];
    for (int k = 0; k < 16; ++k)
        quality16[k] = 100 + k;
    for (int k = 0; k < 4; ++k)
        quality4[k] = 50 + k;
    const std::pair<int, int> slots16[] = {{0, 135}, {6, 141},  {7, 144},  {13, 150}, {14, 0},
                                           {63, 0},  {64, 135}, {77, 150}, {78, 0},   {128, 0}};
    for (const auto& [counter, want] : slots16)
        EXPECT_EQ(bridge30QualitySlot(counter, quality16), want) << counter;
    const std::pair<int, int> slots4[] = {{0, 0},   {1, 0},   {2, 50}, {3, 51},  {4, 0},
                                          {10, 52}, {11, 53}, {12, 0}, {66, 50}, {128, 0}};
    for (const auto& [counter, want] : slots4)
        EXPECT_EQ(bridge40QualitySlot(counter, quality4), want) << counter;
}

TEST(BridgePackets, SixteenChannelsGiveOneRecordPerEightPacketsAndWrapTheirCounter) {
    Bridge30Decoder decoder;
    std::array<int, 16> values = levels(6000);
    values[2] = 0; // a channel held at 0 reads as quality 0 in its slot
    std::vector<SampleRecord> records;
    // Counters 0..7 give one record, made from the packet with counter 0.
    std::vector<uint8_t> bytes = confirmedPackets(BridgeForm::Channels16, 8, 0, values);
    EXPECT_EQ(decoder.parse(bytes.data(), bytes.size(), records), 1u);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].counter, 0);
    EXPECT_EQ(records[0].battery, 127);

    // Up to output counter 128, then round again to 0.
    records.clear();
    bytes = confirmedPackets(BridgeForm::Channels16, 8 * 129, 8, values);
    decoder.parse(bytes.data(), bytes.size(), records);
    ASSERT_EQ(records.size(), 129u);
    EXPECT_EQ(records[127].counter, 128);
    EXPECT_EQ(records[127].value[7], 0);
    EXPECT_EQ(records[128].counter, 0);
    EXPECT_GE(records[128].value[7], BRIDGE30_QUALITY_OFFSET);
    // Counter 2 shows channel 2's quality: a channel at 0 gives 35.
    EXPECT_EQ(records[1].counter, 2);
    EXPECT_EQ(records[1].value[7], 35);
    const double gain = std::accumulate(BRIDGE_LOWPASS_UNITS.begin(), BRIDGE_LOWPASS_UNITS.end(), 0) *
                        BRIDGE_LOWPASS_UNIT * BRIDGE_OUTPUT_SCALE;
    for (int k : {0, 1, 3, 6, 8, 15})
        EXPECT_NEAR(records[100].value[k], values[std::size_t(k)] * gain, 1.0) << k;
}

TEST(BridgePackets, FourChannelsGiveOneRecordPerSixteenPacketsInTheirSlots) {
    Bridge40Decoder decoder;
    const std::array<int, 16> values = levels(3000);
    std::vector<SampleRecord> records;
    const std::vector<uint8_t> bytes = confirmedPackets(BridgeForm::Channels4, 16 * 140, 0, values);
    decoder.parse(bytes.data(), bytes.size(), records);
    ASSERT_EQ(records.size(), 140u);
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i].counter, int(i % 129)) << i;
    const SampleRecord& r = records.back();
    EXPECT_EQ(r.value[0], 0);
    EXPECT_EQ(r.value[1], 0);
    EXPECT_EQ(r.value[7], 0); // output counter 10 shows channel 2's quality, 0 for a steady level
    EXPECT_EQ(r.battery, 127);
    // The anti-alias filter's and the low-pass's gains at 0 Hz.
    const double antiAlias = std::accumulate(BRIDGE40_IIR_B, BRIDGE40_IIR_B + 11, 0.0) /
                             std::accumulate(BRIDGE40_IIR_A, BRIDGE40_IIR_A + 11, 0.0);
    const double gain = antiAlias * 0.861907958984375 * BRIDGE_OUTPUT_SCALE;
    const int carried[4] = {values[2], values[3], values[12], values[13]};
    const int slot[4] = {2, 3, 12, 13};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(r.value[slot[k]], carried[k] * gain, 1.0) << k;
}

TEST(BridgeLowPass, TableKeepsItsGivenEntriesSymmetryAndSum) {
    const std::pair<int, double> given[] = {
        {0, -0.00054931640625}, {1, -0.002166748046875}, {2, -0.00372314453125}, {3, -0.00506591796875},
        {4, -0.006103515625},   {45, 0.072967529296875}, {46, 0.07562255859375}, {47, 0.076507568359375}};
    const auto taps = bridgeLowPassTaps();
    for (const auto& [index, value] : given) {
        EXPECT_EQ(taps[std::size_t(index)], value) << index;
        EXPECT_EQ(taps[std::size_t(94 - index)], value) << index;
    }
    double sum = 0;
    for (int i = 0; i < BRIDGE_LOWPASS_TAPS; ++i) {
        EXPECT_EQ(BRIDGE_LOWPASS_UNITS[std::size_t(i)], BRIDGE_LOWPASS_UNITS[std::size_t(94 - i)]) << i;
        sum += taps[std::size_t(i)];
    }
    EXPECT_EQ(sum, 0.861907958984375);
}

TEST(BridgeLowPass, PassesUpTo30HzAndStopsFrom64Hz) {
    const auto taps = bridgeLowPassTaps();
    const double rate = 1024;
    const double dc = gainDb(taps, 0, rate);
    for (double hz = 0.5; hz <= 30; hz += 0.5)
        ASSERT_LE(std::abs(gainDb(taps, hz, rate) - dc), 1.5) << hz;
    for (double hz = 64; hz <= 512; hz += 0.5)
        ASSERT_LE(gainDb(taps, hz, rate) - dc, -30) << hz;
}
