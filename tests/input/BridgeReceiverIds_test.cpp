// The serial-bridge receivers' ids in the receiver settings file.

#include "input/BridgeReceiverIds.h"

#include <gtest/gtest.h>

using namespace Zuvion;

TEST(BridgeReceiverIds, EachReceiverTakesOnePairFromItsOwnKey) {
    const BridgeReceiverIds ids = parseBridgeReceiverIds("RECEIVER_IDS 1234:5678\n"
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
    const BridgeReceiverIds ids =
        parseBridgeReceiverIds("BRIDGE_IDS_30 10c4\nBRIDGE_IDS_40 zzzz:8a40\n# BRIDGE_IDS_40 10c4:8a40\n", "x");
    EXPECT_TRUE(ids.ids30.empty());
    EXPECT_TRUE(ids.ids40.empty());
    EXPECT_TRUE(loadBridgeReceiverIds("/nonexistent/receiver.cfg").ids30.empty());
}
