#include "input/ChannelTypes.h"
#include "support/SyntheticTraces.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Zuvion;
using namespace Zuvion::Synthetic;

namespace {

using ZuvTest::trace;

double variance(const std::vector<double>& x) {
    double sum = 0, squares = 0;
    for (const double v : x) {
        sum += v;
        squares += v * v;
    }
    const double n = static_cast<double>(x.size());
    return squares / n - (sum / n) * (sum / n);
}

// A plan of silence, so that only what the test adds shows.
Plan silent(double seconds) {
    Plan plan;
    plan.seconds = seconds;
    plan.bands = {};
    plan.noiseMicrovolts = 0;
    return plan;
}

} // namespace

TEST(SyntheticMoodra, BandRiseAddsItsPowerToItsElectrodesForItsTime) {
    Plan plan = silent(10);
    plan.bandRises.push_back({2, 6, 6, 9, 10, {F3, F8}});
    const Recording r = generate(plan);
    for (const int electrode : {F3, F8}) {
        // One sine of 10 uV has a variance of 50.
        EXPECT_NEAR(variance(trace(r, electrode, 3, 7)), 50, 6) << electrode;
        EXPECT_LT(variance(trace(r, electrode, 0, 2)), 0.2);
        EXPECT_LT(variance(trace(r, electrode, 8, 10)), 0.2);
    }
    EXPECT_LT(variance(trace(r, F4, 3, 7)), 0.2);
    EXPECT_NE(truthText(r).find("bandRise:start:2,duration:6,band:6-9,amplitude:10"), std::string::npos);
}

TEST(SyntheticMoodra, ChannelFaultsHoldTheirValuesForTheirTime) {
    Plan plan;
    plan.seconds = 6;
    plan.channelOverrides = {{1, 2, F3, ChannelFault::Flat, -1, 25},
                             {1, 2, O1, ChannelFault::RailedHigh},
                             {1, 2, O2, ChannelFault::RailedLow},
                             {1, 2, -1, ChannelFault::Copy, T7},
                             {4, 2, -1, ChannelFault::Copy, T7}};
    const Recording r = generate(plan);
    // Later entries win: from 1 to 3 s every electrode repeats T7.
    for (const int electrode : {F3, O1, O2, AF4})
        EXPECT_EQ(trace(r, electrode, 1, 3), trace(r, T7, 1, 3)) << electrode;
    EXPECT_NE(trace(r, F3, 0, 1), trace(r, T7, 0, 1));
    EXPECT_NE(trace(r, F3, 3, 4), trace(r, T7, 3, 4));

    Plan faults;
    faults.seconds = 4;
    faults.channelOverrides = {{1, 2, F3, ChannelFault::Flat, -1, 25},
                               {1, 2, O1, ChannelFault::RailedHigh},
                               {1, 2, O2, ChannelFault::RailedLow}};
    const Recording f = generate(faults);
    const auto flat = trace(f, F3, 1, 3);
    EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [](double v) { return std::fabs(v - 25) < 0.3; }));
    const auto high = trace(f, O1, 1, 3), low = trace(f, O2, 1, 3);
    EXPECT_TRUE(std::all_of(high.begin(), high.end(), [](double v) { return v == microvolts(16383); }));
    EXPECT_TRUE(std::all_of(low.begin(), low.end(), [](double v) { return v == microvolts(0); }));
    EXPECT_GT(variance(trace(f, F3, 3, 4)), 1.0);
    EXPECT_NE(truthText(f).find("channelFault:start:1,duration:2,electrode:" + std::to_string(O1) +
                                ",fault:railedHigh"),
              std::string::npos);
}

TEST(SyntheticMoodra, TypicalLevelsPutEachElectrodeAtItsRawLevel) {
    Plan plan = silent(1);
    atTypicalLevels(plan);
    const SampleBlocks blocks = sampleBlocks(generate(plan));
    struct Level {
        int electrode;
        double raw;
    };
    for (const Level& l : {Level{AF3, 3581.5}, Level{F3, 3401.0}, Level{O1, 4079.0}, Level{AF4, 3372.3}}) {
        const auto row =
            std::find(blocks.channels.begin(), blocks.channels.end(), l.electrode) - blocks.channels.begin();
        EXPECT_NEAR(blocks.blocks[3](static_cast<unsigned int>(row), 1), l.raw, 0.6) << l.electrode;
    }
}
