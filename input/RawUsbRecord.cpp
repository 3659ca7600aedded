#include "input/RawUsbRecord.h"

#include <algorithm>

namespace Zuvion {

namespace {

constexpr int PACKET_COUNT = 256;
constexpr std::size_t INDEX_BYTE = 1;
constexpr std::size_t FIRST_SAMPLE_BYTE = 2;
constexpr std::size_t SAMPLE_BYTES = 3;
constexpr int GROUP_SAMPLES = 4; // of each packet, into the electrode values
constexpr int MOTION_PACKETS = 3;

int groupStartAfter(int index) {
    return index - index % RAW_USB_GROUP_SIZE + RAW_USB_GROUP_SIZE;
}

} // namespace

int32_t signed24(const uint8_t* bytes) {
    const uint32_t raw = uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
    return int32_t(raw ^ 0x800000u) - 0x800000;
}

RawUsbRecord rawUsbRecordFromGroup(const std::vector<RawUsbPacket>& group) {
    RawUsbRecord r;
    if (group.empty())
        return r;
    r.value[RawUsbRecord::COUNTER] = group.front()[INDEX_BYTE] >> 2;
    const std::size_t packets = std::min<std::size_t>(group.size(), RAW_USB_GROUP_SIZE);
    for (std::size_t p = 0; p < packets; ++p) {
        const uint8_t* samples = group[p].data() + FIRST_SAMPLE_BYTE;
        for (int s = 0; s < GROUP_SAMPLES; ++s)
            r.value[std::size_t(RawUsbRecord::FIRST_SAMPLE + GROUP_SAMPLES * int(p) + s)] =
                signed24(samples + SAMPLE_BYTES * std::size_t(s));
        if (p < std::size_t(MOTION_PACKETS))
            for (int m = 0; m < 3; ++m)
                r.value[std::size_t(RawUsbRecord::FIRST_MOTION + MOTION_PACKETS * m) + p] =
                    signed24(samples + SAMPLE_BYTES * std::size_t(GROUP_SAMPLES + m));
    }
    return r;
}

void RawUsbAssembler::assemble(const uint8_t* bytes, std::size_t count, std::vector<RawUsbRecord>& records) {
    RawUsbPacket packet;
    for (std::size_t at = 0; at + RAW_USB_PACKET_SIZE <= count; at += RAW_USB_PACKET_SIZE) {
        std::copy_n(bytes + at, RAW_USB_PACKET_SIZE, packet.begin());
        addPacket(packet, records);
    }
}

void RawUsbAssembler::addPacket(const RawUsbPacket& packet, std::vector<RawUsbRecord>& records) {
    const int index = packet[INDEX_BYTE];
    if (m_expectedPacket < 0)
        m_expectedPacket = index % RAW_USB_GROUP_SIZE == 0 ? index : groupStartAfter(index);
    if (m_expectedPacket == PACKET_COUNT)
        m_expectedPacket = 0;
    if (index != m_expectedPacket) {
        m_pendingGroup.clear();
        // A packet that starts a group begins it at once, so that a lost
        // frame costs that frame and not the next one too.
        if (index % RAW_USB_GROUP_SIZE != 0) {
            m_expectedPacket = groupStartAfter(index);
            return;
        }
        m_expectedPacket = index;
    }
    m_pendingGroup.push_back(packet);
    if (index % RAW_USB_GROUP_SIZE == RAW_USB_GROUP_SIZE - 1) {
        records.push_back(rawUsbRecordFromGroup(m_pendingGroup));
        m_pendingGroup.clear();
    }
    ++m_expectedPacket;
}

} // namespace Zuvion
