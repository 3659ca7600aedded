#include "HidTestReceivers.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Zuvion;

namespace {

constexpr uint16_t VENDOR = ZuvTest::TEST_VENDOR;
constexpr uint16_t PRODUCT = ZuvTest::TEST_PRODUCT;
const std::wstring SERIAL = L"SN-00042";

// One plain 32-byte packet: counter, value[0] (14 bits) and gyro X.
std::vector<uint8_t> packet(int counter, int value0 = 0, int gyroX = 0) {
    std::vector<uint8_t> p(32, 0);
    p[0] = uint8_t(counter);
    p[1] = uint8_t(value0 >> 6);
    p[2] = uint8_t((value0 & 0x3F) << 2);
    p[29] = uint8_t(gyroX >> 4);
    p[31] = uint8_t((gyroX & 0x0F) << 4);
    return p;
}

std::vector<uint8_t> encrypted(const std::vector<uint8_t>& plain, int layoutFlag) {
    return ZuvTest::encryptPacket(plain, SERIAL, layoutFlag);
}

struct HidReceiverTest : ::testing::Test {
    ManualClock clock{10000};
    HidStandInBackend backend{clock};
    std::shared_ptr<const HidReceiverContext> context = std::make_shared<const HidReceiverContext>(
        HidReceiverContext{backend, HidReceiverIds{{{VENDOR, PRODUCT}}},
                           StreamKeyLayouts::parse(ZuvTest::FIXTURE_LAYOUTS), clock});

    HidStandInDevice receiverDevice(const std::string& path, uint16_t headsetVersion = 1361) {
        HidStandInDevice d;
        d.info = {path, VENDOR, PRODUCT, 0xFFFF, 2, SERIAL};
        d.inputReportLength = 33;
        d.featureReportLength = 7;
        d.feature = {0, 0x43, 0x99, 0x01, 0x02, uint8_t(headsetVersion >> 8), uint8_t(headsetVersion & 0xFF)};
        return d;
    }
    void report(const std::string& path, const std::vector<uint8_t>& bytes, int64_t at = -1) {
        backend.scriptReport(path, at < 0 ? clock.nowMs() : at, bytes);
    }
};

} // namespace

TEST_F(HidReceiverTest, ListsOnlyReceiversWithTheConfiguredIdsAndTheVendorUsage) {
    HidStandInDevice wrongPage = receiverDevice("/dev/hidraw1");
    wrongPage.info.usagePage = 0xFF00;
    HidStandInDevice wrongUsage = receiverDevice("/dev/hidraw2");
    wrongUsage.info.usage = 1;
    HidStandInDevice otherProduct = receiverDevice("/dev/hidraw3");
    otherProduct.info.productId = 0x5679;
    for (const auto& d : {wrongPage, wrongUsage, otherProduct, receiverDevice("/dev/hidraw4")})
        backend.plug(d);
    HidReceiver receiver(context);
    EXPECT_EQ(receiver.receiverCount(), 1);
    EXPECT_EQ(receiver.devicePaths(), std::vector<std::string>{"/dev/hidraw4"});
    EXPECT_FALSE(receiver.open(1));
    ASSERT_TRUE(receiver.open(0));
    EXPECT_EQ(receiver.serialNumber(), SERIAL);

    auto unconfigured = std::make_shared<const HidReceiverContext>(
        HidReceiverContext{backend, HidReceiverIds{}, nullptr, clock});
    HidReceiver blind(unconfigured);
    EXPECT_EQ(blind.receiverCount(), 0);
    EXPECT_FALSE(blind.open(0));
}

TEST_F(HidReceiverTest, ReadsWaitPrimeThenDeliverEveryQueuedPacket) {
    backend.plug(receiverDevice("/dev/hidraw0"));
    HidReceiver receiver(context);
    ASSERT_TRUE(receiver.open(0));
    std::vector<SampleRecord> records(3);
    // Nothing pending for 20 ms: true, no records, and the wait took 20 ms.
    EXPECT_TRUE(receiver.read(records, 20));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(clock.nowMs(), 10020);
    report("/dev/hidraw0", packet(1));
    EXPECT_TRUE(receiver.read(records, 20)); // primes the reference only
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(receiver.packetRate(), 0);
    for (int c = 2; c <= 5; ++c)
        report("/dev/hidraw0", packet(c, 100 * c, 0x123));
    ASSERT_TRUE(receiver.read(records, 20));
    ASSERT_EQ(records.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[size_t(i)].counter, i + 2);
        EXPECT_EQ(records[size_t(i)].value[0], 100 * (i + 2));
        EXPECT_EQ(records[size_t(i)].gyroX, 0x123);
        EXPECT_EQ(records[size_t(i)].battery, 127);
    }
    EXPECT_EQ(receiver.packetRate(), 128);
    // A single lost packet is filled in.
    report("/dev/hidraw0", packet(7, 900));
    ASSERT_TRUE(receiver.read(records, 20));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].interpolated, 1);
    EXPECT_EQ(records[0].counter, 6);
    EXPECT_EQ(records[0].value[0], 700);
}

TEST_F(HidReceiverTest, UnpluggingAnswersFalseOnceThenTheReceiverIsClosed) {
    backend.plug(receiverDevice("/dev/hidraw0"));
    HidReceiver receiver(context);
    ASSERT_TRUE(receiver.open(0));
    report("/dev/hidraw0", packet(1));
    std::vector<SampleRecord> records;
    EXPECT_TRUE(receiver.read(records, 20));
    backend.unplug("/dev/hidraw0");
    EXPECT_FALSE(receiver.read(records, 20));
    EXPECT_FALSE(receiver.isOpen());
    EXPECT_FALSE(receiver.read(records, 20));
    EXPECT_EQ(receiver.headsetVersion(true), 0);
    EXPECT_FALSE(receiver.setPlayerMask(1));
}

TEST_F(HidReceiverTest, ADeviceLostAfterItsReportsEndsTheNextRead) {
    HidStandInDevice d = receiverDevice("/dev/hidraw0");
    d.lostAfterReports = 2;
    backend.plug(d);
    HidReceiver receiver(context);
    ASSERT_TRUE(receiver.open(0));
    report("/dev/hidraw0", packet(1));
    report("/dev/hidraw0", packet(2));
    report("/dev/hidraw0", packet(3));
    std::vector<SampleRecord> records;
    EXPECT_TRUE(receiver.read(records, 20));
    EXPECT_FALSE(receiver.read(records, 20));
    EXPECT_FALSE(receiver.isOpen());
}

TEST_F(HidReceiverTest, FeatureReportGivesVersionsAndTakesThePlayerMask) {
    backend.plug(receiverDevice("/dev/hidraw0", 0x0552));
    HidReceiver receiver(context);
    EXPECT_EQ(receiver.dongleVersion(), 0); // not open
    ASSERT_TRUE(receiver.open(0));
    EXPECT_EQ(receiver.dongleVersion(), 0x0102);
    EXPECT_EQ(receiver.headsetVersion(false), 0x0552);
    EXPECT_EQ(receiver.featureByte2(), 0x99);
    EXPECT_EQ(receiver.playerMask(), 0);
    EXPECT_TRUE(receiver.controlFlag());

    ASSERT_TRUE(receiver.setPlayerMask(5));
    auto writes = backend.featureWrites("/dev/hidraw0");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][0], 0);
    EXPECT_EQ(writes[0][1], 0xD4);
    EXPECT_EQ(receiver.playerMask(), 5);
    ASSERT_TRUE(receiver.setControlFlag(false));
    EXPECT_EQ(backend.featureWrites("/dev/hidraw0").back()[1], 0x94);

    // Versions are cached until a close; a failed read keeps the headset
    // version read before, other failed reads answer 0, and a failed read
    // before a write counts as byte 1 = 0.
    backend.setFeature("/dev/hidraw0", {0, 0, 0, 0x07, 0x07, 0x07, 0x07});
    EXPECT_EQ(receiver.dongleVersion(), 0x0102);
    backend.setFailFeatureGets("/dev/hidraw0", true);
    EXPECT_EQ(receiver.headsetVersion(true), 0x0552);
    EXPECT_EQ(receiver.featureByte2(), 0);
    ASSERT_TRUE(receiver.setPlayerMask(2));
    EXPECT_EQ(backend.featureWrites("/dev/hidraw0").back()[1], 0x88);
    backend.setFailFeatureGets("/dev/hidraw0", false);
    backend.setFeature("/dev/hidraw0", {0, 0, 0, 0x07, 0x07, 0x07, 0x07});
    receiver.close();
    ASSERT_TRUE(receiver.open(0));
    EXPECT_EQ(receiver.dongleVersion(), 0x0707);
}

TEST_F(HidReceiverTest, AShortFeatureReportGivesNoVersionsInsteadOfReadingPastIt) {
    HidStandInDevice d = receiverDevice("/dev/hidraw0", 0x0552);
    d.featureReportLength = 3;
    backend.plug(d);
    HidReceiver receiver(context);
    ASSERT_TRUE(receiver.open(0));
    EXPECT_EQ(receiver.featureByte2(), 0x99);
    EXPECT_EQ(receiver.dongleVersion(), 0);
    EXPECT_EQ(receiver.headsetVersion(true), 0);
    ASSERT_TRUE(receiver.setPlayerMask(1));
    EXPECT_EQ(backend.featureWrites("/dev/hidraw0").back().size(), 3u);
}

TEST_F(HidReceiverTest, EncryptedStreamsDecryptAndALayoutChangeActsFromTheNextRead) {
    // Bits 8-11 of this encrypted headset's version are not zero: its key uses
    // the layout of flag 0, which the first read only learns.
    backend.plug(receiverDevice("/dev/hidraw0", 0x0562));
    HidReceiver receiver(context);
    ASSERT_TRUE(receiver.open(0));
    report("/dev/hidraw0", encrypted(packet(1), 1));
    std::vector<SampleRecord> records;
    ASSERT_TRUE(receiver.read(records, 20));
    EXPECT_EQ(receiver.decoder().keyLayoutFlag(), 0);
    std::vector<uint8_t> two = packet(2, 4000);
    const std::vector<uint8_t> three = packet(3, 5000);
    two.insert(two.end(), three.begin(), three.end());
    const std::vector<uint8_t> cipher = encrypted(two, 0);
    report("/dev/hidraw0", {cipher.begin(), cipher.begin() + 32});
    report("/dev/hidraw0", {cipher.begin() + 32, cipher.end()});
    ASSERT_TRUE(receiver.read(records, 20));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].counter, 2);
    EXPECT_EQ(records[0].value[0], 4000);
    EXPECT_EQ(records[1].value[0], 5000);
}

TEST_F(HidReceiverTest, TheListFollowsArrivalsAndRemovalsAndFallsBackToTimedEnumeration) {
    HidReceiver receiver(context);
    EXPECT_EQ(receiver.receiverCount(), 0);
    const int before = backend.enumerations();
    backend.announce({HidDeviceChange::Removal, "/dev/hidraw9"}); // not listed: nothing to do
    EXPECT_EQ(receiver.receiverCount(), 0);
    EXPECT_EQ(backend.enumerations(), before);
    backend.plug(receiverDevice("/dev/hidraw0"));
    EXPECT_EQ(receiver.receiverCount(), 1);
    backend.announce({HidDeviceChange::Arrival, "/DEV/HIDRAW0"}); // listed already, case aside
    EXPECT_EQ(receiver.receiverCount(), 1);
    EXPECT_EQ(backend.enumerations(), before + 1);
    backend.unplug("/dev/hidraw0");
    EXPECT_EQ(receiver.receiverCount(), 0);

    // Without notifications only the five-second enumeration finds a receiver.
    backend.setNotifications(false);
    HidReceiver deaf(context);
    backend.plug(receiverDevice("/dev/hidraw5"));
    EXPECT_EQ(deaf.receiverCount(), 0);
    clock.advanceMs(HidReceiver::REENUMERATE_MS);
    EXPECT_EQ(deaf.receiverCount(), 0);
    clock.advanceMs(1);
    EXPECT_EQ(deaf.receiverCount(), 1);
}

TEST(HidReceiverIds, PairsComeFromTheSettingsTextAndBadOnesAreSkipped) {
    const HidReceiverIds ids =
        parseReceiverIds("# receivers\n"
                         "KEY_LAYOUT_1 S0 S0\n"
                         "RECEIVER_IDS 1234:abcd bogus 12345:1\n"
                         "RECEIVER_IDS 0x0ABC:0x0001 0x1:0x2   # a third pair is too many\n"
                         "RECEIVER_IDS\n",
                         "receiver.cfg");
    ASSERT_EQ(ids.pairs.size(), 2u);
    EXPECT_TRUE(ids.matches(0x1234, 0xABCD));
    EXPECT_TRUE(ids.matches(0x0ABC, 0x0001));
    EXPECT_FALSE(ids.matches(0x0001, 0x0002));
    EXPECT_FALSE(ids.matches(0xABCD, 0x1234));
    EXPECT_TRUE(loadReceiverIds("/nonexistent/receiver.cfg").empty());
}

TEST(HidReceiverIds, TheSettingsFileIsReadOnlyWhenOnlyItsOwnerMayWriteIt) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("receiver.cfg");
    ZuvTest::writeFile(path, "RECEIVER_IDS 1234:abcd\n");
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_TRUE(loadReceiverIds(path).matches(0x1234, 0xABCD));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_TRUE(loadReceiverIds(path).empty());
}
