#include "engine/remote/FrameFormat.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

using namespace Zuvion;

TEST(FrameFormat, HeaderIsBlankPaddedLowerCaseHex) {
    const struct {
        std::size_t length;
        const char* header;
    } cases[] = {
        {0, "       0"}, {52, "      34"}, {255, "      ff"}, {4096, "    1000"}, {0xffffffffu, "ffffffff"},
    };
    for (const auto& c : cases) {
        std::string header;
        ASSERT_TRUE(formatFrameHeader(c.length, 0xffffffffu, header)) << c.length;
        EXPECT_EQ(header, c.header);
    }
}

TEST(FrameFormat, BodiesOverTheLimitOrOverEightDigitsAreNotFramed) {
    std::string header = "untouched";
    EXPECT_FALSE(formatFrameHeader(101, 100, header));
    EXPECT_FALSE(formatFrameHeader(std::size_t(0x100000000), std::size_t(0x200000000), header));
    EXPECT_EQ(header, "untouched");
    EXPECT_TRUE(formatFrameHeader(100, 100, header));
}

TEST(FrameFormat, ParsesWhatEveryFormattedHeaderSays) {
    for (std::size_t length : {0u, 1u, 15u, 16u, 255u, 4096u, 0x7fffffffu}) {
        std::string header;
        ASSERT_TRUE(formatFrameHeader(length, 0xffffffffu, header));
        std::uint32_t parsed = 7;
        ASSERT_TRUE(parseFrameHeader(header.data(), 0xffffffffu, parsed)) << header;
        EXPECT_EQ(parsed, length);
    }
}

TEST(FrameFormat, HeaderParsing) {
    static const char nulBytes[9] = {};
    const struct {
        const char* header;
        bool ok;
        std::uint32_t length;
    } cases[] = {
        {"      FF", true, 255},  // peers may write upper case
        {"00000010", true, 16},   // zero padding instead of blanks
        {"  12zzzz", true, 0x12}, // the number ends at the first non-digit
        {"        ", false, 0},   // eight blanks
        {"zzzzzzzz", false, 0},   // not hexadecimal
        {"-      1", false, 0},   // no sign
        {"0x000010", true, 0},    // no prefix: "0" then a stop
        {" \t    10", false, 0},  // only blanks are skipped
        {"ffffffff", false, 0},   // over the limit: refused before any allocation
        {nulBytes, false, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t length = 0;
        EXPECT_EQ(parseFrameHeader(c.header, MAX_FRAME_BODY, length), c.ok) << '"' << c.header << '"';
        if (c.ok) {
            EXPECT_EQ(length, c.length) << c.header;
        }
    }
}

TEST(FrameFormat, LimitIsInclusive) {
    std::uint32_t length = 0;
    EXPECT_TRUE(parseFrameHeader("      64", 100, length));
    EXPECT_EQ(length, 100u);
    EXPECT_FALSE(parseFrameHeader("      65", 100, length));
    // The default limit admits a 64 MiB profile written as text.
    std::string header;
    ASSERT_TRUE(formatFrameHeader(MAX_FRAME_BODY, MAX_FRAME_BODY, header));
    EXPECT_EQ(header, "14000000");
    EXPECT_TRUE(parseFrameHeader("14000000", MAX_FRAME_BODY, length));
    EXPECT_FALSE(parseFrameHeader("14000001", MAX_FRAME_BODY, length));
}

TEST(FrameFormat, InvalidFrameErrorIsInvalidArgument) {
    EXPECT_EQ(invalidFrameError().value(), EINVAL);
    EXPECT_EQ(invalidFrameError().message(), std::make_error_code(std::errc::invalid_argument).message());
}
