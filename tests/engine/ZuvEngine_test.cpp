#include "engine/ZuvEngine.h"
#include "model/EngineErrorCodes.h"
#include "model/ProfileManager.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "support/RecordingDetection.h"
#include "support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Zuvion;
using ZuvTest::DetectionScript;
using ZuvTest::InputScript;
using ZuvTest::RecordingDetection;
using ZuvTest::ScriptedInput;

namespace {

constexpr int WAIT_MS = 10000;
constexpr int DEVICE = 11;
const std::vector<int> CHANNELS = {AF3, GYRO1, GYRO2};

// rows x 3 frame (eeg, gyro x, gyro y) with the same values in every row.
Matrix<double> frame(unsigned int rows, double eeg, double gyro = 100.0) {
    Matrix<double> m(rows, 3);
    for (unsigned int r = 0; r < rows; ++r) {
        m(r, 0) = eeg;
        m(r, 1) = gyro;
        m(r, 2) = gyro;
    }
    return m;
}

std::unique_ptr<ZuvEngineEvent> stateEvent(unsigned int user) {
    ZuvState state{};
    auto event = std::make_unique<ZuvEngineEvent>();
    event->setStateUpdated(user, &state);
    return event;
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        // The detection publishes the first sample of every block as a score.
        detection->setOnRun([](ZuvState& state, const Matrix<double>& block) {
            state.meditationScore = static_cast<float>(block(0, 0));
        });
        engine = std::make_unique<ZuvEngine>(std::make_unique<ScriptedInput>(input),
                                             std::make_unique<BoostProfileManager>(),
                                             std::make_unique<RecordingDetection>(detection), clock);
    }

    // A device that brings a profile holding one parameter.
    void addDeviceWithProfile() {
        auto profile = std::make_unique<HashTableProfile>();
        profile->set(parameterKey("mentrix-activationLevel"), new ZuvVariant(3.0f));
        input->addDevice(DEVICE, CHANNELS);
        input->setHint(DEVICE, std::move(profile));
    }

    // The next output event, waiting for it; null when none comes.
    std::unique_ptr<ZuvEngineEvent> nextOutput() {
        auto event = std::make_unique<ZuvEngineEvent>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        while (!engine->popOutputEvent(*event)) {
            if (std::chrono::steady_clock::now() > deadline)
                return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return event;
    }
    int nextOutputType() {
        auto event = nextOutput();
        return event ? event->getType() : -1;
    }

    std::shared_ptr<InputScript> input = std::make_shared<InputScript>();
    std::shared_ptr<DetectionScript> detection = std::make_shared<DetectionScript>();
    ManualClock clock{0};
    std::unique_ptr<ZuvEngine> engine;
};

} // namespace

TEST_F(EngineTest, AScriptedInputPlaysThroughAStartedEngine) {
    addDeviceWithProfile();
    input->queueFrame(DEVICE, frame(4, 4100.0));
    input->queueFrame(DEVICE, frame(2, 4100.0));
    input->queueFrame(DEVICE, frame(2, 4200.0)); // the second block starts at 4100
    input->queueFrame(DEVICE, frame(4, 4300.0));
    engine->start();

    EXPECT_EQ(nextOutputType(), ZE_PRELOADED_PROFILE);
    auto added = nextOutput();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getType(), ZE_USER_ADDED);
    EXPECT_EQ(added->getUserId(), 0u);

    // Three blocks; the second leaves the score as it was: two states.
    const float scores[] = {4100.0f, 4300.0f};
    for (float score : scores) {
        auto state = nextOutput();
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->getType(), ZE_STATE_UPDATED);
        ASSERT_NE(state->getZuvState(), nullptr);
        EXPECT_EQ(state->getZuvState()->meditationScore, score);
    }
    EXPECT_EQ(detection->count("run 4"), 3);
    EXPECT_EQ(engine->userCount(), 1);

    // The headset goes: the user leaves with its profile.
    input->queueResult(DEVICE, INPUT_READ_ENDED);
    auto removed = nextOutput();
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->getType(), ZE_USER_REMOVED);
    ASSERT_NE(removed->getText(), nullptr);
    EXPECT_FALSE(removed->getText()->empty());
    EXPECT_EQ(engine->userCount(), 0);
    int dx = 0, dy = 0;
    EXPECT_EQ(engine->gyroDelta(0, &dx, &dy), ZE_NO_SUCH_USER) << "the gyro user went with the device";
}

TEST_F(EngineTest, EveryRequestTypeMakesItsRoundTripThroughTheMainThread) {
    addDeviceWithProfile();
    engine->start();
    ASSERT_EQ(nextOutputType(), ZE_PRELOADED_PROFILE);
    ASSERT_EQ(nextOutputType(), ZE_USER_ADDED);

    float value = -1.0f;
    EXPECT_EQ(engine->getParameter(0, "mentrix", "activationLevel", &value), ZE_SUCCESS);
    EXPECT_EQ(value, 3.0f) << "the device's profile is the user's";
    EXPECT_EQ(engine->setParameter(0, "mentrix", "activationLevel", 5.0f), ZE_SUCCESS);
    EXPECT_EQ(engine->getParameter(0, "mentrix", "activationLevel", &value), ZE_SUCCESS);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(engine->setParameter(0, "mentrix", "trainingControl", 1.0f), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(engine->getParameter(4, "mentrix", "activationLevel", &value), ZE_NO_SUCH_USER);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(engine->userCount(), 1);

    std::string info = "old";
    EXPECT_EQ(engine->hardwareInfo(0, info), ZE_SUCCESS);
    EXPECT_EQ(info, "serial:SN1");
    EXPECT_EQ(engine->hardwareInfo(4, info), ZE_NO_SUCH_USER);
    EXPECT_EQ(info, "");

    // The command reaches the input as text and its result comes back.
    EXPECT_EQ(engine->inputDeviceCommand(0, 2), ZE_SUCCESS);
    input->setCommandAnswer(false);
    EXPECT_EQ(engine->inputDeviceCommand(0, 3), ZE_FAILURE);
    EXPECT_EQ(input->commands(), (std::vector<std::string>{"11 spd,2", "11 spd,3"}));

    ZuvEngineEvent profile;
    EXPECT_EQ(engine->getUserProfile(0, &profile), ZE_SUCCESS);
    EXPECT_EQ(profile.getType(), ZE_PROFILE_EVENT);
    EXPECT_EQ(profile.getUserId(), 0u);
    ASSERT_NE(profile.getText(), nullptr);
    const std::string bytes = *profile.getText();
    EXPECT_EQ(engine->getUserProfile(4, &profile), ZE_NO_SUCH_USER);

    // Loading a profile whose value differs replaces the user's.
    EXPECT_EQ(engine->setParameter(0, "mentrix", "activationLevel", 7.0f), ZE_SUCCESS);
    EXPECT_EQ(engine->setUserProfile(0, bytes.data(), static_cast<unsigned int>(bytes.size())), ZE_SUCCESS);
    EXPECT_EQ(engine->getParameter(0, "mentrix", "activationLevel", &value), ZE_SUCCESS);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(engine->setUserProfile(4, bytes.data(), static_cast<unsigned int>(bytes.size())),
              ZE_NO_SUCH_USER);

    // Enabling enables, whatever flag is passed; the masks go as given.
    bool enabled = false;
    EXPECT_EQ(engine->enableOptimization(false, 1, 2, 3), ZE_SUCCESS);
    EXPECT_EQ(engine->isOptimizationEnabled(&enabled), ZE_SUCCESS);
    EXPECT_TRUE(enabled);
    OptimizationParam_s setting;
    EXPECT_EQ(engine->getOptimization(&setting), ZE_SUCCESS);
    EXPECT_EQ(setting, (OptimizationParam_s{true, 1, 2, 3}));
    EXPECT_EQ(detection->applied().back(), (OptimizationParam_s{true, 1, 2, 3}))
        << "the user's chain was told";
    EXPECT_EQ(engine->disableOptimization(), ZE_SUCCESS);
    EXPECT_EQ(engine->isOptimizationEnabled(&enabled), ZE_SUCCESS);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(engine->getOptimization(&setting), ZE_SUCCESS);
    EXPECT_EQ(setting, OptimizationParam_s{});
}

TEST_F(EngineTest, TheGyroDeltaComesFromTheRegistryOfTheBoundUser) {
    input->addDevice(DEVICE, CHANNELS);
    engine->start();
    ASSERT_EQ(nextOutputType(), ZE_USER_ADDED);
    int dx = 5, dy = 5;
    // The binding reaches the acquisition thread after the user-added event.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    int code = ZE_NO_SUCH_USER;
    while ((code = engine->gyroDelta(0, &dx, &dy)) == ZE_NO_SUCH_USER &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(code, ZE_GYRO_NOT_READY) << "bound, no sample yet";

    // Half a second still at 100, then a turn to 110. Each block changes the
    // score, and the registry has a block's frames before the block is
    // posted: a state event means the registry has seen the frames.
    input->queueFrame(DEVICE, frame(64, 4100.0, 100.0));
    input->queueFrame(DEVICE, frame(4, 4200.0, 110.0));
    ASSERT_EQ(nextOutputType(), ZE_STATE_UPDATED);
    ASSERT_EQ(nextOutputType(), ZE_STATE_UPDATED);
    EXPECT_EQ(engine->gyroReZero(0), ZE_SUCCESS);
    EXPECT_EQ(engine->gyroDelta(0, &dx, &dy), ZE_SUCCESS);
    EXPECT_EQ(dx, 0) << "the turn's delta was dropped";
    EXPECT_EQ(dy, 0);
    input->queueFrame(DEVICE, frame(4, 4300.0, 110.0));
    ASSERT_EQ(nextOutputType(), ZE_STATE_UPDATED);
    EXPECT_EQ(engine->gyroDelta(0, &dx, &dy), ZE_SUCCESS);
    EXPECT_EQ(dx, -8) << "the rest level stays: 110 is 10 from it, 8 outside the dead zone";
    EXPECT_EQ(dy, -8);
    EXPECT_EQ(engine->gyroReZero(3), ZE_NO_SUCH_USER);
    EXPECT_EQ(engine->gyroDelta(3, &dx, &dy), ZE_NO_SUCH_USER);
}

TEST_F(EngineTest, InvalidArgumentsAreAnsweredWithoutARequest) {
    // A request would reach the main thread and come back 0x400 (no user)
    // or 0 (the optimization): these answers are the engine's own.
    engine->start();
    int dy = 0;
    float value = 0;
    EXPECT_EQ(engine->getUserProfile(0, nullptr), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(engine->getParameter(0, "mentrix", "activationLevel", nullptr), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(engine->getParameter(0, nullptr, "activationLevel", &value), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(engine->setParameter(0, "mentrix", nullptr, 1.0f), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(engine->gyroDelta(0, nullptr, &dy), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(engine->getOptimization(nullptr), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(engine->isOptimizationEnabled(nullptr), ZE_INVALID_ARGUMENT);
    const char notAProfile[] = "not a profile archive";
    EXPECT_EQ(engine->setUserProfile(0, notAProfile, sizeof notAProfile), ZE_BAD_PROFILE_ARCHIVE);
    EXPECT_EQ(engine->setUserProfile(0, nullptr, 4), ZE_INVALID_ARGUMENT);
    EXPECT_EQ(detection->count("clone"), 0);
    // The main thread still answers; every reply went to its own request.
    EXPECT_EQ(engine->setParameter(0, "mentrix", "activationLevel", 1.0f), ZE_NO_SUCH_USER);
    bool enabled = true;
    EXPECT_EQ(engine->isOptimizationEnabled(&enabled), ZE_SUCCESS);
    EXPECT_FALSE(enabled);
}

TEST_F(EngineTest, OutputEventsAreTakenInOrderAndRemovedByUserTypeMasks) {
    ZuvEngineEvent out;
    EXPECT_FALSE(engine->popOutputEvent(out)) << "an empty queue answers at once";

    engine->pushOutputEvent(stateEvent(0).release());
    auto added = std::make_unique<ZuvEngineEvent>();
    added->setUserAdded(1);
    engine->pushOutputEvent(added.release());
    engine->pushOutputEvent(stateEvent(1).release());
    auto error = std::make_unique<ZuvEngineEvent>();
    error->setError("boom");
    engine->pushOutputEvent(error.release());

    EXPECT_FALSE(engine->removeOutputEvents(0x41)) << "the error bit is outside the user types";
    EXPECT_TRUE(engine->removeOutputEvents(ZE_STATE_UPDATED));
    ASSERT_TRUE(engine->popOutputEvent(out));
    EXPECT_EQ(out.getType(), ZE_USER_ADDED);
    EXPECT_EQ(out.getUserId(), 1u);
    ASSERT_TRUE(engine->popOutputEvent(out));
    EXPECT_EQ(out.getType(), ZE_ERROR_EVENT);
    ASSERT_NE(out.getText(), nullptr);
    EXPECT_EQ(*out.getText(), "boom");
    EXPECT_FALSE(engine->popOutputEvent(out));
}

TEST_F(EngineTest, AFiniteWaitForAReplyLeavesTheOutputAloneWhenNoneCame) {
    ReplyEvent reply(GET_PARAMETER, 0x123);
    EXPECT_FALSE(engine->waitReply(reply, 20));
    EXPECT_EQ(reply.getRequestType(), GET_PARAMETER);
    EXPECT_EQ(reply.getCode(), 0x123);

    auto pushed = std::make_unique<ReplyEvent>(USER_COUNT, 0);
    pushed->setInt(3);
    engine->pushReply(pushed.release());
    EXPECT_TRUE(engine->waitReply(reply, 20));
    EXPECT_EQ(reply.getRequestType(), USER_COUNT);
    EXPECT_EQ(reply.getInt(), 3u);
}

TEST_F(EngineTest, StopIsSafeInAnyStateAndDestructionStopsARunningEngine) {
    engine->stop(); // never started
    engine->start();
    engine->stop();
    engine->stop();

    auto script = std::make_shared<InputScript>();
    script->addDevice(DEVICE, CHANNELS);
    auto running = std::make_unique<ZuvEngine>(std::make_unique<ScriptedInput>(script),
                                               std::make_unique<BoostProfileManager>(),
                                               std::make_unique<RecordingDetection>(detection), clock);
    running->start();
    // Once the device is announced and its user made, the engine goes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (running->userCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running.reset();
    EXPECT_EQ(script->closed(), (std::vector<int>{DEVICE}));
    EXPECT_TRUE(script->inputDeleted());
    EXPECT_EQ(detection->alive(), 1) << "only the first engine's prototype is left";
}

TEST_F(EngineTest, AnInvalidInputConfigurationReachesTheOutputQueue) {
    input->addDevice(DEVICE, CHANNELS, INPUT_NO_CHANNEL_LIST);
    engine->start();
    auto error = nextOutput();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getType(), ZE_ERROR_EVENT);
    ASSERT_NE(error->getText(), nullptr);
    EXPECT_EQ(*error->getText(), "Invalid input device configuration.");
    EXPECT_EQ(engine->userCount(), 0);
}
