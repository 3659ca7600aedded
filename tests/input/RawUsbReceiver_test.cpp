#include "input/RawUsbReceiver.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"
#include "support/VendorUsbFixtures.h"

#include <gtest/gtest.h>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

const std::string PATH = "1-4";

// Packet `index` of a frame: samples count up from base, so each value
// shows where it came from.
RawUsbPacket packet(int index, int base = 0) {
    RawUsbPacket p{};
    p[1] = uint8_t(index);
    for (int s = 0; s < 7; ++s) {
        const int32_t v = base + 10 * (index % 4) + s;
        p[size_t(2 + 3 * s)] = uint8_t(v >> 16);
        p[size_t(3 + 3 * s)] = uint8_t(v >> 8);
        p[size_t(4 + 3 * s)] = uint8_t(v);
    }
    return p;
}

std::vector<uint8_t> bytesOf(const std::vector<int>& indices, int base = 0) {
    std::vector<uint8_t> bytes;
    for (const int i : indices) {
        const RawUsbPacket p = packet(i, base);
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    return bytes;
}

std::vector<int> counters(const std::vector<RawUsbRecord>& records) {
    std::vector<int> out;
    for (const RawUsbRecord& r : records)
        out.push_back(r.value[RawUsbRecord::COUNTER]);
    return out;
}

std::vector<int> frame(int counter) {
    return {4 * counter, 4 * counter + 1, 4 * counter + 2, 4 * counter + 3};
}

struct RawReceiverTest : ::testing::Test {
    ManualClock clock{10000};
    VendorUsbStandInBackend backend{clock};
    std::shared_ptr<const RawUsbReceiverContext> context = std::make_shared<const RawUsbReceiverContext>(
        RawUsbReceiverContext{backend, HidReceiverIds{{{RAW_VENDOR, RAW_PRODUCT}}}, clock});

    // Delivers the packets now, one transfer each.
    void send(const std::vector<int>& indices, int base = 0) {
        for (const int i : indices)
            backend.script(PATH, DATA_ENDPOINT, {clock.nowMs(), bytesOf({i}, base)});
    }
};

} // namespace

TEST(RawUsbIds, ComeFromTheirOwnLinesOfTheReceiverSettings) {
    TempDir dir;
    const std::string path = dir.file("receiver.cfg");
    writeFile(path, "RECEIVER_IDS 1234:abcd\nRAW_USB_IDS 2a5e:0101 0x2A5E:0x0102 beef\n");
    const HidReceiverIds raw = loadReceiverIds(path, RAW_USB_IDS_KEY, "Raw USB receivers");
    ASSERT_EQ(raw.pairs.size(), 2u);
    EXPECT_TRUE(raw.matches(0x2A5E, 0x0102));
    EXPECT_FALSE(raw.matches(0x1234, 0xABCD));
    EXPECT_EQ(loadReceiverIds(path).pairs, (std::vector<std::pair<uint16_t, uint16_t>>{{0x1234, 0xABCD}}));

    writeFile(path, "RECEIVER_IDS 1234:abcd\n");
    const std::string log =
        logged([&] { EXPECT_TRUE(loadReceiverIds(path, RAW_USB_IDS_KEY, "Raw USB receivers").empty()); });
    EXPECT_NE(
        log.find(" I Raw USB receivers: no receiver ids configured, so no receiver is listed; give them as "
                 "RAW_USB_IDS lines"),
        std::string::npos)
        << log;
}

TEST(RawUsbAssembly, GroupsOfFourConsecutivePacketsMakeFrames) {
    struct Case {
        const char* what;
        std::vector<int> indices;
        std::vector<int> counters;
    };
    const Case cases[] = {
        {"2 and 3 only set the start", {2, 3, 4, 5, 6, 7}, {1}},
        {"a missing packet drops its group", {0, 1, 3, 4, 5, 6, 7}, {1}},
        {"the index wraps after 255", {248, 249, 250, 251, 252, 253, 254, 255, 0, 1, 2, 3}, {62, 63, 0}},
        {"a lost frame costs that frame only", {0, 1, 2, 3, 8, 9, 10, 11}, {0, 2}},
        {"a lost fourth packet costs its frame only", {0, 1, 2, 4, 5, 6, 7}, {1}},
        {"a repeated packet ends its group", {0, 1, 1, 2, 3, 4, 5, 6, 7}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawUsbAssembler assembler;
        std::vector<RawUsbRecord> records;
        const std::vector<uint8_t> bytes = bytesOf(c.indices);
        // Cut anywhere: assembly carries over from one call to the next, a
        // remainder shorter than a packet is dropped.
        assembler.assemble(bytes.data(), 23 * 3, records);
        assembler.assemble(bytes.data() + 23 * 3, bytes.size() - 23 * 3, records);
        EXPECT_EQ(counters(records), c.counters);
    }
    RawUsbAssembler assembler;
    std::vector<RawUsbRecord> records;
    const std::vector<uint8_t> bytes = bytesOf(frame(0));
    assembler.assemble(bytes.data(), bytes.size() - 1, records);
    EXPECT_TRUE(records.empty());
}

TEST(RawUsbAssembly, AFrameTakesItsSamplesFromTheRightPacketBytes) {
    const uint8_t negative[3] = {0xFF, 0xFF, 0xFE};
    const uint8_t top[3] = {0x7F, 0xFF, 0xFF};
    const uint8_t bottom[3] = {0x80, 0x00, 0x00};
    EXPECT_EQ(signed24(negative), -2);
    EXPECT_EQ(signed24(top), 8388607);
    EXPECT_EQ(signed24(bottom), -8388608);

    std::vector<RawUsbPacket> group;
    for (const int i : frame(5))
        group.push_back(packet(i, 1000));
    group[0][20] = 0xFF; // packet 0, bytes 20-22
    group[0][21] = 0xFF;
    group[0][22] = 0xFE;
    const RawUsbRecord r = rawUsbRecordFromGroup(group);
    EXPECT_EQ(r.value[0], 0);
    EXPECT_EQ(r.value[1], 5);
    for (int p = 0; p < 4; ++p)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(r.value[size_t(2 + 4 * p + s)], 1000 + 10 * p + s);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(r.value[size_t(18 + p)], 1000 + 10 * p + 4);
        EXPECT_EQ(r.value[size_t(21 + p)], 1000 + 10 * p + 5);
    }
    EXPECT_EQ(r.value[24], -2);
    EXPECT_EQ(r.value[25], 1016);
}

TEST_F(RawReceiverTest, OpenClaimsTheDeviceAndKeeps400TransfersInFlight) {
    RawUsbReceiver receiver(context);
    EXPECT_EQ(receiver.deviceCount(), 0);
    EXPECT_FALSE(receiver.open(0));
    backend.plug(rawReceiverDevice(PATH, u"RX-7"));
    clock.advanceMs(600);
    ASSERT_TRUE(receiver.open(0));
    EXPECT_TRUE(receiver.isOpen());
    EXPECT_EQ(receiver.serialNumber(), L"RX-7");
    EXPECT_EQ(receiver.dataEndpoint()->address, DATA_ENDPOINT);
    EXPECT_EQ(backend.claimedInterfaces(PATH), std::vector<int>{0});
    EXPECT_EQ(backend.transfersUnderWay(PATH), 400u);
    EXPECT_TRUE(receiver.stop());
    EXPECT_FALSE(receiver.isOpen());
    EXPECT_EQ(backend.openHandles(PATH), 0);
    EXPECT_EQ(backend.transfersLeftOut(PATH), 0u);
    std::vector<RawUsbRecord> records;
    EXPECT_FALSE(receiver.read(records));
}

TEST_F(RawReceiverTest, ADeviceWithoutAnInEndpointAfterControlIsRefused) {
    VendorUsbStandInDevice d = rawReceiverDevice(PATH, u"RX-8");
    d.configurations = {configuration(
        {interfaceDescriptor(0, 0, 2), endpointDescriptor(0x02, 2, 512), endpointDescriptor(0x81, 2, 512)})};
    backend.plug(d);
    RawUsbReceiver receiver(context);
    const std::string log = logged([&] { EXPECT_FALSE(receiver.open(0)); });
    EXPECT_NE(log.find("has no IN endpoint after its control endpoint"), std::string::npos) << log;
    EXPECT_FALSE(receiver.isOpen());
    EXPECT_EQ(backend.openHandles(PATH), 0);
}

TEST_F(RawReceiverTest, ReadsAssembleFramesAndFillSingleLostFrames) {
    backend.plug(rawReceiverDevice(PATH, u"RX-1"));
    RawUsbReceiver receiver(context);
    ASSERT_TRUE(receiver.open(0));
    std::vector<RawUsbRecord> records;

    send(frame(62), 100);
    ASSERT_TRUE(receiver.read(records));
    EXPECT_TRUE(records.empty()); // the first frame only primes the reference
    EXPECT_EQ(receiver.packetRate(), 0);

    send(frame(63), 200);
    send(frame(1), 400); // frame 0 is lost, the counter wraps
    std::vector<RawUsbRecord> all;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(receiver.read(records));
        all.insert(all.end(), records.begin(), records.end());
    }
    ASSERT_EQ(counters(all), (std::vector<int>{63, 0, 1}));
    const RawUsbRecord& filled = all[1];
    EXPECT_EQ(filled.value[0], 1);
    for (int k = 2; k < 18; ++k) // halfway between the frames around it
        EXPECT_EQ(filled.value[size_t(k)], (all[0].value[size_t(k)] + all[2].value[size_t(k)]) / 2);
    for (int k = 18; k < 27; ++k)
        EXPECT_EQ(filled.value[size_t(k)], 0);
    EXPECT_EQ(receiver.packetRate(), 127);

    send(frame(4)); // two in a row lost: counted, not filled
    ASSERT_TRUE(receiver.read(records));
    EXPECT_EQ(counters(records), std::vector<int>{4});
    EXPECT_EQ(receiver.packetRate(), 125);
    clock.advanceMs(1001);
    EXPECT_EQ(receiver.packetRate(), 0);
}

TEST_F(RawReceiverTest, AReadWaitsAtMost20MsAndKeepsASlowSlotForTheNextRead) {
    backend.plug(rawReceiverDevice(PATH, u"RX-2"));
    RawUsbReceiver receiver(context);
    ASSERT_TRUE(receiver.open(0));
    std::vector<RawUsbRecord> records;

    // Nothing arrives: the first slot is aborted after 5 ms, and with it the
    // endpoint's other transfers, which the read collects and begins anew.
    int64_t start = clock.nowMs();
    ASSERT_TRUE(receiver.read(records));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(clock.nowMs() - start, 5);
    EXPECT_EQ(receiver.currentSlot(), 4);
    EXPECT_EQ(backend.transfersUnderWay(PATH), 4u);

    // The other reads go round the ring collecting the aborted transfers at
    // once, until the read is back at the first slot.
    start = clock.nowMs();
    for (int read = 1; read < RawUsbReceiver::SLOT_COUNT / 4; ++read)
        ASSERT_TRUE(receiver.read(records));
    EXPECT_EQ(clock.nowMs(), start);
    EXPECT_EQ(receiver.currentSlot(), 0);
    EXPECT_EQ(backend.transfersUnderWay(PATH), 400u);

    // An aborted transfer that had received part of what was coming still brings it.
    backend.script(PATH, DATA_ENDPOINT, {clock.nowMs() + 50, bytesOf(frame(3)), USB_STATUS_SUCCESS, 23});
    ASSERT_TRUE(receiver.read(records));
    EXPECT_EQ(receiver.expectedPacket(), 13); // the packet of index 12 came in

    // A transfer that does not come back even when aborted.
    VendorUsbStandInDevice stuck = rawReceiverDevice(PATH, u"RX-2");
    stuck.ignoreAborts = true;
    backend.plug(stuck);
    ASSERT_TRUE(receiver.open(0));
    const int slot = receiver.currentSlot();
    start = clock.nowMs();
    ASSERT_TRUE(receiver.read(records));
    EXPECT_EQ(clock.nowMs() - start, 20);
    EXPECT_EQ(receiver.currentSlot(), slot);
    EXPECT_EQ(backend.transfersUnderWay(PATH), 400u); // nothing begun on a slot in flight
    // Deliveries go to the transfers in the order they were begun: slots 0-3
    // take the first frame, the waiting slots the second.
    ASSERT_EQ(slot, 4);
    send(frame(9));
    send(frame(10));
    ASSERT_TRUE(receiver.read(records));
    EXPECT_EQ(receiver.currentSlot(), slot + 4);
}

TEST_F(RawReceiverTest, AFailedTransferIsLoggedAndItsSlotBegunAgain) {
    backend.plug(rawReceiverDevice(PATH, u"RX-3"));
    RawUsbReceiver receiver(context);
    ASSERT_TRUE(receiver.open(0));
    backend.script(PATH, DATA_ENDPOINT, {clock.nowMs(), bytesOf({0}), USB_STATUS_STALL_PID});
    send({1, 2, 3});
    std::vector<RawUsbRecord> records;
    const std::string log = logged([&] { EXPECT_TRUE(receiver.read(records)); });
    EXPECT_NE(log.find("STALL_PID"), std::string::npos) << log;
    EXPECT_TRUE(receiver.isOpen());
    EXPECT_EQ(backend.transfersUnderWay(PATH), 400u);
}

TEST_F(RawReceiverTest, APulledDeviceStopsTheReceiver) {
    struct Case {
        const char* what;
        int goneAfterTransfers;
    };
    for (const Case c : {Case{"unplugged", -1}, Case{"gone after two transfers", 2}}) {
        SCOPED_TRACE(c.what);
        VendorUsbStandInDevice d = rawReceiverDevice(PATH, u"RX-4");
        d.goneAfterTransfers = c.goneAfterTransfers;
        backend.plug(d);
        RawUsbReceiver receiver(context);
        ASSERT_TRUE(receiver.open(0));
        std::vector<RawUsbRecord> records;
        if (c.goneAfterTransfers < 0)
            backend.unplug(PATH);
        else
            send(frame(1));
        EXPECT_FALSE(receiver.read(records));
        EXPECT_FALSE(receiver.isOpen());
        EXPECT_EQ(backend.openHandles(PATH), 0);
        EXPECT_FALSE(receiver.read(records));
    }
}

TEST_F(RawReceiverTest, StopGivesTransfersASecondAndLogsTheOnesStillOut) {
    VendorUsbStandInDevice d = rawReceiverDevice(PATH, u"RX-5");
    d.ignoreAborts = true;
    backend.plug(d);
    auto receiver = std::make_unique<RawUsbReceiver>(context);
    ASSERT_TRUE(receiver->open(0));
    const int64_t start = clock.nowMs();
    const std::string log = logged([&] { EXPECT_TRUE(receiver->stop()); });
    EXPECT_EQ(clock.nowMs() - start, 1000);
    EXPECT_NE(log.find("400 transfers"), std::string::npos) << log;
    EXPECT_FALSE(receiver->isOpen());
    EXPECT_EQ(backend.transfersLeftOut(PATH), 400u);

    // Deleting an open receiver stops it the same way, without throwing.
    ASSERT_TRUE(receiver->open(0));
    EXPECT_NO_THROW(receiver.reset());
    EXPECT_EQ(backend.openHandles(PATH), 0);
}
