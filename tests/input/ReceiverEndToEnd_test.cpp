// Synthetic headset samples, packed and encrypted as the headset sends them,
// scripted through the stand-in HID backend at 128 packets a second, must
// come out of the receiver stream as the frames they describe.

#include "HidTestReceivers.h"

#include "input/ChannelTypes.h"
#include "input/HidDongleStream.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;
using ZuvTest::TestPacket;

namespace {

constexpr int PACKETS = 400;
constexpr int LOST = 200;       // dropped by the radio link
constexpr int BATTERY_AT = 128; // the battery packet's place in the counter cycle
constexpr int BATTERY_LEVEL = 50;
constexpr uint16_t HEADSET_VERSION = 0x1062; // encrypted, key layout 1
const std::wstring SERIAL = L"SN-E2E-0042";

// Sample i of the synthetic recording: a distinct sine per channel around
// mid-scale, gyro ramps, and the counter cycle 0..127 with the battery packet
// counted as 128.
TestPacket truth(int i) {
    TestPacket p;
    p.counter = i % 129;
    p.battery = p.counter == BATTERY_AT ? BATTERY_LEVEL : 0;
    for (int k = 0; k < 16; ++k)
        p.values[size_t(k)] = 8192 + int(std::lround(3000 * std::sin(2 * M_PI * (k + 1) * i / 128.0)));
    p.gyroX = (1700 + 3 * i) % 4096;
    p.gyroY = (2300 + 7 * i) % 4096;
    return p;
}

int battery(int i) {
    return i > BATTERY_AT ? BATTERY_LEVEL : (i == BATTERY_AT ? BATTERY_LEVEL : 127);
}

} // namespace

TEST(ReceiverEndToEnd, EncryptedPacketsComeOutAsTheFramesTheyDescribe) {
    ZuvTest::TestReceivers rx;
    rx.backend.plug(rx.device("/dev/hidraw0", SERIAL, HEADSET_VERSION, 0x0107));
    const int64_t start = rx.clock.nowMs() + 5;
    for (int i = 0; i < PACKETS; ++i)
        if (i != LOST)
            rx.backend.scriptReport("/dev/hidraw0", start + i * 1000 / 128,
                                    ZuvTest::encryptPacket(ZuvTest::encodePacket(truth(i)), SERIAL, 1));

    ZuvDongleStream stream(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{3, 0, 0}, rx.context);
    ASSERT_EQ(stream.count(), 1);
    const int id = stream.nextNewDevice();
    ASSERT_NE(id, NO_DEVICE);
    std::vector<int> channels;
    ASSERT_EQ(stream.channelList(id, &channels), 0);
    ASSERT_EQ(channels.size(), 25u);
    EXPECT_EQ(channels[10], SQWAVE);
    std::string info;
    ASSERT_EQ(stream.deviceInfo(id, &info), 0);
    EXPECT_EQ(info, "serialNumber:SN-E2E-0042,dongleVersion:263,headsetVersion:4194");

    // Poll as the acquisition thread does; the first read with data only primes.
    std::vector<std::vector<double>> rows;
    int reads = 0;
    bool primed = false;
    while (rx.backend.pendingReports("/dev/hidraw0") > 0 && reads < 10 * PACKETS) {
        ++reads;
        Matrix<double>* raw = nullptr;
        const int result = stream.read(id, &raw);
        ASSERT_NE(result, INPUT_READ_ENDED);
        ASSERT_NE(result, INPUT_READ_NOT_OWNED);
        if (result == INPUT_READ_NOTHING_YET) {
            primed = primed || rx.backend.pendingReports("/dev/hidraw0") < size_t(PACKETS - 1);
            continue;
        }
        std::unique_ptr<Matrix<double>> frame(raw);
        ASSERT_TRUE(primed);
        ASSERT_EQ(frame->cols(), 25u);
        for (unsigned r = 0; r < frame->rows(); ++r) {
            EXPECT_EQ((*frame)(r, 22), (*frame)(0, 22)); // one read gap for the whole frame
            EXPECT_GE((*frame)(r, 22), 0.0);
            rows.emplace_back(&(*frame)(r, 0), &(*frame)(r, 0) + 25);
        }
    }
    const int firstDelivered = PACKETS - 1 - int(rows.size()) + 1; // the priming read took the packets before
    ASSERT_GE(firstDelivered, 1);
    ASSERT_LT(firstDelivered, 20);

    for (size_t n = 0; n < rows.size(); ++n) {
        const int i = firstDelivered + int(n);
        SCOPED_TRACE(i);
        const std::vector<double>& row = rows[n];
        TestPacket expected = truth(i);
        if (i == LOST) {
            // Filled in from its neighbours, in integer steps truncated towards zero.
            const TestPacket before = truth(i - 1), after = truth(i + 1);
            for (int k = 0; k < 16; ++k)
                expected.values[size_t(k)] =
                    before.values[size_t(k)] + (after.values[size_t(k)] - before.values[size_t(k)]) / 2;
            expected.gyroX = expected.gyroY = 0;
        }
        EXPECT_EQ(row[0], i == LOST ? 1.0 : 0.0);
        EXPECT_EQ(row[1], double(expected.counter));
        EXPECT_EQ(row[2], double(battery(i)));
        for (int k = 0; k < 16; ++k) {
            const double value = expected.values[size_t(k)];
            EXPECT_EQ(row[size_t(3 + k)], k == 7 ? value : value * RECEIVER_EEG_SCALE) << k;
        }
        EXPECT_EQ(row[19], double(expected.gyroX));
        EXPECT_EQ(row[20], double(expected.gyroY));
        EXPECT_EQ(row[21],
                  i == LOST ? 0.0 : double(((expected.gyroX & 0x0F) << 4) | (expected.gyroY & 0x0F)));
        EXPECT_EQ(row[23], 0.0);
        EXPECT_EQ(row[24], 0.0);
    }
    EXPECT_EQ(int(rows.size()) + firstDelivered, PACKETS);
}
