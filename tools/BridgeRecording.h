#pragma once
// Synthetic samples as the USB-serial bridge receivers' headsets send them:
// plain packets of the 16-channel form (33 bytes, 1024 a second) or the
// 4-channel form (9 bytes, 2048 a second). A 128 Hz sample is held over 8 or
// 16 packets; raw-rate content gives each packet its own values.

#include "tools/SyntheticRecording.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Zuvion::Synthetic {

enum class BridgeForm { Channels16, Channels4 };

// Packets a second, and packets per 128 Hz sample.
int bridgePacketRate(BridgeForm form);
int bridgePacketsPerSample(BridgeForm form);

// The sample values (packet order, as Sample::values) that the 4-channel
// form carries: AF3, F7, F8 and AF4.
extern const std::array<int, 4> BRIDGE4_SAMPLE_SLOTS;

// One packet with that counter (4 bits). The 16-channel form carries every
// sample value but slot 7 (14 bits each) and gyroY (12 bits); the 4-channel
// form the values of BRIDGE4_SAMPLE_SLOTS.
std::vector<uint8_t> encodeBridgePacket(BridgeForm form, int counter, const std::array<int, 16>& values,
                                        int gyroY = 0);

// One packet per entry, counters running on from firstCounter.
std::vector<uint8_t> bridgePackets(BridgeForm form, const std::vector<std::array<int, 16>>& packetValues,
                                   int firstCounter = 0);

// Every sample of the recording held over bridgePacketsPerSample packets,
// counters from 0; the packets of a lost sample are not sent, though their
// counters pass.
std::vector<uint8_t> heldBridgePackets(BridgeForm form, const Recording& recording);

} // namespace Zuvion::Synthetic
