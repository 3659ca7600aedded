#include "detection/facior/BlinkWinkG3Detection.h"

#include "detection/facior/BlinkModelParameters.h"
#include "detection/facior/BlinkWinkParameters.h"
#include "detection/facior/FaciorClasses.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticEyes.h"

#include "../DetectionHarness.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;

namespace {

const std::vector<int> EYE_CHANNELS = {AF3, AF4, F7, F8};

// Class scores that make decideEye answer the code at the default settings.
Matrix<double> scoresFor(int code) {
    Matrix<double> p(3, 4);
    const unsigned column = code == EYE_BLINK        ? 0
                            : code == EYE_LEFT_WINK  ? 1
                            : code == EYE_RIGHT_WINK ? 2
                                                     : 3;
    p(0, column) = 8.0;
    for (unsigned c = 0; c < 4; ++c)
        p(1, c) = 10.0;
    return p;
}

// The classification step replaced by a script of eye codes (the last one repeats).
class ScriptedClassifier : public BlinkClassifier {
public:
    explicit ScriptedClassifier(std::vector<int> codes) : m_codes(std::move(codes)) {}
    void classify(const Matrix<double>&, ZuvProfile*, Matrix<double>& p) override {
        p = scoresFor(m_codes[std::min(m_next++, m_codes.size() - 1)]);
    }

private:
    std::vector<int> m_codes;
    size_t m_next = 0;
};

// Which code the state record shows.
int shownCode(const ZuvState& s) {
    return ZS_FaciorIsBlink(&s)       ? EYE_BLINK
           : ZS_FaciorIsLeftWink(&s)  ? EYE_LEFT_WINK
           : ZS_FaciorIsRightWink(&s) ? EYE_RIGHT_WINK
                                      : EYES_OPEN;
}

class BlinkWinkTest : public ::testing::Test {
protected:
    blinkWinkG3Detection* start(const std::vector<int>& channels = EYE_CHANNELS) {
        detection = harness.start(std::make_unique<blinkWinkG3Detection>(), channels);
        return detection;
    }

    // A started detection whose classification follows the script, with no settling.
    void startScripted(std::vector<int> codes) {
        startWith(std::make_unique<ScriptedClassifier>(std::move(codes)));
    }
    // The same, the script's scores going through the rule of one report per closure.
    void startScriptedOnce(std::vector<int> codes) {
        startWith(
            std::make_unique<OneReportPerClosure>(std::make_unique<ScriptedClassifier>(std::move(codes)),
                                                  BlinkModelParameters().coefficients.featureScale));
    }

    // One epoch of a steady level, AF3 and AF4 lids microvolts above it.
    void feedEpoch(double lids = 0.0) {
        Matrix<double> epoch(4, 4, std::vector<double>(16, 4200.0).data(), 16);
        for (unsigned i = 0; i < 8; ++i)
            epoch[i] += lids;
        harness.feed(epoch);
    }

    // The codes shown after each of n epochs.
    std::vector<int> run(int n, double lids = 0.0) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            feedEpoch(lids);
            shown.push_back(shownCode(harness.state()));
        }
        return shown;
    }

    double closedTime() { return harness.stored("blinkWinkG3-closedTime")->toDouble(); }

    void startWith(std::unique_ptr<BlinkClassifier> classifier) {
        start();
        harness.profile().set(blinkWinkParameters().modelParam[9].key(), new ZuvVariant(0.0));
        detection->setModel(std::make_unique<BlinkModel>(std::move(classifier)));
    }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
    blinkWinkG3Detection* detection = nullptr;
};

} // namespace

TEST_F(BlinkWinkTest, InitWritesTheDefaultTableWhenTheVersionIsNotOnePointTwo) {
    start();
    ASSERT_NE(detection->model(), nullptr);
    const BlinkWinkParameters& t = blinkWinkParameters();
    ASSERT_EQ(t.all().size(), 19u);
    for (const DetectionParameter* p : t.all()) {
        const ZuvVariant* v = harness.profile().get(p->key());
        ASSERT_NE(v, nullptr) << p->name();
        EXPECT_EQ(v->type(), ZuvVariant::Type::Double) << p->name();
        EXPECT_EQ(v->toDouble(), p->defaultValue()) << p->name();
    }
    EXPECT_EQ(harness.stored("blinkWinkG3-version")->toDouble(), 1.2000000476837158);
    EXPECT_EQ(harness.stored("blinkWinkG3-modelParam_9")->toDouble(), -0.5);
    EXPECT_EQ(harness.stored("blinkWinkG3-resetDetection"), nullptr);

    // A version of 1.2 (as a float) keeps the stored values; another rewrites them.
    harness.profile().set(t.blinkSensitivity.key(), new ZuvVariant(700.0));
    harness.profile().set(t.version.key(), new ZuvVariant(1.2f));
    detection->stop();
    EXPECT_EQ(detection->model(), nullptr);
    ASSERT_EQ(detection->init(), 0);
    EXPECT_EQ(harness.stored("blinkWinkG3-blink_sensitivity")->toDouble(), 700.0);
    harness.profile().set(t.version.key(), new ZuvVariant(1.1));
    ASSERT_EQ(detection->init(), 0);
    EXPECT_EQ(harness.stored("blinkWinkG3-blink_sensitivity")->toDouble(), 500.0);
}

TEST_F(BlinkWinkTest, AHeldBlinkOpensInTheSixthEpochAndAsksTheEyeToRecentre) {
    startScripted({EYE_BLINK});
    const std::vector<int> shown = run(13);
    const std::vector<int> expected = {121, 121, 121, 121, 121, 0, 121, 121, 121, 121, 121, 0, 121};
    EXPECT_EQ(shown, expected);
    const ZuvVariant* reset = harness.stored("he-resetFromBlink");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->type(), ZuvVariant::Type::Int);
    EXPECT_EQ(reset->toInt(), 1);
    EXPECT_EQ(closedTime(), 0.03125);
    // The horizontal-eye detection clears the request; the next blink asks again.
    harness.profile().set(parameterKey("he-resetFromBlink"), new ZuvVariant(0));
    run(1);
    EXPECT_EQ(harness.stored("he-resetFromBlink")->toInt(), 1);
}

TEST_F(BlinkWinkTest, AClosedTimeEqualToTheHoldKeepsTheEyesClosed) {
    startScripted({EYE_BLINK});
    run(4);
    EXPECT_EQ(closedTime(), 0.125); // equal to the hold, still a blink next epoch
    EXPECT_EQ(run(1), std::vector<int>{121});
    EXPECT_EQ(closedTime(), 0.15625);
    EXPECT_EQ(run(1), std::vector<int>{0});
    EXPECT_EQ(closedTime(), 0.0);
}

TEST_F(BlinkWinkTest, AHeldWinkOpensInTheTwelfthEpoch) {
    for (const int code : {EYE_LEFT_WINK, EYE_RIGHT_WINK}) {
        startScripted({code});
        std::vector<int> expected(11, code);
        expected.push_back(0);
        expected.push_back(code);
        EXPECT_EQ(run(13), expected) << code;
        EXPECT_EQ(harness.stored("he-resetFromBlink"), nullptr) << "a wink does not recentre the eye";
    }
}

TEST_F(BlinkWinkTest, ShortBlinksAddUpUntilOneIsCut) {
    startScripted({121, 121, 0, 0, 121, 121, 121, 121, 121});
    const std::vector<int> expected = {121, 121, 0, 0, 121, 121, 121, 0, 121};
    EXPECT_EQ(run(9), expected);
}

// The classification reports a closure once: after the record stopped
// showing it (the hold cut it, or the decision dipped to open), no eyelid
// class scores until the decision is open with the lids back.
TEST_F(BlinkWinkTest, AClosureShowsOnceUntilTheClassificationSeesTheLidsBack) {
    struct Case {
        const char* what;
        std::vector<int> script;
        double lids; // microvolts on AF3 and AF4 from the fourth epoch on
        std::vector<int> expected;
    };
    const auto repeat = [](std::initializer_list<std::pair<int, int>> runs) {
        std::vector<int> codes;
        for (const auto& [code, n] : runs)
            codes.insert(codes.end(), static_cast<size_t>(n), code);
        return codes;
    };
    const Case cases[] = {
        {"a held blink stays open after its cut until the decision is open",
         repeat({{121, 12}, {0, 1}, {121, 2}}), 0, repeat({{121, 5}, {0, 8}, {121, 2}})},
        {"a held left wink", repeat({{101, 14}}), 0, repeat({{101, 11}, {0, 3}})},
        {"a held right wink", repeat({{111, 14}}), 0, repeat({{111, 11}, {0, 3}})},
        {"short blinks add up and the one cut shows once",
         {121, 121, 0, 0, 121, 121, 121, 121, 121, 121},
         0,
         {121, 121, 0, 0, 121, 121, 121, 0, 0, 0}},
        {"a blink cut at its first epoch shows from its next", repeat({{121, 5}, {0, 1}, {121, 3}}), 0,
         repeat({{121, 5}, {0, 2}, {121, 2}})},
        {"a dip to open with the lids back parts two closures",
         {0, 0, 0, 121, 121, 0, 121, 121, 0},
         0,
         {0, 0, 0, 121, 121, 0, 121, 121, 0}},
        {"a dip to open with the lids up is the same closure",
         {0, 0, 0, 121, 121, 0, 121, 121, 0},
         300,
         {0, 0, 0, 121, 121, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startScriptedOnce(c.script);
        std::vector<int> shown = run(3);
        const std::vector<int> rest = run(static_cast<int>(c.script.size()) - 3, c.lids);
        shown.insert(shown.end(), rest.begin(), rest.end());
        EXPECT_EQ(shown, c.expected);
    }
}

TEST_F(BlinkWinkTest, EpochsWithoutAnalysisChangeNothing) {
    startScripted({EYE_BLINK});
    run(2);
    ZuvState& s = harness.state();
    s.eyeLocX = 1.0f;
    const double closed = closedTime();
    // Index -1: a block too short for an epoch.
    harness.feed(Matrix<double>(4, 2, std::vector<double>(8, 4200.0).data(), 8));
    EXPECT_EQ(s.eyeLocX, 1.0f);
    EXPECT_EQ(shownCode(s), EYE_BLINK);
    EXPECT_EQ(closedTime(), closed);
    // Index -2: disabled by optimization.
    OptimizationParam_s optimization;
    optimization.faciorVitalBits = FACIOR_SMILE;
    detection->applyOptimization(optimization);
    EXPECT_FALSE(detection->isEnabled());
    run(3);
    EXPECT_EQ(s.eyeLocX, 1.0f);
    EXPECT_EQ(closedTime(), closed);
}

TEST_F(BlinkWinkTest, WithoutAHorizontalEyeDetectionEveryAnalysedEpochCentresTheEye) {
    start();
    ZuvState& s = harness.state();
    s.eyeLocX = -1.0f;
    run(20); // the features settle
    EXPECT_EQ(s.eyeLocX, -1.0f);
    run(1);
    EXPECT_EQ(s.eyeLocX, 0.0f);
    EXPECT_EQ(shownCode(s), EYES_OPEN);
}

TEST_F(BlinkWinkTest, ALookStaysUntilTheHorizontalEyeDetectionCanNoLongerHoldIt) {
    // The horizontal-eye detection holds a look for at most its time span;
    // 0.25 s past it nobody does.
    struct Case {
        double span;     // he-time_th, seconds
        int epochsShown; // analysed epochs that leave the look in place
    };
    for (const Case c : {Case{1.0, 40}, Case{0.5, 24}, Case{0.0, 8}}) {
        startScripted({EYES_OPEN});
        harness.profile().set(parameterKey("he-time_th"), new ZuvVariant(c.span));
        ZuvState& s = harness.state();
        s.eyeLocX = 1.0f;
        int shown = 0;
        while (s.eyeLocX == 1.0f && shown <= 100) {
            feedEpoch();
            shown += s.eyeLocX == 1.0f ? 1 : 0;
        }
        EXPECT_EQ(shown, c.epochsShown) << "span " << c.span;
        EXPECT_EQ(s.eyeLocX, 0.0f);
        // A look the other way starts its own count.
        s.eyeLocX = -1.0f;
        EXPECT_EQ(run(c.epochsShown), std::vector<int>(static_cast<size_t>(c.epochsShown), EYES_OPEN));
        EXPECT_EQ(s.eyeLocX, -1.0f) << "span " << c.span;
        run(1);
        EXPECT_EQ(s.eyeLocX, 0.0f) << "span " << c.span;
    }
}

TEST_F(BlinkWinkTest, OptimizationKeepsTheDetectionWhileAnEyelidExpressionIsVital) {
    start();
    OptimizationParam_s o;
    for (const int bit : {FACIOR_BLINK, FACIOR_WINK_LEFT, FACIOR_WINK_RIGHT}) {
        o.faciorVitalBits = FACIOR_NEUTRAL;
        detection->applyOptimization(o);
        EXPECT_FALSE(detection->isEnabled());
        o.faciorVitalBits = static_cast<uint32_t>(bit | FACIOR_SMILE);
        detection->applyOptimization(o);
        EXPECT_TRUE(detection->isEnabled()) << bit;
    }
    o.faciorVitalBits = FACIOR_HORIZONTAL_EYE;
    detection->applyOptimization(o);
    EXPECT_FALSE(detection->isEnabled());
    detection->clearOptimization();
    EXPECT_TRUE(detection->isEnabled());
}

TEST_F(BlinkWinkTest, ParameterChecks) {
    start();
    const BlinkWinkParameters& t = blinkWinkParameters();
    const ZuvVariant value(600.0f);
    EXPECT_EQ(detection->parameterSanityCheck(t.blinkSensitivity.key(), value), CHECK_ACCEPTED);
    EXPECT_EQ(detection->parameterSanityCheck(t.openWeight.key(), value), CHECK_ACCEPTED);

    OptimizationParam_s o;
    o.faciorVitalBits = FACIOR_SMILE;
    detection->applyOptimization(o);
    std::vector<int> answers;
    const std::string log = ZuvTest::logged([&] {
        for (const DetectionParameter* p :
             {&t.blinkSensitivity, &t.leftWinkSensitivity, &t.rightWinkSensitivity})
            answers.push_back(detection->parameterSanityCheck(p->key(), value));
        answers.push_back(detection->parameterSanityCheck(t.resetDetectionKey, value));
        answers.push_back(detection->parameterSanityCheck(t.winkHoldTime.key(), value));
    });
    EXPECT_EQ(answers, (std::vector<int>{0x800, 0x800, 0x800, 0x800, 0}));
    EXPECT_EQ(ZuvTest::count(log,
                             "blinkWinkG3Detection:  parameterSanityCheck failed. Training while detection "
                             "is deactivated due to optimization."),
              4);
}

TEST_F(BlinkWinkTest, TheResetRequestRestoresTheDefaultsAndANewModel) {
    start();
    run(25);
    harness.profile().set(blinkWinkParameters().blinkSensitivity.key(), new ZuvVariant(900.0));
    EXPECT_EQ(detection->parameterSanityCheck(blinkWinkParameters().resetDetectionKey, ZuvVariant(1.0f)),
              CHECK_HANDLED);
    EXPECT_EQ(harness.stored("blinkWinkG3-blink_sensitivity")->toDouble(), 500.0);
    ASSERT_NE(detection->model(), nullptr);
    EXPECT_EQ(detection->model()->features().epochsSeen(), 0u);
    EXPECT_EQ(harness.stored("blinkWinkG3-resetDetection"), nullptr);

    // Without its channels the detection cannot start again: the reset fails.
    DetectionHarness other;
    auto* lacking = other.start(std::make_unique<blinkWinkG3Detection>(), {AF3, F7, F8});
    EXPECT_EQ(lacking->model(), nullptr);
    EXPECT_EQ(lacking->parameterSanityCheck(blinkWinkParameters().resetDetectionKey, ZuvVariant(1.0f)),
              CHECK_RESET_FAILED);
}

TEST_F(BlinkWinkTest, ACloneIsANewDetectionOfTheSameChannels) {
    start();
    std::unique_ptr<Detection> clone(detection->clone());
    auto* typed = dynamic_cast<blinkWinkG3Detection*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->requestedChannels(), EYE_CHANNELS);
    EXPECT_EQ(typed->model(), nullptr);
    EXPECT_EQ(typed->segmentLength(), 0.03125f);
    EXPECT_EQ(typed->segmentStep(), 0.03125f);
}

// ---------------------------------------------------------------- synthetic streams

namespace {

struct Shown {
    double end; // seconds, the epoch's last sample
    int code;
};

// Runs the detection over the recording as the engine main thread does,
// four samples a block, and keeps what the record shows after each block.
std::vector<Shown> detect(const Synthetic::Plan& plan) {
    const Synthetic::SampleBlocks blocks = Synthetic::sampleBlocks(Synthetic::generate(plan));
    DetectionHarness harness;
    harness.start(std::make_unique<blinkWinkG3Detection>(), blocks.channels, blocks.deviceInfo);
    std::vector<Shown> shown;
    for (const Matrix<double>& block : blocks.blocks) {
        harness.feed(block);
        shown.push_back({ZuvTest::blockEnd(block), shownCode(harness.state())});
    }
    return shown;
}

bool isEyelid(Synthetic::EventKind kind) {
    return kind == Synthetic::EventKind::Blink || kind == Synthetic::EventKind::WinkLeft ||
           kind == Synthetic::EventKind::WinkRight;
}

int codeOf(Synthetic::EventKind kind) {
    return kind == Synthetic::EventKind::Blink      ? EYE_BLINK
           : kind == Synthetic::EventKind::WinkLeft ? EYE_LEFT_WINK
                                                    : EYE_RIGHT_WINK;
}

// The codes shown in [from, to).
std::vector<int> codesBetween(const std::vector<Shown>& shown, double from, double to) {
    std::vector<int> codes;
    for (const Shown& s : shown)
        if (s.end >= from && s.end < to)
            codes.push_back(s.code);
    return codes;
}

// How often the code starts to show in [from, to).
int onsetsBetween(const std::vector<Shown>& shown, int code, double from, double to) {
    int onsets = 0, before = EYES_OPEN;
    for (const Shown& s : shown) {
        if (s.end >= from && s.end < to && s.code == code && before != code)
            ++onsets;
        before = s.code;
    }
    return onsets;
}

// Within this of an eyelid event's onset its code must show.
constexpr double REPORT_WITHIN = 0.25;
// An eyelid event may still show for the filter's delay after it ends.
constexpr double AFTER_EYELID = 0.3;

} // namespace

class BlinkWinkStreams : public ::testing::TestWithParam<Synthetic::EyeBackground> {
protected:
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
};

TEST_P(BlinkWinkStreams, EveryBlinkAndWinkIsReportedOnceAsItself) {
    const Synthetic::Plan plan = Synthetic::eyelidPlan(150, 5150, GetParam());
    const std::vector<Shown> shown = detect(plan);
    int events = 0, reported = 0, confused = 0, repeated = 0;
    std::map<int, std::pair<int, int>> byCode; // code: events, reported as themselves
    double latency = 0;
    for (const Synthetic::Event& ev : plan.events) {
        ++events;
        const int code = codeOf(ev.kind);
        ++byCode[code].first;
        const std::vector<int> onset = codesBetween(shown, ev.start, ev.start + REPORT_WITHIN);
        const auto first = std::find(onset.begin(), onset.end(), code);
        EXPECT_NE(first, onset.end()) << "event at " << ev.start << " not reported as " << code;
        if (first != onset.end()) {
            ++reported;
            ++byCode[code].second;
            latency += static_cast<double>(first - onset.begin() + 1);
        }
        // Once: a blink or wink told twice is counted twice.
        const int onsets = onsetsBetween(shown, code, ev.start, ev.start + ev.duration + AFTER_EYELID);
        EXPECT_LE(onsets, 1) << "event at " << ev.start << " (" << code << ") starts to show " << onsets
                             << " times";
        repeated += onsets > 1 ? 1 : 0;
        for (const int other : codesBetween(shown, ev.start, ev.start + ev.duration + AFTER_EYELID))
            if (other != code && other != EYES_OPEN) {
                ++confused;
                ADD_FAILURE() << "event at " << ev.start << " (" << code << ") also shown as " << other;
                break;
            }
    }
    // Nothing closes the eyes between the events.
    int outside = 0, falseReports = 0;
    for (const Shown& s : shown) {
        const bool near =
            std::any_of(plan.events.begin(), plan.events.end(), [&](const Synthetic::Event& ev) {
                return s.end >= ev.start && s.end < ev.start + ev.duration + AFTER_EYELID;
            });
        if (!near) {
            ++outside;
            falseReports += s.code != EYES_OPEN ? 1 : 0;
        }
    }
    EXPECT_EQ(falseReports, 0);
    std::printf(
        "blinks %d/%d, left winks %d/%d, right winks %d/%d reported as themselves within %.2f s (mean %.1f "
        "epochs after onset), also shown as another code %d, shown more than once %d; epochs between events "
        "%d, closed among them %d\n",
        byCode[EYE_BLINK].second, byCode[EYE_BLINK].first, byCode[EYE_LEFT_WINK].second,
        byCode[EYE_LEFT_WINK].first, byCode[EYE_RIGHT_WINK].second, byCode[EYE_RIGHT_WINK].first,
        REPORT_WITHIN, reported ? latency / reported : 0.0, confused, repeated, outside, falseReports);
    EXPECT_GT(events, 50);
}

TEST_P(BlinkWinkStreams, LooksExpressionsAndBackgroundCloseNoEye) {
    for (const Synthetic::Plan& plan : {Synthetic::eyeDistractorPlan(150, 6150, GetParam()),
                                        Synthetic::eyeBackgroundPlan(60, 7150, GetParam())}) {
        const std::vector<Shown> shown = detect(plan);
        int closed = 0;
        for (const Shown& s : shown)
            if (s.code != EYES_OPEN) {
                ++closed;
                ADD_FAILURE() << "eyes shown closed (" << s.code << ") at " << s.end;
            }
        std::printf("%zu events, %zu epochs, closed eyes shown in %d\n", plan.events.size(), shown.size(),
                    closed);
    }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, BlinkWinkStreams,
                         ::testing::Values(Synthetic::EyeBackground::Facial,
                                           Synthetic::EyeBackground::Resting),
                         [](const auto& info) {
                             return info.param == Synthetic::EyeBackground::Facial ? "Facial" : "Resting";
                         });
