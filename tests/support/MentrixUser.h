#pragma once
// One user of the 14-channel Mentrix detection, for tests and benchmarks: a
// real UserSession around MentrixDetectionG2_Velcor on an engine stand-in,
// playing a synthetic recording in 4-sample blocks as the acquisition thread
// hands them on, with a manual clock that advances with the data. Training
// commands go in as the engine's set-parameter requests do (the value as a
// float, the key's presence and lock checked, the detection's check asked,
// then the value stored), so that what the ZE_Mentrix functions send can be
// replayed at the moments a test chooses.

#include "detection/mentrix/MentrixDetectionG2.h"
#include "model/EngineEventTypes.h"
#include "model/ZuvEngineEvent.h"
#include "engine/session/ParameterRules.h"
#include "engine/session/UserSession.h"
#include "foundation/MillisecondClock.h"
#include "foundation/ParameterKey.h"
#include "tests/support/RecordingEngine.h"
#include "tools/SyntheticRecording.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZuvTest {

class MentrixUser {
public:
    static constexpr int USER_ID = 0;
    static constexpr int BLOCK_SAMPLES = 4;
    // The engine's answers to a request that the detection never sees.
    static constexpr int MISSING_KEY = 0x302;
    static constexpr int LOCKED_KEY = 0x303;

    // The 14-channel form on the frames of the recording's receiver, or the
    // 16-channel form (sixteen) on rows of the given channel types (a type
    // the frames lack reads 0).
    explicit MentrixUser(const Zuvion::Synthetic::Recording& recording,
                         std::unique_ptr<Zuvion::HashTableProfile> profile = nullptr,
                         const Zuvion::HardwareConfig& hardware = Zuvion::hardwareConfig(),
                         bool sixteen = false, const std::vector<int>& channels = {})
        : m_data(Zuvion::Synthetic::sampleBlocks(recording, channels, BLOCK_SAMPLES)) {
        std::unique_ptr<Zuvion::MentrixDetectionG2> detection =
            sixteen ? std::make_unique<Zuvion::MentrixDetectionG2>(hardware, clock)
                    : std::make_unique<Zuvion::MentrixDetectionG2_Velcor>(hardware, clock);
        m_detection = detection.get();
        m_detection->setEngine(&engine);
        if (!profile)
            profile = std::make_unique<Zuvion::HashTableProfile>();
        m_session = std::make_unique<Zuvion::UserSession>(
            std::move(profile), 1, USER_ID, std::move(detection), Zuvion::Synthetic::SAMPLE_RATE,
            m_data.channels, m_data.deviceInfo);
        m_detection->clearOptimization();
    }

    // A set-parameter request of "mentrix-" + name, answered as the engine does.
    int request(const std::string& name, double value) {
        const std::string fullName = "mentrix-" + name;
        const std::string key = Zuvion::parameterKey(fullName);
        Zuvion::HashTableProfile& p = profile();
        if (!Zuvion::isResetName(fullName) && !p.has(key))
            return MISSING_KEY;
        if (Zuvion::isParameterLocked(p, fullName))
            return LOCKED_KEY;
        const Zuvion::ZuvVariant variant(static_cast<float>(value));
        const int check = m_detection->parameterSanityCheck(key, variant);
        if (check == Zuvion::CHECK_ACCEPTED) {
            p.set(key, new Zuvion::ZuvVariant(static_cast<float>(value)));
            m_detection->parameterChanged(key, variant);
            return 0;
        }
        return check == Zuvion::CHECK_HANDLED ? 0 : check;
    }

    // Plays blocks until the data reaches `seconds` or the recording ends;
    // afterEach runs after every block.
    void playTo(double seconds, const std::function<void()>& afterEach = {}) {
        while (m_next < m_data.blocks.size() && now() < seconds - 1e-9) {
            Zuvion::Matrix<double> block = m_data.blocks[m_next++];
            m_samples += block.cols();
            m_session->process(block);
            clock.advanceMs(static_cast<int64_t>(std::llround(m_samples * 1000.0 / RATE)) - m_elapsedMs);
            m_elapsedMs = static_cast<int64_t>(std::llround(m_samples * 1000.0 / RATE));
            if (afterEach)
                afterEach();
        }
    }
    // Seconds of data played.
    double now() const { return static_cast<double>(m_samples) / RATE; }
    bool finished() const { return m_next >= m_data.blocks.size(); }

    // The Mentrix codes posted since the last call, oldest first.
    std::vector<int> takeEvents() {
        std::vector<int> codes;
        while (engine.outputs.size() > 0) {
            const std::unique_ptr<Zuvion::ZuvEngineEvent> event = engine.takeOutput(0);
            if (event && event->getType() == ZE_MENTRIX_EVENT)
                codes.push_back(event->getMentrixEvent());
        }
        return codes;
    }

    // One training of the action from now, as the panel runs it: the action
    // and START, play until the training reports its result (2 or 3, or at
    // most `limit` seconds), then ACCEPT after a succeeded one and one more
    // epoch. Answers every code posted meanwhile; a refused request ends it
    // with its code negated.
    std::vector<int> train(int action, double limit = 12.0) {
        std::vector<int> codes = takeEvents();
        for (const auto& [name, value] :
             {std::pair<const char*, int>{"trainingAction", action}, {"trainingControl", Zuvion::MTX_START}})
            if (const int answer = request(name, value); answer != 0) {
                codes.push_back(-answer);
                return codes;
            }
        const double until = now() + limit;
        bool result = false;
        while (!result && now() < until && !finished()) {
            playTo(now() + EPOCH_SECONDS);
            for (const int code : takeEvents()) {
                codes.push_back(code);
                result =
                    result || code == ZE_MENTRIX_TRAINING_SUCCEEDED || code == ZE_MENTRIX_TRAINING_FAILED;
            }
        }
        if (!codes.empty() && codes.back() == ZE_MENTRIX_TRAINING_SUCCEEDED) {
            if (const int answer = request("trainingControl", Zuvion::MTX_ACCEPT); answer != 0) {
                codes.push_back(-answer);
                return codes;
            }
            playTo(now() + EPOCH_SECONDS);
            for (const int code : takeEvents())
                codes.push_back(code);
        }
        return codes;
    }

    // The stored value of a Mentrix parameter as a double (NaN when absent).
    double stored(const std::string& name) {
        const Zuvion::ZuvVariant* value = profile().get(Zuvion::parameterKey("mentrix-" + name));
        return value ? value->toDouble() : std::nan("");
    }

    ZuvState& state() { return *m_session->state(); }
    Zuvion::HashTableProfile& profile() { return *m_session->profile(); }
    Zuvion::MentrixDetectionG2& detection() { return *m_detection; }
    Zuvion::UserSession& session() { return *m_session; }
    // The recording's blocks, as the session is fed them.
    const Zuvion::Synthetic::SampleBlocks& data() const { return m_data; }

    static constexpr double RATE = Zuvion::Synthetic::SAMPLE_RATE;
    static constexpr double EPOCH_SECONDS = 0.125;

    Zuvion::ManualClock clock{1000};
    RecordingEngine engine;

private:
    Zuvion::Synthetic::SampleBlocks m_data;
    std::size_t m_next = 0;
    uint64_t m_samples = 0;
    int64_t m_elapsedMs = 0;
    Zuvion::MentrixDetectionG2* m_detection = nullptr;
    std::unique_ptr<Zuvion::UserSession> m_session;
};

} // namespace ZuvTest
