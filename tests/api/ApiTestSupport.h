#pragma once
// A local engine behind the ZE_ API for tests: a scripted input that offers
// one headset whose profile holds every parameter the API names, a recording
// detection (its check answers codes on cue), and an engine that writes down
// every request the API posts before the main thread sees it. Installed
// through the API's test seam; connected and disconnected by the fixture.

#include "engine/ZuvEngine.h"
#include "api/EngineApiTestSeam.h"
#include "api/ZuvEngineApi.h"
#include "model/ProfileManager.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "foundation/MillisecondClock.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "support/EngineOutput.h"
#include "support/RecordingDetection.h"
#include "support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ZuvTest {

// One request as the API posted it: its type and, for parameter requests,
// the key ("suite-name") and the value.
struct PostedRequest {
    int type;
    std::string key;
    float value;
    bool operator==(const PostedRequest& other) const {
        return type == other.type && key == other.key && value == other.value;
    }
};
inline std::ostream& operator<<(std::ostream& out, const PostedRequest& request) {
    return out << "{" << request.type << " " << request.key << " " << request.value << "}";
}
inline PostedRequest setRequest(const std::string& key, float value) {
    return {Zuvion::SET_PARAMETER, key, value};
}
inline PostedRequest getRequest(const std::string& key) {
    return {Zuvion::GET_PARAMETER, key, 0.0f};
}

class RequestLog {
public:
    void add(PostedRequest request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    // Everything posted since the last take.
    std::vector<PostedRequest> take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_requests, {});
    }

private:
    std::mutex m_mutex; // guards m_requests
    std::vector<PostedRequest> m_requests;
};

// The acquisition clock of the test engines: it stands still, so that no
// signal-level report (one a second) adds states that a test did not ask for.
inline Zuvion::ManualClock& stillClock() {
    static Zuvion::ManualClock clock{0};
    return clock;
}

class RequestLoggingEngine : public Zuvion::ZuvEngine {
public:
    RequestLoggingEngine(std::shared_ptr<InputScript> input, std::shared_ptr<DetectionScript> detection,
                         std::shared_ptr<RequestLog> log)
        : ZuvEngine(std::make_unique<ScriptedInput>(std::move(input)),
                    std::make_unique<Zuvion::BoostProfileManager>(),
                    std::make_unique<RecordingDetection>(std::move(detection)), stillClock()),
          m_log(std::move(log)) {}

    void postToMainThread(Zuvion::ZuvEvent* event) override {
        if (event && event->kind() == Zuvion::REQUEST_EVENT) {
            const auto& request = static_cast<const Zuvion::RequestEvent&>(*event);
            PostedRequest posted{request.getType(), "", 0.0f};
            unsigned int user = 0;
            if (request.getType() == Zuvion::SET_PARAMETER || request.getType() == Zuvion::GET_PARAMETER)
                request.getParameterArgs(user, posted.key, posted.value);
            m_log->add(posted);
        }
        ZuvEngine::postToMainThread(event);
    }

private:
    std::shared_ptr<RequestLog> m_log;
};

// The parameters the headset's profile holds, with their starting values.
inline const std::map<std::string, float>& profileValues() {
    static const std::map<std::string, float> values = {
        {"blinkWinkG3-slider_flag", 0.0f},
        {"blinkWinkG3-blink_sensitivity", 310.0f},
        {"blinkWinkG3-leftWink_sensitivity", 320.0f},
        {"blinkWinkG3-rightWink_sensitivity", 330.0f},
        {"he-slider_flag", 0.0f},
        {"he-horieye_sensitivity", 340.0f},
        {"ntfacior-slider_flag", 0.0f},
        {"ntfacior-Class_0_sensitivity", 400.0f},
        {"ntfacior-Class_1_sensitivity", 401.0f},
        {"ntfacior-Class_2_sensitivity", 402.7f},
        {"ntfacior-Class_4_sensitivity", 404.0f},
        {"ntfacior-Class_5_sensitivity", 405.0f},
        {"ntfacior-Class_6_sensitivity", 406.0f},
        {"ntfacior-Class_13_sensitivity", 413.0f},
        {"ntfacior-Class_14_sensitivity", 414.0f},
        {"ntfacior-trainingControl", 0.0f},
        {"ntfacior-trainingExpression", 1.0f},
        {"ntfacior-trainingTimeInSec", 8.0f},
        {"ntfacior-trainedActions", 385.0f},
        {"ntfacior-trainedSigEnabled", 0.0f},
        {"ntfacior-useUniversalSig", 1.0f},
        {"mentrix-activeActions", 6.0f},
        {"mentrix-rebuildSignature", 0.0f},
        {"mentrix-trainingTimeInSec", 2.5f},
        {"mentrix-trainingControl", 0.0f},
        {"mentrix-trainingAction", 1.0f},
        {"mentrix-trainedActions", 3.0f},
        {"mentrix-overallSkillRating", 0.25f},
        {"mentrix-actionRating2", 0.75f},
        {"mentrix-activationThreshold", 3.0f},
        {"mentrix-action1Threshold", 5.0f},
        {"mentrix-action2Threshold", 6.0f},
        {"mentrix-action3Threshold", 7.0f},
        {"mentrix-action4Threshold", 8.9f},
        {"mentrix-autoSamplingNeutral", 0.0f},
        {"mentrix-enableCachedClassifiers", 1.0f},
        {"mentrix-maxCachedClassifiers", 4.0f},
    };
    return values;
}

class LocalApiTest : public ::testing::Test {
protected:
    static constexpr int DEVICE = 21;
    static constexpr unsigned int USER = 0;          // the first headset's user
    static constexpr unsigned int UNKNOWN_USER = 77; // nobody
    static constexpr std::chrono::milliseconds WAIT{10000};

    void SetUp() override {
        auto profile = std::make_unique<Zuvion::HashTableProfile>();
        for (const auto& [name, value] : profileValues())
            profile->set(Zuvion::parameterKey(name), new Zuvion::ZuvVariant(value));
        input->addDevice(DEVICE, {Zuvion::AF3, Zuvion::GYRO1, Zuvion::GYRO2}, 0,
                         "dongleVersion:7,headsetVersion:1563");
        input->setHint(DEVICE, std::move(profile));
        Zuvion::setLocalEngineFactory(
            [this] { return std::make_unique<RequestLoggingEngine>(input, detection, requests); });
        ASSERT_EQ(ZE_EngineConnect(), 0);
        // The requests of the tests need the headset's user.
        ASSERT_TRUE(userArrives());
        requests->take();
    }
    void TearDown() override {
        ZE_EngineDisconnect();
        Zuvion::setLocalEngineFactory(nullptr);
    }

    // Whether the connected engine reports a user within the wait.
    static bool userArrives() {
        const auto events = outputUntil(*Zuvion::getEngineInstance(), ZE_USER_ADDED, WAIT);
        return !events.empty() && events.back().getType() == ZE_USER_ADDED;
    }

    // The value the user's profile holds now, as the engine reads it.
    float stored(const std::string& name) {
        float value = -1.0f;
        Zuvion::getEngineInstance()->getParameter(USER, name.substr(0, name.find('-')).c_str(),
                                                  name.substr(name.find('-') + 1).c_str(), &value);
        requests->take();
        return value;
    }

    std::shared_ptr<InputScript> input = std::make_shared<InputScript>();
    std::shared_ptr<DetectionScript> detection = std::make_shared<DetectionScript>();
    std::shared_ptr<RequestLog> requests = std::make_shared<RequestLog>();
};

} // namespace ZuvTest
