// Both bridge receivers over the real Linux backend, with a pseudo-terminal
// standing in for the bridge: both line rates read back, bytes written on the
// far side become records, and closing the far side makes the next read fail.

#include "BridgeTestReceivers.h"

#include "platform/TtySerialBridgeBackend.h"
#include "support/PseudoTerminal.h"
#include "tools/BridgeRecording.h"

#include <gtest/gtest.h>

using namespace Zuvion;
using Synthetic::BridgeForm;

namespace {

// The real backend, listing one pseudo-terminal as a bridge with the given
// product id.
class PtyBridgeBackend : public TtySerialBridgeBackend {
public:
    PtyBridgeBackend(std::string linkName, uint16_t productId)
        : m_info{"PTY-0001",        ZuvTest::BRIDGE_VENDOR, productId,
                 "pseudo-terminal", std::move(linkName),    true} {}
    std::vector<SerialBridgeInfo> enumerate() override { return {m_info}; }
    std::unique_ptr<SerialBridgeChangeMonitor> monitorChanges() override { return nullptr; }

private:
    SerialBridgeInfo m_info;
};

template <typename Receiver> void readsFromThePseudoTerminal(BridgeForm form, uint16_t product, int baud) {
    ZuvTest::PseudoTerminal pty;
    PtyBridgeBackend backend(pty.nearSide(), product);
    auto context = std::make_shared<const BridgeReceiverContext>(
        BridgeReceiverContext{backend, ZuvTest::testBridgeIds(), processClock()});
    Receiver receiver(context);
    ASSERT_EQ(receiver.receiverCount(), 1);
    ASSERT_TRUE(receiver.open(0));
    EXPECT_EQ(receiver.portBaudRate(), baud);
    EXPECT_EQ(receiver.serialNumber(), L"PTY-0001");

    const int samples = 20;
    std::vector<std::array<int, 16>> values(std::size_t(samples * Synthetic::bridgePacketsPerSample(form)));
    for (auto& v : values)
        v.fill(7000);
    pty.send(Synthetic::bridgePackets(form, values));
    std::vector<SampleRecord> records;
    int got = 0;
    for (int reads = 0; reads < 200 && got < samples; ++reads) {
        ASSERT_TRUE(receiver.read(records, 50));
        for (const SampleRecord& r : records)
            EXPECT_EQ(r.counter, got++);
    }
    EXPECT_EQ(got, samples);

    pty.closeFarSide();
    bool lost = false;
    for (int reads = 0; reads < 100 && !lost; ++reads)
        lost = !receiver.read(records, 50);
    EXPECT_TRUE(lost);
    EXPECT_FALSE(receiver.isOpen());
}

} // namespace

TEST(BridgePty, SixteenChannelReceiverReadsTheRealBackend) {
    readsFromThePseudoTerminal<UsbXpressReceiver30>(BridgeForm::Channels16, ZuvTest::BRIDGE_PRODUCT_30,
                                                    888888);
}

TEST(BridgePty, FourChannelReceiverReadsTheRealBackend) {
    readsFromThePseudoTerminal<UsbXpressReceiver40>(BridgeForm::Channels4, ZuvTest::BRIDGE_PRODUCT_40,
                                                    625000);
}
