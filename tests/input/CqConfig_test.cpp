#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "input/ChannelTypes.h"
#include "input/CqConfig.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Zuvion;

namespace {

CqSettings parse(const std::string& text) {
    std::istringstream in(text);
    return parseCqConfig(in, "CQ.cfg");
}

const char* const FULL_FILE = "CQ_SLOPE 90\n"
                              "CQ_OFFSET 30.5\r\n"
                              "CQ_MIN 0.9\n"
                              "CQ_SIGNAL_SCALE 200\n"
                              "lonely\n"
                              "CQ_HP_ORDER 2\n"
                              "CQ_HP_COEFF_B 0.9 -1.8 0.9 7\n"
                              "CQ_HP_COEFF_A 1 -1.7 0.75\n"
                              "CQ_SCALE_af3 500\n"
                              "cq_scale_F7 500\n"
                              "CQ_SCALE_o1 400\n";

using ZuvTest::logged;

} // namespace

TEST(CqConfig, WithoutAFileTheBuiltInValuesApply) {
    ZuvTest::TempDir dir;
    for (const std::string& path : {dir.file("CQ.cfg"), dir.path().string()}) {
        const CqSettings s = loadCqConfig(path);
        EXPECT_EQ(s.slope, 89);
        EXPECT_EQ(s.offset, 31);
        EXPECT_EQ(s.minimum, 0.85);
        EXPECT_EQ(s.signalScale, 180);
        EXPECT_EQ(s.order, 1);
        EXPECT_EQ(s.b, (std::vector<double>{0.976039573350463, -0.976039573350463}));
        EXPECT_EQ(s.a, (std::vector<double>{1, -0.952079146700925}));
        EXPECT_EQ(s.channelScale.size(), 14u);
        EXPECT_EQ(s.channelScale.at(AF3), 554.3);
        EXPECT_EQ(s.channelScale.count(O1), 0u);
    }
}

TEST(CqConfig, AFileReplacesTheBuiltInValues) {
    ZuvTest::TempDir dir;
    ZuvTest::writeFile(dir.file("CQ.cfg"), FULL_FILE);
    CqSettings s;
    const std::string log = logged([&] { s = loadCqConfig(dir.file("CQ.cfg")); });
    EXPECT_EQ(s.slope, 90);
    EXPECT_EQ(s.offset, 30.5);
    EXPECT_EQ(s.minimum, 0.9);
    EXPECT_EQ(s.signalScale, 200);
    EXPECT_EQ(s.order, 2);
    EXPECT_EQ(s.b, (std::vector<double>{0.9, -1.8, 0.9}));
    EXPECT_EQ(s.a, (std::vector<double>{1, -1.7, 0.75}));
    // Only the channels the file names are scaled; keys are case-sensitive, channel names not.
    EXPECT_EQ(s.channelScale, (std::map<int, double>{{AF3, 500}, {O1, 400}}));
    EXPECT_NE(log.find("ZuvDongleCQScaledStream : setting param [CQ_HP_COEFF_A] ..."), std::string::npos);
    EXPECT_NE(log.find("applied " + dir.file("CQ.cfg")), std::string::npos);
}

TEST(CqConfig, AValueThatDoesNotConvertFailsNamingFileLineAndKey) {
    for (const char* text :
         {"CQ_SLOPE 1\nCQ_MIN abc\n", "CQ_SLOPE 1\nCQ_HP_ORDER x\n", "CQ_SLOPE 1\nCQ_SCALE_F3 --\n"}) {
        try {
            parse(text);
            ADD_FAILURE() << text;
        } catch (const StringConvertionException& e) {
            EXPECT_NE(std::string(e.what()).find("CQ.cfg line 2, "), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(parse("CQ_HP_ORDER 1\nCQ_HP_COEFF_B 1 z\n"), StringConvertionException);
}

TEST(CqConfig, UnusableValuesAreIgnoredAndKeepTheirBuiltInMeaning) {
    struct Case {
        const char* text;
        double slope, offset, minimum, signalScale;
        int order;
        std::map<int, double> scales;
    };
    const std::vector<Case> cases = {
        // A scale of 0 or less leaves its channel unscaled.
        {"CQ_SCALE_F3 0\nCQ_SCALE_F4 -2\nCQ_SCALE_T7 3\n", 89, 31, 0.85, 180, 1, {{T7, 3}}},
        {"CQ_SIGNAL_SCALE 0\n", 89, 31, 0.85, 180, 1, {}},
        // slope x min - offset would not stay above 0: the three keep their built-in values.
        {"CQ_SLOPE 10\nCQ_OFFSET 100\n", 89, 31, 0.85, 180, 1, {}},
        {"CQ_SLOPE -89\nCQ_OFFSET -100\n", 89, 31, 0.85, 180, 1, {}},
        {"CQ_SLOPE 10\nCQ_OFFSET 1\n", 10, 1, 0.85, 180, 1, {}},
        // Incomplete or misplaced filters keep the built-in filter.
        {"CQ_HP_ORDER 2\nCQ_HP_COEFF_B 1 2\nCQ_HP_COEFF_A 1 2 3\n", 89, 31, 0.85, 180, 1, {}},
        {"CQ_HP_COEFF_B 1 2\nCQ_HP_COEFF_A 1 2\n", 89, 31, 0.85, 180, 1, {}},
        {"CQ_HP_ORDER 1\nCQ_HP_COEFF_B 1 2\n", 89, 31, 0.85, 180, 1, {}},
        {"CQ_HP_ORDER -1\nCQ_HP_COEFF_B 1\nCQ_HP_COEFF_A 1\n", 89, 31, 0.85, 180, 1, {}},
        {"CQ_HP_ORDER 100000000\n", 89, 31, 0.85, 180, 1, {}},
        {"CQ_HP_ORDER 0\n", 89, 31, 0.85, 180, 1, {}},
        // Unknown keys and channels change nothing.
        {"CQ_SCALE_XYZ 5\nCQ_SCALE_ 5\nCQ_SCALE_FC1 5\nCQ_SLOPEX 1\n", 89, 31, 0.85, 180, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CqSettings s = parse(c.text);
        EXPECT_EQ(s.slope, c.slope);
        EXPECT_EQ(s.offset, c.offset);
        EXPECT_EQ(s.minimum, c.minimum);
        EXPECT_EQ(s.signalScale, c.signalScale);
        EXPECT_EQ(s.order, c.order);
        EXPECT_EQ(s.b.size(), size_t(s.order) + 1);
        EXPECT_EQ(s.a.size(), size_t(s.order) + 1);
        EXPECT_EQ(s.channelScale, c.scales);
    }
}

TEST(CqConfig, LongLinesAreReadWholeAndMessagesNameWhatWasSkipped) {
    const std::string padding(300, ' ');
    std::string log;
    CqSettings s;
    log =
        logged([&] { s = parse("CQ_SLOPE" + padding + "95\nCQ_SCALE_XYZ 5\nCQ_SCALE_P8 0\nCQ_MIN 0.8\n"); });
    EXPECT_EQ(s.slope, 95);
    EXPECT_EQ(s.minimum, 0.8);
    EXPECT_NE(log.find("ZuvDongleCQScaledStream : unknown channel [XYZ]"), std::string::npos);
    EXPECT_NE(log.find("ZuvDongleCQScaledStream : unknown param [CQ_SCALE_XYZ]"), std::string::npos);
    EXPECT_NE(log.find("CQ.cfg line 3, CQ_SCALE_P8"), std::string::npos);
    EXPECT_NE(log.find("no high-pass filter"), std::string::npos);
}

TEST(CqConfig, AFileBeyondTheSizeOfASettingsFileIsRefusedWhole) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("CQ.cfg");
    // Valid lines, padded with comment-like lines to one byte over the limit.
    std::string text = "CQ_SLOPE 95\n";
    while (text.size() < MAX_CQ_CONFIG_BYTES)
        text += "# padding\n";
    text.resize(MAX_CQ_CONFIG_BYTES + 1, '#');
    ZuvTest::writeFile(path, text);
    CqSettings s;
    const std::string log = logged([&] { s = loadCqConfig(path); });
    EXPECT_EQ(s.slope, 89);
    EXPECT_EQ(s.channelScale.size(), 14u);
    EXPECT_NE(log.find(" E ZuvDongleCQScaledStream: " + path +
                       " is not used (larger than a settings file can be); the built-in values are used"),
              std::string::npos)
        << log;

    text.resize(MAX_CQ_CONFIG_BYTES);
    ZuvTest::writeFile(path, text);
    EXPECT_EQ(loadCqConfig(path).slope, 95);
}

TEST(CqConfig, ALineBeyondTheLimitIsSkippedAndReadingGoesOn) {
    const std::string longLine = "CQ_SLOPE 95 " + std::string(MAX_CQ_CONFIG_LINE, '0') + "\n";
    CqSettings s;
    const std::string log = logged([&] { s = parse("CQ_MIN 0.9\n" + longLine + "CQ_OFFSET 30\n"); });
    EXPECT_EQ(s.slope, 89);
    EXPECT_EQ(s.minimum, 0.9);
    EXPECT_EQ(s.offset, 30);
    EXPECT_NE(log.find("CQ.cfg line 2 is longer than 1023 characters; the line is ignored"),
              std::string::npos)
        << log;
}
