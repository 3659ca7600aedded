#pragma once
// One engine on a recorded data file, as ZE_EngineConnect assembles it (the
// detection chain of the build's hardware record), with the clock moved by
// the test: the data file streams in real time against a manual clock, and
// playTo lets it out step by step, each step waiting until the engine main
// thread has processed it. Requests (the set-parameter requests of the ZE_
// functions) can thus be sent at known moments of the recording.
//
// Every sample is recorded into the engine's sample buffer (the parameter
// marker's recording), so that the test knows when the main thread has
// processed the data up to a moment. After each step, a round trip to the
// main thread makes sure the detections of the last block are done.
//
// Threads: the test's thread only; the engine runs its own.

#include "detection/facior/NTFaciorParameters.h"
#include "detection/mentrix/MentrixDetectionManagerG2.h"
#include "engine/ZuvEngine.h"
#include "assembly/EngineAssembly.h"
#include "model/EngineEventTypes.h"
#include "model/ProfileManager.h"
#include "model/ZuvEngineEvent.h"
#include "foundation/MillisecondClock.h"
#include "input/CompositeInputDevice.h"
#include "input/DataFileStream.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZuvTest {

class PacedEngine {
public:
    static constexpr unsigned int USER = 0;
    static constexpr auto WAIT_LIMIT = std::chrono::seconds(60);

    // The state record as the engine last published it when a step ended.
    struct Step {
        double time; // seconds of data let out
        ZuvState state;
    };

    explicit PacedEngine(const std::string& dataFile,
                         const Zuvion::HardwareConfig& hardware = Zuvion::hardwareConfig()) {
        using namespace Zuvion;
        auto input = std::make_unique<CompositeInputDevice>();
        input->addDevice(new DataFileStream(dataFile, DATA_FILE_EEG_SCALE, 1.0, 0, nullptr, m_clock));
        engine = std::make_unique<ZuvEngine>(std::move(input), std::make_unique<BoostProfileManager>(),
                                             makeDetectionChain(hardware, {}, false), m_clock);
        engine->start();
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (!m_userAdded && std::chrono::steady_clock::now() < deadline)
            drain();
        EXPECT_TRUE(m_userAdded);
        EXPECT_EQ(set("parameterMarker", "enabled", 1), 0);
    }
    ~PacedEngine() { engine->stop(); }

    // A set-parameter request as the ZE_ functions send it; the reply code.
    int set(const char* suite, const char* name, double value) {
        return engine->setParameter(USER, suite, name, static_cast<float>(value));
    }
    double get(const char* suite, const char* name) {
        float value = NAN;
        EXPECT_EQ(engine->getParameter(USER, suite, name, &value), 0) << suite << "-" << name;
        return value;
    }

    // Releases the data up to `seconds`, step by step, each step waiting
    // until the engine has processed it; notes the latest state after each.
    void playTo(double seconds, double step = 0.125) {
        using Zuvion::Synthetic::SAMPLE_RATE;
        while (m_released < llround(seconds * SAMPLE_RATE)) {
            const long long next =
                std::min(llround(seconds * SAMPLE_RATE), m_released + llround(step * SAMPLE_RATE));
            m_clock.advanceMs((next - m_released) * 1000 / SAMPLE_RATE);
            m_released = next;
            const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
            while (m_processed < m_released && std::chrono::steady_clock::now() < deadline)
                drain();
            ASSERT_EQ(m_processed, m_released) << "the engine did not process the data in time";
            // A round trip behind the last block: its detections are done.
            engine->userCount();
            drain();
            steps.push_back({now(), m_latest});
        }
    }
    double now() const { return static_cast<double>(m_released) / Zuvion::Synthetic::SAMPLE_RATE; }

    // The suite event codes posted since the last call.
    std::vector<int> takeMentrixEvents() { return take(m_mentrixEvents); }
    std::vector<int> takeFaciorEvents() { return take(m_faciorEvents); }

    // One training from now as the suite panels run it: the action (or
    // expression), START, the data until the run's result (at most 12 s),
    // ACCEPT; the suite's event codes posted meanwhile. suite: "mentrix" with
    // "trainingAction", or "ntfacior" with "trainingExpression".
    std::vector<int> train(const char* suite, const char* actionName, int action, double step = 0.125) {
        const bool mentrix = std::string(suite) == "mentrix";
        const int start = mentrix ? int{Zuvion::MTX_START} : int{Zuvion::FCR_START};
        const int accept = mentrix ? int{Zuvion::MTX_ACCEPT} : int{Zuvion::FCR_ACCEPT};
        const int started = mentrix ? int{ZE_MENTRIX_TRAINING_STARTED} : int{ZE_FACIOR_TRAINING_STARTED};
        auto events = [&] { return mentrix ? takeMentrixEvents() : takeFaciorEvents(); };
        events();
        EXPECT_EQ(set(suite, actionName, action), 0);
        EXPECT_EQ(set(suite, "trainingControl", start), 0);
        std::vector<int> codes;
        const double limit = now() + 12.0;
        while (now() < limit && (codes.empty() || codes.back() == started)) {
            playTo(now() + step);
            for (const int code : events())
                codes.push_back(code);
        }
        EXPECT_EQ(set(suite, "trainingControl", accept), 0);
        playTo(now() + step);
        for (const int code : events())
            codes.push_back(code);
        return codes;
    }

    std::string profileBytes() {
        Zuvion::ZuvEngineEvent event;
        EXPECT_EQ(engine->getUserProfile(USER, &event), 0);
        return event.getText() ? *event.getText() : std::string();
    }
    int setProfileBytes(const std::string& bytes) {
        return engine->setUserProfile(USER, bytes.data(), static_cast<unsigned int>(bytes.size()));
    }

    std::unique_ptr<Zuvion::ZuvEngine> engine;
    std::vector<Step> steps;      // after every step
    std::vector<ZuvState> states; // every state-updated event, in order

private:
    std::vector<int> take(std::vector<int>& codes) {
        drain();
        std::vector<int> out;
        out.swap(codes);
        return out;
    }

    void drain() {
        using namespace Zuvion;
        ZuvEngineEvent event;
        while (engine->popOutputEvent(event)) {
            if (event.getType() == ZE_USER_ADDED) {
                m_userAdded = true;
            } else if (event.getType() == ZE_MENTRIX_EVENT) {
                m_mentrixEvents.push_back(event.getMentrixEvent());
            } else if (event.getType() == ZE_FACIOR_EVENT) {
                m_faciorEvents.push_back(event.getFaciorEvent());
            } else if (event.getType() == ZE_STATE_UPDATED && event.getZuvState()) {
                m_latest = *event.getZuvState();
                states.push_back(m_latest);
            }
        }
        Matrix<double> samples;
        if (engine->takeUserSamples(USER, samples) == 0 && !samples.isEmpty())
            m_processed += samples.cols();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    Zuvion::ManualClock m_clock{1000};
    long long m_released = 0;  // samples the clock has let out
    long long m_processed = 0; // samples the main thread has recorded
    bool m_userAdded = false;
    std::vector<int> m_mentrixEvents, m_faciorEvents;
    ZuvState m_latest = [] {
        ZuvState s;
        ZS_Init(&s);
        return s;
    }();
};

} // namespace ZuvTest
