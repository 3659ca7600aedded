// Rendering time blocks into key frames, judged on what the frames hold.
#include "ZmlTestSupport.h"

#include "composer/zml/ZmlScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

using namespace Zuvion::Composer;
using ZuvTest::readZml;
using ZuvTest::zmlDocument;
using ZuvTest::zmlSequence;

namespace {

const QByteArray kBlinkAutoreset =
    "<config><autoreset group=\"facior_eye\" event=\"blink\" value=\"1\"/></config>";

void read(const QByteArray& document, ZmlScript& script) {
    const auto result = readZml(document, script);
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
}

// The frame of a tick; fails the test when there is none.
const ZuvState& frameAt(const ZmlScript& script, unsigned tick) {
    static ZuvState missing;
    const ZuvState* frame = script.keyFrame(tick);
    EXPECT_NE(frame, nullptr) << "no key frame at tick " << tick;
    return frame ? *frame : missing;
}

void expectFrames(const ZmlScript& script, unsigned first, unsigned last) {
    for (unsigned tick = first; tick <= last; ++tick)
        EXPECT_TRUE(script.hasKeyFrame(tick)) << tick;
    EXPECT_EQ(script.keyFrameCount(), last - first + 1);
}

} // namespace

TEST(ZmlRendering, OneSecondShapeCoversThirtyTwoTicks) {
    ZmlScript script;
    read(zmlSequence("<time value=\"0s\"><mentrix event=\"push\" shape=\"normal\"/>"
                     "<facior_lowerface event=\"clench\" shape=\"triangle\"/></time>"),
         script);
    expectFrames(script, 0, 31);
    EXPECT_EQ(script.scriptLength(), 33u);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(&frameAt(script, 0)), 2);
    EXPECT_NEAR(ZS_MentrixGetCurrentActionPower(&frameAt(script, 0)), 0.0183f, 1e-4);
    EXPECT_FLOAT_EQ(ZS_MentrixGetCurrentActionPower(&frameAt(script, 16)), 1.0f);
    EXPECT_NEAR(ZS_MentrixGetCurrentActionPower(&frameAt(script, 31)), 0.0297f, 1e-4);
    EXPECT_EQ(ZS_FaciorGetLowerFaceAction(&frameAt(script, 31)), 256);
    EXPECT_EQ(ZS_FaciorGetLowerFaceActionPower(&frameAt(script, 16)), 1.0f);
    EXPECT_EQ(ZS_FaciorGetLowerFaceActionPower(&frameAt(script, 31)), 0.0625f);
    // Untouched fields keep the first frame's defaults: good contact, no face.
    EXPECT_EQ(ZS_FaciorGetUpperFaceAction(&frameAt(script, 5)), 0);
    EXPECT_EQ(ZS_GetContactQuality(&frameAt(script, 5), 17), ZE_CQ_GOOD);
    EXPECT_EQ(frameAt(script, 5).signalQualityLen, 18);
}

TEST(ZmlRendering, ValueEventCoversItsTickOnly) {
    ZmlScript script;
    read(zmlSequence("<time value=\"2s\"><facior_upperface event=\"furrow\" value=\"0.4\"/></time>"), script);
    expectFrames(script, 64, 64);
    EXPECT_EQ(script.scriptLength(), 66u);
    EXPECT_EQ(ZS_FaciorGetUpperFaceAction(&frameAt(script, 64)), 64);
    EXPECT_EQ(ZS_FaciorGetUpperFaceActionPower(&frameAt(script, 64)), 0.4f);
}

TEST(ZmlRendering, OffsetsAndWidthShapeTheDuration) {
    ZmlScript cut;
    read(zmlSequence("<time value=\"0s\"><mentrix event=\"lift\" shape=\"triangle\" offset_left=\"0.25\" "
                     "offset_right=\"0.25\"/></time>"),
         cut);
    expectFrames(cut, 0, 15);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&frameAt(cut, 0)), 0.5f);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&frameAt(cut, 8)), 1.0f);

    ZmlScript wide;
    read(zmlSequence(
             "<time value=\"0s\"><mentrix event=\"lift\" shape=\"triangle\" scale_width=\"2\"/></time>"),
         wide);
    expectFrames(wide, 0, 63);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&frameAt(wide, 16)), 0.5f);

    // No usable share, or a negative width: the event has no effect.
    for (const char* shape :
         {"offset_left=\"0.6\" offset_right=\"0.6\"", "scale_width=\"-1\"", "scale_width=\"0\""}) {
        ZmlScript none;
        read(zmlSequence(QByteArray("<time value=\"0s\"><mentrix event=\"lift\" shape=\"normal\" ") + shape +
                         "/></time>"),
             none);
        EXPECT_EQ(none.keyFrameCount(), 0u) << shape;
        EXPECT_EQ(none.scriptLength(), 0u) << shape;
    }
}

TEST(ZmlRendering, QualityOnlyBlockRendersOneTick) {
    ZmlScript script;
    read(zmlSequence(
             "<time value=\"1s\"><signal_quality "
             "value=\"0.95,0.95,0.7,0.71,0.5,0.4,0,-0.5,-1,1,1,1,1,1,1,1,1,0.9\"/></time>"
             "<time value=\"3s\"><contact_quality value=\"NS,ns,P,F,VB,G,G,G,G,G,G,G,G,G,G,G,G,G\"/></time>"),
         script);
    EXPECT_EQ(script.keyFrameCount(), 2u);
    int levels[18];
    ZS_GetContactQualityFromAllChannels(&frameAt(script, 32), levels, 18);
    EXPECT_EQ(std::vector<int>(levels, levels + 9), std::vector<int>({4, 4, 2, 3, 2, 2, 1, 0, 0}));
    EXPECT_EQ(levels[17], 3); // the float nearest 0.9 lies below it
    ZS_GetContactQualityFromAllChannels(&frameAt(script, 96), levels, 18);
    EXPECT_EQ(std::vector<int>(levels, levels + 6), std::vector<int>({0, 0, 2, 3, 1, 4}));
    EXPECT_EQ(frameAt(script, 96).signalQualityLen, 18);
}

TEST(ZmlRendering, OneMoodraScoreZeroesTheOthersForItsTicks) {
    ZmlScript script;
    read(zmlSequence("<time value=\"0s\"><moodra event=\"excitement_short_term\" value=\"0.9\"/>"
                     "<moodra event=\"frustration\" value=\"0.8\"/></time>"
                     "<time value=\"1s\"><moodra event=\"meditation\" shape=\"triangle\" "
                     "scale_width=\"0.25\"/></time>"),
         script);
    const ZuvState& first = frameAt(script, 0);
    EXPECT_EQ(ZS_MoodraGetExcitementShortTermScore(&first), 0.9f);
    EXPECT_EQ(ZS_MoodraGetFrustrationScore(&first), 0.8f);
    EXPECT_EQ(first.frustrationScore1, 0.8f);

    const ZuvState& peak = frameAt(script, 36);
    EXPECT_EQ(ZS_MoodraGetMeditationScore(&peak), 1.0f);
    EXPECT_EQ(ZS_MoodraGetExcitementShortTermScore(&peak), 0.0f);
    EXPECT_EQ(ZS_MoodraGetExcitementLongTermScore(&peak), 0.0f);
    EXPECT_EQ(ZS_MoodraGetEngagementBoredomScore(&peak), 0.0f);
    EXPECT_EQ(ZS_MoodraGetFrustrationScore(&peak), 0.0f);
    const float block[] = {0, 0, 0, 0, 0.3f, 0.7f};
    EXPECT_EQ(std::vector<float>(&peak.instGrad, &peak.instGrad + 6), std::vector<float>(block, block + 6));
    EXPECT_EQ(std::vector<float>(&peak.instSwp, &peak.instSwp + 6), std::vector<float>(block, block + 6));
    EXPECT_EQ(peak.moodraReserved[0], 0);
}

TEST(ZmlRendering, BlinkResetsAtTheEndOfItsBlockOnlyWithTheAutoreset) {
    const QByteArray blocks = "<sequence><time value=\"0s\"><facior_eye event=\"blink\" value=\"1\"/></time>"
                              "<time value=\"1s\"><mentrix event=\"push\" value=\"0.5\"/></time></sequence>";
    ZmlScript reset;
    read(zmlDocument(kBlinkAutoreset + blocks), reset);
    EXPECT_EQ(ZS_FaciorIsBlink(&frameAt(reset, 0)), 1);
    EXPECT_EQ(ZS_FaciorIsEyesOpen(&frameAt(reset, 32)), 1);

    ZmlScript kept;
    read(zmlDocument(blocks), kept);
    EXPECT_EQ(ZS_FaciorIsBlink(&frameAt(kept, 32)), 1);

    // Half-closed eyelids are not a blink and are never reset.
    ZmlScript half;
    read(zmlDocument(kBlinkAutoreset +
                     "<sequence><time value=\"0s\"><facior_eye event=\"blink\" value=\"0.5\"/></time>"
                     "<time value=\"1s\"><mentrix event=\"push\" value=\"0.5\"/></time></sequence>"),
         half);
    float left = 0, right = 0;
    ZS_FaciorGetEyelidState(&frameAt(half, 32), &left, &right);
    EXPECT_EQ(left, 0.5f);
    EXPECT_EQ(right, 0.5f);
}

TEST(ZmlRendering, EyeEventEndingInsideItsBlockIsResetThere) {
    // The wink lasts one tick of a 32-tick block: with the autoreset on, the
    // tick after it opens the eye again.
    ZmlScript script;
    read(zmlDocument("<config><autoreset group=\"facior_eye\" event=\"wink_left\" value=\"1\"/></config>"
                     "<sequence><time value=\"0s\"><facior_eye event=\"wink_left\" value=\"1\"/>"
                     "<mentrix event=\"push\" shape=\"normal\"/></time></sequence>"),
         script);
    EXPECT_EQ(ZS_FaciorIsLeftWink(&frameAt(script, 0)), 1);
    EXPECT_EQ(ZS_FaciorIsEyesOpen(&frameAt(script, 1)), 1);
    EXPECT_EQ(ZS_FaciorIsEyesOpen(&frameAt(script, 31)), 1);
}

TEST(ZmlRendering, ShapedEventLeavesItsLastValueInTheRunningState) {
    ZmlScript script;
    read(zmlSequence(
             "<time value=\"0s\"><mentrix event=\"pull\" shape=\"triangle\" scale_height=\"2\"/></time>"
             "<time value=\"2s\"><facior_eye event=\"look_left\" value=\"1\"/></time>"),
         script);
    const ZuvState& later = frameAt(script, 64);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(&later), 4);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&later), 0.125f);
    EXPECT_EQ(ZS_FaciorIsLookingLeft(&later), 1);
}

// A block at 0s16t inside a 32-tick block at 0s: its value event reaches
// every later frame; shaped events of overlapping blocks change only their
// ticks; afterwards the script continues from its end (tick 32), so a block
// at 0s20t overlaps again.
TEST(ZmlRendering, OverlappingBlockIsLaidOverEarlierFrames) {
    ZmlScript script;
    read(zmlSequence("<time value=\"0s\"><mentrix event=\"push\" shape=\"normal\"/></time>"
                     "<time value=\"0s16t\"><facior_eye event=\"wink_left\" value=\"1\"/></time>"
                     "<time value=\"0s18t\"><facior_upperface event=\"furrow\" shape=\"triangle\" "
                     "scale_width=\"0.125\"/></time>"
                     "<time value=\"0s20t\"><facior_lowerface event=\"smile\" value=\"0.5\"/></time>"),
         script);
    expectFrames(script, 0, 31);
    EXPECT_EQ(script.scriptLength(), 33u);
    EXPECT_EQ(ZS_FaciorIsEyesOpen(&frameAt(script, 15)), 1);
    for (unsigned tick = 16; tick <= 31; ++tick) {
        EXPECT_EQ(ZS_FaciorIsLeftWink(&frameAt(script, tick)), 1) << tick;
        EXPECT_EQ(ZS_MentrixGetCurrentAction(&frameAt(script, tick)), 2)
            << tick; // the first block's shape stays
    }
    EXPECT_FLOAT_EQ(ZS_MentrixGetCurrentActionPower(&frameAt(script, 16)), 1.0f);
    EXPECT_EQ(ZS_FaciorGetUpperFaceAction(&frameAt(script, 17)), 0);
    EXPECT_EQ(ZS_FaciorGetUpperFaceAction(&frameAt(script, 18)), 64);
    EXPECT_EQ(ZS_FaciorGetUpperFaceActionPower(&frameAt(script, 20)), 1.0f);
    EXPECT_EQ(ZS_FaciorGetUpperFaceAction(&frameAt(script, 21)), 64);
    EXPECT_EQ(ZS_FaciorGetUpperFaceAction(&frameAt(script, 22)), 0);
    EXPECT_EQ(ZS_FaciorGetLowerFaceAction(&frameAt(script, 19)), 0);
    for (unsigned tick = 20; tick <= 31; ++tick)
        EXPECT_EQ(ZS_FaciorGetSmileExtent(&frameAt(script, tick)), 0.5f) << tick;
}

TEST(ZmlRendering, OverlappingValueEventsResetThroughTheAutoreset) {
    ZmlScript script;
    read(
        zmlDocument("<config><autoreset group=\"facior_eye\" event=\"look_right\" value=\"1\"/></config>"
                    "<sequence><time value=\"0s\"><mentrix event=\"push\" shape=\"normal\"/></time>"
                    "<time value=\"0s16t\"><facior_eye event=\"look_right\" value=\"1\"/></time></sequence>"),
        script);
    EXPECT_EQ(ZS_FaciorIsLookingRight(&frameAt(script, 16)), 1);
    EXPECT_EQ(ZS_FaciorIsLookingRight(&frameAt(script, 17)), 0);
    EXPECT_EQ(ZS_FaciorIsLookingRight(&frameAt(script, 31)), 0);
}

// Moodra scores without a value event in an overlapping block give 0 to the
// later frames, as inactive timelines do while a block renders.
TEST(ZmlRendering, OverlappingMoodraValueZeroesScoresWithoutValueEvents) {
    ZmlScript script;
    read(
        zmlSequence("<time value=\"0s\"><moodra event=\"frustration\" shape=\"normal\"/></time>"
                    "<time value=\"0s16t\"><moodra event=\"meditation\" value=\"0.5\"/>"
                    "<moodra event=\"engagement_boredom\" shape=\"triangle\" scale_width=\"0.125\"/></time>"),
        script);
    EXPECT_NEAR(ZS_MoodraGetFrustrationScore(&frameAt(script, 15)),
                std::exp(-16 * std::pow(15 / 32.0 - 0.5, 2)), 1e-6);
    // The engagement shape covers ticks 16 to 19; the later frames take the
    // block's values.
    EXPECT_EQ(ZS_MoodraGetEngagementBoredomScore(&frameAt(script, 17)), 0.5f);
    for (unsigned tick : {20u, 25u, 31u}) {
        const ZuvState& frame = frameAt(script, tick);
        EXPECT_EQ(ZS_MoodraGetMeditationScore(&frame), 0.5f) << tick;
        EXPECT_EQ(ZS_MoodraGetFrustrationScore(&frame), 0.0f) << tick;
        EXPECT_EQ(ZS_MoodraGetEngagementBoredomScore(&frame), 0.0f) << tick;
        EXPECT_EQ(frame.band2Swp, 0.7f) << tick;
    }
}

// After an overlapping block, later blocks start from the script's last
// frame, not from the overlapping block's last tick.
TEST(ZmlRendering, BlocksAfterAnOverlapContinueFromTheLastFrame) {
    ZmlScript script;
    read(zmlSequence(
             "<time value=\"0s\"><mentrix event=\"push\" shape=\"normal\"/></time>"
             "<time value=\"0s5t\"><facior_lowerface event=\"smile\" shape=\"normal\" scale_width=\"0.25\"/>"
             "</time>"
             "<time value=\"2s\"><facior_eye event=\"blink\" value=\"1\"/></time>"),
         script);
    EXPECT_EQ(ZS_FaciorGetLowerFaceAction(&frameAt(script, 12)), 128);
    const ZuvState& later = frameAt(script, 64);
    EXPECT_EQ(ZS_FaciorGetLowerFaceAction(&later), 0);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&later), ZS_MentrixGetCurrentActionPower(&frameAt(script, 31)));
    EXPECT_EQ(script.scriptLength(), 66u);
}
