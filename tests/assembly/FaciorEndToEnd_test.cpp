// Facial expressions end to end: a synthetic Facior session played through
// the engine as ZE_EngineConnect assembles it for the build's board 3 (the
// blink/wink, trained Facior and horizontal-eye detections in its chain),
// paced by a manual clock. Neutral and smile are trained through the
// parameter requests of the ZE_Facior functions at the training stretches,
// the trained signature is tried on a smile, and the user goes back to the
// universal signature for the blinks, winks, looks and expression bursts
// that follow, and a clean stretch.

#include "detection/facior/FaciorClasses.h"
#include "support/PacedEngine.h"
#include "support/TempDir.h"
#include "tools/SyntheticEyes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Zuvion;
using Synthetic::Event;
using Synthetic::EventKind;

namespace {

// An eyelid or look must show within this of its event's onset.
constexpr double SHOWN_WITHIN = 0.5;
// A 0.5-s epoch of the trained detection lies wholly inside a stretch when
// its end is this far into it.
constexpr double EPOCH = 0.5;
// The user is still there at the end of the play.
constexpr double PLAY_END = 89.5;

// The first time in [from, to] at which a state event passes the test; -1
// when none does.
template <typename Test>
double firstShown(const std::vector<ZuvState>& states, double from, double to, Test test) {
    for (const ZuvState& s : states)
        if (s.timeFromStart >= from && s.timeFromStart <= to && test(s))
            return s.timeFromStart;
    return -1;
}

// Of the steps whose 0.5-s epoch lies wholly inside [from, to]: the share
// whose state passes the test.
template <typename Test>
double shareOfSteps(const std::vector<ZuvTest::PacedEngine::Step>& steps, double from, double to, Test test) {
    int inside = 0, hits = 0;
    for (const auto& step : steps)
        if (step.time - EPOCH >= from && step.time <= to) {
            ++inside;
            hits += test(step.state) ? 1 : 0;
        }
    return inside ? static_cast<double>(hits) / inside : 0.0;
}

bool lowerFace(const ZuvState& s, int code) {
    return s.lowerFaceType == code && s.lowerFacePower > 0.0f;
}

TEST(FaciorEndToEnd, TrainingEyelidsLooksAndExpressionsReachTheStateRecords) {
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    const Synthetic::FaciorSession session = Synthetic::faciorSessionPlan();
    const std::string file = dir.file("facior.csv");
    Synthetic::writeRecording(Synthetic::generate(session.plan), file);

    ZuvTest::PacedEngine engine(file);
    const std::vector<int> trained = {ZE_FACIOR_TRAINING_STARTED, ZE_FACIOR_TRAINING_SUCCEEDED,
                                      ZE_FACIOR_TRAINING_COMPLETED};
    engine.playTo(session.neutralStart);
    EXPECT_EQ(engine.train("ntfacior", "trainingExpression", FACIOR_NEUTRAL), trained) << "neutral";
    engine.playTo(session.smileStart);
    EXPECT_EQ(engine.train("ntfacior", "trainingExpression", FACIOR_SMILE), trained) << "smile";
    EXPECT_EQ(engine.get("ntfacior", "useUniversalSig"), 0) << "the trained signature is in use";

    // The smile after the training, with the trained signature.
    const Event& trainedSmile = session.plan.events[1];
    ASSERT_EQ(trainedSmile.expression, FACIOR_SMILE);
    engine.playTo(trainedSmile.start + trainedSmile.duration + 1.0);
    const double trainedSmiles =
        shareOfSteps(engine.steps, trainedSmile.start, trainedSmile.start + trainedSmile.duration,
                     [](const ZuvState& s) { return lowerFace(s, FACIOR_SMILE); });
    EXPECT_GT(trainedSmiles, 0.75);
    const double trainedNeutral =
        shareOfSteps(engine.steps, session.smileStart + session.TRAINING_STRETCH, trainedSmile.start,
                     [](const ZuvState& s) { return s.lowerFaceType == FACIOR_NEUTRAL; });
    EXPECT_GT(trainedNeutral, 0.75);

    // Back to the universal signature, as the Facior panel does.
    EXPECT_EQ(engine.set("ntfacior", "useUniversalSig", 1), 0);
    engine.playTo(PLAY_END);

    const std::vector<ZuvState>& states = engine.states;
    int blinks = 0, blinksShown = 0, winks = 0, winksShown = 0, looks = 0, looksShown = 0;
    double delays = 0;
    std::printf("universal signature:");
    for (size_t i = 2; i < session.plan.events.size(); ++i) {
        const Event& ev = session.plan.events[i];
        const double within = ev.start + SHOWN_WITHIN;
        double shown = -1;
        switch (ev.kind) {
        case EventKind::Blink:
            ++blinks;
            shown =
                firstShown(states, ev.start, within, [](const ZuvState& s) { return ZS_FaciorIsBlink(&s); });
            blinksShown += shown >= 0 ? 1 : 0;
            break;
        case EventKind::WinkLeft:
        case EventKind::WinkRight: {
            ++winks;
            const bool left = ev.kind == EventKind::WinkLeft;
            shown = firstShown(states, ev.start, within, [&](const ZuvState& s) {
                return left ? ZS_FaciorIsLeftWink(&s) : ZS_FaciorIsRightWink(&s);
            });
            winksShown += shown >= 0 ? 1 : 0;
            EXPECT_LT(firstShown(states, ev.start, ev.start + ev.duration + SHOWN_WITHIN,
                                 [&](const ZuvState& s) {
                                     return left ? ZS_FaciorIsRightWink(&s) : ZS_FaciorIsLeftWink(&s);
                                 }),
                      0)
                << "the wink at " << ev.start << " shown on the other side";
            break;
        }
        case EventKind::LookLeft:
        case EventKind::LookRight: {
            ++looks;
            const bool left = ev.kind == EventKind::LookLeft;
            shown = firstShown(states, ev.start, within, [&](const ZuvState& s) {
                return left ? ZS_FaciorIsLookingLeft(&s) : ZS_FaciorIsLookingRight(&s);
            });
            looksShown += shown >= 0 ? 1 : 0;
            break;
        }
        case EventKind::Expression: {
            const bool upper = ev.expression == FACIOR_EYEBROW;
            const double share =
                shareOfSteps(engine.steps, ev.start, ev.start + ev.duration, [&](const ZuvState& s) {
                    return upper ? s.upperFaceType == ev.expression && s.upperFacePower > 0.0f
                                 : lowerFace(s, ev.expression);
                });
            EXPECT_GT(share, 0.5) << "expression " << ev.expression << " at " << ev.start;
            std::printf(" expression %d in %.3f of its epochs;", ev.expression, share);
            continue;
        }
        default:
            continue;
        }
        EXPECT_GE(shown, 0) << "event " << static_cast<int>(ev.kind) << " at " << ev.start << " not shown";
        delays += shown >= 0 ? shown - ev.start : 0;
    }
    const int eyes = blinksShown + winksShown + looksShown;
    std::printf("\nblinks shown %d/%d, winks on their side %d/%d, looks %d/%d, mean delay %.3f s; trained "
                "smile in %.3f of its epochs, neutral in %.3f before it\n",
                blinksShown, blinks, winksShown, winks, looksShown, looks, eyes ? delays / eyes : 0.0,
                trainedSmiles, trainedNeutral);
    EXPECT_EQ(blinks, 3);
    EXPECT_EQ(winks, 4);
    EXPECT_EQ(looks, 2);

    // The clean stretch, after the last expression's epochs: nothing at all.
    int clean = 0;
    for (const ZuvState& s : states) {
        if (s.timeFromStart < session.cleanStart + EPOCH)
            continue;
        ++clean;
        EXPECT_TRUE(ZS_FaciorIsEyesOpen(&s)) << s.timeFromStart;
        EXPECT_EQ(s.eyeLocX, 0.0f) << s.timeFromStart;
        EXPECT_EQ(s.upperFaceType, FACIOR_NEUTRAL) << s.timeFromStart;
        EXPECT_EQ(s.upperFacePower, 0.0f) << s.timeFromStart;
        EXPECT_EQ(s.lowerFaceType, FACIOR_NEUTRAL) << s.timeFromStart;
        EXPECT_EQ(s.lowerFacePower, 0.0f) << s.timeFromStart;
    }
    EXPECT_GT(clean, 0);
}

} // namespace
