#include "HidTestReceivers.h"

#include "foundation/Log.h"
#include "foundation/ZuvVariant.h"
#include "input/ChannelTypes.h"
#include "input/HidDongleStream.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zuvion;
using ZuvTest::TestPacket;

namespace {

struct StreamTest : ::testing::Test {
    ZuvTest::TestReceivers rx;
    ZuvDongleStream stream{RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{3, 0, 0}, rx.context};

    // Reads until a frame comes or the device ends; answers the last result.
    int readFrame(int id, std::unique_ptr<Matrix<double>>& frame) {
        Matrix<double>* raw = nullptr;
        const int result = stream.read(id, &raw);
        frame.reset(result == INPUT_READ_DATA ? raw : nullptr);
        return result;
    }
};

TestPacket packet(int counter, int base = 1000) {
    TestPacket p;
    p.counter = counter;
    for (int k = 0; k < 16; ++k)
        p.values[size_t(k)] = base + 10 * k;
    p.gyroX = 0x7A1;
    p.gyroY = 0x0FF;
    return p;
}

} // namespace

TEST_F(StreamTest, NewDevicesSkipOpenSerialsAndStopWhenAllAreOpen) {
    EXPECT_EQ(stream.count(), 0);
    EXPECT_EQ(stream.nextNewDevice(), NO_DEVICE);
    rx.plug("/dev/hidraw0", L"SERIAL-A");
    rx.plug("/dev/hidraw1", L"SERIAL-B");
    rx.plug("/dev/hidraw2", L"SERIAL-A"); // the same receiver seen twice
    EXPECT_EQ(stream.count(), 3);
    const int first = stream.nextNewDevice();
    const int second = stream.nextNewDevice();
    ASSERT_NE(first, NO_DEVICE);
    ASSERT_NE(second, NO_DEVICE);
    EXPECT_NE(first, second);
    std::string info;
    ASSERT_EQ(stream.deviceInfo(second, &info), 0);
    EXPECT_EQ(info.substr(0, 22), "serialNumber:SERIAL-B,");
    // Only a receiver with a known serial is left: it is opened, found out and closed.
    EXPECT_EQ(stream.nextNewDevice(), NO_DEVICE);
    EXPECT_EQ(rx.backend.openHandles("/dev/hidraw2"), 0);
    EXPECT_TRUE(stream.owns(first));
    EXPECT_TRUE(stream.owns(second));

    // All open: no receiver object is made (it would enumerate).
    rx.backend.unplug("/dev/hidraw2");
    EXPECT_EQ(stream.count(), 2);
    const int enumerations = rx.backend.enumerations();
    EXPECT_EQ(stream.nextNewDevice(), NO_DEVICE);
    EXPECT_EQ(rx.backend.enumerations(), enumerations);

    // A receiver that lasted is opened again at once after its close.
    rx.clock.advanceMs(OpenRetries::SETTLED_MS);
    stream.close(first);
    EXPECT_FALSE(stream.owns(first));
    EXPECT_EQ(rx.backend.openHandles("/dev/hidraw0"), 0);
    const int again = stream.nextNewDevice();
    EXPECT_NE(again, NO_DEVICE);
    EXPECT_NE(again, first);
}

TEST_F(StreamTest, ReadsGiveFramesAndCountTheGapFromTheLastFrame) {
    rx.plug("/dev/hidraw0", L"SN-1");
    const int id = stream.nextNewDevice();
    std::unique_ptr<Matrix<double>> frame;
    EXPECT_EQ(readFrame(id + 1000, frame), INPUT_READ_NOT_OWNED);
    rx.send("/dev/hidraw0", packet(10));
    EXPECT_EQ(readFrame(id, frame), INPUT_READ_NOTHING_YET); // primes interpolation
    const int64_t lastFrameEnd = rx.clock.nowMs();
    rx.send("/dev/hidraw0", packet(11));
    rx.send("/dev/hidraw0", packet(12, 2000));
    ASSERT_EQ(readFrame(id, frame), INPUT_READ_DATA);
    ASSERT_EQ(frame->rows(), 2u);
    ASSERT_EQ(frame->cols(), 25u);
    // The first frame counts from the stream's creation.
    EXPECT_EQ((*frame)(0, 22), double(lastFrameEnd - 50000));
    const int64_t frameEnd = rx.clock.nowMs();
    EXPECT_EQ(readFrame(id, frame), INPUT_READ_NOTHING_YET); // waits 20 ms on the test clock
    rx.clock.advanceMs(5);
    rx.send("/dev/hidraw0", packet(13));
    ASSERT_EQ(readFrame(id, frame), INPUT_READ_DATA);
    EXPECT_EQ((*frame)(0, 22), double(rx.clock.nowMs() - frameEnd));
    EXPECT_EQ((*frame)(0, 22), 25.0);
    EXPECT_EQ((*frame)(0, 1), 13.0);
    EXPECT_EQ((*frame)(0, 3), 1000 * RECEIVER_EEG_SCALE);
    EXPECT_EQ((*frame)(0, 10), 1070.0); // the square-wave column of board 3 is not scaled
    EXPECT_EQ((*frame)(0, 19), double(0x7A1));

    int rate = 0, level = -1;
    EXPECT_EQ(stream.samplingRate(id, &rate), 0);
    EXPECT_EQ(rate, 128);
    EXPECT_EQ(stream.signalStatus(id, &level), 0);
    EXPECT_EQ(level, 128);
    EXPECT_EQ(stream.signalStatus(id + 1000, &level), 1);
    ZuvProfile* hint = reinterpret_cast<ZuvProfile*>(&rate);
    EXPECT_EQ(stream.userHint(id, &hint), 0);
    EXPECT_EQ(hint, nullptr);

    rx.backend.unplug("/dev/hidraw0");
    EXPECT_EQ(readFrame(id, frame), INPUT_READ_ENDED);
    stream.close(id);
    EXPECT_EQ(readFrame(id, frame), INPUT_READ_NOT_OWNED);
}

TEST_F(StreamTest, ChannelListComesFromTheHardwareCodes) {
    std::vector<int> types{99};
    EXPECT_EQ(stream.channelList(12345, &types), 0);
    ASSERT_EQ(types.size(), 26u);
    EXPECT_EQ(types[1], INTERPOLATED);
    EXPECT_EQ(types[11], SQWAVE);
    ZuvDongleStream invalid(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{1, 0, 2}, rx.context);
    types.clear();
    EXPECT_EQ(invalid.channelList(0, &types), INPUT_NO_CHANNEL_LIST);
    EXPECT_TRUE(types.empty());
}

TEST_F(StreamTest, DeviceInfoCarriesCleanedSerialAndBothVersions) {
    rx.backend.plug(rx.device("/dev/hidraw0", L"A,B:C\x01\x0141Z", 0x0562, 0x0203));
    const int id = stream.nextNewDevice();
    std::string info;
    ASSERT_EQ(stream.deviceInfo(id, &info), 0);
    // The low byte of each character is kept, then ',' ':' and control characters go.
    EXPECT_EQ(info, "serialNumber:ABCAZ,dongleVersion:515,headsetVersion:1378");
    rx.backend.setFeature("/dev/hidraw0", {0, 0x43, 0, 0x02, 0x03, 0x05, 0x63});
    ASSERT_EQ(stream.deviceInfo(id, &info), 0);
    EXPECT_EQ(info, "serialNumber:ABCAZ,dongleVersion:515,headsetVersion:1379"); // asked afresh
    EXPECT_EQ(stream.deviceInfo(id + 1, &info), 1);

    HidDongleStream plain(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{3, 0, 0}, rx.context);
    const int other = plain.nextNewDevice(); // streams do not know each other's receivers
    ASSERT_EQ(plain.deviceInfo(other, &info), 0);
    EXPECT_EQ(info, "serialNumber:ABCAZ");
    ZuvVariant result(5.0);
    EXPECT_FALSE(plain.executeInputDeviceCommand(other, "spd,1", &result));
}

TEST_F(StreamTest, PlayerCommandSetsTheMaskOrFailsAsItShould) {
    rx.plug("/dev/hidraw0", L"SN-1");
    const int id = stream.nextNewDevice();
    ZuvTest::TempDir dir;
    const std::string logFile = dir.file("log.txt");
    logSetFileName(logFile.c_str());
    logSetFlags(LOG_FLAG_FLUSH | LOG_FLAG_APPEND);
    logSetLevel(LOG_DEBUG);
    struct Case {
        const char* command;
        bool done;
        int mask; // -1: nothing written
        bool logged;
    };
    const std::vector<Case> cases = {
        {"spd,2", true, 2, false},    {"spd,,3", true, 4, false},      {"spd,4,9", true, 8, false},
        {"spd,0", false, -1, true},   {"spd,5", false, -1, true},      {"spd,-1", false, -1, true},
        {"spd,x", false, -1, false},  {"SPD,1", false, -1, false},     {"spd", false, -1, false},
        {"spd,2x", false, -1, false}, {"spd,70000", false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const size_t writes = rx.backend.featureWrites("/dev/hidraw0").size();
        const size_t logSize = ZuvTest::readFile(logFile).size();
        ZuvVariant result(7.5);
        EXPECT_EQ(stream.executeInputDeviceCommand(id, c.command, &result), c.done);
        const auto written = rx.backend.featureWrites("/dev/hidraw0");
        if (c.mask < 0) {
            EXPECT_EQ(written.size(), writes);
            EXPECT_EQ(result.type(), ZuvVariant::Type::Double);
        } else {
            ASSERT_EQ(written.size(), writes + 1);
            EXPECT_EQ((written.back()[1] >> 2) & 0x0F, c.mask);
            EXPECT_EQ(result.type(), ZuvVariant::Type::Int);
            EXPECT_EQ(result.toInt(), 0);
        }
        const std::string log = ZuvTest::readFile(logFile).substr(logSize);
        EXPECT_EQ(log.find("ZuvDongleStream::executeInputDeviceCommand: player number") != std::string::npos,
                  c.logged)
            << log;
    }
    EXPECT_FALSE(stream.executeInputDeviceCommand(id + 1, "spd,1", nullptr));
    logClose();
    logSetLevel(LOG_NONE);

    // A receiver that refuses the write: the command failed.
    HidStandInDevice refusing = rx.device("/dev/hidraw1", L"SN-2");
    refusing.failFeatureSets = true;
    rx.backend.plug(refusing);
    const int other = stream.nextNewDevice();
    ASSERT_NE(other, NO_DEVICE);
    ZuvVariant result(7.5);
    EXPECT_FALSE(stream.executeInputDeviceCommand(other, "spd,2", &result));
    EXPECT_EQ(result.type(), ZuvVariant::Type::Double);
    EXPECT_EQ(rx.backend.featureWrites("/dev/hidraw1").size(), 1u);
}

// An encrypted headset whose version read fails now and then: the stream is
// never decoded as plain, so every sample that comes out is the one sent.
TEST_F(StreamTest, AFailedVersionReadNeverMakesAnEncryptedStreamDecodeAsPlain) {
    const std::wstring serial = L"SN-ENC-7";
    rx.backend.plug(rx.device("/dev/hidraw0", serial, 0x1062, 0x0107));
    const int id = stream.nextNewDevice();
    ASSERT_NE(id, NO_DEVICE);
    const auto send = [&](int counter) {
        rx.backend.scriptReport(
            "/dev/hidraw0", rx.clock.nowMs(),
            ZuvTest::encryptPacket(ZuvTest::encodePacket(packet(counter, 100 * counter)), serial, 1));
    };
    const auto expectFrameOf = [&](std::vector<int> counters) {
        std::unique_ptr<Matrix<double>> frame;
        ASSERT_EQ(readFrame(id, frame), INPUT_READ_DATA);
        ASSERT_EQ(frame->rows(), counters.size());
        for (size_t r = 0; r < counters.size(); ++r) {
            EXPECT_EQ((*frame)(r, 1), counters[r]);
            EXPECT_EQ((*frame)(r, 3), 100 * counters[r] * RECEIVER_EEG_SCALE);
            EXPECT_EQ((*frame)(r, 19), double(0x7A1));
        }
    };
    std::unique_ptr<Matrix<double>> frame;
    // The first read's version get fails: nothing is decoded.
    rx.backend.failNextFeatureGets("/dev/hidraw0", 1);
    send(1);
    EXPECT_EQ(readFrame(id, frame), INPUT_READ_NOTHING_YET);
    // The next read learns the version; its packet only primes the receiver.
    send(2);
    EXPECT_EQ(readFrame(id, frame), INPUT_READ_NOTHING_YET);
    send(3);
    send(4);
    expectFrameOf({3, 4});
    // A failed get while the device information is asked keeps the version.
    rx.backend.failNextFeatureGets("/dev/hidraw0", 1);
    std::string info;
    ASSERT_EQ(stream.deviceInfo(id, &info), 0);
    EXPECT_EQ(info, "serialNumber:SN-ENC-7,dongleVersion:263,headsetVersion:4194");
    send(5);
    send(6);
    expectFrameOf({5, 6});
}
