#include "engine/remote/RemoteZuvEventClient.h"

#include "engine/remote/OwnerCallback.h"

#include <asio/connect.hpp>
#include <asio/error.hpp>
#include <asio/ip/address.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>

#include <exception>
#include <utility>

namespace Zuvion {

RemoteZuvEventClient::RemoteZuvEventClient()
    : ZuvThread("RemoteZuvEventClient thread", false, false),
      m_connection(std::make_shared<SerializedObjectConnection>(m_io)) {}

RemoteZuvEventClient::~RemoteZuvEventClient() {
    disconnect();
    m_io.stop();
    wait();
    ZuvMutexLocker locker(&lock);
    m_eventReceived = nullptr;
    m_errorOccurred = nullptr;
    m_connection->close();
    m_connected = false;
}

void RemoteZuvEventClient::setEventReceivedCallback(EventReceivedCallback callback) {
    ZuvMutexLocker locker(&lock);
    m_eventReceived = std::move(callback);
}

void RemoteZuvEventClient::setErrorCallback(ErrorCallback callback) {
    ZuvMutexLocker locker(&lock);
    m_errorOccurred = std::move(callback);
}

bool RemoteZuvEventClient::connect(const std::string& host, const std::string& port,
                                   std::chrono::milliseconds limit) {
    // disconnect() waits for the thread, so it must not run under the lock.
    if (isConnected())
        disconnect();
    ZuvMutexLocker locker(&lock);
    if (m_connected || state() != Created)
        return false;
    std::error_code error;
    asio::ip::tcp::resolver resolver(m_io);
    // An address is taken as it is, without asking the system's resolver.
    asio::ip::make_address(host, error);
    const auto numeric = error ? asio::ip::tcp::resolver::flags() : asio::ip::tcp::resolver::numeric_host;
    const auto endpoints = resolver.resolve(host, port, numeric, error);
    if (error)
        return false;
    // The connect runs on this thread, before the client's thread exists,
    // and is given up at the limit.
    bool done = false;
    error = asio::error::timed_out;
    asio::async_connect(m_connection->socket(), endpoints,
                        [&](const std::error_code& result, const asio::ip::tcp::endpoint&) {
                            error = result;
                            done = true;
                        });
    m_io.run_for(limit);
    if (!done) {
        // Closing cancels the attempt; its handler runs before the context is
        // used again.
        m_connection->close();
        m_io.restart();
        m_io.run();
        error = asio::error::timed_out;
    }
    m_io.restart();
    if (error) {
        m_connection->close();
        return false;
    }
    m_connected = true;
    m_connection->socket().set_option(asio::ip::tcp::no_delay(true), error);
    start();
    return true;
}

void RemoteZuvEventClient::send(const ZuvEvent* event) {
    ZuvMutexLocker locker(&lock);
    if (!event || !m_connected)
        return;
    // The package only reads the event, which is archived during the call.
    m_connection->asyncWrite(ZuvEventPackage(const_cast<ZuvEvent*>(event)),
                             [this](const std::error_code& error) { handleWrite(error); });
}

void RemoteZuvEventClient::disconnect() {
    if (!isConnected())
        return;
    // The stop queues up behind the writes already handed over, so that what
    // was sent just before still goes out. Waiting happens outside the lock:
    // a callback on the client thread may be about to take it, and the socket
    // belongs to that thread until it has ended.
    if (currentThread() != this) {
        asio::post(m_io, [this] { m_io.stop(); });
        wait();
    }
    m_io.stop();
    ZuvMutexLocker locker(&lock);
    m_connection->close();
    m_connected = false;
}

bool RemoteZuvEventClient::isConnected() {
    ZuvMutexLocker locker(&lock);
    return m_connected;
}

void RemoteZuvEventClient::run() {
    startRead();
    runUntilStopped(m_io, "RemoteZuvEventClient::run");
}

void RemoteZuvEventClient::startRead() {
    m_connection->asyncRead([this](const std::error_code& error, std::unique_ptr<ZuvEvent> event) {
        handleRead(error, std::move(event));
    });
}

void RemoteZuvEventClient::handleRead(const std::error_code& error, std::unique_ptr<ZuvEvent> event) {
    if (error) {
        // The read chain ends here; the owner decides whether to reconnect.
        reportError(error.message());
        return;
    }
    // Servers send replies and engine events; packages of any other kind are skipped.
    if (event && (event->kind() == REPLY_EVENT || event->kind() == ENGINE_EVENT)) {
        const EventReceivedCallback received = copyUnderLock(lock, m_eventReceived);
        if (received)
            callOwner(received, "RemoteZuvEventClient::handleRead", event.release());
    }
    startRead();
}

void RemoteZuvEventClient::handleWrite(const std::error_code& error) {
    reportError(error.message());
}

void RemoteZuvEventClient::reportError(const std::string& message) {
    callOwner(copyUnderLock(lock, m_errorOccurred), "RemoteZuvEventClient::reportError", message);
}

} // namespace Zuvion
