// Facior outputs pinned on fixed generated sessions (tests/support/
// PinnedOutputs.h): the trained facial-expression detection with a model
// trained on five expressions, and both forms of the smile/clench detection,
// which no factory registers. The engine's chain, with the universal
// signature and the eye detections, is pinned in tests/assembly.

#include "NTFaciorDriver.h"

#include "detection/facior/SmileClenchDetection.h"
#include "support/PinnedOutputs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

std::vector<double> expressionFields(const ZuvState& s) {
    return {double(s.upperFaceType), s.upperFacePower, double(s.lowerFaceType), s.lowerFacePower};
}

} // namespace

TEST(PinnedFacior, TheTrainedExpressionsOnBurstsOfEachTrainedExpression) {
    FaciorTest::FaciorDriver user;
    const int trained[] = {FACIOR_NEUTRAL, FACIOR_SMILE, FACIOR_CLENCH, FACIOR_EYEBROW, FACIOR_FURROW};
    uint64_t seed = 901;
    for (const int code : trained) {
        user.train(code, 11, seed++);
        ASSERT_EQ(user.request("trainingControl", FCR_ACCEPT), 0);
        user.tick();
    }
    user.tick();
    ASSERT_FALSE(user.manager().universalInUse());
    ASSERT_EQ(user.manager().currentClassifier().classes.size(), 5u);

    const auto test = FaciorTest::epochBlocks(FaciorTest::burstPlan(
        {FACIOR_SMILE, FACIOR_CLENCH, FACIOR_EYEBROW, FACIOR_FURROW, FACIOR_SMILE, FACIOR_FURROW}, 40, 911));
    ZuvTest::PinnedSeries series("facior.trained-expressions",
                                 "the trained facial-expression detection (neutral, smile, clench, eyebrow, "
                                 "furrow) after every 16-sample block: upperFaceType, upperFacePower, "
                                 "lowerFaceType, lowerFacePower");
    for (const auto& block : test.blocks) {
        user.harness.feed(block);
        series.add(expressionFields(user.harness.state()));
    }
    ZuvTest::expectPinned(series);
}

TEST(PinnedFacior, BothSmileClenchFormsOnAFacialSession) {
    const Synthetic::SampleBlocks faces =
        Synthetic::sampleBlocks(Synthetic::generate(Synthetic::facialPlan(60)));
    for (const bool consumer : {false, true}) {
        SCOPED_TRACE(consumer ? "SmileClenchDetection_Consumer" : "SmileClenchDetection");
        ZuvTest::TempDir dir;
        ZuvTest::ScopedWorkingDir cwd(dir.path());
        ZuvTest::DetectionHarness harness;
        std::unique_ptr<SmileClenchDetection> detection =
            consumer ? std::make_unique<SmileClenchDetection_Consumer>()
                     : std::make_unique<SmileClenchDetection>();
        harness.start(std::move(detection), faces.channels, faces.deviceInfo)->clearOptimization();
        ZuvTest::PinnedSeries series(consumer ? "facior.smileclench-consumer" : "facior.smileclench",
                                     "the smile/clench detection on the facial session after every 4-sample "
                                     "block: upperFaceType, upperFacePower, lowerFaceType, lowerFacePower");
        for (const auto& block : faces.blocks) {
            harness.feed(block);
            series.add(expressionFields(harness.state()));
        }
        ZuvTest::expectPinned(series);
    }
}
