#include "HidTestReceivers.h"

#include "foundation/StringUtils.h"

#include "input/ChannelTypes.h"
#include "input/ZuvDongleCQScaledStream.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;
using ZuvTest::TestPacket;

namespace {

// First output of the built-in high-pass for a block starting at x: the
// histories start at x, so y = b0 x + b1 x - a1 x.
constexpr double HP_FIRST = 0.976039573350463 - 0.976039573350463 + 0.952079146700925;
constexpr double HP_POLE = 0.952079146700925;
// List A columns.
constexpr unsigned F3_COLUMN = 3, AF3_COLUMN = 5, O1_COLUMN = 9, SQWAVE_COLUMN = 10, O2_COLUMN = 12;

struct CqStreamTest : ::testing::Test {
    ZuvTest::TempDir dir;
    ZuvTest::TestReceivers rx;

    // Board 3 with harness 2: list A, and the square-wave column carries raw readings.
    std::unique_ptr<ZuvDongleCQScaledStream> makeStream() {
        return std::make_unique<ZuvDongleCQScaledStream>(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{3, 2, 0},
                                                         rx.context, dir.file("CQ.cfg"));
    }
    static TestPacket packet(int counter, int value, int squareWave) {
        TestPacket p;
        p.counter = counter;
        p.values.fill(value);
        p.values[7] = squareWave;
        return p;
    }
    // Opens the receiver on path and primes it; answers the device id.
    int openPrimed(ZuvDongleCQScaledStream& stream, const std::string& path) {
        const int id = stream.nextNewDevice();
        rx.send(path, packet(127, 0, 0));
        Matrix<double>* frame = nullptr;
        EXPECT_EQ(stream.read(id, &frame), INPUT_READ_NOTHING_YET);
        return id;
    }
    std::unique_ptr<Matrix<double>> read(ZuvDongleCQScaledStream& stream, int id) {
        Matrix<double>* frame = nullptr;
        EXPECT_EQ(stream.read(id, &frame), INPUT_READ_DATA);
        return std::unique_ptr<Matrix<double>>(frame);
    }
};

} // namespace

TEST_F(CqStreamTest, WithoutReadingsAConstantElectrodeDecaysScaledByTheBuiltInFactor) {
    auto stream = makeStream();
    rx.plug("/dev/hidraw0", L"SN-1");
    const int id = openPrimed(*stream, "/dev/hidraw0");
    const double factor = 180 / (89 * 0.85 - 31);
    EXPECT_NEAR(factor, 4.0314, 5e-5);
    const int value = 8000;
    // Counters 20..39 carry no reading (index 14 and up).
    for (int c = 20; c < 40; ++c)
        rx.send("/dev/hidraw0", packet(c, value, 4000));
    const auto frame = read(*stream, id);
    ASSERT_EQ(frame->rows(), 20u);
    const double input = value * RECEIVER_EEG_SCALE;
    for (unsigned r = 0; r < 20; ++r) {
        const double expected = input * HP_FIRST * std::pow(HP_POLE, r) * factor;
        EXPECT_NEAR((*frame)(r, F3_COLUMN), expected, 1e-9 * input) << r;
    }
    // O1, O2, the square wave and every non-electrode column pass untouched.
    EXPECT_EQ((*frame)(5, O1_COLUMN), input);
    EXPECT_EQ((*frame)(5, O2_COLUMN), input);
    EXPECT_EQ((*frame)(5, SQWAVE_COLUMN), 4000.0);
    EXPECT_EQ((*frame)(5, 1), 25.0);
    EXPECT_EQ(stream->contactLevel(id, AF3), 0.0);
}

TEST_F(CqStreamTest, CounterLowBitsRouteTheSquareWaveToItsElectrode) {
    auto stream = makeStream();
    rx.plug("/dev/hidraw0", L"SN-1");
    const int id = openPrimed(*stream, "/dev/hidraw0");
    // Counter 0 after 127 (a battery packet would count as 128 between them).
    TestPacket battery = packet(128, 5000, 700);
    battery.battery = 40;
    rx.send("/dev/hidraw0", battery);            // index 0: F3
    rx.send("/dev/hidraw0", packet(0, 5000, 1)); // index 0: F3 again
    rx.send("/dev/hidraw0", packet(1, 5000, 1)); // pads the counters up to 66
    for (int c = 2; c <= 66; ++c)
        rx.send("/dev/hidraw0", packet(c, 5000, c == 66 ? 1000 : (c == 14 ? 3333 : 2)));
    const auto frame = read(*stream, id);
    EXPECT_EQ(stream->contactLevel(id, AF3), 1000.0); // 66 & 63 = 2
    EXPECT_EQ(stream->contactLevel(id, F3), 2.0);     // 64 & 63 = 0, the last word on F3
    for (int type : {FC5, F7, T7, P7, OZ, PO4, P8, T8, F8, AF4, FC6, F4})
        EXPECT_NE(stream->contactLevel(id, type), 3333.0); // counter 14 addresses nothing

    // AF3 with q = 1000 and built-in values: factor 0.48595, used for every row.
    const double p = 2.5 * 1000 / 554.3;
    const double factor = 180 / (89 * p - 31);
    EXPECT_NEAR(factor, 0.48595, 5e-6);
    const double input = 5000 * RECEIVER_EEG_SCALE;
    EXPECT_NEAR((*frame)(0, AF3_COLUMN), input * HP_FIRST * factor, 1e-9 * input);
}

TEST_F(CqStreamTest, ReadingsAndFiltersBelongToOneDeviceAndStartAfreshWhenReplugged) {
    auto stream = makeStream();
    rx.plug("/dev/hidraw0", L"SN-1");
    rx.plug("/dev/hidraw1", L"SN-2");
    const int first = openPrimed(*stream, "/dev/hidraw0");
    const int second = openPrimed(*stream, "/dev/hidraw1");
    rx.send("/dev/hidraw0", packet(2, 3000, 1000)); // AF3 of the first headset
    read(*stream, first);
    EXPECT_EQ(stream->contactLevel(first, AF3), 1000.0);
    EXPECT_EQ(stream->contactLevel(second, AF3), 0.0);
    // The second headset's filter starts from its own first sample.
    rx.send("/dev/hidraw1", packet(1, 6000, 0));
    const auto other = read(*stream, second);
    EXPECT_NEAR((*other)(0, F3_COLUMN), 6000 * RECEIVER_EEG_SCALE * HP_FIRST * 180 / (89 * 0.85 - 31), 1e-6);

    rx.backend.unplug("/dev/hidraw0");
    Matrix<double>* frame = nullptr;
    EXPECT_EQ(stream->read(first, &frame), INPUT_READ_ENDED);
    stream->close(first);
    rx.plug("/dev/hidraw0", L"SN-1");
    const int again = openPrimed(*stream, "/dev/hidraw0");
    EXPECT_NE(again, first);
    rx.send("/dev/hidraw0", packet(3, 3000, 0)); // index 3: F7, AF3 untouched
    const auto fresh = read(*stream, again);
    EXPECT_EQ(stream->contactLevel(again, AF3), 0.0);
    EXPECT_NEAR((*fresh)(0, AF3_COLUMN), 3000 * RECEIVER_EEG_SCALE * HP_FIRST * 180 / (89 * 0.85 - 31), 1e-6);
}

TEST_F(CqStreamTest, AConfigWithoutScalesLeavesEveryColumnAsItCame) {
    ZuvTest::writeFile(dir.file("CQ.cfg"),
                       "CQ_SLOPE 50\nCQ_HP_ORDER 1\nCQ_HP_COEFF_B 1 0\nCQ_HP_COEFF_A 1 0\n");
    auto stream = makeStream();
    EXPECT_EQ(stream->settings().slope, 50);
    EXPECT_TRUE(stream->settings().channelScale.empty());
    rx.plug("/dev/hidraw0", L"SN-1");
    const int id = openPrimed(*stream, "/dev/hidraw0");
    rx.send("/dev/hidraw0", packet(1, 1234, 99));
    const auto frame = read(*stream, id);
    ASSERT_EQ(frame->rows(), 1u);
    for (unsigned c = 3; c <= 18; ++c)
        EXPECT_EQ((*frame)(0, c), c == SQWAVE_COLUMN ? 99.0 : 1234 * RECEIVER_EEG_SCALE) << c;
}

TEST_F(CqStreamTest, AValueThatDoesNotConvertFailsTheConstruction) {
    ZuvTest::writeFile(dir.file("CQ.cfg"), "CQ_MIN low\n");
    EXPECT_THROW(makeStream(), StringConvertionException);
}
