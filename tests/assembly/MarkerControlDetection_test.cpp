#include "assembly/CompositeDetection.h"
#include "assembly/MarkerControlDetection.h"

#include "engine/session/UserSession.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "support/CapturedLog.h"
#include "support/RecordingDetection.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionScript;
using ZuvTest::RecordingDetection;

namespace {

constexpr unsigned int MARKER_ROW = 2;
const std::vector<int> CHANNELS = {COUNTER, AF3, MARKER, CLOCK};

// A block whose marker row holds the values, the other rows zero.
Matrix<double> markerBlock(const std::vector<double>& markers) {
    Matrix<double> block(static_cast<unsigned int>(CHANNELS.size()),
                         static_cast<unsigned int>(markers.size()));
    for (unsigned int c = 0; c < markers.size(); ++c)
        block(MARKER_ROW, c) = markers[c];
    return block;
}

MarkerControlDetection::MarkerTable table() {
    MarkerControlDetection::MarkerTable markers;
    markers[2]["mentrix-activationLevel"] = ZuvVariant(0.25f);
    markers[3]["ntfacior-trainingControl"] = ZuvVariant(1);
    markers[3]["mentrix-activationLevel"] = ZuvVariant(0.75f);
    markers[std::numeric_limits<int>::max()]["moodra-huge"] = ZuvVariant(1.0f);
    return markers;
}

// One user whose chain is the marker control around a composite holding a
// recording detection.
class MarkerControlTest : public ::testing::Test {
protected:
    void start(bool markerControl = true, std::vector<int> channels = CHANNELS) {
        auto composite = std::make_unique<CompositeDetection>();
        composite->addDetection(std::make_unique<RecordingDetection>(script));
        auto chain = std::make_unique<MarkerControlDetection>(std::move(composite), table());
        chain->setMarkerControlEnabled(markerControl);
        marker = chain.get();
        chain->setEngine(&engine);
        session = std::make_unique<UserSession>(std::make_unique<HashTableProfile>(), 4, 0, std::move(chain),
                                                128, channels, "");
    }
    HashTableProfile& profile() { return *session->profile(); }
    const ZuvVariant* stored(const std::string& name) { return profile().get(parameterKey(name)); }
    void feed(const std::vector<double>& markers) {
        Matrix<double> block = markerBlock(markers);
        session->process(block);
    }

    std::shared_ptr<DetectionScript> script = std::make_shared<DetectionScript>();
    ZuvTest::RecordingEngine engine;
    MarkerControlDetection* marker = nullptr;
    std::unique_ptr<UserSession> session;
};

TEST_F(MarkerControlTest, EachSampleCarryingAMarkerAppliesItsSettingsBeforeTheDetectionsRun) {
    std::string log = ZuvTest::logged([&] { start(); });
    EXPECT_NE(log.find("MarkerControlDetection::init() : marker channel is available"), std::string::npos);
    EXPECT_TRUE(marker->isMarkerAvailable());
    EXPECT_EQ(marker->markerRow(), 2);
    // The settings are in the profile when the inner detections see the block.
    bool storedBeforeRun = false;
    script->setOnRun([&](ZuvState&, const Matrix<double>&) {
        storedBeforeRun = stored("mentrix-activationLevel") != nullptr;
    });

    feed({0, 0, 0, 0, 0, 0});
    log = ZuvTest::logged([&] { feed({0, 0, 3, 3, 0}); });
    EXPECT_TRUE(storedBeforeRun);
    EXPECT_EQ(ZuvTest::count(log, "found marker 3 at sample 8"), 1) << log;
    EXPECT_EQ(ZuvTest::count(log, "found marker 3 at sample 9"), 1);
    EXPECT_EQ(ZuvTest::count(log, "control found for marker 3"), 2);
    EXPECT_EQ(ZuvTest::count(log, "setting  \"mentrix-activationLevel\" = \"0.75\""), 2);
    EXPECT_EQ(marker->sampleCounter(), 11);
    // Checked by the user's chain in ascending name order, twice.
    const auto checked = script->checked();
    ASSERT_EQ(checked.size(), 4u);
    EXPECT_EQ(checked[0].first, parameterKey("mentrix-activationLevel"));
    EXPECT_EQ(checked[1].first, parameterKey("ntfacior-trainingControl"));
    ASSERT_NE(stored("mentrix-activationLevel"), nullptr);
    EXPECT_FLOAT_EQ(stored("mentrix-activationLevel")->toFloat(), 0.75f);
    ASSERT_NE(stored("ntfacior-trainingControl"), nullptr);
    EXPECT_EQ(stored("ntfacior-trainingControl")->type(), ZuvVariant::Type::Int);
    // Like an engine request, the marker does not notify the detections.
    EXPECT_TRUE(script->changed().empty());
}

TEST_F(MarkerControlTest, MarkerValuesAreTruncatedAndNonPositiveOnesIgnored) {
    start();
    std::string log = ZuvTest::logged([&] { feed({2.9, -1, 0.7, 1e12, -1e12, std::nan("")}); });
    EXPECT_EQ(ZuvTest::count(log, "found marker"), 2) << log;
    EXPECT_EQ(ZuvTest::count(log, "found marker 2 at sample 0"), 1);
    // 1e12 saturates to the largest int rather than wrapping.
    EXPECT_EQ(ZuvTest::count(log, "found marker 2147483647 at sample 3"), 1);
    ASSERT_NE(stored("mentrix-activationLevel"), nullptr);
    EXPECT_FLOAT_EQ(stored("mentrix-activationLevel")->toFloat(), 0.25f);
    EXPECT_NE(stored("moodra-huge"), nullptr);
}

TEST_F(MarkerControlTest, WithMarkerControlOffMarkersAreLoggedButNothingApplied) {
    start(false);
    std::string log = ZuvTest::logged([&] { feed({3, 2}); });
    EXPECT_EQ(ZuvTest::count(log, "found marker 3 at sample 0"), 1);
    EXPECT_EQ(ZuvTest::count(log, "control found"), 0);
    EXPECT_EQ(stored("mentrix-activationLevel"), nullptr);
    EXPECT_TRUE(script->checked().empty());
}

TEST_F(MarkerControlTest, AMarkerWithoutControlsIsLogged) {
    start();
    std::string log = ZuvTest::logged([&] { feed({5}); });
    EXPECT_EQ(
        ZuvTest::count(log, "MarkerControlDetection::execMarkerControl() : no control found for marker 5"),
        1);
    std::vector<std::string> keys;
    profile().listKeys(keys);
    EXPECT_TRUE(keys.empty());
}

TEST_F(MarkerControlTest, ARefusedSettingFailsAndTheOthersApply) {
    start();
    script->setCheckAnswerFor(parameterKey("ntfacior-trainingControl"), CHECK_DISABLED_BY_OPTIMIZATION);
    std::string log = ZuvTest::logged([&] { feed({3}); });
    EXPECT_EQ(ZuvTest::count(log, "FAILED to set  \"ntfacior-trainingControl\" = \"1.00\""), 1) << log;
    EXPECT_EQ(stored("ntfacior-trainingControl"), nullptr);
    EXPECT_NE(stored("mentrix-activationLevel"), nullptr);

    // A reset done by a detection stores nothing either.
    script->setCheckAnswerFor(parameterKey("ntfacior-trainingControl"), CHECK_HANDLED);
    log = ZuvTest::logged([&] { feed({3}); });
    EXPECT_EQ(ZuvTest::count(log, "FAILED to set "), 1);
    EXPECT_EQ(stored("ntfacior-trainingControl"), nullptr);
}

TEST_F(MarkerControlTest, LockedSettingsAreRefusedWithoutAskingTheDetections) {
    start();
    // Training locks its suite or its keys while it runs.
    profile().lockKey("ntfacior");
    profile().lockKey(parameterKey("mentrix-activationLevel"));
    std::string log = ZuvTest::logged([&] { feed({3}); });
    EXPECT_EQ(ZuvTest::count(log, "FAILED to set "), 2) << log;
    EXPECT_EQ(stored("ntfacior-trainingControl"), nullptr);
    EXPECT_EQ(stored("mentrix-activationLevel"), nullptr);
    EXPECT_TRUE(script->checked().empty());

    profile().unlockKey("ntfacior");
    feed({3});
    EXPECT_NE(stored("ntfacior-trainingControl"), nullptr);
    EXPECT_EQ(stored("mentrix-activationLevel"), nullptr);
}

TEST_F(MarkerControlTest, TheEmptyBlockLeavesTheCounterAndStillReachesTheDetections) {
    start();
    feed({0, 0});
    Matrix<double> empty;
    session->process(empty);
    EXPECT_EQ(marker->sampleCounter(), 2);
    EXPECT_EQ(script->count("run 1"), 1); // the empty matrix is 1 x 1
}

TEST_F(MarkerControlTest, WithoutAMarkerChannelMarkersAreNeverLookedFor) {
    std::string log = ZuvTest::logged([&] { start(true, {COUNTER, AF3, F7, CLOCK}); });
    EXPECT_NE(log.find("MarkerControlDetection::init() : marker channel is not available"),
              std::string::npos);
    feed({3, 3});
    EXPECT_EQ(stored("mentrix-activationLevel"), nullptr);
    EXPECT_EQ(marker->sampleCounter(), 2);
}

TEST_F(MarkerControlTest, CallsPassOnAndTheWrapperKeepsItsOwnFlags) {
    start(false);
    EXPECT_EQ(marker->session(), session.get());
    EXPECT_EQ(marker->engine(), &engine);
    EXPECT_EQ(marker->channelList(), CHANNELS);
    EXPECT_EQ(marker->samplingRate(), 128);

    OptimizationParam_s setting;
    setting.enabled = true;
    marker->applyOptimization(setting);
    EXPECT_FALSE(marker->isOptimizationOn());
    EXPECT_TRUE(marker->inner().isOptimizationOn());
    marker->disable();
    EXPECT_FALSE(marker->isEnabled());
    EXPECT_FALSE(marker->inner().isEnabled());
    marker->enable();
    EXPECT_TRUE(marker->inner().isEnabled());
    script->setCheckAnswer(0x304);
    EXPECT_EQ(marker->parameterSanityCheck("k", ZuvVariant(1.0f)), 0x304);
    marker->parameterChanged("k", ZuvVariant(1.0f));
    EXPECT_TRUE(script->changed().empty());
    script->setResetAnswer(8);
    EXPECT_EQ(marker->reset(), 8);

    // A clone keeps the table and the switch, not the counter.
    feed({0, 0, 0});
    std::unique_ptr<Detection> copy(marker->clone());
    auto* cloned = dynamic_cast<MarkerControlDetection*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_FALSE(cloned->isMarkerControlEnabled());
    EXPECT_EQ(cloned->sampleCounter(), 0);
    EXPECT_NE(dynamic_cast<CompositeDetection*>(&cloned->inner()), nullptr);
    EXPECT_EQ(script->alive(), 2);
}

TEST_F(MarkerControlTest, EveryUserSharesTheOneTableOfThePrototype) {
    start();
    // Each headset's chain is a clone of the prototype: a big table is held
    // once, not once per user.
    std::unique_ptr<Detection> first(marker->clone());
    std::unique_ptr<Detection> second(first->clone());
    const auto& a = dynamic_cast<MarkerControlDetection&>(*first);
    const auto& b = dynamic_cast<MarkerControlDetection&>(*second);
    EXPECT_EQ(&a.markerTable(), &marker->markerTable());
    EXPECT_EQ(&b.markerTable(), &marker->markerTable());
    EXPECT_EQ(b.markerTable().size(), table().size());

    // Sharing leaves the prototype's own user its settings.
    feed({3});
    EXPECT_NE(stored("ntfacior-trainingControl"), nullptr);

    MarkerControlDetection none(std::make_unique<CompositeDetection>(), nullptr);
    EXPECT_TRUE(none.markerTable().empty()) << "no table is an empty one";
}

} // namespace
