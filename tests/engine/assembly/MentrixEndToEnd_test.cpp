// Mental commands end to end: a synthetic training session played through
// the engine as ZE_EngineConnect assembles it (the detection chain of the
// build's hardware), paced by a manual clock, with the training commands sent
// as the set-parameter requests of the ZE_Mentrix functions at the segment
// starts; then the trained profile carried into a second engine.

#include "detection/mentrix/MentrixDetectionManagerG2.h"
#include "engine/ZuvEngine.h"
#include "engine/assembly/EngineAssembly.h"
#include "engine/model/EngineEventTypes.h"
#include "engine/model/ProfileManager.h"
#include "engine/model/ZuvEngineEvent.h"
#include "foundation/MillisecondClock.h"
#include "foundation/ParameterKey.h"
#include "input/CompositeInputDevice.h"
#include "input/DataFileStream.h"
#include "support/TempDir.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Zuvion;

namespace {

constexpr unsigned int USER = 0;
constexpr int NEUTRAL = 1, PUSH = 2, PULL = 4;
constexpr double SEGMENT = Synthetic::TRIAL_SECONDS;
constexpr double EPOCH = 0.125;
constexpr auto WAIT_LIMIT = std::chrono::seconds(60);

// Neutral, push and pull trained twice over, then held-out pull, push and
// neutral, played twice (60 s to 90 s and 90 s to 120 s), and a second more
// so that the user is still there at 120 s.
Synthetic::Plan sessionPlan() {
    Synthetic::Plan plan = Synthetic::trainingSessionPlan({PUSH, PULL}, 2);
    for (const int action : {PULL, PUSH, NEUTRAL}) {
        plan.mentalSegments.push_back({plan.seconds, SEGMENT, action});
        plan.seconds += SEGMENT;
    }
    plan.seconds += 1.0;
    return plan;
}

struct Shown {
    double time;
    int action;
    float power;
};

// One engine on the recording, the clock moved by the test. Every sample
// is recorded into the engine's sample buffer (the parameter marker's
// recording), so that the test knows when the main thread has processed the
// data up to a moment before it sends a request.
class PacedEngine {
public:
    explicit PacedEngine(const std::string& dataFile) {
        auto input = std::make_unique<CompositeInputDevice>();
        input->addDevice(new DataFileStream(dataFile, DATA_FILE_EEG_SCALE, 1.0, 0, nullptr, m_clock));
        engine = std::make_unique<ZuvEngine>(std::move(input), std::make_unique<BoostProfileManager>(),
                                             makeDetectionChain(hardwareConfig(), {}, false), m_clock);
        engine->start();
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (!m_userAdded && std::chrono::steady_clock::now() < deadline)
            drain();
        EXPECT_TRUE(m_userAdded);
        EXPECT_EQ(set("parameterMarker", "enabled", 1), 0);
    }
    ~PacedEngine() { engine->stop(); }

    int set(const char* suite, const char* name, double value) {
        return engine->setParameter(USER, suite, name, static_cast<float>(value));
    }
    int mentrix(const char* name, double value) { return set("mentrix", name, value); }
    double get(const char* name) {
        float value = NAN;
        EXPECT_EQ(engine->getParameter(USER, "mentrix", name, &value), 0) << name;
        return value;
    }

    // Releases the data up to `seconds`, step by step, each step waiting
    // until the engine has processed it. After each step, the Mentrix block
    // of the latest state record is noted.
    void playTo(double seconds, double step = EPOCH) {
        while (m_released < llround(seconds * Synthetic::SAMPLE_RATE)) {
            const long long next = std::min(llround(seconds * Synthetic::SAMPLE_RATE),
                                            m_released + llround(step * Synthetic::SAMPLE_RATE));
            m_clock.advanceMs((next - m_released) * 1000 / Synthetic::SAMPLE_RATE);
            m_released = next;
            const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
            while (m_processed < m_released && std::chrono::steady_clock::now() < deadline)
                drain();
            ASSERT_EQ(m_processed, m_released) << "the engine did not process the data in time";
            // A round trip behind the last block: its detections are done.
            engine->userCount();
            drain();
            shown.push_back({now(), m_latest.actionLabel, m_latest.actionPower});
        }
    }
    double now() const { return static_cast<double>(m_released) / Synthetic::SAMPLE_RATE; }

    // The Mentrix codes posted since the last call.
    std::vector<int> takeMentrixEvents() {
        drain();
        std::vector<int> codes;
        codes.swap(m_mentrixEvents);
        return codes;
    }

    // One training from now as the panel runs it: the action, START, the
    // data until the result, ACCEPT; the codes posted meanwhile.
    std::vector<int> train(int action) {
        takeMentrixEvents();
        EXPECT_EQ(mentrix("trainingAction", action), 0);
        EXPECT_EQ(mentrix("trainingControl", MTX_START), 0);
        std::vector<int> codes;
        const double limit = now() + 12.0;
        while (now() < limit && (codes.empty() || codes.back() == ZE_MENTRIX_TRAINING_STARTED)) {
            playTo(now() + EPOCH);
            for (const int code : takeMentrixEvents())
                codes.push_back(code);
        }
        EXPECT_EQ(mentrix("trainingControl", MTX_ACCEPT), 0);
        playTo(now() + EPOCH);
        for (const int code : takeMentrixEvents())
            codes.push_back(code);
        return codes;
    }

    std::string profileBytes() {
        ZuvEngineEvent event;
        EXPECT_EQ(engine->getUserProfile(USER, &event), 0);
        return event.getText() ? *event.getText() : std::string();
    }
    int setProfileBytes(const std::string& bytes) {
        return engine->setUserProfile(USER, bytes.data(), static_cast<unsigned int>(bytes.size()));
    }

    std::unique_ptr<ZuvEngine> engine;
    std::vector<Shown> shown; // after every step

private:
    void drain() {
        ZuvEngineEvent event;
        while (engine->popOutputEvent(event)) {
            if (event.getType() == ZE_USER_ADDED)
                m_userAdded = true;
            else if (event.getType() == ZE_MENTRIX_EVENT)
                m_mentrixEvents.push_back(event.getMentrixEvent());
            else if (event.getType() == ZE_STATE_UPDATED && event.getZuvState())
                m_latest = *event.getZuvState();
        }
        Matrix<double> samples;
        if (engine->takeUserSamples(USER, samples) == 0 && !samples.isEmpty())
            m_processed += samples.cols();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    ManualClock m_clock{1000};
    long long m_released = 0;  // samples the clock has let out
    long long m_processed = 0; // samples the main thread has recorded
    bool m_userAdded = false;
    std::vector<int> m_mentrixEvents;
    ZuvState m_latest = [] {
        ZuvState s;
        ZS_Init(&s);
        return s;
    }();
};

// The stored classifier of profile bytes.
std::string storedClassifier(const std::string& bytes) {
    BoostProfileManager manager;
    HashTableProfile* profile = nullptr;
    if (manager.createProfileFromStr(bytes, &profile) != 0)
        return "";
    std::unique_ptr<HashTableProfile> owned(profile);
    const ZuvVariant* value = owned->get(parameterKey("mentrix-classifier"));
    return value && value->toString() ? *value->toString() : "";
}

std::vector<Shown> between(const std::vector<Shown>& shown, double from, double to) {
    std::vector<Shown> out;
    for (const Shown& s : shown)
        if (s.time > from + 1e-9 && s.time <= to + 1e-9)
            out.push_back(s);
    return out;
}

TEST(MentrixEndToEnd, TrainedCommandsReachTheStateRecordsAndTravelWithTheProfile) {
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    const std::string file = dir.file("session.csv");
    Synthetic::writeRecording(Synthetic::generate(sessionPlan()), file);

    PacedEngine first(file);
    // ZE_MentrixSetActiveActions: the mask, then a rebuild.
    ASSERT_EQ(first.mentrix("activeActions", PUSH | PULL), 0);
    ASSERT_EQ(first.mentrix("rebuildSignature", 1), 0);
    const std::vector<int> trained = {ZE_MENTRIX_TRAINING_STARTED, ZE_MENTRIX_TRAINING_SUCCEEDED,
                                      ZE_MENTRIX_TRAINING_COMPLETED};
    const int firstRound[] = {NEUTRAL, PUSH, PULL};
    for (int i = 0; i < 3; ++i) {
        first.playTo(i * SEGMENT);
        EXPECT_EQ(first.train(firstRound[i]), trained) << "training " << i;
    }
    EXPECT_EQ(first.get("trainedActions"), NEUTRAL | PUSH | PULL);
    EXPECT_EQ(first.get("actionRating2"), 0.0) << "no skill is measured before a signature exists";
    // While a training runs, the active actions are locked.
    first.playTo(4 * SEGMENT);
    EXPECT_EQ(first.mentrix("trainingControl", MTX_START), 0);
    first.playTo(first.now() + EPOCH);
    EXPECT_EQ(first.mentrix("activeActions", PUSH), 0x303);
    EXPECT_EQ(first.mentrix("trainingControl", MTX_RESET), 0);
    first.playTo(first.now() + EPOCH);
    EXPECT_EQ(first.takeMentrixEvents(),
              (std::vector<int>{ZE_MENTRIX_TRAINING_STARTED, ZE_MENTRIX_TRAINING_RESET}));

    // The second push training, measured against the signature.
    first.playTo(4 * SEGMENT + 0.25);
    EXPECT_EQ(first.train(PUSH), trained);
    const double pushRating = first.get("actionRating2");
    EXPECT_GT(pushRating, 0.0);
    first.playTo(6 * SEGMENT);
    const std::string bytes = first.profileBytes();
    ASSERT_FALSE(bytes.empty());

    // Held-out push shows push with its power (most of the time: how often
    // is judged on the detection alone).
    first.playTo(9 * SEGMENT);
    const std::vector<Shown> push = between(first.shown, 7 * SEGMENT + 2.0, 8 * SEGMENT);
    int pushShown = 0;
    for (const Shown& s : push)
        pushShown += s.action == PUSH && s.power > 0.0f ? 1 : 0;
    EXPECT_GT(pushShown, static_cast<int>(push.size()) / 2);
    for (const Shown& s : between(first.shown, 8 * SEGMENT + 2.0, 9 * SEGMENT))
        EXPECT_NE(s.action, PULL) << s.time;

    // The profile set again on the first engine, and loaded into a second
    // engine that played the same recording untrained.
    ASSERT_EQ(first.setProfileBytes(bytes), 0);
    const char* const kept[] = {"trainedActions", "activeActions", "actionRating2", "actionRating4",
                                "overallSkillRating"};
    std::vector<double> firstValues;
    for (const char* name : kept)
        firstValues.push_back(first.get(name));
    EXPECT_EQ(firstValues[0], NEUTRAL | PUSH | PULL);
    EXPECT_EQ(firstValues[2], pushRating);
    first.playTo(12 * SEGMENT);

    PacedEngine second(file);
    second.playTo(9 * SEGMENT, 1.0);
    EXPECT_EQ(second.get("trainedActions"), 0);
    ASSERT_EQ(second.setProfileBytes(bytes), 0);
    for (size_t i = 0; i < firstValues.size(); ++i)
        EXPECT_EQ(second.get(kept[i]), firstValues[i]) << kept[i];
    EXPECT_EQ(storedClassifier(second.profileBytes()), storedClassifier(bytes));
    EXPECT_FALSE(storedClassifier(bytes).empty());
    second.playTo(12 * SEGMENT);

    const std::vector<Shown> a = between(first.shown, 9 * SEGMENT, 12 * SEGMENT);
    const std::vector<Shown> b = between(second.shown, 9 * SEGMENT, 12 * SEGMENT);
    ASSERT_EQ(a.size(), b.size());
    int pushes = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].time, b[i].time);
        EXPECT_EQ(a[i].action, b[i].action) << a[i].time;
        EXPECT_EQ(a[i].power, b[i].power) << a[i].time;
        pushes += a[i].action == PUSH ? 1 : 0;
    }
    EXPECT_GT(pushes, 0) << "the replayed held-out part shows push again";
}

} // namespace
