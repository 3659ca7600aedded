#pragma once
// The engine of another process, reached over TCP (the simulator, or another
// control panel's engine server): every request goes to the remote engine,
// and its replies and engine events come back into this engine's own reply
// and output queues, so the whole API works unchanged against it. The queues,
// the sample buffer, the channel table and the request operations are the
// local engine's; there is no main thread, acquisition thread or gyro
// registry here.
//
// Threads: the API caller's thread makes requests, connects and
// disconnects; the client's I/O thread delivers replies, events and the
// connection error through the two callbacks. They meet in the queues (which
// lock themselves) and in two atomics.
//
// Replies are matched to the one outstanding request by its type: a reply of
// another type (other than -1, a request that failed remotely) or one that
// nobody waits for is dropped and logged, so that a confused peer cannot
// shift every later result by one.
//
// Lifecycle: created not connected -> connect (a fresh client for every
// connection) -> connection error (every request then answers 0x501 without
// being sent, gyro requests 0x502) -> connect again or destroy.

#include "engine/ZuvEngine.h"

#include <atomic>
#include <memory>
#include <string>

namespace Zuvion {

class RemoteZuvEventClient;

class ZuvEngineProxy : public ZuvEngine {
public:
    // The engine's own profile manager is made from the given one.
    explicit ZuvEngineProxy(ZuvProfileManager& manager);
    // Disconnects; the client's thread has ended before the queues go.
    ~ZuvEngineProxy() override;

    // Drops any connection and its client, forgets replies left from it and
    // connects a new client. False when the host does not resolve or nobody
    // answers.
    bool connect(const std::string& host, const std::string& port);
    void disconnect();
    // Connected and no connection error since.
    bool isConnected();

    // Nothing to start or stop: the client's thread lives from connect to
    // disconnect.
    void start() override {}
    void stop() override {}
    // Sends a request to the remote engine, or answers it at once with the
    // failed reply (-1, 0x501) when not connected. Other events have nowhere
    // to go and are dropped. Takes ownership.
    void postToMainThread(ZuvEvent* event) override;
    // 0x502 when not connected or when the answer is not of the request's
    // type (a lost connection); the remote engine's code otherwise. dx and dy
    // are written on success only.
    int gyroDelta(unsigned int userId, int* dx, int* dy) override;
    int gyroReZero(unsigned int userId) override;

protected:
    // The client's callbacks (on its thread); protected so that tests can
    // drive them without a peer.
    // Replies go to the reply queue when awaited, engine events to the
    // output queue; the proxy owns the event.
    void onEventReceived(ZuvEvent* event);
    // Once per connection (a failed write and the ended read both report):
    // releases a waiting caller with the failed reply (-1, 0x501), queues a
    // type-1 engine event with the text, and marks the connection lost.
    void onConnectionError(const std::string& text);

private:
    static constexpr int NO_REQUEST = 0;

    void sendRequest(const RequestEvent& request);
    void dropReplies();

    std::unique_ptr<RemoteZuvEventClient> m_client; // API thread only; replaced by connect
    std::atomic<bool> m_connectionLost{false};      // set by the client thread, cleared by connect
    std::atomic<int> m_awaitedType{NO_REQUEST};     // request type of the outstanding request
};

} // namespace Zuvion
