// The serial-bridge receivers' ids in the receiver settings file.

#include "foundation/Log.h"
#include "input/BridgeReceiverIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zuvion;

TEST(BridgeReceiverIds, EachReceiverTakesOnePairFromItsOwnKey) {
    const BridgeReceiverIds ids =
        parseBridgeReceiverIds("RECEIVER_IDS 1234:5678\n"
                               "BRIDGE_IDS_30 10C4:0x8A30 10c4:ffff   # one pair only\n"
                               "BRIDGE_IDS_40 10c4:8a40\n",
                               "receiver.cfg");
    ASSERT_EQ(ids.ids30.pairs.size(), 1u);
    EXPECT_TRUE(ids.ids30.matches(0x10C4, 0x8A30)); // compared as numbers, whatever the spelling
    EXPECT_FALSE(ids.ids30.matches(0x10C4, 0xFFFF));
    EXPECT_TRUE(ids.ids40.matches(0x10C4, 0x8A40));
    EXPECT_FALSE(ids.ids40.matches(0x1234, 0x5678));
}

TEST(BridgeReceiverIds, MissingOrMalformedPairsLeaveTheReceiverUnlisted) {
    const BridgeReceiverIds ids = parseBridgeReceiverIds(
        "BRIDGE_IDS_30 10c4\nBRIDGE_IDS_40 zzzz:8a40\n# BRIDGE_IDS_40 10c4:8a40\n", "x");
    EXPECT_TRUE(ids.ids30.empty());
    EXPECT_TRUE(ids.ids40.empty());
}

TEST(BridgeReceiverIds, AMissingPairIsToldAtLevelOne) {
    ZuvTest::TempDir dir;
    const std::string settings = dir.file("receiver.cfg"), logFile = dir.file("log.txt");
    ZuvTest::writeFile(settings, "BRIDGE_IDS_40 10c4:8a40\n");
    logSetFileName(logFile.c_str());
    logSetFlags(LOG_FLAG_FLUSH);
    logSetLevel(LOG_INFO);
    const BridgeReceiverIds ids = loadBridgeReceiverIds(settings);
    logClose();
    logSetLevel(LOG_NONE);
    EXPECT_TRUE(ids.ids30.empty());
    EXPECT_TRUE(ids.ids40.matches(0x10C4, 0x8A40));
    const std::string log = ZuvTest::readFile(logFile);
    EXPECT_NE(log.find("no BRIDGE_IDS_30 configured, so no 16-channel receiver is listed"),
              std::string::npos);
    EXPECT_EQ(log.find("BRIDGE_IDS_40 configured"), std::string::npos);
}
