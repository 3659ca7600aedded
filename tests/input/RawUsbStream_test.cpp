#include "input/ChannelTypes.h"
#include "input/RawUsbStream.h"
#include "support/VendorUsbFixtures.h"

#include <gtest/gtest.h>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

struct RawStreamTest : ::testing::Test {
    ManualClock clock{20000};
    VendorUsbStandInBackend backend{clock};
    RawUsbStream stream{RAW_USB_EEG_SCALE, 1.0,
                        std::make_shared<const RawUsbReceiverContext>(RawUsbReceiverContext{
                            backend, HidReceiverIds{{{RAW_VENDOR, RAW_PRODUCT}}}, clock})};

    int read(int id, std::unique_ptr<Matrix<double>>& frame) {
        Matrix<double>* raw = nullptr;
        const int result = stream.read(id, &raw);
        frame.reset(result == INPUT_READ_DATA ? raw : nullptr);
        return result;
    }
};

} // namespace

TEST(RawUsbFrame, ScalesElectrodesAndMotionApart) {
    RawUsbRecord r;
    r.value[1] = 17;
    r.value[2] = 1000;
    r.value[17] = -78;
    r.value[18] = 5;
    r.value[26] = -3;
    const auto frame = rawUsbFrame({r, r}, RAW_USB_EEG_SCALE, 1.0);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->rows(), 2u);
    ASSERT_EQ(frame->cols(), 27u);
    EXPECT_EQ((*frame)(1, 0), 0.0);
    EXPECT_EQ((*frame)(1, 1), 17.0);
    EXPECT_EQ((*frame)(0, 2), 1000 * 0.01282051282051282);
    EXPECT_DOUBLE_EQ((*frame)(0, 17), -1.0);
    EXPECT_EQ((*frame)(0, 18), 5.0);
    EXPECT_EQ((*frame)(0, 26), -3.0);
    EXPECT_EQ(rawUsbFrame({}, RAW_USB_EEG_SCALE, 1.0), nullptr);
}

TEST_F(RawStreamTest, DevicesAreOpenedOnceBySerialAndAnswerForThemselves) {
    std::vector<int> types;
    EXPECT_EQ(stream.channelList(12345, &types), 0); // whatever the id
    ASSERT_EQ(types.size(), 27u);
    EXPECT_EQ(types[0], INTERPOLATED);
    EXPECT_EQ(types[1], COUNTER);
    EXPECT_EQ(types[2], P7);
    EXPECT_EQ(types[17], PO4);
    EXPECT_EQ(types[18], GYRO1);
    EXPECT_EQ(types[26], MAG3);

    EXPECT_EQ(stream.count(), 0);
    EXPECT_EQ(stream.nextNewDevice(), NO_DEVICE);
    backend.plug(rawReceiverDevice("1-1", u"RX-A"));
    backend.plug(rawReceiverDevice("1-2", u"RX-B"));
    backend.plug(rawReceiverDevice("1-3", u"RX-A")); // the same receiver seen twice
    EXPECT_EQ(stream.count(), 3);
    const int first = stream.nextNewDevice();
    const int second = stream.nextNewDevice();
    ASSERT_NE(first, NO_DEVICE);
    ASSERT_NE(second, NO_DEVICE);
    EXPECT_EQ(stream.nextNewDevice(), NO_DEVICE);
    EXPECT_EQ(backend.openHandles("1-3"), 0);

    std::string info;
    EXPECT_EQ(stream.deviceInfo(second, &info), 0);
    EXPECT_EQ(info, "serialNumber:RX-B");
    int rate = 0, level = -1;
    EXPECT_EQ(stream.samplingRate(first, &rate), 0);
    EXPECT_EQ(rate, 128);
    EXPECT_EQ(stream.signalStatus(first, &level), 0);
    EXPECT_EQ(level, 0); // nothing received yet
    ZuvProfile* hint = reinterpret_cast<ZuvProfile*>(&rate);
    EXPECT_EQ(stream.userHint(first, &hint), 0);
    EXPECT_EQ(hint, nullptr);
    EXPECT_FALSE(stream.executeInputDeviceCommand(first, "spd,1", nullptr));

    const int stranger = first + second + 1000;
    std::unique_ptr<Matrix<double>> frame;
    EXPECT_EQ(read(stranger, frame), INPUT_READ_NOT_OWNED);
    EXPECT_EQ(stream.samplingRate(stranger, &rate), 1);
    EXPECT_EQ(stream.signalStatus(stranger, &level), 1);
    EXPECT_EQ(stream.deviceInfo(stranger, &info), 1);
    EXPECT_FALSE(stream.owns(stranger));

    // A read with no records leaves the device open.
    EXPECT_EQ(read(first, frame), INPUT_READ_NOTHING_YET);
    EXPECT_TRUE(stream.owns(first));

    stream.close(first);
    EXPECT_FALSE(stream.owns(first));
    EXPECT_EQ(backend.openHandles("1-1"), 0);
    stream.close(stranger); // ignored
    EXPECT_TRUE(stream.owns(second));
}
