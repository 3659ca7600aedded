#pragma once
// A detection for tests of the code that drives detections: it writes down
// every call it receives and, on cue, writes the state record, answers a
// parameter check with a given code, or throws. A prototype and all its
// clones share one script, so a test sees the clones the engine makes.
// Detections of one script may carry tags, which start their lines in the
// call log, so that a test sees the order in which several were called.
//
// The script is locked: the engine main thread calls the detections while
// the test thread reads what they saw.

#include "engine/session/Detection.h"
#include "engine/session/UserSession.h"
#include "model/state/ZuvState.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ZuvTest {

// Thrown by a script that asks for something outside std::exception.
struct NotAStdException {};

class DetectionScript {
public:
    enum class Throw { Nothing, StdException, Other };
    using StateWriter = std::function<void(ZuvState& state, const Zuvion::Matrix<double>& block)>;

    // Cues; set them before the calls they concern.
    void setCheckAnswer(int code) {
        locked([&] { m_checkAnswer = code; });
    }
    void setInitAnswer(int code) {
        locked([&] { m_initAnswer = code; });
    }
    void setRunAnswer(int code) {
        locked([&] { m_runAnswer = code; });
    }
    void setStopAnswer(int code) {
        locked([&] { m_stopAnswer = code; });
    }
    void setResetAnswer(int code) {
        locked([&] { m_resetAnswer = code; });
    }
    // The answer for one key, in place of the general check answer.
    void setCheckAnswerFor(const std::string& key, int code) {
        locked([&] { m_keyCheckAnswers[key] = code; });
    }
    void setOnRun(StateWriter writer) {
        locked([&] { m_onRun = std::move(writer); });
    }
    void setRunThrows(Throw what) {
        locked([&] { m_runThrows = what; });
    }
    void setInitThrows(Throw what) {
        locked([&] { m_initThrows = what; });
    }
    void setStopThrows(Throw what) {
        locked([&] { m_stopThrows = what; });
    }

    // A line in the call log; tests add their own (a freed profile, say) to
    // check the order of events around the detection.
    void note(const std::string& line) {
        locked([&] { m_calls.push_back(line); });
    }
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    int count(const std::string& line) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), line));
    }
    // Detections of this script constructed and not yet destroyed.
    int alive() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_alive;
    }
    // The (key, value) pairs of the parameter checks and change notices.
    std::vector<std::pair<std::string, float>> checked() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_checked;
    }
    std::vector<std::pair<std::string, float>> changed() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changed;
    }
    std::vector<Zuvion::OptimizationParam_s> applied() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_applied;
    }

private:
    friend class RecordingDetection;

    template <typename Body> void locked(Body body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        body();
    }
    static void raise(Throw what, const char* message) {
        if (what == Throw::StdException)
            throw std::runtime_error(message);
        if (what == Throw::Other)
            throw NotAStdException{};
    }

    mutable std::mutex m_mutex; // guards everything below
    std::vector<std::string> m_calls;
    std::vector<std::pair<std::string, float>> m_checked;
    std::vector<std::pair<std::string, float>> m_changed;
    std::vector<Zuvion::OptimizationParam_s> m_applied;
    int m_checkAnswer = Zuvion::CHECK_ACCEPTED;
    int m_initAnswer = 0;
    int m_runAnswer = 0;
    int m_stopAnswer = 0;
    int m_resetAnswer = 0;
    std::map<std::string, int> m_keyCheckAnswers;
    StateWriter m_onRun;
    Throw m_runThrows = Throw::Nothing;
    Throw m_initThrows = Throw::Nothing;
    Throw m_stopThrows = Throw::Nothing;
    int m_alive = 0;
};

class RecordingDetection : public Zuvion::Detection {
public:
    explicit RecordingDetection(std::shared_ptr<DetectionScript> script, std::string tag = "")
        : m_script(std::move(script)), m_tag(std::move(tag)) {
        m_script->locked([&] { ++m_script->m_alive; });
    }
    ~RecordingDetection() override {
        m_script->locked([&] {
            --m_script->m_alive;
            m_script->m_calls.push_back(line("destroyed"));
        });
    }

    int init() override {
        note("init");
        DetectionScript::Throw what = DetectionScript::Throw::Nothing;
        int answer = 0;
        m_script->locked([&] {
            what = m_script->m_initThrows;
            answer = m_script->m_initAnswer;
        });
        DetectionScript::raise(what, "init failed on cue");
        return answer;
    }
    int run(Zuvion::Matrix<double>& block) override {
        note("run " + std::to_string(block.cols()));
        DetectionScript::Throw what = DetectionScript::Throw::Nothing;
        DetectionScript::StateWriter writer;
        int answer = 0;
        m_script->locked([&] {
            what = m_script->m_runThrows;
            writer = m_script->m_onRun;
            answer = m_script->m_runAnswer;
        });
        DetectionScript::raise(what, "run failed on cue");
        if (writer && session())
            writer(*session()->state(), block);
        return answer;
    }
    int stop() override {
        note("stop");
        DetectionScript::Throw what = DetectionScript::Throw::Nothing;
        int answer = 0;
        m_script->locked([&] {
            what = m_script->m_stopThrows;
            answer = m_script->m_stopAnswer;
        });
        DetectionScript::raise(what, "stop failed on cue");
        return answer;
    }
    int reset() override {
        note("reset");
        int answer = 0;
        m_script->locked([&] { answer = m_script->m_resetAnswer; });
        return answer;
    }
    Detection* clone() const override {
        note("clone");
        return new RecordingDetection(*this);
    }
    void setEngine(Zuvion::ZuvEngineInterface* engine) override {
        note("setEngine");
        Detection::setEngine(engine);
    }
    void setSession(Zuvion::UserSession* session) override {
        note("setSession");
        Detection::setSession(session);
    }
    void applyOptimization(Zuvion::OptimizationParam_s param) override {
        m_script->locked([&] {
            m_script->m_calls.push_back(line("applyOptimization"));
            m_script->m_applied.push_back(param);
        });
    }
    void clearOptimization() override { note("clearOptimization"); }
    int parameterSanityCheck(const std::string& key, const Zuvion::ZuvVariant& value) override {
        int answer = 0;
        m_script->locked([&] {
            m_script->m_calls.push_back(line("parameterSanityCheck"));
            m_script->m_checked.emplace_back(key, value.toFloat());
            auto own = m_script->m_keyCheckAnswers.find(key);
            answer = own != m_script->m_keyCheckAnswers.end() ? own->second : m_script->m_checkAnswer;
        });
        return answer;
    }
    void parameterChanged(const std::string& key, const Zuvion::ZuvVariant& value) override {
        m_script->locked([&] {
            m_script->m_calls.push_back(line("parameterChanged"));
            m_script->m_changed.emplace_back(key, value.toFloat());
        });
    }

private:
    RecordingDetection(const RecordingDetection& other)
        : Detection(other), m_script(other.m_script), m_tag(other.m_tag) {
        m_script->locked([&] { ++m_script->m_alive; });
    }

    std::string line(const std::string& call) const { return m_tag.empty() ? call : m_tag + " " + call; }
    void note(const std::string& call) const { m_script->note(line(call)); }

    std::shared_ptr<DetectionScript> m_script;
    std::string m_tag; // empty: lines without a tag
};

} // namespace ZuvTest
