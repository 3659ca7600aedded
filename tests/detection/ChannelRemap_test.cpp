#include "detection/ChannelRemap.h"
#include "input/ChannelTypes.h"

#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Zuvion;

namespace {

class ChannelRemapTest : public ::testing::Test {
protected:
    // Reads the content as the folder's remap file; log = what was logged.
    ChannelRemap read(const std::string& content) {
        ZuvTest::writeFile(dir.file(CHANNEL_REMAP_FILE), content);
        ChannelRemap remap;
        log = ZuvTest::logged([&] { remap = loadChannelRemap(dir.path().string()); });
        return remap;
    }

    ZuvTest::TempDir dir;
    std::string log;
};

TEST_F(ChannelRemapTest, PairsInAnySeparatorAndCaseTheLaterLineWinning) {
    const ChannelRemap remap = read("F3=AF3\nt7,t8\n  o1   o2  \nF3 = F4\nGYRO1=gyro2\n");
    const std::map<int, int> expected = {{F3, F4}, {T7, T8}, {O1, O2}, {GYRO1, GYRO2}};
    EXPECT_EQ(remap.targets, expected);
    EXPECT_EQ(remap.target(F3), F4);
    EXPECT_EQ(remap.target(AF4), AF4) << "an unlisted channel keeps its own type";
    EXPECT_NE(log.find("applied"), std::string::npos) << log;
}

TEST_F(ChannelRemapTest, WordsThatNameNoChannelSkipTheirLineWithAWarning) {
    const ChannelRemap remap = read("F3=NOSE\nSQWAVE=F3\nFC1=AF3\nAF4=UNUSED\nlonely\n\n");
    // UNUSED is a name of the table; the others are not.
    EXPECT_EQ(remap.targets, (std::map<int, int>{{AF4, UNUSED}}));
    EXPECT_NE(log.find("line 1: [NOSE] is no channel name"), std::string::npos) << log;
    EXPECT_NE(log.find("line 2: [SQWAVE]"), std::string::npos) << log;
    EXPECT_NE(log.find("line 3: [FC1]"), std::string::npos) << log;
    EXPECT_EQ(log.find("line 5"), std::string::npos) << "a one-word line is no pair, not an error";
}

TEST_F(ChannelRemapTest, LinesOverTheLimitAreSkippedAndTheRestRead) {
    const std::string longLine = "F3=AF3" + std::string(250, ' ') + "\n"; // 256 characters
    const std::string atLimit = "T7=T8" + std::string(250, ' ') + "\n";   // 255 characters
    const ChannelRemap remap = read(longLine + atLimit + "O1=O2");
    EXPECT_EQ(remap.targets, (std::map<int, int>{{T7, T8}, {O1, O2}}));
    EXPECT_NE(log.find("line 1: it is longer than 255 characters"), std::string::npos) << log;
}

TEST_F(ChannelRemapTest, AFileOverSixtyFourKibibytesIsRefusedWhole) {
    std::string content = "F3=AF3\n";
    while (content.size() <= CHANNEL_REMAP_MAX_BYTES)
        content += "T7=T8\n";
    const ChannelRemap remap = read(content);
    EXPECT_TRUE(remap.targets.empty());
    EXPECT_NE(log.find("no channel is redirected"), std::string::npos) << log;

    content.resize(CHANNEL_REMAP_MAX_BYTES);
    EXPECT_EQ(read(content).target(F3), AF3) << "exactly 64 KiB is still read";
}

TEST_F(ChannelRemapTest, ManyBadLinesAreToldAFewTimesAndCounted) {
    std::string content;
    for (int i = 0; i < 40; ++i)
        content += "bad=line\n";
    read(content);
    EXPECT_NE(log.find("line 5:"), std::string::npos);
    EXPECT_EQ(log.find("line 6:"), std::string::npos) << log;
    EXPECT_NE(log.find("35 more lines skipped"), std::string::npos) << log;
}

TEST_F(ChannelRemapTest, MissingOrUnreadableFilesRedirectNothing) {
    ChannelRemap remap;
    log = ZuvTest::logged([&] { remap = loadChannelRemap(dir.path().string()); });
    EXPECT_TRUE(remap.targets.empty());
    EXPECT_EQ(log.find("ChannelRemap"), std::string::npos) << "a missing file is normal";

    std::filesystem::create_directory(dir.path() / CHANNEL_REMAP_FILE);
    log = ZuvTest::logged([&] { remap = loadChannelRemap(dir.path().string()); });
    EXPECT_TRUE(remap.targets.empty());
    EXPECT_NE(log.find("cannot read"), std::string::npos) << log;
}

TEST(ChannelRows, EachRequestedChannelFindsTheFirstRowOfItsTarget) {
    const std::vector<int> channels = {COUNTER, F3, AF3, F3, T7, CLOCK};
    ChannelRemap remap;
    EXPECT_EQ(mapChannelRows({F3, CLOCK, COUNTER}, channels, remap), (std::vector<int>{1, 5, 0}));
    remap.targets[T8] = T7;
    int missing = -1;
    EXPECT_EQ(mapChannelRows({F3, T8}, channels, remap, &missing), (std::vector<int>{1, 4}));
    EXPECT_TRUE(mapChannelRows({F3, O2, T7}, channels, remap, &missing).empty());
    EXPECT_EQ(missing, O2);
}

} // namespace
