#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::Synthetic;

namespace {

// The square-wave value of the first sample at or after t that addresses
// the slot (counter % 64 == slot).
int squareWaveAt(const Recording& r, int slot, double t) {
    for (size_t i = static_cast<size_t>(t * SAMPLE_RATE); i < r.samples.size(); ++i)
        if (r.samples[i].counter < 128 && r.samples[i].counter % 64 == slot)
            return r.samples[i].values[SQUARE_WAVE_SLOT];
    return -1;
}

TEST(SampleBlocks, ReceiverBlocksCarryListAAndTheClock) {
    Plan plan = demoPlan(3, 5);
    plan.headsetVersion = 1376;
    plan.dongleVersion = 4624;
    const Recording r = generate(plan);
    const SampleBlocks b = sampleBlocks(r);
    std::vector<int> listA;
    receiverChannelList(3, 0, 0, listA);
    listA.push_back(CLOCK);
    EXPECT_EQ(b.channels, listA);
    EXPECT_EQ(b.deviceInfo, "serialNumber:SYNTH-5,dongleVersion:4624,headsetVersion:1376");

    size_t columns = 0;
    size_t sample = 0;
    for (const auto& block : b.blocks) {
        ASSERT_EQ(block.rows(), 26u);
        ASSERT_LE(block.cols(), 4u);
        for (unsigned int c = 0; c < block.cols(); ++c, ++sample) {
            while (r.samples[sample].lost)
                ++sample;
            const Sample& s = r.samples[sample];
            EXPECT_EQ(block(25, c), static_cast<double>(sample) / SAMPLE_RATE);
            EXPECT_EQ(block(1, c), s.counter);
            EXPECT_EQ(block(10, c), s.values[SQUARE_WAVE_SLOT]) << "board 3 copies the square wave";
            EXPECT_DOUBLE_EQ(block(7, c), s.values[packetSlotOf(T7)] * RECEIVER_EEG_SCALE);
        }
        columns += block.cols();
    }
    const auto lost =
        std::count_if(r.samples.begin(), r.samples.end(), [](const Sample& s) { return s.lost; });
    EXPECT_EQ(columns, r.samples.size() - static_cast<size_t>(lost));
    EXPECT_EQ(sampleBlocks(generate(demoPlan(1, 5))).deviceInfo, "serialNumber:SYNTH-5");
}

TEST(SampleBlocks, AnyChannelListPicksItsRowsAndZerosWhatTheFrameLacks) {
    const Recording r = generate(demoPlan(1, 5));
    const SampleBlocks b = sampleBlocks(r, {CLOCK, FP1, T7}, 8);
    ASSERT_EQ(b.blocks.front().rows(), 3u);
    ASSERT_EQ(b.blocks.front().cols(), 8u);
    EXPECT_EQ(b.blocks.front()(0, 7), 7.0 / SAMPLE_RATE);
    EXPECT_EQ(b.blocks.front()(1, 3), 0.0);
    EXPECT_DOUBLE_EQ(b.blocks.front()(2, 3), r.samples[3].values[packetSlotOf(T7)] * RECEIVER_EEG_SCALE);
}

TEST(SampleBlocks, ContactAndBatterySchedulesSetTheHeadsetsValues) {
    Plan plan;
    plan.seconds = 6;
    plan.contactLevels = {{1, T7, 0}, {2, -1, 2}, {3, F3, 3}};
    plan.batteryLevels = {{2, 1}, {4, -1}};
    const int t7 = 4, f3 = 0; // square-wave slots
    const Recording divisor = generate(plan);
    EXPECT_EQ(squareWaveAt(divisor, t7, 0), 2 * 231) << "level 4 before any change";
    EXPECT_EQ(squareWaveAt(divisor, t7, 1), 0);
    EXPECT_EQ(squareWaveAt(divisor, t7, 2), 231);
    EXPECT_EQ(squareWaveAt(divisor, f3, 3), static_cast<int>(std::lround(1.5 * 212)));
    EXPECT_EQ(divisor.samples[1].battery, 100);
    EXPECT_EQ(divisor.samples[3 * SAMPLE_RATE].battery, batteryValueOfLevel(1));
    EXPECT_EQ(divisor.samples[5 * SAMPLE_RATE].battery, batteryValueOfLevel(-1));

    plan.squareWaveScaling = SquareWaveScaling::Offset;
    EXPECT_EQ(squareWaveAt(generate(plan), t7, 0), 35 + 2 * 220);
    plan.squareWaveScaling = SquareWaveScaling::Divisor;
    plan.receiverBoard = 6;
    const Recording board6 = generate(plan);
    // Board 6 scales the column like the EEG, so the headset sends more.
    EXPECT_EQ(squareWaveAt(board6, t7, 0), std::lround(2 * 231 / RECEIVER_EEG_SCALE));
    const SampleBlocks b = sampleBlocks(board6);
    EXPECT_NEAR(b.blocks.front()(10, 0) / 212.0, 2.0, 0.01)
        << "F3's slot (counter 0) reads 2 again in the frame";

    const std::string truth = truthText(board6);
    EXPECT_NE(truth.find("squareWave:scaling:divisor,board:6\n"), std::string::npos) << truth;
    EXPECT_NE(truth.find("contactLevel:start:1,electrode:T7,level:0\n"), std::string::npos);
    EXPECT_NE(truth.find("contactLevel:start:2,electrode:all,level:2\n"), std::string::npos);
    EXPECT_NE(truth.find("batteryLevel:start:2,level:1,value:99\n"), std::string::npos);
    EXPECT_EQ(truthText(generate(Plan())).find("squareWave"), std::string::npos) << "off by default";
}

} // namespace
