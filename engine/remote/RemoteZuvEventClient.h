#pragma once
// The client end of the remote-event protocol: connects to an engine server,
// sends frames to it and hands what the server sends to the owner. Its thread
// runs the I/O context from a successful connect until the connection fails or
// disconnect() stops it; the thread runs once per object.

#include "engine/remote/SerializedObjectConnection.h"
#include "foundation/ZuvThread.h"

#include <asio/io_context.hpp>

#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace Zuvion {

class RemoteZuvEventClient : public ZuvThread {
public:
    using FrameReceivedCallback = std::function<void(std::string)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    RemoteZuvEventClient();
    ~RemoteZuvEventClient() override;

    void setFrameReceivedCallback(FrameReceivedCallback callback);
    void setErrorCallback(ErrorCallback callback);

    // Connects with a blocking connect to the first resolved address that
    // answers and starts the thread. False when the host cannot be resolved,
    // nothing answers, or this object's thread has already run (a client
    // serves one connection; make a new one to connect again).
    bool connect(const std::string& host, const std::string& port);
    // Sends to the server when connected; otherwise sends nothing.
    void sendFrame(std::string body);
    void disconnect();
    bool isConnected();

protected:
    void run() override;

private:
    using ConnectionPtr = std::shared_ptr<SerializedObjectConnection>;

    void startRead();
    void handleRead(const std::error_code& error);
    void handleWrite(const std::error_code& error);
    void reportError(const std::string& message);

    ZuvMutex lock;
    asio::io_context m_io;
    ConnectionPtr m_connection;
    bool m_connected = false;              // guarded by lock
    FrameReceivedCallback m_frameReceived; // both callbacks: guarded by lock
    ErrorCallback m_errorOccurred;
};

} // namespace Zuvion
