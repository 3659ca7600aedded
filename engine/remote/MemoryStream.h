#pragma once
// A stream over bytes in memory with the asio stream operations, so that the
// frame layer can be driven byte by byte without sockets: input arrives in
// pieces of a chosen size, a read waits until more input is fed or the input
// is closed, and written bytes are collected. Single-threaded: feed and read
// on the thread that runs the I/O context.

#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

namespace Zuvion {

class MemoryStream {
public:
    using executor_type = asio::io_context::executor_type;

    explicit MemoryStream(asio::io_context& io) : m_executor(io.get_executor()) {}
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    executor_type get_executor() { return m_executor; }

    // Appends input; a waiting read takes it.
    void feed(const std::string& bytes) {
        m_input.append(bytes);
        serveRead();
    }
    // Once the input is used up, reads end in end-of-stream.
    void closeInput() {
        m_inputClosed = true;
        serveRead();
    }
    // Each read delivers at most this many bytes (0: as many as asked for).
    void setReadChunk(std::size_t bytes) { m_readChunk = bytes; }
    // Each write takes at most this many bytes (0: all it is given), as a
    // socket whose send buffer is nearly full does.
    void setWriteChunk(std::size_t bytes) { m_writeChunk = bytes; }
    // The next write fails with this error and writes nothing.
    void failNextWrite(std::error_code error) { m_writeError = error; }
    const std::string& written() const { return m_written; }
    std::size_t inputConsumed() const { return m_readPos; }

    bool is_open() const { return m_open; }
    void close(std::error_code& error) {
        error.clear();
        m_open = false;
        serveRead();
    }
    void close() {
        std::error_code ignored;
        close(ignored);
    }

    template <class MutableBuffers, class Handler>
    void async_read_some(const MutableBuffers& buffers, Handler&& handler) {
        // asio's composed operations are move-only; a shared holder lets the
        // waiting read sit in a std::function.
        auto held = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
        m_pendingRead = [this, buffers, held]() { return completeRead(buffers, held); };
        serveRead();
    }

    template <class ConstBuffers, class Handler>
    void async_write_some(const ConstBuffers& buffers, Handler&& handler) {
        std::error_code error;
        std::size_t written = 0;
        if (!m_open) {
            error = asio::error::bad_descriptor;
        } else if (m_writeError) {
            error = m_writeError;
            m_writeError.clear();
        } else {
            for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers);
                 ++it) {
                const asio::const_buffer piece(*it);
                std::size_t take = piece.size();
                if (m_writeChunk > 0)
                    take = std::min(take, m_writeChunk - written);
                m_written.append(static_cast<const char*>(piece.data()), take);
                written += take;
                if (take < piece.size())
                    break;
            }
        }
        asio::post(m_executor,
                   [h = std::forward<Handler>(handler), error, written]() mutable { h(error, written); });
    }

private:
    template <class MutableBuffers, class Held>
    bool completeRead(const MutableBuffers& buffers, const std::shared_ptr<Held>& held) {
        std::error_code error;
        std::size_t count = 0;
        if (!m_open) {
            error = asio::error::operation_aborted;
        } else if (asio::buffer_size(buffers) == 0) {
            // an empty read completes at once, as on a socket
        } else if (m_readPos < m_input.size()) {
            std::size_t available = m_input.size() - m_readPos;
            if (m_readChunk > 0)
                available = std::min(available, m_readChunk);
            count = asio::buffer_copy(buffers, asio::buffer(m_input.data() + m_readPos, available));
            m_readPos += count;
        } else if (m_inputClosed) {
            error = asio::error::eof;
        } else {
            return false;
        }
        asio::post(m_executor, [held, error, count]() { (*held)(error, count); });
        return true;
    }

    void serveRead() {
        if (m_pendingRead && m_pendingRead())
            m_pendingRead = nullptr;
    }

    executor_type m_executor;
    std::string m_input;
    std::size_t m_readPos = 0;
    std::size_t m_readChunk = 0;
    std::size_t m_writeChunk = 0;
    bool m_inputClosed = false;
    bool m_open = true;
    std::error_code m_writeError;
    std::string m_written;
    std::function<bool()> m_pendingRead;
};

} // namespace Zuvion
