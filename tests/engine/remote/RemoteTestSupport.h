#pragma once
// Helpers for the remote-event tests: a record of what the owner callbacks
// saw, waited on across threads, and a plain blocking TCP peer that speaks
// raw frames to a server.

#include "engine/remote/FrameFormat.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZuvTest {

// What the owner heard, in order, as "accepted", "frame:<body>" or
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
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cond.wait_for(lock, std::chrono::seconds(20), [&] { return m_entries.size() >= count; }))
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

// A blocking TCP peer on the loopback address.
class RawPeer {
public:
    explicit RawPeer(unsigned short port) : m_socket(m_io) {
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
