#include "input/BridgePackets.h"

#include "foundation/SaturatingCast.h"

namespace Zuvion {

// clang-format off
const std::array<int32_t, BRIDGE_LOWPASS_TAPS> BRIDGE_LOWPASS_UNITS = {
    -36, -142, -244, -332, -400, -335, -353, -351, -323, -270, -191, -89, 31, 163, 297, 424,
    534, 617, 664, 668, 625, 534, 397, 219, 10, -218, -449, -669, -858, -1000, -1080, -1084,
    -1002, -828, -561, -205, 233, 739, 1296, 1883, 2479, 3059, 3599, 4076, 4471, 4782, 4956, 5014,
    4956, 4782, 4471, 4076, 3599, 3059, 2479, 1883, 1296, 739, 233, -205, -561, -828, -1002, -1084,
    -1080, -1000, -858, -669, -449, -218, 10, 219, 397, 534, 625, 668, 664, 617, 534, 424,
    297, 163, 31, -89, -191, -270, -323, -351, -353, -335, -400, -332, -244, -142, -36};

const double BRIDGE40_IIR_B[BRIDGE40_IIR_ORDER + 1] = {
    1.3075268407054808e-11, 1.3099637189193476e-10, 5.903377143202872e-10, 1.5758622684357683e-09,
    2.7594698849550746e-09, 3.3120484547094274e-09, 2.7594698849550746e-09, 1.5758622684357683e-09,
    5.903377143202872e-10,  1.3099637189193476e-10, 1.3075268407054808e-11};
const double BRIDGE40_IIR_A[BRIDGE40_IIR_ORDER + 1] = {
    1.0, -8.89801025390625, 35.68354906141758, -84.92696233913739, 132.8362752770694, -142.67066387434414,
    106.5551918535025, -54.641682988664726, 18.41162374602988, -3.6808614898329677, 0.3315410215053965};
// clang-format on

namespace {

constexpr int FIR_ORDER = BRIDGE_LOWPASS_TAPS - 1;

int highNibble(unsigned value) {
    return int((value >> 4) & 0x0F);
}

// Arithmetic shift: rounds towards minus infinity, as the quality estimate expects.
int shiftDown(int64_t value, int bits) {
    return int(value >> bits);
}

// The low-pass as a filter with no feedback.
std::vector<IIRFilter> makeLowPassFilters(int count, double scale) {
    const std::array<double, BRIDGE_LOWPASS_TAPS> b = bridgeLowPassTaps(scale);
    std::array<double, BRIDGE_LOWPASS_TAPS> a{};
    a[0] = 1.0;
    std::vector<IIRFilter> filters;
    filters.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k)
        filters.emplace_back(FIR_ORDER, b.data(), a.data());
    return filters;
}

template <typename InStep>
std::size_t framePackets(const uint8_t* d, std::size_t length, std::size_t packetSize, InStep inStep,
                         std::vector<std::size_t>& starts) {
    std::size_t i = 0;
    // A packet is taken only while the next one's first byte is there to
    // confirm it; the rest waits for the next read.
    while (length - i > packetSize) {
        if (!inStep(d, i, length)) {
            ++i;
            continue;
        }
        starts.push_back(i);
        i += packetSize;
    }
    return length - i;
}

// Each channel's values of the packets through its filter, as one block:
// out[k * count + p] is channel k's output for packet p.
template <typename Value>
void filterChannels(std::vector<IIRFilter>& filters, std::size_t count, Value value,
                    std::vector<double>& input, std::vector<double>& out) {
    input.resize(count);
    out.resize(count * filters.size());
    for (std::size_t k = 0; k < filters.size(); ++k) {
        for (std::size_t p = 0; p < count; ++p)
            input[p] = value(p, k);
        filters[k].filter(int(count), input.data(), out.data() + k * count);
    }
}

// Frames the bytes, decodes every packet found into packets and runs each
// channel's raw values through its filter into filtered (as filterChannels
// lays them out); answers the bytes left unparsed.
template <typename Frame, typename Decode>
std::size_t decodeAndFilter(const uint8_t* d, std::size_t length, Frame frame, Decode decode,
                            std::vector<std::size_t>& starts, std::vector<SampleRecord>& packets,
                            std::vector<IIRFilter>& filters, std::vector<double>& input,
                            std::vector<double>& filtered) {
    starts.clear();
    const std::size_t left = frame(d, length, starts);
    packets.clear();
    for (std::size_t start : starts)
        packets.push_back(decode(d + start));
    filterChannels(
        filters, packets.size(), [&packets](std::size_t p, std::size_t k) { return packets[p].value[k]; },
        input, filtered);
    return left;
}

int truncated(double value) {
    return saturatingCast<int32_t>(value);
}

} // namespace

std::array<double, BRIDGE_LOWPASS_TAPS> bridgeLowPassTaps(double scale) {
    std::array<double, BRIDGE_LOWPASS_TAPS> taps{};
    for (std::size_t i = 0; i < taps.size(); ++i)
        taps[i] = BRIDGE_LOWPASS_UNITS[i] * BRIDGE_LOWPASS_UNIT * scale;
    return taps;
}

bool bridge30InStep(const uint8_t* d, std::size_t i, std::size_t length) {
    const std::size_t left = length - i;
    return (left > BRIDGE30_PACKET_SIZE &&
            highNibble(d[i + BRIDGE30_PACKET_SIZE]) == highNibble(unsigned(d[i]) + 16)) ||
           (left > 2 * BRIDGE30_PACKET_SIZE &&
            highNibble(d[i + 2 * BRIDGE30_PACKET_SIZE]) == highNibble(unsigned(d[i]) + 32));
}

bool bridge40InStep(const uint8_t* d, std::size_t i, std::size_t length) {
    return length - i > BRIDGE40_PACKET_SIZE && (d[i + BRIDGE40_PACKET_SIZE] & 0x0F) == ((d[i] + 1) & 0x0F);
}

std::size_t frameBridge30Packets(const uint8_t* d, std::size_t length, std::vector<std::size_t>& starts) {
    return framePackets(d, length, BRIDGE30_PACKET_SIZE, bridge30InStep, starts);
}

std::size_t frameBridge40Packets(const uint8_t* d, std::size_t length, std::vector<std::size_t>& starts) {
    return framePackets(d, length, BRIDGE40_PACKET_SIZE, bridge40InStep, starts);
}

SampleRecord decodeBridge30Packet(const uint8_t* b) {
    SampleRecord r;
    r.counter = b[0] >> 4;
    r.battery = 127;
    r.lastByte = b[0] & 0x0F;
    // Fifteen values; slot 7 is left for the contact quality.
    for (int j = 0; j < 15; ++j) {
        const int value = (b[3 + 2 * j] << 6) | (b[4 + 2 * j] >> 2);
        r.value[j < 7 ? j : j + 1] = value;
    }
    r.gyroX = (b[17] << 4) | (b[18] >> 4); // the bytes of value[8]
    r.gyroY = (b[1] << 4) | (b[2] >> 4);
    return r;
}

SampleRecord decodeBridge40Packet(const uint8_t* b) {
    SampleRecord r;
    r.counter = b[0] & 0x0F;
    r.battery = 127;
    r.lastByte = b[0] & 0xF0;
    for (int j = 0; j < BRIDGE40_CHANNELS; ++j)
        r.value[j] = ((b[1 + 2 * j] << 8) | b[2 + 2 * j]) >> 2;
    return r;
}

void updateBridgeQuality(const BridgeQualityPhases& phases, int phase, int value, int& average,
                         int& quality) {
    if (phase == phases.averagePhase)
        average = shiftDown(int64_t(average) * 63 + value, 6);
    if (phase == phases.qualityPhase) {
        average = shiftDown(int64_t(average) * 63 - value, 6);
        const int64_t m = int64_t(average) + int64_t(quality) * 15;
        if (m < 0)
            quality = 0;
        else if (phases.clipAt > 0 && m > int64_t(phases.clipAt) * 16 + 15)
            quality = phases.clipAt;
        else
            quality = shiftDown(m, 4);
    }
}

int bridge30QualitySlot(int outputCounter, const int* quality) {
    if (outputCounter == BRIDGE_OUTPUT_COUNTERS - 1)
        return 0;
    const int q = outputCounter % 64;
    if (q <= 6)
        return quality[q] + BRIDGE30_QUALITY_OFFSET;
    if (q <= 13)
        return quality[q + 2] + BRIDGE30_QUALITY_OFFSET;
    return 0;
}

int bridge40QualitySlot(int outputCounter, const int* quality) {
    if (outputCounter == BRIDGE_OUTPUT_COUNTERS - 1)
        return 0;
    const int q = outputCounter % 64;
    if (q == 2 || q == 3)
        return quality[q - 2];
    if (q == 10 || q == 11)
        return quality[q - 8];
    return 0;
}

Bridge30Decoder::Bridge30Decoder() : m_filters(makeLowPassFilters(BRIDGE30_CHANNELS, BRIDGE_OUTPUT_SCALE)) {}

std::size_t Bridge30Decoder::parse(const uint8_t* d, std::size_t length, std::vector<SampleRecord>& records) {
    const std::size_t left = decodeAndFilter(d, length, frameBridge30Packets, decodeBridge30Packet, m_starts,
                                             m_packets, m_filters, m_input, m_filtered);
    const std::size_t count = m_packets.size();
    for (std::size_t p = 0; p < count; ++p) {
        const SampleRecord& packet = m_packets[p];
        const int phase = packet.counter % 8;
        for (int k = 0; k < BRIDGE30_CHANNELS; ++k)
            updateBridgeQuality(BRIDGE30_QUALITY, phase, packet.value[k], m_average[std::size_t(k)],
                                m_quality[std::size_t(k)]);
        if (phase != 0)
            continue;
        SampleRecord out = packet;
        for (std::size_t k = 0; k < BRIDGE30_CHANNELS; ++k)
            out.value[k] = truncated(m_filtered[k * count + p]);
        out.counter = m_outputCounter;
        out.value[7] = bridge30QualitySlot(m_outputCounter, m_quality.data());
        m_outputCounter = (m_outputCounter + 1) % BRIDGE_OUTPUT_COUNTERS;
        records.push_back(out);
    }
    return left;
}

Bridge40Decoder::Bridge40Decoder() : m_lowPass(makeLowPassFilters(BRIDGE40_CHANNELS, 1.0)) {
    m_antiAlias.reserve(BRIDGE40_CHANNELS);
    for (int k = 0; k < BRIDGE40_CHANNELS; ++k)
        m_antiAlias.emplace_back(BRIDGE40_IIR_ORDER, BRIDGE40_IIR_B, BRIDGE40_IIR_A);
}

std::size_t Bridge40Decoder::parse(const uint8_t* d, std::size_t length, std::vector<SampleRecord>& records) {
    // Output channels 0..3 go to these record slots (AF3, F7, F8 and AF4 of
    // the frame); slots 0 and 1 are cleared.
    static constexpr int OUTPUT_SLOT[BRIDGE40_CHANNELS] = {2, 3, 12, 13};
    const std::size_t left = decodeAndFilter(d, length, frameBridge40Packets, decodeBridge40Packet, m_starts,
                                             m_packets, m_antiAlias, m_input, m_stage1);
    const std::size_t count = m_packets.size();

    // First stage: qualities, and every second packet on to the low-pass
    // with its anti-aliased values.
    m_kept.clear();
    for (std::size_t p = 0; p < count; ++p) {
        const SampleRecord& packet = m_packets[p];
        const int phase = packet.counter % 16;
        for (int k = 0; k < BRIDGE40_CHANNELS; ++k)
            updateBridgeQuality(BRIDGE40_QUALITY, phase, packet.value[k], m_average[std::size_t(k)],
                                m_quality[std::size_t(k)]);
        if (packet.counter % 2 != 0)
            continue;
        KeptRecord kept{packet, p, false};
        for (std::size_t k = 0; k < BRIDGE40_CHANNELS; ++k)
            kept.record.value[k] = 0;
        kept.record.counter = m_stageCounter;
        m_stageCounter = m_stageCounter % 16 + 1;
        if (kept.record.counter % 8 == 0) {
            kept.emits = true;
            kept.record.counter = m_outputCounter;
            kept.record.value[7] = bridge40QualitySlot(m_outputCounter, m_quality.data());
            m_outputCounter = (m_outputCounter + 1) % BRIDGE_OUTPUT_COUNTERS;
        }
        m_kept.push_back(kept);
    }

    // Second stage: the low-pass over the kept records, one in 8 emitted.
    const std::size_t keptCount = m_kept.size();
    filterChannels(
        m_lowPass, keptCount,
        [this, count](std::size_t r, std::size_t k) { return m_stage1[k * count + m_kept[r].packet]; },
        m_input, m_stage2);
    for (std::size_t r = 0; r < keptCount; ++r) {
        if (!m_kept[r].emits)
            continue;
        SampleRecord out = m_kept[r].record;
        for (std::size_t k = 0; k < BRIDGE40_CHANNELS; ++k)
            out.value[OUTPUT_SLOT[k]] = truncated(m_stage2[k * keptCount + r] * BRIDGE_OUTPUT_SCALE);
        records.push_back(out);
    }
    return left;
}

} // namespace Zuvion
