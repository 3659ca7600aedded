#include "input/ReceiverDevice.h"

#include <gtest/gtest.h>

using namespace Zuvion;

namespace {

// The base's bookkeeping with the HID receiver's values (16 channels,
// counters 0..128, single lost packets filled in) on a driven clock.
class BareReceiver : public ReceiverDevice {
public:
    explicit BareReceiver(MillisecondClock& clock, int maxCounter = 128, int maxGap = 1)
        : ReceiverDevice(16, maxCounter, maxGap, clock) {}
    int receiverCount() override { return 0; }
    bool open(int) override { return false; }
    bool close() override { return true; }
    bool isOpen() override { return false; }
    bool read(std::vector<SampleRecord>&, int) override { return false; }
    bool sendCommand(uint8_t) override { return false; }
    std::wstring serialNumber() override { return std::wstring(); }
    using ReceiverDevice::noteDataArrived;
};

SampleRecord record(int counter, int value0 = 0, int battery = 100) {
    SampleRecord r;
    r.counter = counter;
    r.battery = battery;
    r.value[0] = value0;
    r.value[15] = 2 * value0;
    r.gyroX = 1700;
    r.gyroY = 1800;
    r.lastByte = 0x5A;
    return r;
}

std::vector<int> counters(const std::vector<SampleRecord>& records) {
    std::vector<int> out;
    for (const SampleRecord& r : records)
        out.push_back(r.counter);
    return out;
}

} // namespace

TEST(ReceiverDevice, FirstRecordsOnlyPrimeTheReference) {
    ManualClock clock;
    BareReceiver receiver(clock);
    EXPECT_EQ(receiver.batteryValue(), 127);
    EXPECT_TRUE(receiver.fillLostPackets({}).empty()); // an empty read does not prime
    EXPECT_TRUE(receiver.fillLostPackets({record(10), record(11), record(12)}).empty());
    // Gaps are now measured against counter 12.
    EXPECT_EQ(counters(receiver.fillLostPackets({record(14)})), (std::vector<int>{13, 14}));
}

TEST(ReceiverDevice, FillsASingleLostPacketByLinearSteps) {
    ManualClock clock;
    BareReceiver receiver(clock);
    receiver.fillLostPackets({record(5, 100)});
    const std::vector<SampleRecord> out = receiver.fillLostPackets({record(7, 105)});
    ASSERT_EQ(out.size(), 2u);
    const SampleRecord& filled = out[0];
    EXPECT_EQ(filled.interpolated, 1);
    EXPECT_EQ(filled.counter, 6);
    EXPECT_EQ(filled.value[0], 102); // 100 + 5 / 2 truncated
    EXPECT_EQ(filled.value[15], 205);
    EXPECT_EQ(filled.battery, 100);
    EXPECT_EQ(filled.gyroX, 0);
    EXPECT_EQ(filled.gyroY, 0);
    EXPECT_EQ(filled.lastByte, 0);
    EXPECT_EQ(out[1].interpolated, 0);
    EXPECT_EQ(out[1].value[0], 105);
}

TEST(ReceiverDevice, StepsTruncateTowardsZeroForFallingValues) {
    ManualClock clock;
    BareReceiver receiver(clock, 128, 3);
    receiver.fillLostPackets({record(1, 100)});
    const std::vector<SampleRecord> out = receiver.fillLostPackets({record(4, 93)});
    // Two lost packets, step = -7 / 3 = -2
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].value[0], 98);
    EXPECT_EQ(out[1].value[0], 96);
    EXPECT_EQ(out[2].value[0], 93);
}

TEST(ReceiverDevice, InterpolatesAcrossTheCounterWrap) {
    ManualClock clock;
    BareReceiver receiver(clock);
    receiver.fillLostPackets({record(127, 10)});
    // The battery packet (128) sits between 127 and 0.
    EXPECT_EQ(counters(receiver.fillLostPackets({record(0, 20)})), (std::vector<int>{128, 0}));
    EXPECT_EQ(counters(receiver.fillLostPackets({record(128), record(1)})), (std::vector<int>{128, 0, 1}));
    // With counters 0..15 the wrap goes from 15 to 0.
    BareReceiver small(clock, 15, 1);
    small.fillLostPackets({record(15)});
    EXPECT_EQ(counters(small.fillLostPackets({record(1)})), (std::vector<int>{0, 1}));
}

TEST(ReceiverDevice, LongerGapsAndRepeatsAreNotFilled) {
    ManualClock clock;
    BareReceiver receiver(clock);
    receiver.fillLostPackets({record(5)});
    receiver.noteDataArrived();
    EXPECT_EQ(counters(receiver.fillLostPackets({record(9), record(9), record(10)})),
              (std::vector<int>{9, 9, 10}));
    EXPECT_EQ(receiver.packetRate(), 128 - 3); // the gap of three is counted, the repeat is not
}

TEST(ReceiverDevice, PacketRateCountsLossesOfTheLastSecond) {
    ManualClock clock(10000);
    BareReceiver receiver(clock, 128, 0);
    EXPECT_EQ(receiver.packetRate(), 0); // nothing has arrived yet
    receiver.fillLostPackets({record(0)});
    receiver.noteDataArrived();
    EXPECT_EQ(receiver.packetRate(), 128);

    receiver.fillLostPackets({record(3)}); // 2 lost at 10000
    clock.advanceMs(400);
    receiver.fillLostPackets({record(8)}); // 4 lost at 10400
    receiver.noteDataArrived();
    EXPECT_EQ(receiver.packetRate(), 122);
    clock.setMs(11000); // the first loss is exactly 1000 ms old and still counts
    EXPECT_EQ(receiver.packetRate(), 122);
    clock.setMs(11001);
    EXPECT_EQ(receiver.packetRate(), 124);
    clock.setMs(11401); // no data for more than a second
    EXPECT_EQ(receiver.packetRate(), 0);
}

TEST(ReceiverDevice, PacketRateNeverGoesNegative) {
    ManualClock clock;
    BareReceiver receiver(clock, 128, 0);
    receiver.fillLostPackets({record(0)});
    for (int i = 0; i < 3; ++i) {
        receiver.fillLostPackets({record(100)});
        receiver.fillLostPackets({record(0)});
    }
    receiver.noteDataArrived();
    EXPECT_EQ(receiver.packetRate(), 0);
}
