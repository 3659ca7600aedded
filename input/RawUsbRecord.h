#pragma once
// One frame of the raw USB receiver: four 23-byte packets assembled into 27
// values, and how such frames are cut and assembled from transfer bytes.
//
// Packet layout (23 bytes): byte 0 unused; byte 1 the packet index 0..255,
// bits 7-2 the frame counter and bits 1-0 the packet's place in its group of
// four; then seven signed 24-bit big-endian samples at bytes 2, 5, 8, 11, 14,
// 17 and 20. Samples 0-3 of packet i become values 2 + 4i .. 5 + 4i; samples
// 4-6 of packets 0-2 become values 18 + i, 21 + i and 24 + i (packet 3's are
// not used).

#include "input/LostPacketTracker.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zuvion {

struct RawUsbRecord {
    static constexpr int VALUE_COUNT = 27;
    static constexpr int INTERPOLATED = 0; // 1 for a frame filled in for a lost one
    static constexpr int COUNTER = 1;      // 0..63
    static constexpr int FIRST_SAMPLE = 2; // values 2-17: the 16 electrode samples
    static constexpr int SAMPLE_COUNT = 16;
    static constexpr int FIRST_MOTION = 18; // values 18-26: nine motion samples
    static constexpr int MOTION_COUNT = 9;
    std::array<int32_t, VALUE_COUNT> value{};
};

static_assert(sizeof(RawUsbRecord) == 108, "a raw USB record is 27 32-bit integers");

// Filled-in frames carry the interpolated electrode samples only.
template <> struct LossRecordTraits<RawUsbRecord> {
    static constexpr int VALUE_CAPACITY = RawUsbRecord::SAMPLE_COUNT;
    static int32_t counter(const RawUsbRecord& r) { return r.value[RawUsbRecord::COUNTER]; }
    static int32_t* values(RawUsbRecord& r) { return &r.value[RawUsbRecord::FIRST_SAMPLE]; }
    static const int32_t* values(const RawUsbRecord& r) { return &r.value[RawUsbRecord::FIRST_SAMPLE]; }
    static RawUsbRecord filled(const RawUsbRecord&, int32_t counter) {
        RawUsbRecord r;
        r.value[RawUsbRecord::INTERPOLATED] = 1;
        r.value[RawUsbRecord::COUNTER] = counter;
        return r;
    }
};

inline constexpr std::size_t RAW_USB_PACKET_SIZE = 23;
inline constexpr int RAW_USB_GROUP_SIZE = 4;
using RawUsbPacket = std::array<uint8_t, RAW_USB_PACKET_SIZE>;

// A signed 24-bit big-endian value.
int32_t signed24(const uint8_t* bytes);

// The frame of a complete group, packets in group order.
RawUsbRecord rawUsbRecordFromGroup(const std::vector<RawUsbPacket>& group);

// Cuts transfer bytes into packets and packets into frames. A group is only
// built from four packets with consecutive indices; a missing packet drops
// its group and assembly resumes at the next group start. Its state carries
// over from one read to the next, and over a stop and a new open.
class RawUsbAssembler {
public:
    // Appends the frames that the bytes complete; a remainder shorter than a
    // packet is dropped.
    void assemble(const uint8_t* bytes, std::size_t count, std::vector<RawUsbRecord>& records);
    void addPacket(const RawUsbPacket& packet, std::vector<RawUsbRecord>& records);

    // The next packet index expected; -1 before the first packet.
    int expectedPacket() const { return m_expectedPacket; }

private:
    int m_expectedPacket = -1;
    std::vector<RawUsbPacket> m_pendingGroup;
};

} // namespace Zuvion
