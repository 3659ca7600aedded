#pragma once
// An engine stand-in for tests of what runs on the engine main thread (the
// main thread itself, sessions, detections). It keeps what the main thread
// hands the engine: replies, output events, events posted to the acquisition
// thread, sample-buffer users and appended sample blocks; device commands are
// answered on cue, as the acquisition thread would.
//
// It has no threads or request queue of its own: the API-side operations
// (requests, gyro, optimization, start, stop, postToMainThread,
// popOutputEvent, waitReply, takeUserSamples) answer NOT_SERVED or false
// and do nothing. Everything is locked: the main thread pushes while the
// test thread waits.

#include "engine/ZuvEventQueue.h"
#include "model/DeviceEvents.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "engine/session/ZuvEngineInterface.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ZuvTest {

// Items handed over by one thread and taken, oldest first, by the test.
template <typename T> class Inbox {
public:
    void put(std::unique_ptr<T> item) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(std::move(item));
        m_arrived.notify_all();
    }
    // The oldest item, or null when none arrives within the wait.
    std::unique_ptr<T> take(int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_items.empty(); });
        if (m_items.empty())
            return nullptr;
        std::unique_ptr<T> item = std::move(m_items.front());
        m_items.pop_front();
        return item;
    }
    std::size_t size() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.size();
    }

private:
    mutable std::mutex m_mutex; // guards m_items
    std::condition_variable m_arrived;
    std::deque<std::unique_ptr<T>> m_items;
};

class RecordingEngine : public Zuvion::ZuvEngineInterface {
public:
    // The answer of every operation this stand-in does not serve.
    static constexpr int NOT_SERVED = 1;
    // Long enough for a loaded sanitizer build, short enough to fail fast.
    static constexpr int WAIT_MS = 10000;

    // Called on the main thread for every device command posted to the
    // acquisition thread, before the command is kept.
    using CommandAnswer = std::function<void(const Zuvion::DeviceCommandEvent& command)>;

    // Answers a command as the acquisition thread does: a result with the
    // command's sequence number and the status, pushed on its reply queue.
    // (Uses the engine's queue: link zuv_engine to call it.)
    static void answer(const Zuvion::DeviceCommandEvent& command, int status) {
        auto result = std::make_unique<Zuvion::DeviceCommandResultEvent>(command.getSequence());
        result->setStatus(status);
        command.getReplyQueue()->push(result.release());
    }

    void setCommandAnswer(CommandAnswer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commandAnswer = std::move(answer);
    }

    std::unique_ptr<Zuvion::ReplyEvent> takeReply(int timeoutMs = WAIT_MS) { return replies.take(timeoutMs); }
    std::unique_ptr<Zuvion::ZuvEngineEvent> takeOutput(int timeoutMs = WAIT_MS) {
        return outputs.take(timeoutMs);
    }
    std::unique_ptr<Zuvion::ZuvEvent> takeAcquisitionPost(int timeoutMs = WAIT_MS) {
        return acquisitionPosts.take(timeoutMs);
    }

    // Sample-buffer users: id -> rate, and every block appended (copies).
    std::map<int, int> bufferUsers() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bufferUsers;
    }
    std::vector<std::pair<int, Zuvion::Matrix<double>>> appendedSamples() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_appended;
    }

    // Served: what the main thread and the detections call.
    void pushOutputEvent(Zuvion::ZuvEngineEvent* event) override {
        outputs.put(std::unique_ptr<Zuvion::ZuvEngineEvent>(event));
    }
    void pushReply(Zuvion::ReplyEvent* reply) override {
        replies.put(std::unique_ptr<Zuvion::ReplyEvent>(reply));
    }
    void postToAcquisitionThread(Zuvion::ZuvEvent* event) override {
        std::unique_ptr<Zuvion::ZuvEvent> owned(event);
        CommandAnswer answer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            answer = m_commandAnswer;
        }
        if (answer && owned && owned->kind() == Zuvion::DEVICE_COMMAND_EVENT)
            answer(static_cast<const Zuvion::DeviceCommandEvent&>(*owned));
        acquisitionPosts.put(std::move(owned));
    }
    void appendUserSamples(int userId, const Zuvion::Matrix<double>* samples) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (samples)
            m_appended.emplace_back(userId, *samples);
    }
    void setBufferSeconds(float seconds) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bufferSeconds = seconds;
    }
    float bufferSeconds() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bufferSeconds;
    }
    void addBufferUser(int userId, int samplingRate) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bufferUsers[userId] = samplingRate;
    }
    void removeBufferUser(int userId) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bufferUsers.erase(userId);
    }
    int bufferSamplingRate(int userId, int* out) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_bufferUsers.find(userId);
        if (found == m_bufferUsers.end() || !out)
            return 0x400;
        *out = found->second;
        return 0;
    }

    // Not served here.
    int setUserProfile(unsigned int, const void*, unsigned int) override { return NOT_SERVED; }
    int getUserProfile(unsigned int, Zuvion::ZuvEngineEvent*) override { return NOT_SERVED; }
    int setParameter(unsigned int, const char*, const char*, float) override { return NOT_SERVED; }
    int getParameter(unsigned int, const char*, const char*, float*) override { return NOT_SERVED; }
    int userCount() override { return 0; }
    int inputDeviceCommand(unsigned int, unsigned int) override { return NOT_SERVED; }
    int hardwareInfo(unsigned int, std::string&) override { return NOT_SERVED; }
    void start() override {}
    void stop() override {}
    void postToMainThread(Zuvion::ZuvEvent* event) override { delete event; }
    int takeUserSamples(int, Zuvion::Matrix<double>&) override { return NOT_SERVED; }
    bool popOutputEvent(Zuvion::ZuvEngineEvent&) override { return false; }
    bool removeOutputEvents(int) override { return false; }
    bool waitReply(Zuvion::ReplyEvent&, int) override { return false; }
    int gyroDelta(unsigned int, int*, int*) override { return NOT_SERVED; }
    int gyroReZero(unsigned int) override { return NOT_SERVED; }
    int enableOptimization(bool, uint32_t, uint32_t, uint32_t) override { return NOT_SERVED; }
    int isOptimizationEnabled(bool*) override { return NOT_SERVED; }
    int disableOptimization() override { return NOT_SERVED; }
    int getOptimization(Zuvion::OptimizationParam_s*) override { return NOT_SERVED; }

    Inbox<Zuvion::ReplyEvent> replies;
    Inbox<Zuvion::ZuvEngineEvent> outputs;
    Inbox<Zuvion::ZuvEvent> acquisitionPosts;

private:
    mutable std::mutex m_mutex; // guards everything below
    CommandAnswer m_commandAnswer;
    std::map<int, int> m_bufferUsers;
    std::vector<std::pair<int, Zuvion::Matrix<double>>> m_appended;
    float m_bufferSeconds = 2.0f;
};

} // namespace ZuvTest
