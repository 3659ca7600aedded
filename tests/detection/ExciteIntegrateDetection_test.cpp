#include "MoodraTestSupport.h"
#include "detection/ExciteIntegrateDetection.h"
#include "detection/ExciteScalingFile.h"
#include "model/ProfileManager.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

const std::vector<int> EXCITEMENT_CHANNELS = {AF3, F7, T7, O1, O2, T8, F8, AF4};
const char* const SCALING_KEY_NAME = "excitement-exciteScalingExpParam";

class ExcitementTest : public ::testing::Test {
protected:
    ExciteIntegrateDetection& start(const Synthetic::SampleBlocks& data, int board = 3,
                                    std::unique_ptr<HashTableProfile> profile = nullptr) {
        auto* chain =
            harness.start(afterQuality(std::make_unique<ExciteIntegrateDetection>(hardwareOn(board))),
                          data.channels, data.deviceInfo, std::move(profile));
        return chain->member<ExciteIntegrateDetection>(1);
    }
    std::string file(const char* name) const { return dir.file(name); }
    bool exists(const char* name) const { return std::filesystem::exists(dir.path() / name); }

    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
};

struct Scores {
    double end;
    int status;
    double shortTerm, longTerm;
};

std::vector<Scores> scoresOf(const Synthetic::Plan& plan) {
    DetectionHarness h;
    const Synthetic::SampleBlocks data = blocksOf(plan);
    auto* chain =
        h.start(afterQuality(std::make_unique<ExciteIntegrateDetection>(hardwareOn(3))), data.channels);
    auto& excitement = chain->member<ExciteIntegrateDetection>(1);
    std::vector<Scores> out;
    feedSegments(h, data, [&](const SegmentState& s) {
        out.push_back({s.end, excitement.lastStatus(), s.state.instScaledSwp, s.state.longTermScaledSwp});
    });
    return out;
}

// The first segment end at or after from where the stimulus run exceeds the
// control run by at least margin in the chosen score; infinity for none.
template <typename Pick>
double firstAbove(const std::vector<Scores>& run, const std::vector<Scores>& control, double from,
                  double margin, Pick pick) {
    for (size_t i = 0; i < run.size(); ++i)
        if (run[i].end >= from && pick(run[i]) - pick(control[i]) >= margin)
            return run[i].end;
    return INFINITY;
}

template <typename Pick>
double meanDifference(const std::vector<Scores>& run, const std::vector<Scores>& control, double from,
                      double to, Pick pick) {
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < run.size(); ++i)
        if (run[i].end >= from && run[i].end < to) {
            sum += pick(run[i]) - pick(control[i]);
            ++n;
        }
    return sum / n;
}

} // namespace

TEST_F(ExcitementTest, ShortTermFollowsFastActivityWithinSecondsAndLongTermLessAndLater) {
    // Beta activity (13-30 Hz) on the eight channels from 150 to 180 s,
    // against the same recording without it.
    const Synthetic::Plan quiet = quietPlan(230);
    Synthetic::Plan stimulus = quiet;
    stimulus.bandRises.push_back({150, 30, 13, 30, 8, EXCITEMENT_CHANNELS});
    const std::vector<Scores> control = scoresOf(quiet);
    const std::vector<Scores> run = scoresOf(stimulus);
    ASSERT_EQ(run.size(), control.size());
    auto shortTerm = [](const Scores& s) { return s.shortTerm; };
    auto longTerm = [](const Scores& s) { return s.longTerm; };
    for (const Scores& s : run) {
        ASSERT_EQ(s.status, EXCITEMENT_ACTIVE) << s.end;
        ASSERT_TRUE(s.shortTerm >= 0 && s.shortTerm <= 1 && s.longTerm >= 0 && s.longTerm <= 1) << s.end;
    }
    EXPECT_EQ(meanDifference(run, control, 0, 150, shortTerm), 0.0);

    const double shortRise = firstAbove(run, control, 150, 0.2, shortTerm);
    const double longRise = firstAbove(run, control, 150, 0.2, longTerm);
    EXPECT_LE(shortRise, 153.0);
    EXPECT_GE(longRise, shortRise + 3.0);
    EXPECT_GT(meanDifference(run, control, 155, 180, shortTerm), 0.35);
    EXPECT_LT(meanDifference(run, control, 150, 165, longTerm),
              meanDifference(run, control, 150, 165, shortTerm));
    // Ten seconds after the stimulus the short-term score is back down, the
    // long-term one still up.
    EXPECT_LT(meanDifference(run, control, 190, 200, shortTerm), 0.1);
    EXPECT_GT(meanDifference(run, control, 190, 200, longTerm), 0.15);
}

TEST_F(ExcitementTest, ScalingFileIsTakenWithTheDefaultsOnlyAndTheMessageNamesIt) {
    writeFile(file(EXCITE_SCALING_FILE), "0.8\n");
    const Synthetic::SampleBlocks data = blocksOf(quietPlan(1));
    ExciteIntegrateDetection& excitement = start(data);
    EXPECT_FLOAT_EQ(harness.stored(SCALING_KEY_NAME)->toFloat(), 0.8f);
    EXPECT_EQ(
        readFile(file(EXCITE_SCALING_MESSAGE_FILE)),
        "exciteScalingExpParam is overwritten to 0.800000. Remember to create a new profile to make sure of "
        "the new value\n");

    // The profile now holds version 1.4: the next init reads nothing.
    writeFile(file(EXCITE_SCALING_FILE), "0.3\n");
    std::filesystem::remove(file(EXCITE_SCALING_MESSAGE_FILE));
    excitement.stop();
    EXPECT_EQ(excitement.init(), 0);
    EXPECT_FLOAT_EQ(harness.stored(SCALING_KEY_NAME)->toFloat(), 0.8f);
    EXPECT_FALSE(exists(EXCITE_SCALING_MESSAGE_FILE));

    // A reset writes the defaults again and so reads the file again.
    EXPECT_EQ(excitement.parameterSanityCheck(excitement.resetKey(), ZuvVariant(1.0f)), CHECK_HANDLED);
    EXPECT_FLOAT_EQ(harness.stored(SCALING_KEY_NAME)->toFloat(), 0.3f);
    EXPECT_NE(readFile(file(EXCITE_SCALING_MESSAGE_FILE)).find("to 0.300000."), std::string::npos);
}

TEST_F(ExcitementTest, ScalingFileCasesAndTheMessageWording) {
    struct Case {
        const char* content; // null: no file
        int board;
        double value;
        const char* message; // null: no message file
    };
    const Case cases[] = {
        {nullptr, 3, 0.5, nullptr},
        {"no number here", 3, 0.5, "exciteScalingExpParam is overwritten to 0.500000."},
        {"  +2.25 and more", 3, 2.25, "exciteScalingExpParam is overwritten to 2.250000."},
        {"20", 3, 0.5, "exciteScalingExpParam is overwritten to 0.500000."},
        {"1.5", 0, 1.5, "exciteScalingExpParam is over-written to 1.500000."},
        {"1,5", 5, 1.0, "exciteScalingExpParam is overwritten to 1.000000."},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file(EXCITE_SCALING_FILE));
        std::filesystem::remove(file(EXCITE_SCALING_MESSAGE_FILE));
        if (c.content)
            writeFile(file(EXCITE_SCALING_FILE), c.content);
        DetectionHarness h;
        h.start(std::make_unique<ExciteIntegrateDetection>(hardwareOn(c.board)),
                blocksOf(quietPlan(1)).channels);
        EXPECT_DOUBLE_EQ(h.stored(SCALING_KEY_NAME)->toDouble(), c.value)
            << (c.content ? c.content : "no file");
        if (c.message)
            EXPECT_EQ(readFile(file(EXCITE_SCALING_MESSAGE_FILE)).rfind(c.message, 0), 0u) << c.content;
        else
            EXPECT_FALSE(exists(EXCITE_SCALING_MESSAGE_FILE));
    }
}

TEST_F(ExcitementTest, UnsafeOrOversizedFilesAreNotUsed) {
    // A symbolic link as the value file counts as no file.
    const std::string elsewhere = file("elsewhere.cfg");
    writeFile(elsewhere, "3");
    std::filesystem::create_symlink(elsewhere, file(EXCITE_SCALING_FILE));
    {
        DetectionHarness h;
        h.start(std::make_unique<ExciteIntegrateDetection>(hardwareOn(3)), blocksOf(quietPlan(1)).channels);
        EXPECT_EQ(h.stored(SCALING_KEY_NAME)->toDouble(), 0.5);
        EXPECT_FALSE(exists(EXCITE_SCALING_MESSAGE_FILE));
    }
    // So does one beyond 4 KiB.
    std::filesystem::remove(file(EXCITE_SCALING_FILE));
    writeFile(file(EXCITE_SCALING_FILE), "3" + std::string(EXCITE_SCALING_MAX_BYTES, ' '));
    {
        DetectionHarness h;
        h.start(std::make_unique<ExciteIntegrateDetection>(hardwareOn(3)), blocksOf(quietPlan(1)).channels);
        EXPECT_EQ(h.stored(SCALING_KEY_NAME)->toDouble(), 0.5);
        EXPECT_FALSE(exists(EXCITE_SCALING_MESSAGE_FILE));
    }
    // The message is not written through a link, nor into a folder; the value
    // is still taken.
    writeFile(file(EXCITE_SCALING_FILE), "3");
    const std::string target = file("target.txt");
    writeFile(target, "untouched");
    std::filesystem::create_symlink(target, file(EXCITE_SCALING_MESSAGE_FILE));
    for (int attempt = 0; attempt < 2; ++attempt) {
        DetectionHarness h;
        std::string log = logged([&] {
            h.start(std::make_unique<ExciteIntegrateDetection>(hardwareOn(3)),
                    blocksOf(quietPlan(1)).channels);
        });
        EXPECT_EQ(h.stored(SCALING_KEY_NAME)->toDouble(), 3.0);
        EXPECT_EQ(count(log, "exciteScalingExpParam_over-written.txt is not written"), 1) << log;
        std::filesystem::remove(file(EXCITE_SCALING_MESSAGE_FILE));
        std::filesystem::create_directory(file(EXCITE_SCALING_MESSAGE_FILE));
    }
    EXPECT_EQ(readFile(target), "untouched");
}

TEST_F(ExcitementTest, ScoreFieldsChangeOnlyWithTheScoresAndTheActiveFlagEverySegment) {
    Synthetic::Plan plan = quietPlan(12);
    // From 6 s on the first channel has no signal: the core holds its scores.
    plan.channelOverrides.push_back({6, 100, AF3, Synthetic::ChannelFault::Flat, -1, 10});
    const Synthetic::SampleBlocks data = blocksOf(plan);
    ExciteIntegrateDetection& excitement = start(data);
    feedSegments(harness, data, [&](const SegmentState& s) {
        ZuvState& live = harness.state();
        if (s.end < 6) {
            EXPECT_EQ(s.state.isExcitementActive, 1) << s.end;
            EXPECT_EQ(s.state.band1Swp, 0.25f);
            EXPECT_EQ(s.state.band2Swp, 0.75f);
        } else if (s.end > 6.5) {
            EXPECT_EQ(excitement.lastStatus(), EXCITEMENT_NO_SIGNAL) << s.end;
            EXPECT_EQ(s.state.isExcitementActive, 0) << s.end;
            // Unchanged scores leave the fields as they are.
            EXPECT_EQ(s.state.instScaledSwp, -1.0f) << s.end;
        }
        EXPECT_EQ(s.state.instSwp, 0.0f);
        EXPECT_EQ(s.state.longTermSwp, 0.0f);
        for (const float gradient : {s.state.instGrad, s.state.instScaledGrad, s.state.longTermGrad,
                                     s.state.longTermScaledGrad, s.state.band1Grad, s.state.band2Grad})
            EXPECT_EQ(gradient, 0.0f);
        live.instScaledSwp = -1.0f; // shows whether the next segment writes it
    });
}

TEST_F(ExcitementTest, StatusFollowsContactSignalAndArtefacts) {
    struct Case {
        const char* what;
        Synthetic::ChannelOverride fault;
        Synthetic::Event event;
        int status;
    };
    const Synthetic::Event none{Synthetic::EventKind::LostPackets, 100, 0, 0, -1};
    const Case cases[] = {
        {"railed", {2, 100, O2, Synthetic::ChannelFault::RailedHigh}, none, EXCITEMENT_NO_SIGNAL},
        {"identical", {2, 100, -1, Synthetic::ChannelFault::Copy, F3}, none, EXCITEMENT_ACTIVE},
        {"lost contact", {0, 0}, {Synthetic::EventKind::ContactLoss, 2, 100, 0, O1}, EXCITEMENT_NO_CONTACT},
        {"muscle", {0, 0}, {Synthetic::EventKind::MuscleBurst, 2, 100, 400, -1}, EXCITEMENT_ARTEFACT},
    };
    for (const Case& c : cases) {
        Synthetic::Plan plan = quietPlan(5);
        plan.channelOverrides.push_back(c.fault);
        plan.events.push_back(c.event);
        DetectionHarness h;
        const Synthetic::SampleBlocks data = blocksOf(plan);
        auto* chain =
            h.start(afterQuality(std::make_unique<ExciteIntegrateDetection>(hardwareOn(3))), data.channels);
        auto& excitement = chain->member<ExciteIntegrateDetection>(1);
        feedSegments(h, data, [&](const SegmentState& s) {
            if (s.end < 2) {
                EXPECT_EQ(excitement.lastStatus(), EXCITEMENT_ACTIVE) << c.what << " " << s.end;
            } else if (s.end > 3.5) {
                EXPECT_EQ(excitement.lastStatus(), c.status) << c.what << " " << s.end;
                EXPECT_EQ(s.state.isExcitementActive, c.status == EXCITEMENT_ACTIVE ? 1 : 0) << c.what;
            }
        });
    }
}

TEST_F(ExcitementTest, TheBaselineSurvivesStopInitAndAProfileSaveAndLoad) {
    const Synthetic::SampleBlocks data = blocksOf(quietPlan(60));
    ExciteIntegrateDetection& excitement = start(data);
    feedSegments(harness, data);
    const std::vector<const DetectionParameter*> keys = ExciteIntegrateDetection::baselineParameters();
    const ZuvVariant::Type types[] = {
        ZuvVariant::Type::Float, ZuvVariant::Type::Float, ZuvVariant::Type::Int,
        ZuvVariant::Type::Float, ZuvVariant::Type::Float, ZuvVariant::Type::Float,
        ZuvVariant::Type::Float, ZuvVariant::Type::Int,   ZuvVariant::Type::Int};
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_NE(harness.profile().get(keys[i]->key()), nullptr) << keys[i]->name();
        EXPECT_EQ(harness.profile().get(keys[i]->key())->type(), types[i]) << keys[i]->name();
    }
    const float mean = excitement.core()->baselineMean();
    const float variance = excitement.core()->baselineVariance();
    EXPECT_GT(excitement.core()->baselineCount(), 1000); // learned from a minute of data
    EXPECT_NE(mean, 4.5f);
    EXPECT_FLOAT_EQ(harness.stored("excitement-param09")->toFloat(), mean);

    excitement.stop();
    EXPECT_EQ(excitement.core(), nullptr);
    ASSERT_EQ(excitement.init(), 0);
    EXPECT_FLOAT_EQ(excitement.core()->baselineMean(), mean);
    EXPECT_FLOAT_EQ(excitement.core()->baselineVariance(), variance);

    BoostProfileManager manager;
    std::string bytes;
    ASSERT_EQ(manager.profileToStr(&harness.profile(), bytes), 0);
    HashTableProfile* loaded = nullptr;
    ASSERT_EQ(manager.createProfileFromStr(bytes, &loaded), 0);
    DetectionHarness other;
    auto* chain = other.start(afterQuality(std::make_unique<ExciteIntegrateDetection>(hardwareOn(3))),
                              data.channels, data.deviceInfo, std::unique_ptr<HashTableProfile>(loaded));
    const Algo_Excitement* core = chain->member<ExciteIntegrateDetection>(1).core();
    EXPECT_FLOAT_EQ(core->baselineMean(), mean);
    EXPECT_FLOAT_EQ(core->baselineVariance(), variance);
}

TEST_F(ExcitementTest, StoredBaselineValuesAreCheckedBeforeUse) {
    struct Case {
        const char* name;
        ZuvVariant value;
    };
    const Case cases[] = {{"excitement-param10", ZuvVariant(-1.0f)},
                          {"excitement-param10", ZuvVariant(std::nanf(""))},
                          {"excitement-param09", ZuvVariant(std::string("4.5"))},
                          {"excitement-param15", ZuvVariant(0.0f)},
                          {"excitement-param11", ZuvVariant(-5)},
                          {"excitement-param18", ZuvVariant(0)}};
    for (const Case& c : cases) {
        auto profile = std::make_unique<HashTableProfile>();
        ExciteIntegrateDetection(hardwareOn(3)).setDefaultParameters(profile.get());
        profile->set(parameterKey(c.name), new ZuvVariant(c.value));
        DetectionHarness h;
        const Synthetic::SampleBlocks data = blocksOf(quietPlan(5));
        ExciteIntegrateDetection* excitement = nullptr;
        const std::string log = logged([&] {
            auto* chain = h.start(afterQuality(std::make_unique<ExciteIntegrateDetection>(hardwareOn(3))),
                                  data.channels, data.deviceInfo, std::move(profile));
            excitement = &chain->member<ExciteIntegrateDetection>(1);
        });
        EXPECT_EQ(count(log, c.name), 1) << log;
        ASSERT_NE(excitement->core(), nullptr);
        EXPECT_FLOAT_EQ(excitement->core()->baselineMean(), 4.5f) << c.name;
        feedSegments(h, data, [&](const SegmentState& s) {
            EXPECT_TRUE(s.state.instScaledSwp >= 0 && s.state.instScaledSwp <= 1) << c.name;
        });
    }
}
