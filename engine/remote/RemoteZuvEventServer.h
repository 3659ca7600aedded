#pragma once
// Lets another program follow and drive an engine over TCP, one client at a
// time: hands the client's requests to the owner and sends the owner's replies
// and engine events to the client. Its thread runs the I/O context; every
// socket operation and every callback runs on that thread, so an owner that
// works on another thread passes the events over itself.

#include "engine/remote/FrameFormat.h"
#include "engine/remote/SerializedObjectConnection.h"
#include "foundation/ZuvThread.h"
#include "model/ZuvEvent.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace Zuvion {

class RemoteZuvEventServer : public ZuvThread {
public:
    using ClientAcceptedCallback = std::function<void()>;
    // The callee owns the event.
    using EventReceivedCallback = std::function<void(ZuvEvent*)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    // Names one accepted client connection; ids are never reused, so a reply
    // meant for a client that left cannot reach the next one.
    using ClientId = std::uint64_t;
    static constexpr ClientId NO_CLIENT = 0;

    // The protocol has no login, so the server listens on the loopback
    // address unless its owner names another one.
    static constexpr const char* DEFAULT_ADDRESS = "127.0.0.1";

    // A client that takes none of the output waiting for it (in the queue or
    // in the kernel's send buffer) for this long is dropped, so that a hung
    // program does not keep the one slot until its queue reaches the byte
    // limit. It is checked every fifth of the limit, so the drop comes 1 to
    // 1.2 limits after the last byte was taken; and taken means acknowledged
    // by the client's kernel, not read by the program. Measured over
    // loopback (Linux 6.18, default socket settings):
    // - A client that never reads stalls only once its kernel takes no more:
    //   with a 5 MiB frame waiting it was dropped at 36 s (125 KiB taken),
    //   fed 578-byte state frames 27 a second at 42 s (110 KiB). Fed them 2.7
    //   a second, its kernel acknowledged each alone and grew its receive
    //   buffer for them: 2.8 MB in 30 minutes, no drop. Fed 20 a second, it
    //   took 30.9 MB in 45 minutes (net.ipv4.tcp_rmem's maximum there is
    //   32 MiB) and was dropped 34 s later; at the 2.4 state frames a second
    //   of the control panel's demo those bytes take some 6 hours.
    // - A client that reads very slowly may be dropped, since its kernel
    //   reopens the window only in large steps: with a 5 MiB frame waiting,
    //   reading 1, 2, 3 or 3.5 KiB a second, or 4 KiB once a second, was
    //   dropped at 36 to 66 s; 4 KiB a second read 410 bytes at a time ten
    //   times a second, and 5 KiB a second or more, was kept (watched for
    //   150 s).
    static constexpr std::chrono::milliseconds STALLED_CLIENT_LIMIT{30000};

    // Binds and listens at once (port 0 picks a free port, see port()), so that
    // a port that cannot be bound fails here with std::system_error. The
    // thread is not started: install the callbacks, then start(). A client's
    // frame whose body is longer than maxRequestBody ends its connection
    // before the body is read. A client stalled for stalledClientLimit is
    // dropped as a lost one, with the timed-out error.
    explicit RemoteZuvEventServer(unsigned short port, const std::string& address = DEFAULT_ADDRESS,
                                  std::size_t maxRequestBody = MAX_REQUEST_BODY,
                                  std::chrono::milliseconds stalledClientLimit = STALLED_CLIENT_LIMIT);
    ~RemoteZuvEventServer() override;

    void setClientAcceptedCallback(ClientAcceptedCallback callback);
    void setEventReceivedCallback(EventReceivedCallback callback);
    void setErrorCallback(ErrorCallback callback);

    // Sends the event (a reply or an engine event) to the current client;
    // without one, sends nothing. The caller keeps the event. Returns 0.
    int send(const ZuvEvent* event);
    // The same, only while `client` is the current client: a reply goes to
    // the client that asked or nowhere.
    int sendTo(ClientId client, const ZuvEvent* event);
    // The current client; NO_CLIENT when none. Inside the accepted and the
    // event callbacks it names the client they are about; inside the error
    // callback of a lost client it is already NO_CLIENT.
    ClientId currentClient();
    // Ends the client's connection (when it is still the current one), as a
    // read error would: the error callback hears of it and the server listens
    // for the next client. From any thread; returns at once.
    void dropClient(ClientId client);
    // Bytes waiting to be written to the current client; 0 without one.
    std::size_t queuedBytes();
    // Stops the service for good and closes the client's connection.
    void disconnectClient();

    // Where the server listens.
    unsigned short port() const { return m_endpoint.port(); }
    std::string address() const { return m_endpoint.address().to_string(); }

protected:
    void run() override;

private:
    using ConnectionPtr = std::shared_ptr<SerializedObjectConnection>;

    void listen();
    void startAccept();
    // Listens when the acceptor is closed and starts an accept when none is
    // pending; a failure to listen schedules another try and is returned.
    std::error_code listenAndAccept();
    void handleAccept(const std::error_code& error, const ConnectionPtr& connection);
    void startRead(const ConnectionPtr& connection);
    void handleRead(const std::error_code& error, std::unique_ptr<ZuvEvent> event,
                    const ConnectionPtr& connection);
    void handleWrite(const std::error_code& error, const ConnectionPtr& connection);
    // After a read or write error of the current connection: it is closed and
    // dropped, and the server listens for the next client. Errors of an
    // earlier connection are past caring about.
    void dropAndListen(const ConnectionPtr& connection, const std::error_code& error);
    // Checks every fraction of the limit whether the client took any of the
    // output that waits for it, and drops a client that took nothing for the
    // whole limit. I/O thread only.
    void watchClient(const ConnectionPtr& connection);
    void checkClient(const std::weak_ptr<SerializedObjectConnection>& watched);
    void closeAcceptor();
    void listenLater();
    bool isCurrent(const ConnectionPtr& connection);
    void reportError(const std::string& message);

    ZuvMutex lock;
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    asio::ip::tcp::endpoint m_endpoint;
    asio::steady_timer m_retryTimer;
    std::chrono::milliseconds m_backOff;
    const std::size_t m_maxRequestBody;
    asio::steady_timer m_stallTimer;
    const std::chrono::milliseconds m_stalledClientLimit;
    // I/O thread only: bytes the client had taken at the last check, and since
    // when output has waited without the client taking any (none: nothing
    // waited at the last check).
    std::uint64_t m_lastTaken = 0;
    std::optional<std::chrono::steady_clock::time_point> m_quietSince;
    ConnectionPtr m_connection;              // guarded by lock; only a live client's
    ClientId m_client = NO_CLIENT;           // guarded by lock; m_connection's id
    ClientId m_lastClient = NO_CLIENT;       // I/O thread only
    ClientAcceptedCallback m_clientAccepted; // the three callbacks: guarded by lock
    EventReceivedCallback m_eventReceived;
    ErrorCallback m_errorOccurred;
    int m_pendingAccepts = 0;
};

} // namespace Zuvion
