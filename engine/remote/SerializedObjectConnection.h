#pragma once
// One stream of the remote-event protocol, carrying event packages in both
// directions, each as the text archive in the body of one frame. Outgoing
// frames queue up and leave whole, one at a time, in call order from any
// thread; incoming frames are read header first, then body. All I/O runs on
// the thread of the I/O context that the stream belongs to.

#include "engine/remote/FrameFormat.h"
#include "foundation/FreedMemory.h"
#include "foundation/Log.h"
#include "foundation/ZuvThread.h"
#include "model/Archives.h"
#include "model/ZuvEvent.h"
#include "model/ZuvEventPackage.h"

#include <asio/buffer.hpp>
#include <asio/completion_condition.hpp>
#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <algorithm>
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

// Bytes of frames (headers included) that may wait for a peer. A peer that
// reads so slowly that more would wait is given up: far above a burst of
// state events, which are under 1 KiB each. A frame that finds the queue
// empty is always taken, since the body limit already bounds it.
inline constexpr std::size_t MAX_QUEUED_BYTES = std::size_t(64) * 1024 * 1024;
// A body is read this many bytes at a time, so that its buffer grows only as
// bytes arrive rather than to whatever a header announces.
inline constexpr std::size_t BODY_READ_CHUNK = 64 * 1024;
// A body buffer that grew beyond this is released once its frame is handled.
inline constexpr std::size_t KEPT_BODY_CAPACITY = 1024 * 1024;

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

    explicit BasicSerializedObjectConnection(asio::io_context& io, std::size_t maxBodyLength = MAX_FRAME_BODY,
                                             std::size_t maxQueuedBytes = MAX_QUEUED_BYTES)
        : m_socket(io), m_maxBody(maxBodyLength), m_maxQueued(maxQueuedBytes) {}
    ~BasicSerializedObjectConnection() { close(); }
    BasicSerializedObjectConnection(const BasicSerializedObjectConnection&) = delete;
    BasicSerializedObjectConnection& operator=(const BasicSerializedObjectConnection&) = delete;

    Stream& socket() { return m_socket; }
    void close() {
        std::error_code ignored;
        m_socket.close(ignored);
    }
    std::size_t maxBodyLength() const { return m_maxBody; }
    // Bytes of the frames that wait or are being written, headers included.
    std::size_t queuedBytes() {
        ZuvMutexLocker locker(&m_writeLock);
        return m_queuedBytes;
    }
    // Bytes of frames that the stream has taken so far, the part of a frame
    // still in flight included, so that a large frame shows progress before
    // it completes.
    std::uint64_t writtenBytes() {
        ZuvMutexLocker locker(&m_writeLock);
        return m_writtenBytes;
    }

    // Queues the package's text archive as one frame; the package and its
    // event are not needed after the call. A package that cannot be archived
    // is logged and reported like a body too long to frame.
    void asyncWrite(const ZuvEventPackage& package, Handler onFailure) {
        std::string body;
        try {
            body = packageToText(package);
        } catch (const std::exception& e) {
            logException(e, "SerializedObjectConnection::asyncWrite");
            reportLater(std::move(onFailure), invalidFrameError());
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
    // A frame that would queue more than the limit of bytes gives the peer
    // up: the frames that wait are dropped, the stream is closed, and this
    // frame's `onFailure` hears the no-buffer-space error, as does every frame
    // after it.
    void asyncWriteFrame(std::string body, Handler onFailure) {
        ZuvMutexLocker locker(&m_writeLock);
        std::string header;
        if (!formatFrameHeader(body.size(), m_maxBody, header)) {
            reportLater(std::move(onFailure), invalidFrameError());
            return;
        }
        const std::size_t bytes = header.size() + body.size();
        if (m_gaveUp || (!m_outbound.empty() && bytes > m_maxQueued - std::min(m_queuedBytes, m_maxQueued))) {
            giveUp(std::move(onFailure));
            return;
        }
        const bool idle = m_outbound.empty();
        m_queuedBytes += bytes;
        m_outbound.push_back(Outbound{std::move(header), std::move(body), std::move(onFailure)});
        // The write starts on the I/O thread, so that the stream is only ever
        // touched there; the queue keeps the order meanwhile.
        if (idle)
            asio::post(m_socket.get_executor(), [self = this->shared_from_this()] { self->startWrite(); });
    }

    // Reads the next frame and then calls `handler` once: no error and the
    // body in frameBody(), or the stream's error, or the invalid-argument error
    // for a header that is not a length or announces more than the limit. The
    // body is valid during the call only.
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
        std::size_t bytes() const { return header.size() + body.size(); }
    };

    void reportLater(Handler onFailure, std::error_code error) {
        asio::post(m_socket.get_executor(), [onFailure = std::move(onFailure), error] {
            if (onFailure)
                onFailure(error);
        });
    }

    // Under m_writeLock. The front frame may be half written: its buffers stay
    // until its write ends on the closed stream, but it reports nothing more.
    void giveUp(Handler onFailure) {
        if (!m_gaveUp && !m_outbound.empty()) {
            m_outbound.front().onFailure = nullptr;
            m_outbound.erase(m_outbound.begin() + 1, m_outbound.end());
            m_queuedBytes = m_outbound.front().bytes();
        }
        // One handler closes and reports, so that the owner hears why before
        // the operations that the close aborts report in.
        asio::post(m_socket.get_executor(),
                   [self = this->shared_from_this(), close = !m_gaveUp, onFailure = std::move(onFailure)] {
                       if (close)
                           self->close();
                       if (onFailure)
                           onFailure(asio::error::make_error_code(asio::error::no_buffer_space));
                   });
        m_gaveUp = true;
    }

    void startWrite() {
        ZuvMutexLocker locker(&m_writeLock);
        if (m_outbound.empty())
            return;
        const Outbound& front = m_outbound.front();
        // One gathered write: the frame completes only when header and body are out.
        const std::array<asio::const_buffer, 2> frame{asio::buffer(front.header), asio::buffer(front.body)};
        // The completion condition hears of each piece the stream takes.
        asio::async_write(
            m_socket, frame,
            [self = this->shared_from_this()](const std::error_code& error, std::size_t written) {
                self->noteWritten(written);
                return asio::transfer_all()(error, written);
            },
            [self = this->shared_from_this()](const std::error_code& error, std::size_t written) {
                self->writeDone(error, written);
            });
    }

    // `frameWritten` counts the bytes of the front frame taken so far.
    void noteWritten(std::size_t frameWritten) {
        ZuvMutexLocker locker(&m_writeLock);
        m_writtenBytes += frameWritten - m_frameWritten;
        m_frameWritten = frameWritten;
    }

    void writeDone(const std::error_code& error, std::size_t written) {
        Handler failed;
        {
            ZuvMutexLocker locker(&m_writeLock);
            noteWritten(written);
            m_frameWritten = 0;
            if (error)
                failed = std::move(m_outbound.front().onFailure);
            m_queuedBytes -= m_outbound.front().bytes();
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
            finishFrame(handler, error);
            return;
        }
        std::uint32_t length = 0;
        // The length is checked before the body buffer grows.
        if (!parseFrameHeader(m_header.data(), m_maxBody, length)) {
            finishFrame(handler, invalidFrameError());
            return;
        }
        m_body.clear();
        readBody(length, std::move(handler));
    }

    // Reads the rest of a body of `length` bytes, a chunk at a time.
    void readBody(std::size_t length, Handler handler) {
        const std::size_t filled = m_body.size();
        if (filled == length) {
            finishFrame(handler, std::error_code());
            return;
        }
        const std::size_t chunk = std::min(length - filled, BODY_READ_CHUNK);
        const std::size_t room = m_body.capacity();
        try {
            m_body.resize(filled + chunk);
        } catch (const std::bad_alloc&) {
            finishFrame(handler, asio::error::make_error_code(asio::error::no_memory));
            return;
        }
        // The buffer a large body outgrew goes back at once: reading then
        // costs about the body, not the body and every buffer before it.
        if (m_body.capacity() != room && room > KEPT_BODY_CAPACITY)
            returnFreedMemory();
        asio::async_read(m_socket, asio::buffer(m_body.data() + filled, chunk),
                         [self = this->shared_from_this(), length,
                          handler = std::move(handler)](const std::error_code& error, std::size_t) mutable {
                             if (error)
                                 self->finishFrame(handler, error);
                             else
                                 self->readBody(length, std::move(handler));
                         });
    }

    // Hands the frame's outcome on; a large body buffer is not kept for the
    // frames after it.
    void finishFrame(Handler& handler, const std::error_code& error) {
        handler(error);
        if (m_body.capacity() > KEPT_BODY_CAPACITY) {
            std::vector<char>().swap(m_body);
            // The body and what its parse left behind go back to the system.
            returnFreedMemory();
        }
    }

    Stream m_socket;
    const std::size_t m_maxBody;
    const std::size_t m_maxQueued;
    std::array<char, FRAME_HEADER_LENGTH> m_header{};
    std::vector<char> m_body;
    std::deque<Outbound> m_outbound;  // guarded by m_writeLock
    std::size_t m_queuedBytes = 0;    // guarded by m_writeLock
    std::uint64_t m_writtenBytes = 0; // guarded by m_writeLock
    std::size_t m_frameWritten = 0;   // guarded by m_writeLock: of the front frame
    bool m_gaveUp = false;            // guarded by m_writeLock: the peer read too slowly
    ZuvMutex m_writeLock;             // also serialises the start of every write
};

using SerializedObjectConnection = BasicSerializedObjectConnection<asio::ip::tcp::socket>;

} // namespace Zuvion
