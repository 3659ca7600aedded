#include "detection/ParameterMarkerDetection.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include "DetectionHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionHarness;

namespace {

class ParameterMarkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Synthetic::Plan plan;
        plan.seconds = 2;
        blocks = Synthetic::sampleBlocks(Synthetic::generate(plan));
        detection =
            harness.start(std::make_unique<ParameterMarkerDetection>(), blocks.channels, blocks.deviceInfo);
    }
    // Feeds the next block with the session time set as the main thread does.
    void feed() {
        ASSERT_LT(next, blocks.blocks.size());
        harness.state().timeFromStart = static_cast<float>(next) * 4 / 128;
        harness.feed(blocks.blocks[next++]);
    }
    void set(const std::string& name, float value) {
        const std::string key = parameterKey("parameterMarker-" + name);
        const ZuvVariant v(value);
        ASSERT_EQ(detection->parameterSanityCheck(key, v), CHECK_ACCEPTED);
        harness.profile().set(key, new ZuvVariant(v));
    }
    std::vector<Matrix<double>> appended() {
        std::vector<Matrix<double>> out;
        for (const auto& [user, block] : harness.engine.appendedSamples()) {
            EXPECT_EQ(user, DetectionHarness::USER_ID);
            out.push_back(block);
        }
        return out;
    }

    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    DetectionHarness harness;
    Synthetic::SampleBlocks blocks;
    size_t next = 0;
    ParameterMarkerDetection* detection = nullptr;
};

constexpr unsigned int TIME_ROW = 20, INDEX_ROW = 21, VALUE_ROW = 22, MARKER_ROW = 23, LABEL_ROW = 24;

TEST_F(ParameterMarkerTest, DefaultsRecordNothingAndAreWrittenToTheProfile) {
    EXPECT_EQ(harness.stored("parameterMarker-version")->toDouble(), 1.0);
    EXPECT_EQ(harness.stored("parameterMarker-enabled")->toDouble(), 0.0);
    for (int b = 0; b < 20; ++b)
        feed();
    EXPECT_TRUE(appended().empty());
}

TEST_F(ParameterMarkerTest, RecordingAppendsEveryBlockWithItsChannelsAndMarkerRows) {
    set("enabled", 1);
    set("label", 5.9f);
    for (int b = 0; b < 3; ++b)
        feed();
    set("markerValue", 7);
    for (int b = 0; b < 3; ++b)
        feed();
    const auto out = appended();
    ASSERT_EQ(out.size(), 6u);
    int sevens = 0;
    for (size_t b = 0; b < out.size(); ++b) {
        const Matrix<double>& block = out[b];
        ASSERT_EQ(block.rows(), 25u);
        ASSERT_EQ(block.cols(), 4u);
        // Row 7 is T7 (the 8th requested channel), taken from the block as it came.
        const Matrix<double>& source = blocks.blocks[b];
        const auto column =
            std::find(blocks.channels.begin(), blocks.channels.end(), T7) - blocks.channels.begin();
        EXPECT_EQ(block(7, 2), source(static_cast<unsigned>(column), 2));
        EXPECT_EQ(block(19, 3), ZuvTest::blockEnd(source)) << "the clock row";
        const float t = static_cast<float>(b) * 4 / 128 * 128.0f / 127.89f;
        for (unsigned int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(static_cast<float>(block(TIME_ROW, c)), t);
            EXPECT_EQ(block(LABEL_ROW, c), 5.0);
            EXPECT_EQ(block(INDEX_ROW, c), 0.0);
            sevens += block(MARKER_ROW, c) == 7.0;
        }
    }
    EXPECT_EQ(sevens, 1);
    EXPECT_EQ(out[3](MARKER_ROW, 0), 7.0) << "the first column after the marker was set";
    set("enabled", 2);
    feed();
    EXPECT_EQ(appended().size(), 6u) << "2 switches recording off";
}

TEST_F(ParameterMarkerTest, AMarkerSetWhileOffIsRecordedOnceRecordingStarts) {
    set("markerValue", 9);
    feed();
    feed();
    set("enabled", 1);
    feed();
    feed();
    const auto out = appended();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0](MARKER_ROW, 0), 9.0);
    EXPECT_EQ(out[0](MARKER_ROW, 1), 0.0);
    EXPECT_EQ(out[1](MARKER_ROW, 0), 0.0);
}

TEST_F(ParameterMarkerTest, QueuedChangesSpreadOverTheColumnsOfTheNextBlock) {
    set("enabled", 1);
    detection->parameterChanged(parameterKey("parameterMarker-watchedParameter2"), ZuvVariant(0.5f));
    detection->parameterChanged(parameterKey("parameterMarker-other"), ZuvVariant(8.0f));
    detection->parameterChanged(parameterKey("parameterMarker-watchedParameter4"), ZuvVariant(4.0f));
    detection->parameterChanged(parameterKey("parameterMarker-watchedParameter1"), ZuvVariant(-1.0f));
    EXPECT_EQ(detection->queuedChanges(), 3u);
    feed();
    const Matrix<double> block = appended().at(0);
    const double index[4] = {2, 4, 1, 1}, value[4] = {0.5, 4, -1, -1};
    for (unsigned int c = 0; c < 4; ++c) {
        EXPECT_EQ(block(INDEX_ROW, c), index[c]) << c;
        EXPECT_EQ(block(VALUE_ROW, c), value[c]) << c;
    }
}

TEST_F(ParameterMarkerTest, ValuesSurviveAProfileChangeButNotACloneAndExtremesSaturate) {
    set("enabled", 1);
    set("label", 3e10f);
    EXPECT_EQ(detection->labelValue(), 2147483647);
    harness.session->setProfile(std::make_unique<HashTableProfile>());
    EXPECT_TRUE(detection->isRecording());
    EXPECT_NE(harness.stored("parameterMarker-version"), nullptr) << "init wrote the defaults";
    std::unique_ptr<Detection> copy(detection->clone());
    auto* clone = static_cast<ParameterMarkerDetection*>(copy.get());
    EXPECT_FALSE(clone->isRecording());
    EXPECT_EQ(clone->labelValue(), 0);
    EXPECT_EQ(clone->requestedChannels().size(), 20u);
}

} // namespace
