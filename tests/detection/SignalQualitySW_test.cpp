#include "detection/SignalQualitySW.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include "DetectionHarness.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"
#include "support/TruthEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;

namespace {

// Entries 2-17 and the electrode whose square-wave slot serves each.
const int ENTRY_ELECTRODE[18] = {-1, -1, AF3, AF3, F7,  F3, FC5, T7,  P7,
                                 O1, O2, P8,  T8,  FC6, F4, F8,  AF4, AF4};
constexpr int F3_ENTRY = 5, T7_ENTRY = 7, O1_ENTRY = 9, T8_ENTRY = 12;
constexpr int F3_SLOT = 0, T8_SLOT = 9;
const char* const NEW_VERSIONS = "serialNumber:SN1,dongleVersion:4624,headsetVersion:1376";

std::vector<int> receiverChannels() {
    std::vector<int> list;
    receiverChannelList(3, 0, 0, list);
    list.push_back(CLOCK);
    return list;
}

const unsigned int COUNTER_ROW = 1, SQWAVE_ROW = 10;

// One 64-sample segment: column c carries counters[c % n] and values[c % n].
Matrix<double> segmentOf(const std::vector<double>& counters, const std::vector<double>& values) {
    return ZuvTest::makeBlock(26, 64, [&](unsigned r, unsigned c) {
        return r == COUNTER_ROW  ? counters[c % counters.size()]
               : r == SQWAVE_ROW ? values[c % values.size()]
                                 : 0.0;
    });
}

// Counters 0-13 (one per slot) carrying the same amplitude, repeated.
Matrix<double> allSlots(double amplitude) {
    std::vector<double> counters;
    for (int slot = 0; slot < 14; ++slot)
        counters.push_back(slot);
    return segmentOf(counters, {amplitude});
}

class SignalQualitySWTest : public ::testing::Test {
protected:
    SignalQualitySW* start(int board, const std::string& info, int sqMode = 1) {
        return harness.start(std::make_unique<SignalQualitySW>(ZuvTest::hardwareOn(board, sqMode)),
                             receiverChannels(), info);
    }
    int entry(int i) { return harness.state().signalQualityData[i]; }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
};

TEST_F(SignalQualitySWTest, EveryEntryReadsGoodUntilTheFirstSegment) {
    start(3, NEW_VERSIONS);
    for (int b = 0; b < 15; ++b) {
        harness.feed(allSlots(0).subMatrix(0, 25, 0, 3));
        const ZuvState& s = harness.state();
        EXPECT_EQ(s.headsetOn, 1);
        EXPECT_EQ(s.signalQualityLen, 18);
        for (int i = 0; i < 18; ++i)
            ASSERT_EQ(s.signalQualityData[i], 4) << "entry " << i << " block " << b;
        EXPECT_EQ(s.isEyeLidActive + s.isEyeMovementActive + s.isUpperFaceActive + s.isLowerFaceActive +
                      s.isFrustrationActive,
                  5);
        EXPECT_EQ(s.isMeditationActive, 0) << "left to the meditation detection";
    }
    harness.feed(allSlots(0).subMatrix(0, 25, 0, 3));
    EXPECT_EQ(entry(T7_ENTRY), 0) << "the 16th block completes a segment of silent slots";
}

TEST_F(SignalQualitySWTest, ScalingFollowsBoardAndVersions) {
    struct Case {
        int board;
        const char* info;
        double amplitude;
        int entry;
        int level;
    };
    const Case cases[] = {
        // Old scaling: (255 - 35) / 220 = 1.0.
        {3, "serialNumber:SN1,dongleVersion:4624,headsetVersion:1375", 255, F3_ENTRY, 2},
        {3, "serialNumber:SN1,dongleVersion:4623,headsetVersion:1376", 255, T8_ENTRY, 2},
        {3, "serialNumber:SN1", 255, T8_ENTRY, 2},
        // Divisors: 255 / 212 = 1.203 on F3, 255 / 162 = 1.574 on T8.
        {3, NEW_VERSIONS, 255, F3_ENTRY, 2},
        {3, NEW_VERSIONS, 255, T8_ENTRY, 3},
        {5, "serialNumber:SN1", 255, T8_ENTRY, 3},
        {6, "serialNumber:SN1", 255, T8_ENTRY, 3},
        {6, "serialNumber:SN1", 255, F3_ENTRY, 2},
        // A scaled amplitude equal to a threshold takes the higher level.
        {3, "serialNumber:SN1", 79, F3_ENTRY, 1},  // s = 0.2
        {3, "serialNumber:SN1", 189, F3_ENTRY, 2}, // s = 0.7
        {3, "serialNumber:SN1", 321, F3_ENTRY, 3}, // s = 1.3
        {3, "serialNumber:SN1", 409, F3_ENTRY, 4}, // s = 1.7
        {3, "serialNumber:SN1", 408, F3_ENTRY, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "board " << c.board << " " << c.info << " a " << c.amplitude);
        DetectionHarness h;
        h.start(std::make_unique<SignalQualitySW>(ZuvTest::hardwareOn(c.board)), receiverChannels(), c.info);
        h.feed(allSlots(c.amplitude));
        EXPECT_EQ(h.state().signalQualityData[c.entry], c.level);
    }
}

TEST_F(SignalQualitySWTest, VersionsAreReadUntilBothAreKnown) {
    start(3, "serialNumber:SN1");
    harness.feed(allSlots(255));
    EXPECT_EQ(entry(T8_ENTRY), 2) << "old scaling without versions";
    harness.session->setDeviceInfo(NEW_VERSIONS);
    harness.feed(allSlots(255));
    EXPECT_EQ(entry(T8_ENTRY), 3);
    harness.session->setDeviceInfo("serialNumber:SN1,dongleVersion:1,headsetVersion:1");
    harness.feed(allSlots(255));
    EXPECT_EQ(entry(T8_ENTRY), 3) << "read once both were known";
}

TEST_F(SignalQualitySWTest, FlagsMarkPoorChannelsUnlessTheModeClearsThem) {
    // Old scaling; F3's slot at 1.5 (fair), every other slot silent.
    std::vector<double> counters, values;
    for (int slot = 0; slot < 14; ++slot) {
        counters.push_back(slot);
        values.push_back(slot == F3_SLOT ? 365 : 0);
    }
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        DetectionHarness h;
        h.start(std::make_unique<SignalQualitySW>(ZuvTest::hardwareOn(3, mode)), receiverChannels(), "");
        h.feed(segmentOf(counters, values));
        const ZuvState& s = h.state();
        EXPECT_EQ(s.signalQualityData[F3_ENTRY], 3);
        EXPECT_EQ(s.signalQualityData[0], 4) << "not every entry is at level 0";
        for (int i = 2; i < 18; ++i)
            EXPECT_EQ(s.channelSignalFlags[i - 2], mode == 0 && i != F3_ENTRY ? 1 : 0) << "entry " << i;
    }
}

TEST_F(SignalQualitySWTest, OnlyCountersOfTheFourteenSlotsFillThem) {
    start(3, "");
    harness.feed(allSlots(365)); // every slot fair
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Counter 70 is slot 6 (O1); the rest fill no slot, whatever their value.
    harness.feed(segmentOf({70, 14, 63, 78, 127, 128, -3, -64, nan, 1e12, 0, 1},
                           {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nan, std::numeric_limits<double>::infinity()}));
    for (int i = 2; i < 18; ++i)
        EXPECT_EQ(entry(i), i == O1_ENTRY ? 0 : 3) << "entry " << i;
}

TEST_F(SignalQualitySWTest, SilenceEverywhereDropsTheReferencesToVeryBad) {
    start(5, "");
    harness.feed(allSlots(0));
    for (int i = 2; i < 18; ++i)
        EXPECT_EQ(entry(i), 0);
    EXPECT_EQ(entry(0), 1);
    EXPECT_EQ(entry(1), 1);
}

TEST_F(SignalQualitySWTest, AnotherBoardHasNoSlotMapAndReadsNoSignal) {
    SignalQualitySW* detection = nullptr;
    const std::string log = ZuvTest::logged([&] { detection = start(1, NEW_VERSIONS); });
    EXPECT_EQ(detection->init(), 1);
    EXPECT_TRUE(detection->slotMap().empty());
    EXPECT_NE(
        log.find("SignalQualitySW::init() : Square wave channel mapping doesn't exist for current board."),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("SignalQualitySW::init() : Unable to initialize square wave channel mapping."),
              std::string::npos);
    harness.feed(allSlots(400));
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(entry(i), 0);
    EXPECT_EQ(harness.state().signalQualityLen, 18);
}

TEST_F(SignalQualitySWTest, ThresholdsComeFromTheProfileAndAWrongVersionRestoresThem) {
    SignalQualitySW* detection = start(3, NEW_VERSIONS);
    EXPECT_EQ(harness.stored("signalQualitySW-version")->toDouble(), 2.0);
    EXPECT_FLOAT_EQ(harness.stored("signalQualitySW-level3Threshold")->toFloat(), 1.3f);
    // A user's own threshold (a set request stores a float) is used at once.
    harness.profile().set(parameterKey("signalQualitySW-level4Threshold"), new ZuvVariant(1.5f));
    harness.feed(allSlots(255));
    EXPECT_EQ(entry(T8_ENTRY), 4);
    // A broken value gives the default, once warned, and stays stored.
    harness.profile().set(parameterKey("signalQualitySW-level4Threshold"),
                          new ZuvVariant(std::string("high")));
    const std::string log = ZuvTest::logged([&] {
        harness.feed(allSlots(255));
        harness.feed(allSlots(255));
    });
    EXPECT_EQ(entry(T8_ENTRY), 3);
    EXPECT_EQ(ZuvTest::count(log, "level4Threshold"), 1) << log;
    EXPECT_EQ(harness.stored("signalQualitySW-level4Threshold")->type(), ZuvVariant::Type::String);
    // init keeps the user's values under version 2 and replaces them under any other.
    harness.profile().set(parameterKey("signalQualitySW-level4Threshold"), new ZuvVariant(1.5f));
    detection->init();
    EXPECT_FLOAT_EQ(harness.stored("signalQualitySW-level4Threshold")->toFloat(), 1.5f);
    harness.profile().set(parameterKey("signalQualitySW-version"), new ZuvVariant(1.0));
    detection->init();
    EXPECT_FLOAT_EQ(harness.stored("signalQualitySW-level4Threshold")->toFloat(), 1.7f);
}

// The levels an entry may show at time t: those its electrode held within
// the second before (a slot is refreshed every 0.5 s).
std::set<int> levelsWithin(const Synthetic::Plan& plan, int electrode, double t) {
    auto levelAt = [&](double when) {
        int level = 4;
        double since = -1;
        for (const auto& c : plan.contactLevels)
            if ((c.electrode < 0 || c.electrode == electrode) && c.start <= when && c.start >= since) {
                level = c.level;
                since = c.start;
            }
        return level;
    };
    std::set<int> levels = {levelAt(t), levelAt(t - 1.0)};
    for (const auto& c : plan.contactLevels)
        if (c.start > t - 1.0 && c.start <= t)
            levels.insert(levelAt(c.start));
    return levels;
}

TEST(SignalQualitySWSynthetic, EntriesFollowTheContactScheduleOnEveryBoardAndScaling) {
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd(dir.path());
    struct Setup {
        int board;
        Synthetic::SquareWaveScaling scaling;
        unsigned int headsetVersion, dongleVersion;
    };
    const Setup setups[] = {{3, Synthetic::SquareWaveScaling::Offset, 1375, 4624},
                            {3, Synthetic::SquareWaveScaling::Divisor, 1376, 4624},
                            {5, Synthetic::SquareWaveScaling::Divisor, 0, 0},
                            {6, Synthetic::SquareWaveScaling::Divisor, 0, 0}};
    for (const Setup& setup : setups) {
        SCOPED_TRACE(::testing::Message() << "board " << setup.board);
        Synthetic::Plan plan;
        plan.seconds = 20;
        plan.receiverBoard = setup.board;
        plan.squareWaveScaling = setup.scaling;
        plan.headsetVersion = setup.headsetVersion;
        plan.dongleVersion = setup.dongleVersion;
        plan.contactLevels = {{2, AF3, 0},  {4, T7, 1},  {6, O2, 2},  {8, F8, 3}, {10, -1, 2},
                              {12, FC6, 0}, {13, P8, 1}, {15, -1, 4}, {17, F4, 3}};
        const Synthetic::SampleBlocks blocks = Synthetic::sampleBlocks(Synthetic::generate(plan));
        DetectionHarness h;
        h.start(std::make_unique<SignalQualitySW>(ZuvTest::hardwareOn(setup.board)), blocks.channels,
                blocks.deviceInfo);
        int checked = 0;
        for (const auto& block : blocks.blocks) {
            h.feed(block);
            const double t = ZuvTest::blockEnd(block);
            bool allZero = true;
            for (int i = 2; i < 18; ++i) {
                const std::set<int> allowed = levelsWithin(plan, ENTRY_ELECTRODE[i], t);
                const int level = h.state().signalQualityData[i];
                ASSERT_TRUE(allowed.count(level))
                    << "entry " << i << " reads " << level << " at " << t << " s";
                allZero = allZero && level == 0;
                ++checked;
            }
            EXPECT_EQ(h.state().signalQualityData[0], allZero ? 1 : 4);
        }
        EXPECT_GT(checked, 16 * 600);
    }
}

TEST(SignalQualitySWSynthetic, DemoRecordingShowsItsContactLossOnT7) {
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd(dir.path());
    const std::string path = std::string(ZUV_SOURCE_DIR) + "/Resources/demo_recording.csv";
    const std::vector<ZuvTest::TruthEvent> losses = ZuvTest::truthEvents(path + ".truth", "contactLoss");
    ASSERT_EQ(losses.size(), 1u);
    ASSERT_EQ(losses[0].channel, T7);
    const Synthetic::SampleBlocks blocks = ZuvTest::dataFileBlocks(path);
    ASSERT_GT(blocks.blocks.size(), 1800u);
    DetectionHarness h;
    h.start(std::make_unique<SignalQualitySW>(hardwareConfig()), blocks.channels, blocks.deviceInfo);
    int lostSeen = 0;
    for (const auto& block : blocks.blocks) {
        h.feed(block);
        const double t = ZuvTest::blockEnd(block);
        const int level = h.state().signalQualityData[T7_ENTRY];
        if (t >= losses[0].start + 1.0 && t <= losses[0].end) {
            EXPECT_EQ(level, 0) << t;
        } else if (t < losses[0].start || t > losses[0].end + 1.0) {
            EXPECT_EQ(level, 4) << t;
        }
        lostSeen += level == 0;
        for (int i = 2; i < 18; ++i) {
            if (i == T7_ENTRY)
                continue;
            ASSERT_EQ(h.state().signalQualityData[i], 4) << "entry " << i << " at " << t;
        }
    }
    EXPECT_GT(lostSeen, 60);
}

} // namespace
