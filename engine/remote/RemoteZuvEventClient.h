#pragma once
// The client end of the remote-event protocol: connects to an engine server,
// sends it requests and hands the server's replies and engine events to the
// owner, on the client thread. Its thread
// runs the I/O context from a successful connect until the connection fails or
// disconnect() stops it; the thread runs once per object.

#include "engine/remote/SerializedObjectConnection.h"
#include "foundation/ZuvThread.h"
#include "model/ZuvEvent.h"

#include <asio/io_context.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace Zuvion {

class RemoteZuvEventClient : public ZuvThread {
public:
    // The callee owns the event.
    using EventReceivedCallback = std::function<void(ZuvEvent*)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    RemoteZuvEventClient();
    ~RemoteZuvEventClient() override;

    void setEventReceivedCallback(EventReceivedCallback callback);
    void setErrorCallback(ErrorCallback callback);

    // How long a connect may take: a host that drops the connection attempt
    // would otherwise hold the caller for the system's minutes of retries.
    static constexpr std::chrono::milliseconds CONNECT_TIMEOUT{1000};

    // Connects to the first resolved address that answers within the time
    // limit, and starts the thread. False when the host cannot be resolved,
    // nothing answers in time, or this object's thread has already run (a
    // client serves one connection; make a new one to connect again). A host
    // given as an address needs no lookup; a name is looked up by the system
    // resolver, within its own limits.
    bool connect(const std::string& host, const std::string& port,
                 std::chrono::milliseconds limit = CONNECT_TIMEOUT);
    // Sends the event (a request) when connected; otherwise sends nothing.
    // The caller keeps the event.
    void send(const ZuvEvent* event);
    void disconnect();
    bool isConnected();

protected:
    void run() override;

private:
    using ConnectionPtr = std::shared_ptr<SerializedObjectConnection>;

    void startRead();
    void handleRead(const std::error_code& error, std::unique_ptr<ZuvEvent> event);
    void handleWrite(const std::error_code& error);
    void reportError(const std::string& message);

    ZuvMutex lock;
    asio::io_context m_io;
    ConnectionPtr m_connection;
    bool m_connected = false;              // guarded by lock
    EventReceivedCallback m_eventReceived; // both callbacks: guarded by lock
    ErrorCallback m_errorOccurred;
};

} // namespace Zuvion
