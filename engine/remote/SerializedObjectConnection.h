#pragma once
// One stream of the remote-event protocol, carrying event packages in both
// directions, each as the text archive in the body of one frame. Outgoing
// frames queue up and leave whole, one at a time, in call order from any
// thread; incoming frames are read header first, then body. All I/O runs on
// the thread of the I/O context that the stream belongs to.

#include "engine/model/Archives.h"
#include "engine/model/ZuvEvent.h"
#include "engine/model/ZuvEventPackage.h"
#include "engine/remote/FrameFormat.h"
#include "foundation/Log.h"
#include "foundation/ZuvThread.h"

#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Zuvion {

// Stream is a TCP socket in the programs and an in-memory stream in tests.
// Objects must be owned through std::shared_ptr (std::make_shared): pending
// operations keep the connection alive until they complete.
template <class Stream>
class BasicSerializedObjectConnection
    : public std::enable_shared_from_this<BasicSerializedObjectConnection<Stream>> {
public:
    using Handler = std::function<void(const std::error_code&)>;
    // The error, or the received event (null for a package of another kind
    // than a request, a reply or an engine event).
    using EventHandler = std::function<void(const std::error_code&, std::unique_ptr<ZuvEvent>)>;

    explicit BasicSerializedObjectConnection(asio::io_context& io, std::size_t maxBodyLength = MAX_FRAME_BODY)
        : m_socket(io), m_maxBody(maxBodyLength) {}
    ~BasicSerializedObjectConnection() { close(); }
    BasicSerializedObjectConnection(const BasicSerializedObjectConnection&) = delete;
    BasicSerializedObjectConnection& operator=(const BasicSerializedObjectConnection&) = delete;

    Stream& socket() { return m_socket; }
    void close() {
        std::error_code ignored;
        m_socket.close(ignored);
    }
    std::size_t maxBodyLength() const { return m_maxBody; }

    // Queues the package's text archive as one frame; the package and its
    // event are not needed after the call. A package that cannot be archived
    // is logged and reported like a body too long to frame.
    void asyncWrite(const ZuvEventPackage& package, Handler onFailure) {
        std::string body;
        try {
            body = packageToText(package);
        } catch (const std::exception& e) {
            logException(e, "SerializedObjectConnection::asyncWrite");
            asio::post(m_socket.get_executor(), [onFailure = std::move(onFailure)] {
                if (onFailure)
                    onFailure(invalidFrameError());
            });
            return;
        }
        asyncWriteFrame(std::move(body), std::move(onFailure));
    }

    // Reads the next frame and loads its package; `handler` is called once.
    // A body that is not a package is logged and ends in the invalid-argument
    // error, like a bad header.
    void asyncRead(EventHandler handler) {
        asyncReadFrame(
            [self = this->shared_from_this(), handler = std::move(handler)](const std::error_code& error) {
                if (error) {
                    handler(error, nullptr);
                    return;
                }
                // A fresh package each time: an unknown kind never hands on an
                // event of an earlier frame.
                ZuvEventPackage package;
                try {
                    packageFromText(self->m_body.data(), self->m_body.size(), package);
                } catch (const std::exception& e) {
                    logException(e, "SerializedObjectConnection::handle_read_data");
                    handler(invalidFrameError(), nullptr);
                    return;
                }
                handler(error, std::unique_ptr<ZuvEvent>(package.event));
            });
    }

    // Queues one frame with this body. `onFailure` hears only of a write that
    // failed, or of a body too long to frame (then nothing is sent); a frame
    // that went out calls nothing. The handler waits in the connection's queue,
    // so it must not own the connection (hold a weak_ptr instead).
    void asyncWriteFrame(std::string body, Handler onFailure) {
        ZuvMutexLocker locker(&m_writeLock);
        std::string header;
        if (!formatFrameHeader(body.size(), m_maxBody, header)) {
            asio::post(m_socket.get_executor(), [onFailure = std::move(onFailure)] {
                if (onFailure)
                    onFailure(invalidFrameError());
            });
            return;
        }
        const bool idle = m_outbound.empty();
        m_outbound.push_back(Outbound{std::move(header), std::move(body), std::move(onFailure)});
        // The write starts on the I/O thread, so that the stream is only ever
        // touched there; the queue keeps the order meanwhile.
        if (idle)
            asio::post(m_socket.get_executor(), [self = this->shared_from_this()] { self->startWrite(); });
    }

    // Reads the next frame and then calls `handler` once: no error and the
    // body in frameBody(), or the stream's error, or the invalid-argument error
    // for a header that is not a length or announces more than the limit.
    void asyncReadFrame(Handler handler) {
        asio::async_read(m_socket, asio::buffer(m_header),
                         [self = this->shared_from_this(),
                          handler = std::move(handler)](const std::error_code& error, std::size_t) mutable {
                             self->headerRead(error, std::move(handler));
                         });
    }

    const std::vector<char>& frameBody() const { return m_body; }

private:
    struct Outbound {
        std::string header;
        std::string body;
        Handler onFailure;
    };

    void startWrite() {
        ZuvMutexLocker locker(&m_writeLock);
        if (m_outbound.empty())
            return;
        const Outbound& front = m_outbound.front();
        // One gathered write: the frame completes only when header and body are out.
        const std::array<asio::const_buffer, 2> frame{asio::buffer(front.header), asio::buffer(front.body)};
        asio::async_write(m_socket, frame,
                          [self = this->shared_from_this()](const std::error_code& error, std::size_t) {
                              self->writeDone(error);
                          });
    }

    void writeDone(const std::error_code& error) {
        Handler failed;
        {
            ZuvMutexLocker locker(&m_writeLock);
            if (error)
                failed = std::move(m_outbound.front().onFailure);
            m_outbound.pop_front();
            // A failed write does not stop the queue.
            if (!m_outbound.empty())
                startWrite();
        }
        if (error && failed)
            failed(error);
    }

    void headerRead(const std::error_code& error, Handler handler) {
        if (error) {
            handler(error);
            return;
        }
        std::uint32_t length = 0;
        // The length is checked before the body buffer grows.
        if (!parseFrameHeader(m_header.data(), m_maxBody, length)) {
            handler(invalidFrameError());
            return;
        }
        try {
            m_body.resize(length);
        } catch (const std::bad_alloc&) {
            handler(asio::error::make_error_code(asio::error::no_memory));
            return;
        }
        asio::async_read(m_socket, asio::buffer(m_body),
                         [self = this->shared_from_this(), handler = std::move(handler)](
                             const std::error_code& bodyError, std::size_t) { handler(bodyError); });
    }

    Stream m_socket;
    const std::size_t m_maxBody;
    std::array<char, FRAME_HEADER_LENGTH> m_header{};
    std::vector<char> m_body;
    std::deque<Outbound> m_outbound; // guarded by m_writeLock
    ZuvMutex m_writeLock;            // also serialises the start of every write
};

using SerializedObjectConnection = BasicSerializedObjectConnection<asio::ip::tcp::socket>;

} // namespace Zuvion
