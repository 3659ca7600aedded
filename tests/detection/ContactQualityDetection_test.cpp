#include "detection/ContactQualityDetection.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include "DetectionHarness.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;
namespace Syn = Zuvion::Synthetic;

namespace {

constexpr int CHANNELS = ContactQualityDetection::CHANNELS;

// The state record's entries of the board-1 rows, and the rows of each electrode.
const int ROW_ELECTRODE[CHANNELS] = {AF3, AF3, F7, F3, FC5, T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, AF4};

bool rowIs(int row, int electrode) {
    return ROW_ELECTRODE[row] == electrode;
}

Syn::Plan board1Plan(double seconds) {
    Syn::Plan plan;
    plan.seconds = seconds;
    plan.receiverBoard = 1;
    plan.mainsMicrovolts = 3;
    for (const double t : {1.0, 4.5, 8.0, 11.5, 15.0})
        plan.events.push_back({Syn::EventKind::Blink, t, 0.3, 0, -1});
    return plan;
}

class ContactQualityDetectionTest : public ::testing::Test {
protected:
    ContactQualityDetection14* start(const Syn::SampleBlocks& blocks, int sqMode = 1) {
        return harness.start(std::make_unique<ContactQualityDetection14>(ZuvTest::hardwareOn(1, sqMode)),
                             blocks.channels, blocks.deviceInfo);
    }
    ContactQualityDetection14* startOnLists(int sqMode = 1) {
        std::vector<int> channels;
        receiverChannelList(1, 0, 0, channels);
        channels.push_back(CLOCK);
        return harness.start(std::make_unique<ContactQualityDetection14>(ZuvTest::hardwareOn(1, sqMode)),
                             channels);
    }
    void setText(const std::string& name, const std::string& text) {
        harness.profile().set(parameterKey(name), new ZuvVariant(text));
    }
    int entry(int i) { return harness.state().signalQualityData[i]; }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
};

void expectScoresOnTheScale(const ContactQualityState& state) {
    for (const float s : state.scores())
        ASSERT_TRUE(s == -1.0f || (s >= 0.0f && s <= 1.0f)) << s;
}

TEST_F(ContactQualityDetectionTest, BeforeAnySegmentTheReferencesReadGoodAndTheElectrodesVeryBad) {
    const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(board1Plan(1)));
    start(blocks);
    for (int b = 0; b < 7; ++b) {
        harness.feed(blocks.blocks[static_cast<size_t>(b)]);
        EXPECT_EQ(entry(0), 4);
        EXPECT_EQ(entry(1), 4);
        for (int i = 2; i < 18; ++i)
            ASSERT_EQ(entry(i), 1) << "entry " << i;
        const ZuvState& s = harness.state();
        EXPECT_EQ(s.headsetOn, 1);
        EXPECT_EQ(s.signalQualityLen, 0) << "not written";
        EXPECT_EQ(s.isEyeLidActive + s.isEyeMovementActive + s.isUpperFaceActive + s.isLowerFaceActive +
                      s.isFrustrationActive,
                  5);
        EXPECT_EQ(s.isMeditationActive, 0) << "left to the meditation detection";
    }
}

TEST_F(ContactQualityDetectionTest, CleanEegReadsGoodOrFairEverywhere) {
    const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(board1Plan(20)));
    ContactQualityDetection14* d = start(blocks);
    int good = 0, checked = 0;
    for (const auto& block : blocks.blocks) {
        harness.feed(block);
        expectScoresOnTheScale(d->contactQualityState());
        if (ZuvTest::blockEnd(block) < 1.0)
            continue;
        EXPECT_EQ(entry(0), 4);
        for (int i = 2; i < 18; ++i) {
            ASSERT_GE(entry(i), 3) << "entry " << i << " at " << ZuvTest::blockEnd(block) << " s";
            good += entry(i) == 4;
            ++checked;
        }
    }
    EXPECT_GT(good, checked * 9 / 10) << "mostly good, blinks and all";
}

// Flat, railed and lifted electrodes drop, alone, within the window and
// recover after it; with signal-quality mode 0 their flags say so too.
TEST_F(ContactQualityDetectionTest, BadContactsDropAloneWithinTheWindowAndRecover) {
    struct Case {
        const char* what;
        int electrode;
        Syn::QualityKind kind; // of the quality event; Flat with lift set: none
        double microvolts;
        bool lift;     // a contact loss instead
        int atMost;    // the level while bad
        double window; // contactQuality-windowSeconds
    };
    const double on = 5;
    const Case cases[] = {
        {"flat F3", F3, Syn::QualityKind::Flat, 0, false, 0, 3},
        {"railed high P8", P8, Syn::QualityKind::Step, 6000, false, 0, 3},
        {"railed low FC6", FC6, Syn::QualityKind::Step, -6000, false, 0, 3},
        {"lifted T7", T7, Syn::QualityKind::Flat, 0, true, 1, 3},
        {"lifted T7, 1-s window", T7, Syn::QualityKind::Flat, 0, true, 1, 1},
        {"flat OZ, 6-s window", OZ, Syn::QualityKind::Flat, 0, false, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double off = on + c.window + 3;
        Syn::Plan plan = board1Plan(off + c.window + 3);
        if (c.lift)
            plan.events.push_back({Syn::EventKind::ContactLoss, on, off - on, 0, c.electrode});
        else
            plan.qualityEvents.push_back({c.kind, on, off - on, c.electrode, c.microvolts});
        const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(plan));
        DetectionHarness h;
        auto* d = h.start(std::make_unique<ContactQualityDetection14>(ZuvTest::hardwareOn(1, 0)),
                          blocks.channels, blocks.deviceInfo);
        h.profile().set(parameterKey("contactQuality-windowSeconds"),
                        new ZuvVariant(static_cast<float>(c.window)));
        int lowSeen = 0;
        for (const auto& block : blocks.blocks) {
            h.feed(block);
            expectScoresOnTheScale(d->contactQualityState());
            const double t = ZuvTest::blockEnd(block);
            if (t < 1.0)
                continue;
            const ZuvState& s = h.state();
            const bool low = t >= on + c.window && t < off;
            const bool good = t < on || t >= off + c.window;
            for (int row = 0; row < CHANNELS; ++row) {
                const int level = s.signalQualityData[row + 2];
                if (!rowIs(row, c.electrode) || good) {
                    ASSERT_GE(level, 3) << "row " << row << " at " << t << " s";
                    ASSERT_EQ(s.channelSignalFlags[row], 0) << "row " << row << " at " << t << " s";
                } else if (low) {
                    ASSERT_LE(level, c.atMost) << "at " << t << " s";
                    ASSERT_EQ(s.channelSignalFlags[row], 1) << "at " << t << " s";
                    ++lowSeen;
                }
            }
            EXPECT_EQ(s.signalQualityData[0], 4) << "the other electrodes still have signal";
        }
        EXPECT_GT(lowSeen, 0);
    }
}

TEST_F(ContactQualityDetectionTest, NoUsableSignalAnywhereReadsNoSignalEverywhere) {
    Syn::Plan plan = board1Plan(6);
    plan.qualityEvents.push_back({Syn::QualityKind::Flat, 0, 6, -1});
    const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(plan));
    ContactQualityDetection14* d = start(blocks);
    harness.feedAll(blocks.blocks);
    for (const float s : d->contactQualityState().scores())
        EXPECT_EQ(s, -1.0f);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(entry(i), 0) << "entry " << i;
}

TEST_F(ContactQualityDetectionTest, AScoreOfExactlyPointNineIsFairAndPointNineFiveGood) {
    // The score ceilings of the two AF3 rows, which carry the same clean signal.
    const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(board1Plan(4)));
    ContactQualityDetection14* d = start(blocks);
    setText("contactQuality-channelList3", "0.9, 0.95, 1,1,1,1,1,1,1,1,1,1,1,1,1,1");
    harness.feedAll(blocks.blocks);
    EXPECT_EQ(d->contactQualityState().scores()[0], 0.9f);
    EXPECT_EQ(d->contactQualityState().scores()[1], 0.95f);
    EXPECT_EQ(entry(2), 3);
    EXPECT_EQ(entry(3), 4);
}

TEST_F(ContactQualityDetectionTest, SignalFlagsAreCopiedInModeZeroAndClearedOtherwise) {
    Syn::Plan plan = board1Plan(5);
    plan.qualityEvents.push_back({Syn::QualityKind::Flat, 0, 5, F7});
    const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(plan));
    for (const int mode : {0, 1, 7}) {
        SCOPED_TRACE(mode);
        DetectionHarness h;
        auto* d = h.start(std::make_unique<ContactQualityDetection14>(ZuvTest::hardwareOn(1, mode)),
                          blocks.channels, blocks.deviceInfo);
        std::fill(std::begin(h.state().channelSignalFlags), std::end(h.state().channelSignalFlags), 7);
        h.feedAll(blocks.blocks);
        ASSERT_EQ(d->contactQualityState().flags()[2], 1) << "F7's row";
        for (int row = 0; row < CHANNELS; ++row)
            EXPECT_EQ(h.state().channelSignalFlags[row],
                      mode == 0 ? d->contactQualityState().flags()[row] : 0)
                << "row " << row;
    }
}

TEST_F(ContactQualityDetectionTest, ChannelListsAreParsedWhenTheirTextChanges) {
    ContactQualityDetection14* d = startOnLists();
    const Matrix<double> block = ZuvTest::makeBlock(26, 4, [](unsigned, unsigned) { return 4200.0; });
    struct Case {
        const char* text;
        std::vector<float> start; // the first numbers; the rest are 1.0
        int warnings;
    };
    const Case cases[] = {
        {"1.0,1.0, 0.9", {1.0f, 1.0f, 0.9f}, 1},
        {"1.0, x, 2.0", {1.0f}, 1},
        {"0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.2,0.2",
         std::vector<float>(16, 0.5f), 0},
        {"2, -1, 3", {2.0f, 1.0f, 3.0f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setText("contactQuality-channelList2", c.text);
        const std::string log = ZuvTest::logged([&] {
            for (int b = 0; b < 40; ++b)
                harness.feed(block);
        });
        EXPECT_EQ(ZuvTest::count(log, "contactQuality-channelList2"), c.warnings) << log;
        std::vector<float> expected = c.start;
        expected.resize(CHANNELS, 1.0f);
        EXPECT_EQ(d->parameterBlock().channelList2, expected);
    }
    // A stored value that is no text: the default, with one warning.
    harness.profile().set(parameterKey("contactQuality-channelList1"), new ZuvVariant(3.0));
    const std::string log = ZuvTest::logged([&] {
        for (int b = 0; b < 40; ++b)
            harness.feed(block);
    });
    EXPECT_EQ(ZuvTest::count(log, "contactQuality-channelList1 is no text"), 1) << log;
    EXPECT_EQ(d->parameterBlock().channelList1, std::vector<float>(CHANNELS, 1.0f));
}

TEST_F(ContactQualityDetectionTest, DefaultsAreWrittenUnlessTheVersionMatchesAsAFloat) {
    ContactQualityDetection14* d = startOnLists();
    EXPECT_EQ(harness.stored("contactQuality-version")->toDouble(), 2.15310001373291);
    EXPECT_EQ(harness.stored("contactQuality-param4")->type(), ZuvVariant::Type::Int);
    EXPECT_EQ(*harness.stored("contactQuality-channelList2")->toString(),
              "1.0,1.0, 1.0, 1.0, 1.0, 0.9, 1.0, 1.0, 1.0, 1.0, 0.9, 1.0, 1.0, 1.0, 1.0, 1.0");
    const std::pair<const char*, double> numbers[] = {
        {"contactQuality-param1", 2000},     {"contactQuality-param2", 7000},
        {"contactQuality-param3", 45000},    {"contactQuality-param4", 7},
        {"contactQuality-windowSeconds", 3}, {"contactQuality-param5", 250}};
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(harness.stored(name)->toDouble(), value) << name;

    struct Case {
        ZuvVariant version;
        bool kept;
    };
    const Case cases[] = {{ZuvVariant(2.1531f), true}, {ZuvVariant(2.1531), true}, {ZuvVariant(2.0), false}};
    for (const Case& c : cases) {
        harness.profile().set(parameterKey("contactQuality-version"), new ZuvVariant(c.version));
        harness.profile().set(parameterKey("contactQuality-param1"), new ZuvVariant(3000.0f));
        EXPECT_EQ(d->init(), 0);
        EXPECT_EQ(harness.stored("contactQuality-param1")->toDouble(), c.kept ? 3000.0 : 2000.0) << c.version;
    }
}

TEST_F(ContactQualityDetectionTest, TheWindowIsAcceptedFromAQuarterSecondToAMinute) {
    ContactQualityDetection14* d = startOnLists();
    const Matrix<double> block = ZuvTest::makeBlock(26, 4, [](unsigned, unsigned) { return 4200.0; });
    const std::pair<float, int> windows[] = {
        {0.25f, 32}, {60.0f, 7680}, {0.1f, 384}, {61.0f, 384}, {1.5f, 192}};
    for (const auto& [seconds, samples] : windows) {
        harness.profile().set(parameterKey("contactQuality-windowSeconds"), new ZuvVariant(seconds));
        harness.feed(block);
        EXPECT_EQ(d->parameterBlock().windowLength, samples) << seconds;
        EXPECT_EQ(d->parameterBlock().samplingRate, 128);
    }
}

TEST(ContactQualityState, CountsAndListsMustAgree) {
    ContactQualityState state(1);
    EXPECT_EQ(state.channelCount(), 1);
    EXPECT_FALSE(state.setChannelCount(0));
    EXPECT_EQ(state.channelCount(), 1);
    EXPECT_TRUE(state.setChannelCount(16));
    EXPECT_EQ(state.scores(), std::vector<float>(16, 0.0f));
    EXPECT_EQ(state.flags(), std::vector<int>(16, 0));
    EXPECT_FALSE(state.setScores(std::vector<float>(15, 0.5f)));
    EXPECT_TRUE(state.setScores(std::vector<float>(16, 0.5f)));
    EXPECT_FALSE(state.setFlags(std::vector<int>(17, 1)));
    const ContactQualityState copy = state;
    EXPECT_EQ(copy.scores(), std::vector<float>(16, 0.5f));
}

} // namespace
