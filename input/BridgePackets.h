#pragma once
// The packets of the USB-serial bridge receivers and what turns them into
// 128 Hz sample records: framing, decoding, the contact-quality values
// derived from the raw stream, and the low-pass filtering and decimation.
//
// Two forms, both plain (no encryption, no lost-packet filling):
//   16 channels: 33-byte packets, a 4-bit counter in the high nibble of byte
//     0, 15 values of 14 bits in bytes 3..32 (two bytes each: first << 6 |
//     second >> 2), 1024 packets a second; one record in 8 is kept.
//   4 channels: 9-byte packets, a 4-bit counter in the low nibble of byte 0,
//     4 values of 14 bits in bytes 1..8 (big-endian 16 bits >> 2), 2048
//     packets a second; one in 2, then one in 8 is kept.

#include "foundation/numeric/IIRFilter.h"
#include "input/SampleRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zuvion {

// The 95-tap low-pass that runs at 1024 inputs a second ahead of the
// decimation to 128: entries in units of 2^-16, symmetric (entry i equals
// entry 94 - i). Within 1.5 dB of its 0 Hz gain up to 30 Hz, at least 30 dB
// below it from 64 Hz, where the 128 Hz output would alias. Entries 0-4 and
// 45-47 and the sum (56486 units, 0.861907958984375) are given; the others
// come from tools/firdesign (a constrained least-squares design).
inline constexpr int BRIDGE_LOWPASS_TAPS = 95;
extern const std::array<int32_t, BRIDGE_LOWPASS_TAPS> BRIDGE_LOWPASS_UNITS;
inline constexpr double BRIDGE_LOWPASS_UNIT = 1.0 / 65536.0;
// Both variants scale the low-pass output by this.
inline constexpr double BRIDGE_OUTPUT_SCALE = 0.78;

// The 4-channel variant's order-10 anti-alias filter at 2048 inputs a second.
inline constexpr int BRIDGE40_IIR_ORDER = 10;
extern const double BRIDGE40_IIR_B[BRIDGE40_IIR_ORDER + 1];
extern const double BRIDGE40_IIR_A[BRIDGE40_IIR_ORDER + 1];

inline constexpr std::size_t BRIDGE30_PACKET_SIZE = 33;
inline constexpr std::size_t BRIDGE40_PACKET_SIZE = 9;
inline constexpr int BRIDGE30_CHANNELS = 16;
inline constexpr int BRIDGE40_CHANNELS = 4;
// Output counters run 0..128 and wrap.
inline constexpr int BRIDGE_OUTPUT_COUNTERS = 129;
// Contact-quality values in the square-wave slot of 16-channel records are
// offset by this, so that a quality of 0 still reads as present.
inline constexpr int BRIDGE30_QUALITY_OFFSET = 35;
// 4-channel quality values are clipped here.
inline constexpr int BRIDGE40_QUALITY_MAX = 200;

// The low-pass taps as doubles, times scale.
std::array<double, BRIDGE_LOWPASS_TAPS> bridgeLowPassTaps(double scale = 1.0);

// Whether a packet starts at position i of the length bytes at d: the next
// packet's counter (and, for 16 channels, the one after, where present)
// follows on. Only bytes that are present are looked at.
bool bridge30InStep(const uint8_t* d, std::size_t i, std::size_t length);
bool bridge40InStep(const uint8_t* d, std::size_t i, std::size_t length);

// Appends to starts the position of every packet found in the bytes, skipping
// bytes that are out of step, and answers the count of bytes left unparsed
// (at most one packet: a packet is taken only once the next one's first byte
// is there).
std::size_t frameBridge30Packets(const uint8_t* d, std::size_t length, std::vector<std::size_t>& starts);
std::size_t frameBridge40Packets(const uint8_t* d, std::size_t length, std::vector<std::size_t>& starts);

// One packet as a record: battery 127, interpolated 0.
SampleRecord decodeBridge30Packet(const uint8_t* b);
SampleRecord decodeBridge40Packet(const uint8_t* b);

// The running contact-quality estimate of one channel from its raw values:
// at phase averagePhase the average follows the value, at phase
// qualityPhase the quality follows the average's distance from it. clipAt > 0
// caps the quality there.
struct BridgeQualityPhases {
    int averagePhase;
    int qualityPhase;
    int clipAt; // 0: no cap
};
inline constexpr BridgeQualityPhases BRIDGE30_QUALITY{7, 3, 0};
inline constexpr BridgeQualityPhases BRIDGE40_QUALITY{14, 6, BRIDGE40_QUALITY_MAX};
void updateBridgeQuality(const BridgeQualityPhases& phases, int phase, int value, int& average, int& quality);

// The value of an output record's square-wave slot: which channel's quality
// the output counter shows, 0 where it shows none.
int bridge30QualitySlot(int outputCounter, const int* quality);
int bridge40QualitySlot(int outputCounter, const int* quality);

// The 16-channel processing: packets in, one 128 Hz record per 8 packets out.
// Filters, averages, qualities and the output counter carry over from one
// call to the next, for the receiver's whole life.
class Bridge30Decoder {
public:
    Bridge30Decoder();
    // Decodes the packets in the bytes and appends the records they yield;
    // answers the count of bytes left unparsed at the end.
    std::size_t parse(const uint8_t* d, std::size_t length, std::vector<SampleRecord>& records);
    int outputCounter() const { return m_outputCounter; }
    int quality(int channel) const { return m_quality[std::size_t(channel)]; }

private:
    std::vector<IIRFilter> m_filters;
    std::array<int, BRIDGE30_CHANNELS> m_average{};
    std::array<int, BRIDGE30_CHANNELS> m_quality{};
    int m_outputCounter = 0;
    // Reused buffers of one call.
    std::vector<std::size_t> m_starts;
    std::vector<SampleRecord> m_packets;
    std::vector<double> m_input;
    std::vector<double> m_filtered; // channel k of packet p at k * packets + p
};

// The 4-channel processing: packets in, one 128 Hz record per 16 packets out.
class Bridge40Decoder {
public:
    Bridge40Decoder();
    std::size_t parse(const uint8_t* d, std::size_t length, std::vector<SampleRecord>& records);
    int outputCounter() const { return m_outputCounter; }
    int quality(int channel) const { return m_quality[std::size_t(channel)]; }

private:
    std::vector<IIRFilter> m_antiAlias;
    std::vector<IIRFilter> m_lowPass;
    std::array<int, BRIDGE40_CHANNELS> m_average{};
    std::array<int, BRIDGE40_CHANNELS> m_quality{};
    int m_stageCounter = 0;
    int m_outputCounter = 0;
    std::vector<std::size_t> m_starts;
    std::vector<SampleRecord> m_packets;
    struct KeptRecord {
        SampleRecord record;
        std::size_t packet = 0; // its place among the call's packets
        bool emits = false;     // becomes an output record once the second stage has run
    };
    std::vector<KeptRecord> m_kept; // the records of one call that reach the second stage
    std::vector<double> m_input;
    std::vector<double> m_stage1; // channel k of packet p at k * packets + p
    std::vector<double> m_stage2; // channel k of kept record r at k * kept + r
};

} // namespace Zuvion
