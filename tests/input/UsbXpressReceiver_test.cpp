// The bridge receivers over the scripted serial-bridge backend: listing,
// opening, reading, losing the port and writing.

#include "BridgeTestReceivers.h"

#include "tools/BridgeRecording.h"

#include <gtest/gtest.h>

using namespace Zuvion;
using Synthetic::BridgeForm;
using ZuvTest::BRIDGE_PRODUCT_30;
using ZuvTest::BRIDGE_PRODUCT_40;
using ZuvTest::BRIDGE_VENDOR;

namespace {

// n confirmed 16-channel packets' bytes with counters from 0, at a steady level.
std::vector<uint8_t> packets16(int n) {
    std::array<int, 16> values{};
    values.fill(5000);
    return Synthetic::bridgePackets(BridgeForm::Channels16,
                                    std::vector<std::array<int, 16>>(std::size_t(n), values));
}

} // namespace

TEST(UsbXpressReceiver, ListsEveryMatchingBridgeInLinkNameOrder) {
    ZuvTest::TestBridges rx;
    // A bridge of another product sorts first, and one cannot tell its ids:
    // neither hides the receivers after them.
    SerialBridgeStandInDevice foreign = rx.device("/dev/ttyUSB0", 0xEA60);
    rx.backend.plug(foreign);
    SerialBridgeStandInDevice unreadable = rx.device("/dev/ttyUSB1", BRIDGE_PRODUCT_30);
    unreadable.info.complete = false;
    rx.backend.plug(unreadable);
    rx.plug("/dev/ttyUSB3", BRIDGE_PRODUCT_30, "B");
    rx.plug("/dev/ttyUSB2", BRIDGE_PRODUCT_30, "A");
    rx.plug("/dev/ttyUSB4", BRIDGE_PRODUCT_40, "C");

    UsbXpressReceiver30 r30(rx.context);
    UsbXpressReceiver40 r40(rx.context);
    EXPECT_EQ(r30.receiverCount(), 2);
    EXPECT_EQ(r30.linkNames(), (std::vector<std::string>{"/dev/ttyUSB2", "/dev/ttyUSB3"}));
    EXPECT_EQ(r40.receiverCount(), 1);
    EXPECT_EQ(r40.linkNames(), std::vector<std::string>{"/dev/ttyUSB4"});
    EXPECT_TRUE(r30.hasLinkName("/DEV/TTYusb3"));
    EXPECT_FALSE(r30.hasLinkName("/dev/ttyUSB0"));

    // Without ids nothing is listed.
    auto unset =
        std::make_shared<const BridgeReceiverContext>(BridgeReceiverContext{rx.backend, {}, rx.clock});
    UsbXpressReceiver30 none(unset);
    EXPECT_EQ(none.receiverCount(), 0);
}

TEST(UsbXpressReceiver, CountKeepsItsListUntilAChangeOrHalfASecond) {
    for (const bool notifications : {true, false}) {
        SCOPED_TRACE(notifications ? "with notifications" : "without");
        ZuvTest::TestBridges rx;
        rx.backend.setNotifications(notifications);
        UsbXpressReceiver30 receiver(rx.context);
        EXPECT_EQ(receiver.receiverCount(), 0);
        const int listed = rx.backend.enumerations();
        EXPECT_EQ(receiver.receiverCount(), 0);
        EXPECT_EQ(rx.backend.enumerations(), listed); // asked often, listed seldom
        rx.plug("/dev/ttyUSB0", BRIDGE_PRODUCT_30);
        EXPECT_EQ(receiver.receiverCount(), notifications ? 1 : 0);
        rx.clock.advanceMs(UsbXpressReceiver::RELIST_MS + 1);
        EXPECT_EQ(receiver.receiverCount(), 1);
    }
}

TEST(UsbXpressReceiver, OpenSetsTheLineUpAndTellsTheBridgesTexts) {
    ZuvTest::TestBridges rx;
    rx.plug("/dev/ttyUSB0", BRIDGE_PRODUCT_30, std::string("SN\xE9-7", 5));
    rx.plug("/dev/ttyUSB1", BRIDGE_PRODUCT_40, "F40");
    UsbXpressReceiver30 r30(rx.context);
    UsbXpressReceiver40 r40(rx.context);
    EXPECT_TRUE(r30.serialNumber().empty());
    ASSERT_TRUE(r30.open(0));
    ASSERT_TRUE(r40.open(0));
    EXPECT_TRUE(r30.isOpen());
    EXPECT_EQ(rx.backend.baudRates("/dev/ttyUSB0"), std::vector<int>{888888});
    EXPECT_EQ(rx.backend.baudRates("/dev/ttyUSB1"), std::vector<int>{625000});
    EXPECT_EQ(rx.backend.flushes("/dev/ttyUSB0"), 1);
    const BridgeDeviceStrings& s = r30.deviceStrings();
    EXPECT_EQ(s.vendorId, "10c4");
    EXPECT_EQ(s.productId, "8a30");
    EXPECT_EQ(s.description, "EEG receiver");
    EXPECT_EQ(s.linkName, "/dev/ttyUSB0");
    // Widened byte by byte.
    EXPECT_EQ(r30.serialNumber(), std::wstring(L"SN\u00E9-7"));
    EXPECT_FALSE(r30.open(1)); // past the list
    EXPECT_FALSE(r30.isOpen());
    EXPECT_EQ(rx.backend.openPorts("/dev/ttyUSB0"), 0);
}

TEST(UsbXpressReceiver, AFailedOpenStepReleasesThePort) {
    struct Case {
        const char* name;
        void (*fail)(SerialBridgeStandInDevice&);
    };
    const Case cases[] = {
        {"open", [](SerialBridgeStandInDevice& d) { d.failOpen = true; }},
        {"baud rate", [](SerialBridgeStandInDevice& d) { d.failBaudRate = true; }},
        {"flow control", [](SerialBridgeStandInDevice& d) { d.failFlowControl = true; }},
        {"time-outs", [](SerialBridgeStandInDevice& d) { d.failTimeouts = true; }},
        {"flush", [](SerialBridgeStandInDevice& d) { d.failFlush = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZuvTest::TestBridges rx;
        SerialBridgeStandInDevice device = rx.device("/dev/ttyUSB0", BRIDGE_PRODUCT_30);
        c.fail(device);
        rx.backend.plug(device);
        UsbXpressReceiver30 receiver(rx.context);
        EXPECT_FALSE(receiver.open(0));
        EXPECT_FALSE(receiver.isOpen());
        EXPECT_EQ(rx.backend.openPorts("/dev/ttyUSB0"), 0);
        std::vector<SampleRecord> records(3);
        EXPECT_FALSE(receiver.read(records, 20));
        EXPECT_TRUE(records.empty());
    }
}

TEST(UsbXpressReceiver, ReadsRecordsUntilThePortIsLostThenReleasesIt) {
    ZuvTest::TestBridges rx;
    SerialBridgeStandInDevice device = rx.device("/dev/ttyUSB0", BRIDGE_PRODUCT_30);
    const std::vector<uint8_t> bytes = packets16(8 * 4 + 1);
    device.lostAfterBytes = int64_t(bytes.size());
    rx.backend.plug(device);
    UsbXpressReceiver30 receiver(rx.context);
    ASSERT_TRUE(receiver.open(0));

    std::vector<SampleRecord> records(5); // the stream reuses its vector: read empties it
    EXPECT_TRUE(receiver.read(records, 20));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(receiver.packetRate(), 0);

    const int64_t due = rx.clock.nowMs() + 5;
    rx.backend.scriptChunk("/dev/ttyUSB0", due, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 500));
    rx.backend.scriptChunk("/dev/ttyUSB0", due, std::vector<uint8_t>(bytes.begin() + 500, bytes.end()));
    EXPECT_TRUE(receiver.read(records, 20));
    ASSERT_EQ(records.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(records[std::size_t(i)].counter, i);
    EXPECT_EQ(receiver.carryLength(), 33u); // the last packet waits for the next one to confirm it
    EXPECT_EQ(receiver.packetRate(), 128);

    EXPECT_FALSE(receiver.read(records, 20));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(receiver.isOpen());
    EXPECT_EQ(rx.backend.openPorts("/dev/ttyUSB0"), 0);
    EXPECT_TRUE(receiver.close());
}

TEST(UsbXpressReceiver, AChunkLongerThanASlotIsTakenAsSeveral) {
    ZuvTest::TestBridges rx;
    UsbXpressReceiver30 receiver(rx.context);
    const std::vector<uint8_t> bytes = packets16(8 * 40 + 1);
    std::vector<SampleRecord> records;
    receiver.takeSlot(bytes.data(), bytes.size(), records);
    EXPECT_EQ(records.size(), 40u);
    EXPECT_LE(receiver.carryLength(), receiver.carryCapacity());
    EXPECT_EQ(receiver.carryCapacity(), 990u + 495u);
}

TEST(UsbXpressReceiver, CommandWritesMapTheirStatuses) {
    ZuvTest::TestBridges rx;
    SerialBridgeStandInDevice device = rx.device("/dev/ttyUSB0", BRIDGE_PRODUCT_40);
    rx.backend.plug(device);
    UsbXpressReceiver40 receiver(rx.context);
    EXPECT_FALSE(receiver.sendCommand(0x31)); // closed
    ASSERT_TRUE(receiver.open(0));
    EXPECT_TRUE(receiver.sendCommand(0x31));
    EXPECT_EQ(rx.backend.writes("/dev/ttyUSB0"), std::vector<uint8_t>{0x31});

    device.writeStatus = SerialWriteStatus::Failed; // refused or timed out: still open
    rx.backend.setDevice(device);
    EXPECT_FALSE(receiver.sendCommand(0x32));
    EXPECT_TRUE(receiver.isOpen());

    device.writeStatus = SerialWriteStatus::Lost;
    rx.backend.setDevice(device);
    EXPECT_FALSE(receiver.sendCommand(0x33));
    EXPECT_FALSE(receiver.isOpen());
    EXPECT_EQ(rx.backend.openPorts("/dev/ttyUSB0"), 0);
}

TEST(UsbXpressReceiver, DestroyingAnOpenReceiverReleasesItsPort) {
    ZuvTest::TestBridges rx;
    rx.plug("/dev/ttyUSB0", BRIDGE_PRODUCT_30);
    {
        UsbXpressReceiver30 receiver(rx.context);
        ASSERT_TRUE(receiver.open(0));
        EXPECT_EQ(rx.backend.openPorts("/dev/ttyUSB0"), 1);
        // Opening again releases the first port before taking the next.
        ASSERT_TRUE(receiver.open(0));
        EXPECT_EQ(rx.backend.openPorts("/dev/ttyUSB0"), 1);
    }
    EXPECT_EQ(rx.backend.openPorts("/dev/ttyUSB0"), 0);
}
