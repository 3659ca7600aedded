#include "tools/BridgeRecording.h"

namespace Zuvion::Synthetic {

const std::array<int, 4> BRIDGE4_SAMPLE_SLOTS = {2, 3, 12, 13};

int bridgePacketRate(BridgeForm form) {
    return form == BridgeForm::Channels16 ? 1024 : 2048;
}

int bridgePacketsPerSample(BridgeForm form) {
    return bridgePacketRate(form) / SAMPLE_RATE;
}

std::vector<uint8_t> encodeBridgePacket(BridgeForm form, int counter, const std::array<int, 16>& values,
                                        int gyroY) {
    const auto value14 = [&](int slot) { return unsigned(values[std::size_t(slot)]) & 0x3FFF; };
    if (form == BridgeForm::Channels4) {
        std::vector<uint8_t> b(9, 0);
        b[0] = uint8_t(counter & 0x0F);
        for (std::size_t j = 0; j < BRIDGE4_SAMPLE_SLOTS.size(); ++j) {
            const unsigned word = value14(BRIDGE4_SAMPLE_SLOTS[j]) << 2;
            b[1 + 2 * j] = uint8_t(word >> 8);
            b[2 + 2 * j] = uint8_t(word & 0xFF);
        }
        return b;
    }
    std::vector<uint8_t> b(33, 0);
    b[0] = uint8_t((counter & 0x0F) << 4);
    b[1] = uint8_t((gyroY >> 4) & 0xFF);
    b[2] = uint8_t((gyroY & 0x0F) << 4);
    for (int j = 0; j < 15; ++j) {
        const unsigned v = value14(j < 7 ? j : j + 1);
        b[std::size_t(3 + 2 * j)] = uint8_t(v >> 6);
        b[std::size_t(4 + 2 * j)] = uint8_t((v & 0x3F) << 2);
    }
    return b;
}

std::vector<uint8_t> bridgePackets(BridgeForm form, const std::vector<std::array<int, 16>>& packetValues,
                                   int firstCounter) {
    std::vector<uint8_t> bytes;
    int counter = firstCounter;
    for (const auto& values : packetValues) {
        const std::vector<uint8_t> packet = encodeBridgePacket(form, counter++, values);
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    }
    return bytes;
}

std::vector<uint8_t> heldBridgePackets(BridgeForm form, const Recording& recording) {
    const int hold = bridgePacketsPerSample(form);
    std::vector<uint8_t> bytes;
    int counter = 0;
    for (const Sample& sample : recording.samples) {
        for (int p = 0; p < hold; ++p, ++counter) {
            if (sample.lost)
                continue;
            const std::vector<uint8_t> packet =
                encodeBridgePacket(form, counter, sample.values, sample.gyroY);
            bytes.insert(bytes.end(), packet.begin(), packet.end());
        }
    }
    return bytes;
}

} // namespace Zuvion::Synthetic
