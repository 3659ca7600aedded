#include "platform/HidStandInBackend.h"

#include <gtest/gtest.h>

using namespace Zuvion;

namespace {

struct StandInFixture : ::testing::Test {
    int64_t now = 1000;
    HidStandInBackend backend{[this] { return now; }, [this](int64_t ms) { now += ms; }};

    HidStandInDevice device(const std::string& path, int lostAfter = -1) {
        HidStandInDevice d;
        d.info = {path, 0x1111, 0x2222, 0xFFFF, 2, L"SN0001"};
        d.inputReportLength = 5;
        d.featureReportLength = 4;
        d.feature = {0, 0x43, 0x07, 0x01};
        d.lostAfterReports = lostAfter;
        return d;
    }
};

} // namespace

TEST_F(StandInFixture, AReadWaitsOnTheTestClockAndTakesWhatIsDue) {
    backend.plug(device("/dev/hidraw3"));
    backend.scriptReport("/dev/hidraw3", 1030, {1, 2, 3, 4});
    backend.scriptReport("/dev/hidraw3", 1035, {5});
    backend.scriptReport("/dev/hidraw3", 1036, {6});
    auto dev = backend.open("/dev/hidraw3");
    ASSERT_TRUE(dev);
    std::vector<uint8_t> out;
    EXPECT_EQ(dev->readReports(out, 20, 512), HidReadStatus::Timeout);
    EXPECT_EQ(now, 1020);
    EXPECT_TRUE(out.empty());
    // The first report arrives within the wait; only what is due by then comes.
    EXPECT_EQ(dev->readReports(out, 20, 512), HidReadStatus::Reports);
    EXPECT_EQ(now, 1030);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4}));
    now = 1040;
    out.clear();
    EXPECT_EQ(dev->readReports(out, 20, 4), HidReadStatus::Reports); // the byte limit holds one report
    EXPECT_EQ(out, (std::vector<uint8_t>{5, 0, 0, 0}));
    EXPECT_EQ(backend.pendingReports("/dev/hidraw3"), 1u);
}

TEST_F(StandInFixture, ADeviceLostAfterNReportsAnswersLostOnceTheyAreTaken) {
    backend.plug(device("/dev/hidraw1", 2));
    for (int i = 0; i < 4; ++i)
        backend.scriptReport("/dev/hidraw1", 990 + i, {uint8_t(i)});
    auto dev = backend.open("/dev/hidraw1");
    std::vector<uint8_t> out;
    EXPECT_EQ(dev->readReports(out, 20, 512), HidReadStatus::Reports);
    EXPECT_EQ(out.size(), 8u);
    EXPECT_TRUE(dev->isLost());
    EXPECT_EQ(dev->readReports(out, 20, 512), HidReadStatus::Lost);
    EXPECT_EQ(dev->serialNumber(), L"");
    std::vector<uint8_t> feature(4, 0);
    EXPECT_FALSE(dev->getFeatureReport(feature));
}

TEST_F(StandInFixture, UnplugAnnouncesTheRemovalAndLeavesDueReportsReadable) {
    auto monitor = backend.monitorChanges();
    ASSERT_TRUE(monitor);
    backend.plug(device("/dev/hidraw2"));
    backend.scriptReport("/dev/hidraw2", 1000, {9});
    backend.scriptReport("/dev/hidraw2", 1100, {8});
    auto dev = backend.open("/dev/hidraw2");
    backend.unplug("/dev/hidraw2");
    const auto changes = monitor->poll();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, HidDeviceChange::Arrival);
    EXPECT_EQ(changes[1].kind, HidDeviceChange::Removal);
    EXPECT_EQ(changes[1].path, "/dev/hidraw2");
    EXPECT_TRUE(monitor->poll().empty());
    EXPECT_TRUE(backend.enumerate().empty());
    EXPECT_FALSE(backend.open("/dev/hidraw2"));
    std::vector<uint8_t> out;
    EXPECT_EQ(dev->readReports(out, 20, 512), HidReadStatus::Reports);
    EXPECT_EQ(dev->readReports(out, 20, 512), HidReadStatus::Lost);
    EXPECT_EQ(out, (std::vector<uint8_t>{9, 0, 0, 0}));
    backend.setNotifications(false);
    EXPECT_FALSE(backend.monitorChanges());
}

TEST_F(StandInFixture, FeatureReportsKeepTheReportIdAndRecordWrites) {
    backend.plug(device("/dev/hidraw0"));
    auto dev = backend.open("/dev/hidraw0");
    std::vector<uint8_t> report(4, 0);
    ASSERT_TRUE(dev->getFeatureReport(report));
    EXPECT_EQ(report, (std::vector<uint8_t>{0, 0x43, 0x07, 0x01}));
    ASSERT_TRUE(dev->setFeatureReport({0, 0xD4, 0x07, 0x01}));
    ASSERT_TRUE(dev->getFeatureReport(report));
    EXPECT_EQ(report[1], 0xD4);
    EXPECT_EQ(backend.featureWrites("/dev/hidraw0").size(), 1u);
    backend.setFailFeatureGets("/dev/hidraw0", true);
    EXPECT_FALSE(dev->getFeatureReport(report));
    EXPECT_EQ(dev->serialNumber(), L"SN0001");
    EXPECT_EQ(backend.openHandles("/dev/hidraw0"), 1);
    dev.reset();
    EXPECT_EQ(backend.openHandles("/dev/hidraw0"), 0);
}
