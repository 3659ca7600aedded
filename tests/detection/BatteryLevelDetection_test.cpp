#include "detection/BatteryLevelDetection.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include "DetectionHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;

namespace {

const std::vector<int> CHANNELS = {COUNTER, BATTERY, CLOCK};
const char* const REPORTS_BATTERY = "serialNumber:SN1,dongleVersion:4624,headsetVersion:1363";

// One 64-sample segment of battery values, all `value` but the last.
Matrix<double> segment(double value, double last) {
    return ZuvTest::makeBlock(
        3, 64, [&](unsigned r, unsigned c) { return r == 1 ? (c == 63 ? last : value) : 0.0; });
}

class BatteryLevelTest : public ::testing::Test {
protected:
    BatteryLevelDetection* start(const std::string& info) {
        return harness.start(std::make_unique<BatteryLevelDetection>(), CHANNELS, info);
    }
    int level() { return harness.state().batteryLevel; }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
};

TEST_F(BatteryLevelTest, LastSampleOfEachSegmentGivesTheLevel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double last;
        int level;
    };
    const Case cases[] = {{120, 4}, {106, 4}, {105.9, 3}, {102.5, 3}, {102, 2}, {99.5, 2},
                          {99, 1},  {98, 0},  {90.1, 0},  {90, -1},   {0, -1},  {nan, 0}};
    start(REPORTS_BATTERY);
    for (const Case& c : cases) {
        harness.feed(segment(110, c.last));
        EXPECT_EQ(level(), c.level) << c.last;
    }
    // Only the last sample counts.
    harness.feed(segment(110, 95));
    EXPECT_EQ(level(), 0);
}

TEST_F(BatteryLevelTest, HeadsetsWithoutBatteryReportsStayUnknown) {
    for (const char* info : {"serialNumber:SN1,dongleVersion:4624,headsetVersion:1362", "serialNumber:SN1",
                             "serialNumber:SN1,headsetVersion:70000", "headsetVersion:13x63"}) {
        SCOPED_TRACE(info);
        DetectionHarness h;
        h.start(std::make_unique<BatteryLevelDetection>(), CHANNELS, info);
        h.state().batteryLevel = 3;
        h.feed(segment(110, 110));
        EXPECT_EQ(h.state().batteryLevel, -1);
    }
}

TEST_F(BatteryLevelTest, NothingIsWrittenBeforeTheFirstSegmentAndTheVersionIsReadAgainAfterStop) {
    BatteryLevelDetection* detection = start("serialNumber:SN1");
    harness.feed(segment(110, 110).subMatrix(0, 2, 0, 31));
    EXPECT_EQ(level(), -1) << "a new user starts unknown";
    harness.state().batteryLevel = 2;
    harness.feed(segment(110, 110).subMatrix(0, 2, 0, 30));
    EXPECT_EQ(level(), 2) << "no whole segment yet";
    harness.feed(segment(110, 110).subMatrix(0, 2, 0, 0));
    EXPECT_EQ(level(), -1) << "the version was read as 0";

    harness.session->setDeviceInfo(REPORTS_BATTERY);
    harness.feed(segment(110, 110));
    EXPECT_EQ(level(), -1) << "read once per start";
    detection->stop();
    detection->init();
    harness.feed(segment(110, 110));
    EXPECT_EQ(level(), 4);
}

TEST(BatteryLevelSynthetic, LevelFollowsTheBatterySchedule) {
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd(dir.path());
    Synthetic::Plan plan;
    plan.seconds = 14;
    plan.headsetVersion = 1376;
    plan.dongleVersion = 4624;
    plan.batteryLevels = {{0, 4}, {2, 3}, {4, 2}, {6, 1}, {8, 0}, {10, -1}, {12, 4}};
    const Synthetic::SampleBlocks blocks = Synthetic::sampleBlocks(Synthetic::generate(plan));
    DetectionHarness h;
    h.start(std::make_unique<BatteryLevelDetection>(), blocks.channels, blocks.deviceInfo);
    int checked = 0;
    for (const auto& block : blocks.blocks) {
        h.feed(block);
        const double t = ZuvTest::blockEnd(block);
        if (t < 0.5)
            continue;
        // The segment ending last holds the level of at most 0.5 s ago.
        int expected = 4, previous = 4;
        for (const auto& change : plan.batteryLevels) {
            if (change.start <= t)
                expected = change.level;
            if (change.start <= t - 0.5)
                previous = change.level;
        }
        const int level = h.state().batteryLevel;
        ASSERT_TRUE(level == expected || level == previous) << "level " << level << " at " << t << " s";
        ++checked;
    }
    EXPECT_GT(checked, 400);
}

} // namespace
