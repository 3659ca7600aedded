#include "NTFaciorDriver.h"

#include "engine/ZuvEngineThread.h"
#include "model/DeviceEvents.h"
#include "model/ProfileManager.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

// The engine main thread with the detection as its prototype and one user
// on the synthetic blocks' channels.
class EngineUser {
public:
    EngineUser()
        : thread(std::make_unique<NTFaciorDetection>(clock), std::make_unique<BoostProfileManager>(),
                 &engine) {
        thread.start();
        thread.post(
            new DeviceAddedEvent(DEVICE, 128, FaciorTest::FaciorDriver::blockChannels(), "", nullptr));
    }

    int set(const std::string& name, float value) {
        auto request = std::make_unique<RequestEvent>();
        request->makeSetParameter(USER, "ntfacior-" + name, value);
        thread.post(request.release());
        auto reply = engine.takeReply();
        return reply ? reply->getCode() : -1;
    }
    void feed(const Synthetic::SampleBlocks& recording) {
        for (const auto& block : recording.blocks)
            thread.post(new DataBlockEvent(DEVICE, "", new Matrix<double>(block)));
    }
    // The output events so far, after everything posted has been handled.
    std::vector<std::unique_ptr<ZuvEngineEvent>> outputs() {
        auto request = std::make_unique<RequestEvent>();
        request->makeUserCount();
        thread.post(request.release());
        engine.takeReply();
        std::vector<std::unique_ptr<ZuvEngineEvent>> events;
        while (auto event = engine.takeOutput(0))
            events.push_back(std::move(event));
        return events;
    }

    static constexpr int DEVICE = 5;
    static constexpr unsigned USER = 0;
    ManualClock clock;
    ZuvTest::RecordingEngine engine;
    ZuvEngineThread thread;
};

} // namespace

TEST(NTFaciorEngine, ATrainingRunThroughTheEngineMainThread) {
    EngineUser user;
    EXPECT_EQ(user.set("trainingExpression", FACIOR_CLENCH), 0);
    EXPECT_EQ(user.set("trainingControl", FCR_START), 0);
    user.feed(FaciorTest::epochBlocks(FaciorTest::heldPlan(FACIOR_CLENCH, 12, 650)));
    EXPECT_EQ(user.set("Class_1_sensitivity", 300), 0x303) << "locked while the run waits";
    EXPECT_EQ(user.set("trainingControl", FCR_NONE), 0x302);
    EXPECT_EQ(user.set("noSuchParameter", 1), 0x302);
    EXPECT_EQ(user.set("trainingControl", FCR_ACCEPT), 0);
    user.feed(FaciorTest::epochBlocks(Synthetic::facialBackgroundPlan(0.25, 651)));

    std::vector<int> training;
    int clenchStates = 0;
    for (const auto& event : user.outputs()) {
        if (event->getType() == ZE_FACIOR_EVENT) {
            EXPECT_EQ(event->getUserId(), EngineUser::USER);
            training.push_back(event->getFaciorEvent());
        } else if (event->getType() == ZE_STATE_UPDATED) {
            const ZuvState* s = event->getZuvState();
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->isLowerFaceActive, 1);
            clenchStates += s->lowerFaceType == FACIOR_CLENCH && s->lowerFacePower > 0.0f ? 1 : 0;
        }
    }
    EXPECT_EQ(training, (std::vector<int>{1, 2, 4}));
    EXPECT_GT(clenchStates, 40) << "the held clench is reported while it trains";
    EXPECT_EQ(user.set("Class_1_sensitivity", 300), 0) << "free again";
    EXPECT_EQ(user.set("resetDetection", 1), 0) << "handled by the detection, nothing stored";
}
