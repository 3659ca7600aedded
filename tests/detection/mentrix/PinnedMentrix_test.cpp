// The Mentrix outputs pinned on a fixed generated training session (tests/
// support/PinnedOutputs.h): neutral and four commands trained one trial
// each through the training commands, then the held-out part. The untrained
// detection in the engine's chain is pinned in tests/assembly.

#include "support/MentrixUser.h"
#include "support/PinnedOutputs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zuvion;

TEST(PinnedMentrix, TrainingAndDetectionOnASyntheticSession) {
    const std::vector<int> actions{2, 4, 8, 16};
    ZuvTest::MentrixUser user(Synthetic::generate(Synthetic::trainingSessionPlan(actions, 1)));
    ASSERT_EQ(user.request("activeActions", 2 | 4 | 8 | 16), 0);
    ZuvTest::PinnedSeries series("mentrix.trained-session",
                                 "the 14-channel Mentrix detection after every 4-sample block: actionLabel, "
                                 "actionPower, levelRating, isActive, actionSkills, the 16 channel flags");
    const auto keep = [&] {
        const ZuvState& s = user.state();
        std::vector<double> row = {double(s.actionLabel), s.actionPower, s.levelRating, double(s.isActive),
                                   double(s.actionSkills)};
        for (const int32_t flag : s.channelSignalFlags)
            row.push_back(flag);
        series.add(row);
    };
    const int codes[] = {1, 2, 4, 8, 16};
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        user.playTo(Synthetic::TRIAL_SECONDS * static_cast<double>(i), keep);
        // train() plays on its own; its blocks are pinned through the
        // states after it.
        user.train(codes[i]);
        keep();
    }
    user.playTo(1e9, keep);
    EXPECT_EQ(user.detection().manager().classifier().numClasses(), 5u);
    ZuvTest::expectPinned(series);
}
