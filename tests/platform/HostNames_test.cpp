// Host addresses need no lookup; names go to the system's resolver, which
// answers an address as itself and "localhost" with loopback addresses
// (from the hosts file: no name server is asked here).

#include "platform/HostNames.h"

#include <gtest/gtest.h>

using namespace Zuvion;

namespace {

TEST(HostNames, OnlyAnAddressNeedsNoLookup) {
    const struct {
        const char* text;
        bool address;
    } cases[] = {
        {"127.0.0.1", true},  {"10.0.0.7", true},   {"::1", true},         {"fe80::1", true},
        {"localhost", false}, {"simhost", false},   {"", false},           {"127.0.0.1 ", false},
        {"1.2.3", false},     {"256.0.0.1", false}, {"10.0.0.7.8", false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(isNumericHostAddress(each.text), each.address) << '"' << each.text << '"';
}

TEST(HostNames, AnAddressLooksUpAsItselfAndLocalhostAsLoopback) {
    for (const char* address : {"10.0.0.7", "::1"}) {
        const HostNameAnswer answer = lookUpHostName(address);
        EXPECT_EQ(answer.addresses, std::vector<std::string>{address});
        EXPECT_TRUE(answer.error.empty()) << answer.error;
    }
    const HostNameAnswer local = lookUpHostName("localhost");
    ASSERT_FALSE(local.addresses.empty()) << local.error;
    for (const std::string& address : local.addresses)
        EXPECT_TRUE(address == "::1" || address.rfind("127.", 0) == 0) << address;
}

} // namespace
