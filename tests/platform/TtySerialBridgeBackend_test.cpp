// The Linux serial-bridge backend on a pseudo-terminal: line settings,
// chunked reads, writes, refusals and the far side going away.

#include "platform/TtySerialBridgeBackend.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Zuvion;

namespace {

// Reads until `want` bytes came or a read times out.
SerialChunks readBytes(SerialBridgePort& port, std::size_t want) {
    SerialChunks all;
    while (all.bytes.size() < want && port.read(all, 1000, 100) == SerialReadStatus::Chunks) {
    }
    return all;
}

} // namespace

TEST(TtySerialBridgeBackend, SetsBothRatesAndReadsThemBack) {
    ZuvTest::PseudoTerminal pty;
    TtySerialBridgeBackend backend;
    auto port = backend.open(pty.nearSide(), 990, 100);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->baudRate(), 0);
    for (const int baud : {888888, 625000}) {
        ASSERT_TRUE(port->setBaudRate(baud));
        EXPECT_EQ(port->baudRate(), baud);
    }
    EXPECT_FALSE(port->setBaudRate(0));
    EXPECT_TRUE(port->setFlowControl(SerialFlowControl{}));
    EXPECT_FALSE(port->setFlowControl(SerialFlowControl{1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(port->setTimeouts(1000, 1000));
    EXPECT_FALSE(port->setTimeouts(-1, 1000));
    EXPECT_TRUE(port->flush());
}

TEST(TtySerialBridgeBackend, BytesArriveInChunksAndWritesReachTheFarSide) {
    ZuvTest::PseudoTerminal pty;
    TtySerialBridgeBackend backend;
    auto port = backend.open(pty.nearSide(), 100, 100);
    ASSERT_TRUE(port);
    std::vector<uint8_t> sent(2500);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = uint8_t(i * 7 + (i >> 8)); // every byte value, line-editing ones included
    pty.send(sent);
    const SerialChunks got = readBytes(*port, sent.size());
    EXPECT_EQ(got.bytes, sent);
    EXPECT_TRUE(std::all_of(got.lengths.begin(), got.lengths.end(),
                            [](std::size_t n) { return n >= 1 && n <= 100; }));

    EXPECT_EQ(port->writeByte(0x0D), SerialWriteStatus::Written);
    EXPECT_EQ(pty.receive(1000), std::vector<uint8_t>{0x0D});

    SerialChunks none;
    EXPECT_EQ(port->read(none, 20, 100), SerialReadStatus::Timeout);
    EXPECT_FALSE(port->isLost());
}

TEST(TtySerialBridgeBackend, ClosingTheFarSideLosesThePortAfterItsBytes) {
    ZuvTest::PseudoTerminal pty;
    TtySerialBridgeBackend backend;
    auto port = backend.open(pty.nearSide(), 990, 100);
    ASSERT_TRUE(port);
    pty.send({1, 2, 3});
    const SerialChunks got = readBytes(*port, 3);
    EXPECT_EQ(got.bytes, (std::vector<uint8_t>{1, 2, 3}));
    pty.closeFarSide();
    SerialChunks after;
    SerialReadStatus status = SerialReadStatus::Timeout;
    for (int i = 0; i < 50 && status == SerialReadStatus::Timeout; ++i)
        status = port->read(after, 100, 100);
    EXPECT_EQ(status, SerialReadStatus::Lost);
    EXPECT_TRUE(port->isLost());
    EXPECT_EQ(port->writeByte(1), SerialWriteStatus::Lost);
}

TEST(TtySerialBridgeBackend, RefusesWhatIsNotATerminal) {
    ZuvTest::TempDir dir;
    ZuvTest::writeFile(dir.file("plain"), "not a tty");
    TtySerialBridgeBackend backend;
    EXPECT_EQ(backend.open(dir.file("plain"), 990, 100), nullptr);
    EXPECT_EQ(backend.open(dir.file("missing"), 990, 100), nullptr);
}

TEST(TtySerialBridgeBackend, ListsOnlyTerminalsWithAUsbParentInLinkNameOrder) {
    ZuvTest::PseudoTerminal pty;
    TtySerialBridgeBackend backend;
    const std::vector<SerialBridgeInfo> bridges = backend.enumerate();
    for (std::size_t i = 0; i < bridges.size(); ++i) {
        EXPECT_NE(bridges[i].linkName, pty.nearSide());
        EXPECT_FALSE(bridges[i].linkName.empty());
        if (i > 0) {
            EXPECT_LT(bridges[i - 1].linkName, bridges[i].linkName);
        }
    }
}
