#include "model/EngineErrorCodes.h"
#include "engine/session/Detection.h"
#include "engine/session/ParameterRules.h"
#include "engine/session/UserSession.h"
#include "engine/session/ZuvEngineInterface.h"
#include "foundation/ParameterKey.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Zuvion;

namespace {

// Only what a detection must supply; everything else is the base's.
class BareDetection : public Detection {
public:
    int run(Matrix<double>&) override { return 0; }
    int reset() override { return 0; }
    Detection* clone() const override { return new BareDetection(*this); }
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}
};

} // namespace

TEST(Detection, BaseBehaviourOfAFreshDetection) {
    BareDetection detection;
    EXPECT_TRUE(detection.isEnabled());
    EXPECT_FALSE(detection.isOptimizationOn());
    EXPECT_FALSE(detection.isTrainable());
    EXPECT_EQ(detection.engine(), nullptr);
    EXPECT_EQ(detection.session(), nullptr);
    EXPECT_EQ(detection.samplingRate(), 0) << "no session, no rate";
    EXPECT_TRUE(detection.channelList().empty());
    EXPECT_EQ(detection.init(), 0);
    EXPECT_EQ(detection.stop(), 0);
    EXPECT_EQ(detection.parameterSanityCheck(parameterKey("mentrix-x"), ZuvVariant(1.0f)), CHECK_ACCEPTED);

    detection.disable();
    EXPECT_FALSE(detection.isEnabled());
    detection.enable();
    EXPECT_TRUE(detection.isEnabled());
}

TEST(Detection, ACloneKeepsTheEngineButNotTheSession) {
    ZuvTest::RecordingEngine engine;
    auto prototype = std::make_unique<BareDetection>();
    prototype->setEngine(&engine);
    prototype->disable();

    UserSession session(std::make_unique<HashTableProfile>(), 4, 0,
                        std::unique_ptr<Detection>(prototype->clone()), 256, {3, 4}, "");
    Detection& clone = *session.detection();
    EXPECT_EQ(clone.engine(), &engine);
    EXPECT_EQ(clone.session(), &session);
    EXPECT_EQ(prototype->session(), nullptr);
    EXPECT_FALSE(clone.isEnabled()) << "same configuration as the prototype";
    EXPECT_EQ(clone.samplingRate(), 256);
    EXPECT_EQ(clone.channelList(), (std::vector<int>{3, 4}));
}

TEST(ZuvEngineInterface, ChannelInfoAnswersFromTheChannelTable) {
    ZuvTest::RecordingEngine engine;
    ChannelInfo info{};
    EXPECT_EQ(engine.channelInfo(-1, &info), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(engine.channelInfo(18, &info), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(engine.channelInfo(0, nullptr), ZE_INVALID_ARGUMENT);

    struct Row {
        int index;
        int present;
        const char* name;
        double x;
    };
    for (const Row& row : {Row{0, 1, "CMS", -0.134}, Row{2, 0, "FP1", 0.95}, Row{7, 1, "T7", 6.12e-17},
                           Row{16, 1, "AF4", 0.885}, Row{17, 0, "FP2", 0.95}}) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(engine.channelInfo(row.index, &info), ZE_SUCCESS);
        EXPECT_EQ(info.index, row.index);
        EXPECT_EQ(info.present, row.present);
        EXPECT_STREQ(info.name, row.name);
        EXPECT_EQ(info.x, row.x);
    }
    // Every row names its own index, so the table cannot drift out of order.
    for (int i = 0; i < ZuvEngineInterface::CHANNEL_COUNT; ++i)
        EXPECT_EQ(ZuvEngineInterface::CHANNEL_TABLE[i].index, i);
}

TEST(ZuvEngineInterface, StatusMappings) {
    const int profileCases[][2] = {{0, 0}, {1, 0x300}, {3, 0x101}, {2, 1}, {-1, 1}, {4, 1}};
    for (const auto& c : profileCases)
        EXPECT_EQ(ZuvEngineInterface::profileStatusToError(c[0]), c[1]) << "profile status " << c[0];
    const int gyroCases[][2] = {{0, 0}, {1, 0x400}, {2, 0x200}, {3, 0x700}, {4, 1}, {-1, 1}};
    for (const auto& c : gyroCases)
        EXPECT_EQ(ZuvEngineInterface::gyroStatusToError(c[0]), c[1]) << "gyro status " << c[0];
}

TEST(ParameterRules, ResetNamesAndLocks) {
    EXPECT_TRUE(isResetName("mentrix-resetDetection"));
    EXPECT_TRUE(isResetName("Meditation-resetDetection"));
    EXPECT_FALSE(isResetName("resetDetection")) << "no suite word";
    EXPECT_FALSE(isResetName("mentrix-resetDetectionNow"));
    EXPECT_FALSE(isResetName("a-b-resetDetection")) << "only the part after the first hyphen counts";

    HashTableProfile profile;
    EXPECT_FALSE(isParameterLocked(profile, "mentrix-trainingControl"));
    profile.lockKey("mentrix");
    EXPECT_TRUE(isParameterLocked(profile, "mentrix-trainingControl"))
        << "the plain suite word locks the suite";
    EXPECT_TRUE(isParameterLocked(profile, "mentrix-resetDetection"));
    EXPECT_FALSE(isParameterLocked(profile, "mentrix")) << "without a hyphen only the hashed key counts";
    EXPECT_FALSE(isParameterLocked(profile, "facior-x"));
    profile.lockKey(parameterKey("facior-x"));
    EXPECT_TRUE(isParameterLocked(profile, "facior-x"));
    profile.lockKey(parameterKey("plain"));
    EXPECT_TRUE(isParameterLocked(profile, "plain"));
}
