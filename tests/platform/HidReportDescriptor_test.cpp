#include "platform/HidReportDescriptor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Zuvion;

namespace {

HidReportLengths parse(const std::vector<uint8_t>& d) {
    return parseReportDescriptor(d.data(), d.size());
}

} // namespace

TEST(HidReportDescriptor, LengthsCountTheReportIdByteAsWindowsDoes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> descriptor;
        int input, output, feature;
        bool numbered;
    };
    const std::vector<Case> cases = {
        {"vendor receiver, unnumbered",
         {0x06, 0xFF, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x20, 0x81, 0x02, 0x95, 0x06, 0xB1,
          0x02, 0xC0},
         33,
         0,
         7,
         false},
        {"numbered reports of different lengths, bits rounded up",
         {0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x85, 0x02, 0x75, 0x01, 0x95, 0x13, 0x81, 0x02,
          0x91, 0x02},
         9,
         4,
         0,
         true},
        {"items of one report id add up",
         {0x75, 0x04, 0x95, 0x01, 0x81, 0x02, 0x81, 0x02, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02},
         4,
         0,
         0,
         false},
        {"pop restores the size that push saved",
         {0x75, 0x08, 0x95, 0x04, 0xA4, 0x75, 0x10, 0x95, 0x10, 0xB1, 0x02, 0xB4, 0x81, 0x02},
         5,
         0,
         33,
         false},
        {"a long item is skipped",
         {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02},
         3,
         0,
         0,
         false},
        {"four-byte data",
         {0x77, 0x08, 0x00, 0x00, 0x00, 0x97, 0x03, 0x00, 0x00, 0x00, 0x81, 0x02},
         4,
         0,
         0,
         false},
        {"empty descriptor", {}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HidReportLengths got = parse(c.descriptor);
        EXPECT_EQ(got.input, c.input);
        EXPECT_EQ(got.output, c.output);
        EXPECT_EQ(got.feature, c.feature);
        EXPECT_EQ(got.numbered, c.numbered);
    }
}

TEST(HidReportDescriptor, MalformedDescriptorsAreRefused) {
    const std::vector<std::vector<uint8_t>> bad = {
        {0x75, 0x08, 0x95},                         // item cut off
        {0x77, 0x08, 0x00},                         // four-byte item cut off
        {0xFE, 0x05, 0x10, 0x00},                   // long item cut off
        {0xFE},                                     // long item without its size
        {0xB4},                                     // pop without push
        {0x75, 0x20, 0x96, 0xFF, 0xFF, 0x81, 0x02}, // 65535 x 32 bits
        {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0xB1, 0x02}, // no overflow either
    };
    for (const auto& d : bad)
        EXPECT_THROW(parse(d), std::runtime_error);
    std::vector<uint8_t> deep(40, 0xA4);
    EXPECT_THROW(parse(deep), std::runtime_error);
}
