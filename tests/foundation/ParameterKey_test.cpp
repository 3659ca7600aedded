#include "foundation/ParameterKey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace Zuvion;

namespace {
std::string hexDigest(const std::string& text) {
    const MD5 md5(text.data(), text.data() + text.size());
    std::string hex;
    for (unsigned char byte : md5.digest()) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}
} // namespace

TEST(MD5, Rfc1321TestSuite) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexDigest(c.first), c.second) << c.first;
}

TEST(MD5, PaddingBoundaries) {
    // Lengths around the 56-byte padding limit and the 64-byte block (digests from coreutils md5sum).
    EXPECT_EQ(hexDigest(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(hexDigest(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(hexDigest(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
    EXPECT_EQ(hexDigest(std::string(1000, 'a')), "cabe45dcc9ae5b66ba86600cca6b8ba8");
    const std::string withZeros("a\0b\xff", 4);
    EXPECT_EQ(hexDigest(withZeros), "0dd4df5b5be53b9566c53387ec9a7bac");
}

TEST(ParameterKey, FrozenKeys) {
    EXPECT_EQ(parameterKeyPrefix(), "739185");
    // Digests of "739185" followed by the name, from coreutils md5sum.
    const std::pair<std::string, std::string> cases[] = {
        {"mentrix-activationThreshold", "6311fe58cfd45b29f26da6ad28db227e"},
        {"Mentrix-activationThreshold", "fb785fc817a651f25640e378e1925aea"},
        {"ntfacior-Class_3_sensitivity", "b6a8fa1ef8b7d9cde7f0f203e9064c5c"},
        {"blinkWinkG3-blink_sensitivity", "46288d9ab2d885975b50ac2c443c8083"},
        {"", "99e0eda4746cd9161e712e0af4037c85"},
        {std::string(100, 'x'), "b9e8d4ee2a24ffd2d94984f0950c20be"},
    };
    for (const auto& c : cases) {
        const std::string key = parameterKey(c.first);
        EXPECT_EQ(key, c.second) << c.first;
        EXPECT_EQ(key, parameterKey(c.first));
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_EQ(parameterKey(""), hexDigest("739185"));
}
