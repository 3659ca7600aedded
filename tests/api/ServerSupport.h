#pragma once
// A remote engine for the proxy tests: a RemoteZuvEventServer on a free
// loopback port whose owner writes down every request and answers it as the
// test scripts (by default at once with code 0), or closes the connection.

#include "ApiTestSupport.h"

#include "model/RequestEvent.h"
#include "engine/remote/RemoteZuvEventServer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace ZuvTest {

class ScriptedServer {
public:
    // Runs on the server thread with each request; sends whatever it likes.
    using Answer =
        std::function<void(Zuvion::RemoteZuvEventServer& server, const Zuvion::RequestEvent& request)>;

    ScriptedServer() {
        server.setEventReceivedCallback([this](Zuvion::ZuvEvent* event) { onRequest(event); });
        server.setClientAcceptedCallback([this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_accepted;
            m_changed.notify_all();
        });
        server.start();
    }

    void setAnswer(Answer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = std::move(answer);
    }
    // Answers: a reply of the request's own type with the code and float.
    static Answer replyWith(int code, float value = 0.0f) {
        return [code, value](Zuvion::RemoteZuvEventServer& server, const Zuvion::RequestEvent& request) {
            std::unique_ptr<Zuvion::ReplyEvent> reply(request.makeReply(code));
            reply->setFloat(value);
            server.send(reply.get());
        };
    }
    // Closes the connection instead of answering.
    static Answer close() {
        return [](Zuvion::RemoteZuvEventServer& server, const Zuvion::RequestEvent&) {
            server.disconnectClient();
        };
    }

    std::vector<PostedRequest> received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    unsigned int lastUser() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastUser;
    }
    int accepted() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_accepted;
    }
    void waitForClient() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_accepted > 0; }))
            throw std::runtime_error("no client came");
    }
    unsigned int port() const { return server.port(); }

private:
    void onRequest(Zuvion::ZuvEvent* event) {
        std::unique_ptr<Zuvion::ZuvEvent> owned(event);
        if (!owned || owned->kind() != Zuvion::REQUEST_EVENT)
            return;
        const auto& request = static_cast<const Zuvion::RequestEvent&>(*owned);
        PostedRequest posted{request.getType(), "", 0.0f};
        unsigned int user = 0;
        if (request.getType() == Zuvion::SET_PARAMETER || request.getType() == Zuvion::GET_PARAMETER)
            request.getParameterArgs(user, posted.key, posted.value);
        else
            request.getUserId(user);
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.push_back(posted);
            m_lastUser = user;
            answer = m_answer;
        }
        if (answer)
            answer(server, request);
    }

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    Answer m_answer = replyWith(0);
    std::vector<PostedRequest> m_received;
    unsigned int m_lastUser = 0;
    int m_accepted = 0;

public:
    // Last, so that its thread has ended before the script goes.
    Zuvion::RemoteZuvEventServer server{0};
};

} // namespace ZuvTest
