#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::Synthetic;

namespace {

// One row of a block list, all blocks joined: the row of the channel type.
std::vector<double> rowOf(const SampleBlocks& b, int type) {
    const auto at = std::find(b.channels.begin(), b.channels.end(), type);
    EXPECT_NE(at, b.channels.end()) << "channel " << type;
    const auto row = static_cast<unsigned int>(at - b.channels.begin());
    std::vector<double> out;
    for (const auto& block : b.blocks)
        for (unsigned int c = 0; c < block.cols(); ++c)
            out.push_back(block(row, c));
    return out;
}

double microvoltsOf(double frameValue, double scale) {
    return microvolts(static_cast<int>(std::lround(frameValue / scale)));
}

std::vector<double> between(const std::vector<double>& row, double from, double to) {
    return {row.begin() + static_cast<long>(from * SAMPLE_RATE),
            row.begin() + static_cast<long>(to * SAMPLE_RATE)};
}

double peakToPeak(const std::vector<double>& v) {
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    return *high - *low;
}

TEST(SyntheticQuality, Boards0And1CarryTheirOwnListsWithTheElectrodesInPlace) {
    Plan plan = demoPlan(4, 11);
    const SampleBlocks square = sampleBlocks(generate(plan));
    for (const int board : {0, 1}) {
        SCOPED_TRACE(board);
        plan.receiverBoard = board;
        const Recording r = generate(plan);
        const SampleBlocks b = sampleBlocks(r);
        std::vector<int> list;
        receiverChannelList(board, 0, 0, list);
        list.push_back(CLOCK);
        EXPECT_EQ(b.channels, list) << "list " << (board == 0 ? "B" : "C");
        const double scale = board == 0 ? RECEIVER_EEG_SCALE_BOARD0 : RECEIVER_EEG_SCALE;
        // Every electrode the square-wave headset shares carries the same
        // microvolts; OZ and PO4 carry O1's and O2's.
        const std::pair<int, int> same[] = {{F3, F3}, {T7, T7}, {AF4, AF4}, {OZ, O1}, {PO4, O2}, {FC5, FC5}};
        for (const auto& [mine, theirs] : same) {
            const std::vector<double> a = rowOf(b, mine), s = rowOf(square, theirs);
            ASSERT_EQ(a.size(), s.size());
            for (size_t i = 0; i < a.size(); i += 37)
                ASSERT_NEAR(microvoltsOf(a[i], scale), microvoltsOf(s[i], RECEIVER_EEG_SCALE), 1e-9)
                    << "channel " << mine << " sample " << i;
        }
        if (board == 1) {
            for (const double v : rowOf(b, UNUSED))
                ASSERT_EQ(v, ZERO_MICROVOLT_COUNT * scale);
            continue;
        }
        // FP1 and FP2: EEG of their own, like no other electrode's.
        const std::vector<double> fp1 = rowOf(b, FP1), fp2 = rowOf(b, FP2), af3 = rowOf(b, AF3);
        EXPECT_GT(peakToPeak(fp1), 20.0);
        EXPECT_NE(fp1, af3);
        EXPECT_NE(fp1, fp2);
        // The demo's blinks reach the frontal poles too.
        EXPECT_GT(peakToPeak(between(fp1, 2.25, 2.4)), 100.0);
    }
}

TEST(SyntheticQuality, EventsChangeOnlyTheirElectrodeAndTime) {
    Plan base;
    base.seconds = 8;
    base.receiverBoard = 0;
    const SampleBlocks clean = sampleBlocks(generate(base));
    const double scale = RECEIVER_EEG_SCALE_BOARD0;
    struct Case {
        QualityEvent event;
        int electrode;
    };
    const Case cases[] = {
        {{QualityKind::Flat, 2, 3, F3}, F3},        {{QualityKind::Flat, 2, 3, FP1}, FP1},
        {{QualityKind::Hum, 2, 3, T7, 40}, T7},     {{QualityKind::Drift, 2, 3, P7, 100}, P7},
        {{QualityKind::Step, 2, 3, PO4, 500}, PO4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.electrode);
        Plan plan = base;
        plan.qualityEvents = {c.event};
        const SampleBlocks b = sampleBlocks(generate(plan));
        for (const int electrode : {FP1, AF3, F7, F3, FC5, T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, FP2}) {
            const std::vector<double> row = rowOf(b, electrode), before = rowOf(clean, electrode);
            if (electrode != c.electrode) {
                EXPECT_EQ(row, before) << "electrode " << electrode;
                continue;
            }
            EXPECT_EQ(between(row, 0, 2), between(before, 0, 2));
            EXPECT_EQ(between(row, 5, 8), between(before, 5, 8));
            std::vector<double> change;
            for (size_t i = 2 * SAMPLE_RATE; i < 5 * SAMPLE_RATE; ++i)
                change.push_back(microvoltsOf(row[i], scale) - microvoltsOf(before[i], scale));
            switch (c.event.kind) {
            case QualityKind::Flat:
                for (size_t i = 2 * SAMPLE_RATE; i < 5 * SAMPLE_RATE; ++i)
                    ASSERT_NEAR(microvoltsOf(row[i], scale), 0.0, 1e-9);
                break;
            case QualityKind::Hum:
                EXPECT_NEAR(peakToPeak(change), 80.0, 1.2) << "a 40-microvolt sine, to the nearest count";
                break;
            case QualityKind::Drift:
                EXPECT_NEAR(peakToPeak(change), 100.0, 1.2);
                break;
            default:
                for (const double d : change)
                    ASSERT_NEAR(d, 500.0, 0.6);
            }
        }
    }
}

TEST(SyntheticQuality, ASharedSignalIsTheSameOnEveryElectrodeAndALargeStepRails) {
    Plan plan;
    plan.seconds = 4;
    plan.receiverBoard = 1;
    plan.qualityEvents = {{QualityKind::Shared, 1, 2, -1, 20}, {QualityKind::Step, 1, 2, T8, 6000}};
    const SampleBlocks b = sampleBlocks(generate(plan));
    const std::vector<double> f3 = between(rowOf(b, F3), 1, 3);
    EXPECT_NEAR(peakToPeak(f3), 4 * 20, 40) << "about four standard deviations of 20 microvolts";
    for (const int electrode : {AF3, F7, FC5, T7, P7, OZ, PO4, P8, FC6, F4, F8, AF4})
        EXPECT_EQ(between(rowOf(b, electrode), 1, 3), f3) << "electrode " << electrode;
    for (const double v : between(rowOf(b, T8), 1, 3))
        ASSERT_EQ(v, 16383 * RECEIVER_EEG_SCALE) << "railed at the top count";
    EXPECT_NE(between(rowOf(b, AF3), 3, 4), between(rowOf(b, F3), 3, 4)) << "each its own after";
}

TEST(SyntheticQuality, TheTruthFileListsEventsAndFrames) {
    Plan plan;
    plan.seconds = 1;
    plan.receiverBoard = 0;
    plan.qualityEvents = {{QualityKind::Flat, 1, 2, -1},
                          {QualityKind::Hum, 0.5, 2, FP2, 40},
                          {QualityKind::Drift, 2, 5, OZ, 100},
                          {QualityKind::Shared, 3, 1, -1, 20},
                          {QualityKind::Step, 4, 1, T8, 6000}};
    const std::string truth = truthText(generate(plan));
    const char* const lines[] = {
        "quality:flat,start:1,duration:2,electrode:all\n",
        "quality:hum,start:0.5,duration:2,electrode:FP2,microvolts:40,hertz:50\n",
        "quality:drift,start:2,duration:5,electrode:OZ,microvolts:100,hertz:0.5\n",
        "quality:shared,start:3,duration:1,electrode:all,microvolts:20\n",
        "quality:step,start:4,duration:1,electrode:T8,microvolts:6000\n",
        "frames:board:0,OZ:O1,PO4:O2,FP1:AF3 of seed ",
    };
    for (const char* line : lines)
        EXPECT_NE(truth.find(line), std::string::npos) << line << "\n" << truth;
    const std::string plain = truthText(generate(Plan()));
    EXPECT_EQ(plain.find("quality:"), std::string::npos) << "off by default";
    EXPECT_EQ(plain.find("frames:"), std::string::npos);
}

} // namespace
