#pragma once
// Helpers for the remote-event tests: a record of what the owner callbacks
// saw, waited on across threads, events described as text, and a plain
// blocking TCP peer that speaks raw frames.

#include "engine/remote/FrameFormat.h"
#include "model/Archives.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "model/ZuvEventPackage.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZuvTest {

// What the owner heard, in order, as "accepted", "event:<description>" or
// "error:<message>". Waiting has a generous limit only so that a broken
// server fails the test instead of hanging it.
class Inbox {
public:
    void add(std::string entry) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(std::move(entry));
        m_cond.notify_all();
    }
    // Blocks until at least `count` entries are there and returns them all.
    std::vector<std::string> waitFor(std::size_t count) {
        return waitUntil(
            [count](const std::vector<std::string>& entries) { return entries.size() >= count; });
    }
    template <class Predicate> std::vector<std::string> waitUntil(Predicate done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cond.wait_for(lock, std::chrono::seconds(20), [&] { return done(m_entries); }))
            throw std::runtime_error("the expected callbacks never came");
        return m_entries;
    }
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<std::string> m_entries;
};

inline std::string frame(const std::string& body) {
    std::string header;
    if (!Zuvion::formatFrameHeader(body.size(), Zuvion::MAX_FRAME_BODY, header))
        throw std::invalid_argument("body too long for a frame");
    return header + body;
}

inline std::string packageText(const Zuvion::ZuvEvent& event) {
    return Zuvion::packageToText(Zuvion::ZuvEventPackage(const_cast<Zuvion::ZuvEvent*>(&event)));
}

inline std::string packageFrame(const Zuvion::ZuvEvent& event) {
    return frame(packageText(event));
}

// The fields that tell the test events apart.
inline std::string describe(const Zuvion::ZuvEvent* event) {
    using namespace Zuvion;
    if (!event)
        return "none";
    if (auto* request = dynamic_cast<const RequestEvent*>(event)) {
        unsigned int userId = 0;
        std::string key;
        float value = 0;
        request->getParameterArgs(userId, key, value);
        return "request " + std::to_string(request->getType()) + " " + key + " " + std::to_string(userId) +
               " " + std::to_string(value);
    }
    if (auto* reply = dynamic_cast<const ReplyEvent*>(event))
        return "reply " + std::to_string(reply->getRequestType()) + " " + std::to_string(reply->getCode()) +
               " " + reply->getText();
    if (auto* engine = dynamic_cast<const ZuvEngineEvent*>(event)) {
        std::string text =
            "engine " + std::to_string(engine->getType()) + " user " + std::to_string(engine->getUserId());
        if (engine->getText())
            text += " " + *engine->getText();
        return text;
    }
    return "kind " + std::to_string(event->kind());
}

// Takes over an event that a callback handed on and records it.
inline void record(Inbox& inbox, Zuvion::ZuvEvent* event) {
    std::unique_ptr<Zuvion::ZuvEvent> owned(event);
    inbox.add("event:" + describe(event));
}

inline std::unique_ptr<Zuvion::RequestEvent> parameterRequest(const std::string& key, float value,
                                                              unsigned int userId = 0) {
    auto request = std::make_unique<Zuvion::RequestEvent>();
    request->makeSetParameter(userId, key, value);
    return request;
}

inline std::unique_ptr<Zuvion::ZuvEngineEvent> userAdded(unsigned int userId) {
    auto event = std::make_unique<Zuvion::ZuvEngineEvent>();
    event->setUserAdded(userId);
    return event;
}

inline std::unique_ptr<Zuvion::ZuvEngineEvent> errorEvent(const std::string& text) {
    auto event = std::make_unique<Zuvion::ZuvEngineEvent>();
    event->setError(text);
    return event;
}

// Loads one frame body the way a peer would.
inline std::unique_ptr<Zuvion::ZuvEvent> eventOf(const std::string& body) {
    Zuvion::ZuvEventPackage package;
    Zuvion::packageFromText(body, package);
    return std::unique_ptr<Zuvion::ZuvEvent>(package.event);
}

// A blocking TCP peer on the loopback address.
class RawPeer {
public:
    // A receiveBuffer above 0 shrinks the peer's receive buffer to about that
    // many bytes, so that little of what the server sends fits into it.
    explicit RawPeer(unsigned short port, int receiveBuffer = 0) : m_socket(m_io) {
        m_socket.open(asio::ip::tcp::v4());
        if (receiveBuffer > 0)
            m_socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
        m_socket.connect({asio::ip::make_address("127.0.0.1"), port});
    }
    // True when a connection to the port is accepted by the kernel.
    static bool canConnect(unsigned short port) {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        std::error_code error;
        socket.connect({asio::ip::make_address("127.0.0.1"), port}, error);
        return !error;
    }
    void write(const std::string& bytes) { asio::write(m_socket, asio::buffer(bytes)); }
    std::string readFrame() {
        std::string header(Zuvion::FRAME_HEADER_LENGTH, '\0');
        asio::read(m_socket, asio::buffer(header));
        std::uint32_t length = 0;
        if (!Zuvion::parseFrameHeader(header.data(), Zuvion::MAX_FRAME_BODY, length))
            throw std::runtime_error("bad frame header '" + header + "'");
        std::string body(length, '\0');
        asio::read(m_socket, asio::buffer(body));
        return body;
    }
    std::string readExactly(std::size_t count) {
        std::string bytes(count, '\0');
        asio::read(m_socket, asio::buffer(bytes));
        return bytes;
    }
    // The error that ends the stream once the server has closed it.
    std::error_code readUntilClosed() {
        char byte;
        std::error_code error;
        while (!error)
            m_socket.read_some(asio::buffer(&byte, 1), error);
        return error;
    }
    void close() { m_socket.close(); }

private:
    asio::io_context m_io;
    asio::ip::tcp::socket m_socket;
};

} // namespace ZuvTest
