#include "assembly/CompositeDetection.h"

#include "support/CapturedLog.h"
#include "support/RecordingDetection.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionScript;
using ZuvTest::RecordingDetection;

namespace {

class TrainableDetection : public RecordingDetection {
public:
    using RecordingDetection::RecordingDetection;
    bool isTrainable() const override { return true; }
};

// The composite with one child per script.
struct Family {
    explicit Family(int children) {
        for (int i = 0; i < children; ++i) {
            scripts.push_back(std::make_shared<DetectionScript>());
            composite.addDetection(std::make_unique<RecordingDetection>(scripts.back()));
        }
    }
    std::vector<std::shared_ptr<DetectionScript>> scripts;
    CompositeDetection composite;
};

TEST(CompositeDetectionTest, EveryCallReachesTheChildrenInTheOrderTheyWereAdded) {
    auto script = std::make_shared<DetectionScript>();
    ZuvTest::RecordingEngine engine;
    {
        CompositeDetection composite;
        for (const char* tag : {"a", "b", "c"})
            composite.addDetection(std::make_unique<RecordingDetection>(script, tag));
        Matrix<double> block(3, 4);
        composite.setEngine(&engine);
        composite.setSession(nullptr);
        composite.init();
        composite.run(block);
        OptimizationParam_s setting;
        setting.enabled = true;
        composite.applyOptimization(setting);
        EXPECT_TRUE(composite.isOptimizationOn());
        composite.clearOptimization();
        EXPECT_FALSE(composite.isOptimizationOn());
        composite.parameterChanged("k", ZuvVariant(1.0f)); // not passed on
        composite.disable();                               // the composite's own flag only
        EXPECT_FALSE(composite.isEnabled());
        // It keeps no engine or session of its own.
        EXPECT_EQ(composite.engine(), nullptr);
        EXPECT_TRUE(composite.channelList().empty());
        EXPECT_EQ(composite.samplingRate(), 0);
    }
    const std::vector<std::string> expected = {"a setEngine",
                                               "b setEngine",
                                               "c setEngine",
                                               "a setSession",
                                               "b setSession",
                                               "c setSession",
                                               "a init",
                                               "b init",
                                               "c init",
                                               "a run 4",
                                               "b run 4",
                                               "c run 4",
                                               "a applyOptimization",
                                               "b applyOptimization",
                                               "c applyOptimization",
                                               "a clearOptimization",
                                               "b clearOptimization",
                                               "c clearOptimization",
                                               "a destroyed",
                                               "b destroyed",
                                               "c destroyed"};
    EXPECT_EQ(script->calls(), expected);
    EXPECT_TRUE(script->changed().empty());
}

TEST(CompositeDetectionTest, TheFirstRefusalAnswersAndTheLaterChildrenAreNotAsked) {
    Family family(3);
    family.scripts[1]->setCheckAnswer(CHECK_DISABLED_BY_OPTIMIZATION);
    family.scripts[2]->setCheckAnswer(CHECK_HANDLED);
    EXPECT_EQ(family.composite.parameterSanityCheck("key", ZuvVariant(2.0f)), CHECK_DISABLED_BY_OPTIMIZATION);
    EXPECT_EQ(family.scripts[0]->checked().size(), 1u);
    EXPECT_EQ(family.scripts[1]->checked().size(), 1u);
    EXPECT_TRUE(family.scripts[2]->checked().empty());

    family.scripts[1]->setCheckAnswer(CHECK_ACCEPTED);
    EXPECT_EQ(family.composite.parameterSanityCheck("key", ZuvVariant(2.0f)), CHECK_HANDLED);
    family.scripts[2]->setCheckAnswer(CHECK_ACCEPTED);
    EXPECT_EQ(family.composite.parameterSanityCheck("key", ZuvVariant(2.0f)), CHECK_ACCEPTED);
    EXPECT_EQ(family.scripts[2]->checked().size(), 2u);
}

TEST(CompositeDetectionTest, TrainableOnlyWhenEveryChildIs) {
    CompositeDetection empty;
    EXPECT_TRUE(empty.isTrainable());

    auto script = std::make_shared<DetectionScript>();
    CompositeDetection both;
    both.addDetection(std::make_unique<TrainableDetection>(script));
    both.addDetection(std::make_unique<TrainableDetection>(script));
    EXPECT_TRUE(both.isTrainable());

    CompositeDetection mixed;
    mixed.addDetection(std::make_unique<RecordingDetection>(script));
    mixed.addDetection(std::make_unique<TrainableDetection>(script));
    EXPECT_FALSE(mixed.isTrainable());
}

TEST(CompositeDetectionTest, AChildWhoseStopFailsIsDroppedForGood) {
    Family family(3);
    family.scripts[1]->setStopAnswer(5);
    std::string log = ZuvTest::logged([&] { EXPECT_EQ(family.composite.stop(), 0); });
    EXPECT_NE(log.find("CompositeDetection::stop() : Algorithm is deactivated"), std::string::npos);
    EXPECT_EQ(family.composite.detections().size(), 2u);
    EXPECT_EQ(family.scripts[1]->alive(), 0);
    EXPECT_EQ(family.scripts[2]->count("stop"), 1); // the one after it was still stopped

    // Later calls, a new init included, never reach it again; its clone is gone too.
    Matrix<double> block(2, 4);
    family.composite.init();
    family.composite.run(block);
    std::unique_ptr<Detection> copy(family.composite.clone());
    EXPECT_EQ(family.scripts[1]->count("init") + family.scripts[1]->count("run 4") +
                  family.scripts[1]->count("clone"),
              0);
    EXPECT_EQ(family.scripts[0]->count("run 4"), 1);
    EXPECT_EQ(static_cast<CompositeDetection&>(*copy).detections().size(), 2u);
}

TEST(CompositeDetectionTest, FailingChildrenStayAndTheLastFailureIsAnswered) {
    Family family(3);
    family.scripts[0]->setInitAnswer(1);
    family.scripts[1]->setInitAnswer(7);
    family.scripts[0]->setRunAnswer(3);
    family.scripts[1]->setResetAnswer(4);
    family.scripts[2]->setResetAnswer(6);
    Matrix<double> block(2, 4);
    EXPECT_EQ(family.composite.init(), 7);
    EXPECT_EQ(family.composite.run(block), 3);
    std::string log;
    log = ZuvTest::logged([&] { EXPECT_EQ(family.composite.reset(), 6); });
    EXPECT_EQ(
        ZuvTest::count(log, "CompositeDetection::reset(): Error encountered while resetting detection."), 2);
    for (const auto& script : family.scripts) {
        EXPECT_EQ(script->count("reset"), 1);
        EXPECT_EQ(script->count("run 4"), 1);
    }
    EXPECT_EQ(family.composite.detections().size(), 3u);

    family.scripts[1]->setResetAnswer(0);
    family.scripts[2]->setResetAnswer(0);
    EXPECT_EQ(family.composite.reset(), 0);
}

TEST(CompositeDetectionTest, NullIsIgnoredAndRemoveAllLeavesTheChildrenAlive) {
    Family family(2);
    family.composite.addDetection(static_cast<Detection*>(nullptr));
    family.composite.addDetection(std::unique_ptr<Detection>());
    ASSERT_EQ(family.composite.detections().size(), 2u);

    std::vector<std::unique_ptr<Detection>> keep;
    for (Detection* child : family.composite.detections())
        keep.emplace_back(child);
    family.composite.removeAll();
    EXPECT_TRUE(family.composite.detections().empty());
    EXPECT_EQ(family.scripts[0]->alive(), 1);
    keep.clear();
    EXPECT_EQ(family.scripts[0]->alive(), 0);
}

TEST(CompositeDetectionTest, CloneHoldsACloneOfEveryChildInOrder) {
    auto script = std::make_shared<DetectionScript>();
    CompositeDetection prototype;
    prototype.addDetection(std::make_unique<RecordingDetection>(script, "a"));
    prototype.addDetection(std::make_unique<RecordingDetection>(script, "b"));
    std::unique_ptr<Detection> copy(prototype.clone());
    auto* composite = dynamic_cast<CompositeDetection*>(copy.get());
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(script->alive(), 4);
    const std::vector<Detection*> children = composite->detections();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_NE(children[0], prototype.detections()[0]);
    Matrix<double> block(1, 4);
    composite->run(block);
    const std::vector<std::string> calls = script->calls();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"a run 4", "b run 4"}));
}

} // namespace
