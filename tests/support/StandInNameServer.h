#pragma once
// A stand-in for the system's resolver, as a name server that takes its
// time: each lookup waits until the test releases it (or 30 s, so that a
// broken test ends) and then answers what it was given; an error of "throw"
// throws instead. It notes each name asked for and the thread that asked.
// Lookups that run on after the test hold the shared state, not the object.

#include "platform/HostNames.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZuvTest {

class StandInNameServer {
public:
    explicit StandInNameServer(Zuvion::HostNameAnswer answer, bool answersAtOnce = false)
        : m_state(std::make_shared<State>()) {
        m_state->answer = std::move(answer);
        m_state->open = answersAtOnce;
    }

    std::function<Zuvion::HostNameAnswer(const std::string&)> resolver() const {
        return [state = m_state](const std::string& name) {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->names.push_back(name);
            state->threads.push_back(std::this_thread::get_id());
            state->wake.wait_for(lock, std::chrono::seconds(30), [&] { return state->open; });
            if (state->answer.error == "throw")
                throw std::runtime_error("the resolver failed");
            return state->answer;
        };
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->open = true;
        m_state->wake.notify_all();
    }
    std::vector<std::string> names() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->names;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->threads;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        bool open = false;
        Zuvion::HostNameAnswer answer;
        std::vector<std::string> names;
        std::vector<std::thread::id> threads;
    };
    std::shared_ptr<State> m_state;
};

} // namespace ZuvTest
