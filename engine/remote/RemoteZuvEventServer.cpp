#include "engine/remote/RemoteZuvEventServer.h"

#include "engine/remote/OwnerCallback.h"

#include "foundation/Log.h"

#include <asio/ip/address.hpp>
#include <asio/post.hpp>

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace Zuvion {

namespace {

// After a failed accept or listen the server waits, doubling the pause up to
// the ceiling, so that a port held by another program is not hammered.
constexpr std::chrono::milliseconds FIRST_BACK_OFF{100};
constexpr std::chrono::milliseconds LAST_BACK_OFF{2000};

// A stalled client is checked for this many times per limit.
constexpr int STALL_CHECKS_PER_LIMIT = 5;

// Bytes written into the socket that the peer has not yet acknowledged: they
// wait in the kernel's send buffer, for a peer whose window is shut while it
// does not read.
std::size_t unacknowledgedBytes(asio::ip::tcp::socket& socket) {
    int bytes = 0;
    if (!socket.is_open() || ::ioctl(socket.native_handle(), SIOCOUTQ, &bytes) != 0 || bytes < 0)
        return 0;
    return static_cast<std::size_t>(bytes);
}

} // namespace

RemoteZuvEventServer::RemoteZuvEventServer(unsigned short port, const std::string& address,
                                           std::size_t maxRequestBody,
                                           std::chrono::milliseconds stalledClientLimit)
    : ZuvThread("RemoteZuvEventServer thread", false, false), m_acceptor(m_io),
      m_endpoint(asio::ip::make_address(address), port), m_retryTimer(m_io), m_backOff(FIRST_BACK_OFF),
      m_maxRequestBody(maxRequestBody), m_stallTimer(m_io), m_stalledClientLimit(stalledClientLimit) {
    listen();
    // Listening again after a client leaves must use the same port.
    m_endpoint = m_acceptor.local_endpoint();
}

RemoteZuvEventServer::~RemoteZuvEventServer() {
    disconnectClient();
    wait();
    {
        ZuvMutexLocker locker(&lock);
        m_clientAccepted = nullptr;
        m_eventReceived = nullptr;
        m_errorOccurred = nullptr;
        m_connection.reset();
        m_client = NO_CLIENT;
    }
    closeAcceptor();
}

void RemoteZuvEventServer::setClientAcceptedCallback(ClientAcceptedCallback callback) {
    ZuvMutexLocker locker(&lock);
    m_clientAccepted = std::move(callback);
}

void RemoteZuvEventServer::setEventReceivedCallback(EventReceivedCallback callback) {
    ZuvMutexLocker locker(&lock);
    m_eventReceived = std::move(callback);
}

void RemoteZuvEventServer::setErrorCallback(ErrorCallback callback) {
    ZuvMutexLocker locker(&lock);
    m_errorOccurred = std::move(callback);
}

int RemoteZuvEventServer::send(const ZuvEvent* event) {
    ZuvMutexLocker locker(&lock);
    return sendTo(m_client, event);
}

int RemoteZuvEventServer::sendTo(ClientId client, const ZuvEvent* event) {
    ZuvMutexLocker locker(&lock);
    // A connection that failed is dropped at once, so there is nothing to
    // archive or queue until the next client comes.
    if (event && m_connection && client == m_client) {
        // The package only reads the event, which is archived during the call.
        const ZuvEventPackage package(const_cast<ZuvEvent*>(event));
        // Weak: the handler waits in the connection's own queue.
        std::weak_ptr<SerializedObjectConnection> connection = m_connection;
        m_connection->asyncWrite(package, [this, connection](const std::error_code& error) {
            handleWrite(error, connection.lock());
        });
    }
    return 0;
}

RemoteZuvEventServer::ClientId RemoteZuvEventServer::currentClient() {
    ZuvMutexLocker locker(&lock);
    return m_client;
}

void RemoteZuvEventServer::dropClient(ClientId client) {
    asio::post(m_io, [this, client] {
        ConnectionPtr connection;
        {
            ZuvMutexLocker locker(&lock);
            if (client != NO_CLIENT && client == m_client)
                connection = m_connection;
        }
        if (connection)
            dropAndListen(connection, asio::error::make_error_code(asio::error::connection_aborted));
    });
}

std::size_t RemoteZuvEventServer::queuedBytes() {
    ZuvMutexLocker locker(&lock);
    return m_connection ? m_connection->queuedBytes() : 0;
}

void RemoteZuvEventServer::disconnectClient() {
    // The stop queues up behind the writes already handed over, so that what
    // the owner sent just before (a last user-removed event) still goes out.
    if (currentThread() != this) {
        asio::post(m_io, [this] { m_io.stop(); });
        // The socket belongs to the I/O thread until that thread has ended;
        // a thread that is not running returns at once.
        wait();
    }
    m_io.stop();
    ZuvMutexLocker locker(&lock);
    if (m_connection) {
        m_connection->close();
        m_connection.reset();
        m_client = NO_CLIENT;
    }
}

void RemoteZuvEventServer::run() {
    startAccept();
    runUntilStopped(m_io, "RemoteZuvEventServer::run");
}

void RemoteZuvEventServer::listen() {
    m_acceptor.open(m_endpoint.protocol());
    m_acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    m_acceptor.bind(m_endpoint);
    m_acceptor.listen();
    m_pendingAccepts = 0;
}

void RemoteZuvEventServer::startAccept() {
    const std::error_code error = listenAndAccept();
    if (error)
        reportError(error.message());
}

std::error_code RemoteZuvEventServer::listenAndAccept() {
    if (!m_acceptor.is_open()) {
        try {
            listen();
        } catch (const std::system_error& e) {
            closeAcceptor();
            listenLater();
            return e.code();
        }
        m_backOff = FIRST_BACK_OFF;
    }
    if (m_pendingAccepts < 1) {
        auto connection = std::make_shared<SerializedObjectConnection>(m_io, m_maxRequestBody);
        m_acceptor.async_accept(connection->socket(), [this, connection](const std::error_code& error) {
            handleAccept(error, connection);
        });
        ++m_pendingAccepts;
    }
    return {};
}

void RemoteZuvEventServer::handleAccept(const std::error_code& error, const ConnectionPtr& connection) {
    m_pendingAccepts = 0;
    if (error) {
        // Close and listen again after a pause, so that one failed accept does
        // not leave the port dead.
        closeAcceptor();
        listenLater();
        reportError(error.message());
        return;
    }
    ClientAcceptedCallback accepted;
    {
        ZuvMutexLocker locker(&lock);
        if (m_connection)
            m_connection->close();
        m_connection = connection;
        m_client = ++m_lastClient;
        std::error_code ignored;
        connection->socket().set_option(asio::ip::tcp::no_delay(true), ignored);
        accepted = m_clientAccepted;
    }
    // One client at a time: nothing listens while it is connected.
    closeAcceptor();
    m_lastTaken = 0;
    m_quietSince.reset();
    watchClient(connection);
    startRead(connection);
    callOwner(accepted, "RemoteZuvEventServer::handleAccept");
}

void RemoteZuvEventServer::startRead(const ConnectionPtr& connection) {
    connection->asyncRead([this, connection](const std::error_code& error, std::unique_ptr<ZuvEvent> event) {
        handleRead(error, std::move(event), connection);
    });
}

void RemoteZuvEventServer::handleRead(const std::error_code& error, std::unique_ptr<ZuvEvent> event,
                                      const ConnectionPtr& connection) {
    if (error) {
        dropAndListen(connection, error);
        return;
    }
    // A connection that has been replaced or dropped is past caring about.
    if (!isCurrent(connection))
        return;
    // Clients send requests; packages of any other kind are skipped.
    if (event && event->kind() == REQUEST_EVENT) {
        const EventReceivedCallback received = copyUnderLock(lock, m_eventReceived);
        if (received)
            callOwner(received, "RemoteZuvEventServer::handleRead", event.release());
    }
    startRead(connection);
}

void RemoteZuvEventServer::handleWrite(const std::error_code& error, const ConnectionPtr& connection) {
    dropAndListen(connection, error);
}

void RemoteZuvEventServer::dropAndListen(const ConnectionPtr& connection, const std::error_code& error) {
    {
        ZuvMutexLocker locker(&lock);
        if (!connection || connection != m_connection)
            return;
        m_connection->close();
        m_connection.reset();
        m_client = NO_CLIENT;
    }
    // Listen first, so that the owner hearing of the loss can already
    // reconnect; the loss is reported before a failure to listen.
    const std::error_code listenError = listenAndAccept();
    reportError(error.message());
    if (listenError)
        reportError(listenError.message());
}

void RemoteZuvEventServer::watchClient(const ConnectionPtr& connection) {
    m_stallTimer.expires_after(
        std::max(m_stalledClientLimit / STALL_CHECKS_PER_LIMIT, std::chrono::milliseconds(1)));
    // Weak: a dropped client's connection is not kept for the timer's sake.
    m_stallTimer.async_wait([this, watched = std::weak_ptr<SerializedObjectConnection>(connection)](
                                const std::error_code& error) {
        if (!error)
            checkClient(watched);
    });
}

void RemoteZuvEventServer::checkClient(const std::weak_ptr<SerializedObjectConnection>& watched) {
    const ConnectionPtr connection = watched.lock();
    if (!isCurrent(connection))
        return;
    const std::size_t queued = connection->queuedBytes();
    const std::size_t unacknowledged = unacknowledgedBytes(connection->socket());
    const std::uint64_t written = connection->writtenBytes();
    // What the peer has acknowledged: it grows with every byte the client
    // takes, even while the send buffer stays full.
    const std::uint64_t taken = written - std::min<std::uint64_t>(unacknowledged, written);
    const auto now = std::chrono::steady_clock::now();
    if (queued == 0 && unacknowledged == 0) {
        m_quietSince.reset();
    } else if (!m_quietSince || taken != m_lastTaken) {
        // The quiet time starts at a check, never before: a client is not
        // dropped before output has waited the whole limit.
        m_quietSince = now;
    } else if (now - *m_quietSince >= m_stalledClientLimit) {
        logMessage(LOG_WARNING,
                   "RemoteZuvEventServer: the client on port %u took none of the %zu bytes waiting for it "
                   "for %.1f s; it is dropped so that another program can connect",
                   static_cast<unsigned>(port()), queued + unacknowledged,
                   std::chrono::duration<double>(m_stalledClientLimit).count());
        dropAndListen(connection, asio::error::make_error_code(asio::error::timed_out));
        return;
    }
    m_lastTaken = taken;
    watchClient(connection);
}

void RemoteZuvEventServer::closeAcceptor() {
    std::error_code ignored;
    m_acceptor.close(ignored);
}

void RemoteZuvEventServer::listenLater() {
    m_retryTimer.expires_after(m_backOff);
    m_backOff = std::min(m_backOff * 2, LAST_BACK_OFF);
    m_retryTimer.async_wait([this](const std::error_code& error) {
        if (!error)
            startAccept();
    });
}

bool RemoteZuvEventServer::isCurrent(const ConnectionPtr& connection) {
    ZuvMutexLocker locker(&lock);
    return connection && connection == m_connection;
}

void RemoteZuvEventServer::reportError(const std::string& message) {
    callOwner(copyUnderLock(lock, m_errorOccurred), "RemoteZuvEventServer::reportError", message);
}

} // namespace Zuvion
