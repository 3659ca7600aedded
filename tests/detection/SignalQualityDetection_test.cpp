#include "detection/SignalQualityDetection.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include "DetectionHarness.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;
namespace Syn = Zuvion::Synthetic;

namespace {

// The detection's high-pass filters start from the first sample's level, as
// if the output had followed it, and need about 15 s to settle from there:
// until then every channel drifts. Events start after it.
constexpr double SETTLED = 16;
constexpr int CHANNELS = SignalQualityDetection::CHANNELS;

// The state record's entry of a board-0 electrode (FP1 .. FP2 are 0 .. 15).
int entryOf(int electrode) {
    return electrode + 2;
}

using Levels = std::array<int, 18>;

Levels levelsOf(const ZuvState& s) {
    Levels l{};
    std::copy(s.signalQualityData, s.signalQualityData + 18, l.begin());
    return l;
}

Syn::Plan board0Plan(double seconds) {
    Syn::Plan plan;
    plan.seconds = seconds;
    plan.receiverBoard = 0;
    return plan;
}

SignalQualityDetection* startOn(DetectionHarness& h, const Syn::SampleBlocks& blocks, int sqMode = 1) {
    return h.start(std::make_unique<SignalQualityDetection>(ZuvTest::hardwareOn(0, sqMode)), blocks.channels,
                   blocks.deviceInfo);
}

// Feeds every block and hands the state after each to check, with the time
// of the block's last sample.
void play(DetectionHarness& h, const Syn::SampleBlocks& blocks,
          const std::function<void(double, const ZuvState&)>& check) {
    for (const auto& block : blocks.blocks) {
        h.feed(block);
        check(ZuvTest::blockEnd(block), h.state());
    }
}

// The levels after every block of a plan through a detection of its own.
std::vector<Levels> levelsAlone(const Syn::SampleBlocks& blocks) {
    DetectionHarness h;
    startOn(h, blocks);
    std::vector<Levels> out;
    play(h, blocks, [&](double, const ZuvState& s) { out.push_back(levelsOf(s)); });
    return out;
}

class SignalQualityDetectionTest : public ::testing::Test {
protected:
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
};

TEST_F(SignalQualityDetectionTest, CleanHeadsetReadsGoodOnceTheFiltersSettle) {
    const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(board0Plan(SETTLED + 10)));
    DetectionHarness h;
    startOn(h, blocks);
    play(h, blocks, [](double t, const ZuvState& s) {
        if (t < SETTLED)
            return;
        EXPECT_EQ(s.headsetOn, 1);
        for (int i = 0; i < 18; ++i)
            ASSERT_EQ(s.signalQualityData[i], 4) << "entry " << i << " at " << t << " s";
    });
}

// Each event lowers its own electrode's level, within the time its check
// needs, and no other; the electrode recovers after the event.
TEST_F(SignalQualityDetectionTest, EachDisturbanceLowersItsOwnChannelOnlyAndPasses) {
    struct Case {
        const char* what;
        Syn::QualityEvent quality; // kind Flat with electrode -2: none
        bool lift;                 // a contact loss of the quality event's electrode and time
        double lowFrom, lowUntil;  // while the electrode must read low
        int atMost;                // its highest level then
        double goodFrom;           // from when it must read 4 again
        double notBefore;          // until when it must still read 4 (-1: no such test)
    };
    const double on = SETTLED, off = SETTLED + 10;
    const Case cases[] = {
        // Flat: a range of at most 18 over the last five seconds.
        {"flat F3", {Syn::QualityKind::Flat, on, 10, F3}, false, on + 6, off, 0, off + 1.5, on + 4.5},
        {"flat FP1", {Syn::QualityKind::Flat, on, 10, FP1}, false, on + 6, off, 0, off + 1.5, on + 4.5},
        // Mains: 40 microvolts of 50 Hz on T7 alone.
        {"hum T7", {Syn::QualityKind::Hum, on, 10, T7, 40}, false, on + 1.25, off, 2, off + 1.5, -1},
        // Drift: held for five seconds before it counts.
        {"drift P7", {Syn::QualityKind::Drift, on, 10, P7, 100}, false, on + 5.5, off, 3, off + 7, on + 3.5},
        // A lifted electrode: a jump, then noise.
        {"lifted T7", {Syn::QualityKind::Flat, on, 8, -2}, true, on + 0.5, on + 8, 2, on + 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Syn::Plan plan = board0Plan(off + 10);
        const int electrode = c.lift ? T7 : c.quality.electrode;
        if (c.lift)
            plan.events.push_back({Syn::EventKind::ContactLoss, on, 8, 0, T7});
        else
            plan.qualityEvents.push_back(c.quality);
        const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(plan));
        DetectionHarness h;
        startOn(h, blocks);
        int lowSeen = 0;
        play(h, blocks, [&](double t, const ZuvState& s) {
            if (t < SETTLED)
                return;
            for (int i = 0; i < 18; ++i) {
                if (i != entryOf(electrode)) {
                    ASSERT_EQ(s.signalQualityData[i], 4) << "entry " << i << " at " << t << " s";
                }
            }
            const int level = s.signalQualityData[entryOf(electrode)];
            if (t >= c.lowFrom && t < c.lowUntil) {
                EXPECT_LE(level, c.atMost) << "at " << t << " s";
                ++lowSeen;
            }
            if (t < c.notBefore || t >= c.goodFrom) {
                EXPECT_EQ(level, 4) << "at " << t << " s";
            }
        });
        EXPECT_GT(lowSeen, 0);
    }
}

TEST_F(SignalQualityDetectionTest, EveryChannelFlatGivesTheGlobalNoSignalCode) {
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Syn::Plan plan = board0Plan(SETTLED + 8);
        plan.qualityEvents.push_back({Syn::QualityKind::Flat, SETTLED, 8, -1});
        const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(plan));
        DetectionHarness h;
        SignalQualityDetection* d = startOn(h, blocks, mode);
        h.state().isActive = 0;
        h.feedAll(blocks.blocks);
        EXPECT_EQ(d->codes()[0], 1);
        const ZuvState& s = h.state();
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(s.signalQualityData[i], 0) << "entry " << i;
        EXPECT_EQ(s.signalQualityLen, 20);
        EXPECT_EQ(s.isActive, 1) << "entries 18 and 19 are 0, so mode 0 keeps the Mentrix detection active";
        EXPECT_EQ(s.isEyeLidActive + s.isEyeMovementActive + s.isUpperFaceActive + s.isLowerFaceActive +
                      s.isFrustrationActive,
                  5);
        EXPECT_EQ(s.isMeditationActive, 0) << "left to the meditation detection";
    }
}

TEST_F(SignalQualityDetectionTest, OneSignalOnEveryChannelGivesTheCorrelationCode) {
    const double on = SETTLED, off = SETTLED + 8;
    Syn::Plan plan = board0Plan(off + 10);
    plan.qualityEvents.push_back({Syn::QualityKind::Shared, on, off - on, -1, 20});
    const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(plan));
    DetectionHarness h;
    SignalQualityDetection* d = startOn(h, blocks);
    int together = 0;
    play(h, blocks, [&](double t, const ZuvState& s) {
        if (t < on + 1.5 || t >= off)
            return;
        ++together;
        EXPECT_TRUE(d->entries()[0].flags & SignalQualityDetection::CORRELATED) << t;
        EXPECT_GE(d->codes()[0], 10) << t;
        EXPECT_EQ(s.signalQualityData[0], SignalQualityDetection::levelOfCode(d->codes()[0]));
        EXPECT_LE(s.signalQualityData[0], 2) << "the channels agree closely";
        EXPECT_EQ(s.signalQualityData[1], s.signalQualityData[0]);
        for (int i = 2; i < 18; ++i)
            ASSERT_EQ(s.signalQualityData[i], 0) << "entry " << i << " at " << t << " s";
    });
    EXPECT_GT(together, 0);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(h.state().signalQualityData[i], 4) << "after the shared signal, entry " << i;
}

TEST_F(SignalQualityDetectionTest, TwoUsersEachGetWhatTheyGetAlone) {
    Syn::Plan hum = board0Plan(SETTLED + 8);
    hum.qualityEvents.push_back({Syn::QualityKind::Hum, SETTLED, 8, T7, 40});
    Syn::Plan flat = board0Plan(SETTLED + 8);
    flat.seed = 99;
    flat.qualityEvents.push_back({Syn::QualityKind::Flat, SETTLED, 8, F4});
    const Syn::SampleBlocks a = Syn::sampleBlocks(Syn::generate(hum));
    const Syn::SampleBlocks b = Syn::sampleBlocks(Syn::generate(flat));
    const std::vector<Levels> aloneA = levelsAlone(a), aloneB = levelsAlone(b);
    ASSERT_NE(aloneA, aloneB);

    // The second user's detection is a clone of the first's, as the engine makes them.
    DetectionHarness ha, hb;
    SignalQualityDetection* first = startOn(ha, a);
    hb.start(std::unique_ptr<SignalQualityDetection>(static_cast<SignalQualityDetection*>(first->clone())),
             b.channels, b.deviceInfo);
    std::vector<Levels> togetherA, togetherB;
    for (size_t i = 0; i < a.blocks.size(); ++i) {
        ha.feed(a.blocks[i]);
        togetherA.push_back(levelsOf(ha.state()));
        hb.feed(b.blocks[i]);
        togetherB.push_back(levelsOf(hb.state()));
    }
    EXPECT_TRUE(togetherA == aloneA);
    EXPECT_TRUE(togetherB == aloneB);

    // A profile change of one user (stop, new profile, init) leaves the other alone.
    DetectionHarness hc, hd;
    startOn(hc, a);
    startOn(hd, b);
    for (size_t i = 0; i < a.blocks.size(); ++i) {
        hc.feed(a.blocks[i]);
        EXPECT_EQ(levelsOf(hc.state()), aloneA[i]) << "block " << i;
        hd.feed(b.blocks[i]);
        if (i == a.blocks.size() / 2)
            hd.session->setProfile(std::make_unique<HashTableProfile>());
    }
}

// Segments of a settled clean recording with one channel changed in one
// segment, so that its range is exactly the given value.
struct SpikedRun {
    std::vector<int> codes; // F3's code after each segment from the spike on
};

SpikedRun spikeF3(double range) {
    const Syn::SampleBlocks clean = Syn::sampleBlocks(Syn::generate(board0Plan(SETTLED + 3)));
    Syn::SampleBlocks blocks = clean;
    const auto row = static_cast<unsigned int>(std::find(blocks.channels.begin(), blocks.channels.end(), F3) -
                                               blocks.channels.begin());
    const size_t segment = static_cast<size_t>(SETTLED) * 4 + 1; // not the last of a second
    for (size_t b = segment * 8; b < segment * 8 + 8; ++b)
        for (unsigned int c = 0; c < 4; ++c)
            blocks.blocks[b](row, c) = 7600.0 + (b == segment * 8 + 3 && c == 2 ? range : 0.0);
    DetectionHarness h;
    SignalQualityDetection* d = startOn(h, blocks);
    SpikedRun run;
    for (size_t b = 0; b < blocks.blocks.size(); ++b) {
        h.feed(blocks.blocks[b]);
        if (b % 8 == 7 && b >= segment * 8)
            run.codes.push_back(d->codes()[F3 + 1]);
    }
    return run;
}

TEST_F(SignalQualityDetectionTest, ASegmentRangeAboveTheLimitReadsVeryBadForItAndTheNext) {
    const SpikedRun over = spikeF3(321);
    ASSERT_GE(over.codes.size(), 3u);
    EXPECT_EQ(over.codes[0], 20) << "at once";
    EXPECT_EQ(over.codes[1], 20) << "kept for the next segment, which is quiet";
    EXPECT_EQ(SignalQualityDetection::levelOfCode(20), 1);
    EXPECT_NE(spikeF3(320).codes[0], 20) << "a range equal to the limit does not count";
}

TEST_F(SignalQualityDetectionTest, TheRecordIsWrittenWhenFlagsChangeAndAfterEveryInit) {
    const Syn::SampleBlocks blocks = Syn::sampleBlocks(Syn::generate(board0Plan(SETTLED + 4)));
    DetectionHarness h;
    SignalQualityDetection* d = startOn(h, blocks);
    size_t b = 0;
    for (; b < static_cast<size_t>(SETTLED) * 32; ++b)
        h.feed(blocks.blocks[b]);
    ASSERT_EQ(h.state().signalQualityData[entryOf(F3)], 4);
    h.state().signalQualityData[entryOf(F3)] = 2;
    h.state().signalQualityLen = 18;
    for (int k = 0; k < 32; ++k)
        h.feed(blocks.blocks[b++]);
    EXPECT_EQ(h.state().signalQualityData[entryOf(F3)], 2) << "unchanged flags leave the record alone";
    EXPECT_EQ(h.state().signalQualityLen, 18);
    EXPECT_EQ(h.state().headsetOn, 1) << "written on every segment";

    d->stop();
    d->init();
    for (int k = 0; k < 8; ++k)
        h.feed(blocks.blocks[b++]);
    // Previous flags of 255 force the write but are no range flag: a clean
    // segment reads good, not very bad on every channel until a flag changes.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(h.state().signalQualityData[i], 4) << "the first segment after init writes, entry " << i;
    EXPECT_EQ(h.state().signalQualityLen, 20);
    EXPECT_EQ(h.state().signalQualityData[18], 0);
    EXPECT_EQ(h.state().signalQualityData[19], 0);
}

TEST_F(SignalQualityDetectionTest, InitWritesTheDefaultsOverTheUsersValues) {
    DetectionHarness h;
    SignalQualityDetection* d =
        h.start(std::make_unique<SignalQualityDetection>(ZuvTest::hardwareOn(0)),
                {FP1, AF3, F7, F3, FC5, T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, FP2});
    const std::pair<const char*, double> defaults[] = {{"signalQuality-flatThreshold", 18},
                                                       {"signalQuality-driftThreshold", 20},
                                                       {"signalQuality-correlationThreshold", 0.8},
                                                       {"signalQuality-mainsThreshold", 1.7},
                                                       {"signalQuality-driftAllLevel", 2},
                                                       {"signalQuality-mainsSecondThreshold", 0.375},
                                                       {"signalQuality-rangeLimit", 320},
                                                       {"signalQuality-version", 2},
                                                       {"signalQuality-spare", 7}};
    for (const auto& [name, value] : defaults) {
        ASSERT_NE(h.stored(name), nullptr) << name;
        EXPECT_EQ(h.stored(name)->toDouble(), value) << name;
    }
    h.profile().set(parameterKey("signalQuality-flatThreshold"), new ZuvVariant(5.0f));
    d->init();
    EXPECT_EQ(h.stored("signalQuality-flatThreshold")->toDouble(), 18.0);
}

TEST_F(SignalQualityDetectionTest, LevelsOfDriftMainsAndCodes) {
    // A range equal to a threshold reaches it: 20, 30, 45 ... with factor 1.
    EXPECT_EQ(SignalQualityDetection::driftLevel(19.999, 20), 0);
    EXPECT_EQ(SignalQualityDetection::driftLevel(20.0, 20), 1);
    EXPECT_EQ(SignalQualityDetection::driftLevel(29.999, 20), 1);
    EXPECT_EQ(SignalQualityDetection::driftLevel(30.0, 20), 2);
    EXPECT_EQ(SignalQualityDetection::driftLevel(1e12, 20), 10);
    // A power equal to a doubling does not pass it.
    EXPECT_EQ(SignalQualityDetection::mainsLevel(1.7, 1.7), 0);
    EXPECT_EQ(SignalQualityDetection::mainsLevel(1.8, 1.7), 1);
    EXPECT_EQ(SignalQualityDetection::mainsLevel(6.9, 1.7), 3);
    EXPECT_EQ(SignalQualityDetection::mainsLevel(1e12, 1.7), 10);
    const std::pair<int, int> codeLevels[] = {{0, 4},  {1, 0},  {10, 4}, {11, 4}, {12, 3}, {13, 3},
                                              {14, 2}, {16, 2}, {17, 1}, {20, 1}, {21, 1}};
    for (const auto& [code, level] : codeLevels)
        EXPECT_EQ(SignalQualityDetection::levelOfCode(code), level) << "code " << code;
}

TEST_F(SignalQualityDetectionTest, AnotherRateLogsOneErrorAndWritesNothing) {
    const std::vector<int> channels = {FP1, AF3, F7, F3, FC5, T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, FP2};
    ZuvTest::RecordingEngine engine;
    auto detection = std::make_unique<SignalQualityDetection>(ZuvTest::hardwareOn(0));
    detection->setEngine(&engine);
    UserSession session(std::make_unique<HashTableProfile>(), 7, 3, std::move(detection), 256, channels, "");
    const std::string log = ZuvTest::logged([&] {
        for (int b = 0; b < 64; ++b) {
            Matrix<double> block =
                ZuvTest::makeBlock(16, 4, [](unsigned r, unsigned c) { return 7000.0 + r * c; });
            session.process(block);
        }
    });
    EXPECT_EQ(ZuvTest::count(log, "is not supported"), 1) << log;
    EXPECT_EQ(session.state()->headsetOn, 0);
    EXPECT_EQ(session.state()->signalQualityLen, 0);
}

} // namespace
