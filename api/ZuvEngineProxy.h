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
// lock themselves), in the gyro answers (under m_gyroMutex) and in atomics.
//
// Replies are matched to the one outstanding request by its type: a reply of
// another type (other than -1, a request that failed remotely) or one that
// nobody waits for is dropped and logged, so that a confused peer cannot
// shift every later result by one. Gyro-delta requests are the exception:
// they are asked without waiting (a caller polls them every 10 ms) and their
// replies, which come in the order they were asked, are kept per user for
// the next call.
//
// A remote engine may stop answering (a suspended simulator, a partitioned
// host, a program on the port that does not speak the protocol) or flood the
// panel. Every reply is waited for at most REPLY_TIMEOUT_MS, and a gyro
// request unanswered for as long also counts: the connection is then lost,
// as when the socket fails. State events supersede the queued state of their
// user, and a remote engine that has more than MAX_QUEUED_EVENTS waiting is
// given up.
//
// Lifecycle: created not connected -> connect (a fresh client for every
// connection) -> connection lost (every request then answers 0x501 without
// being sent, gyro requests 0x502; a type-1 engine event tells the pump)
// -> connect again or destroy.

#include "engine/ZuvEngine.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Zuvion {

class RemoteZuvEventClient;

class ZuvEngineProxy : public ZuvEngine {
public:
    // How long a reply may take before the remote engine counts as gone.
    static constexpr int REPLY_TIMEOUT_MS = 3000;
    // Engine events that may wait for the pump (it takes 100 a second);
    // state events of a user replace each other and count once.
    static constexpr std::size_t MAX_QUEUED_EVENTS = 1000;

    // The engine's own profile manager is made from the given one.
    explicit ZuvEngineProxy(ZuvProfileManager& manager);
    // Disconnects; the client's thread has ended before the queues go.
    ~ZuvEngineProxy() override;

    // Drops any connection and its client, forgets replies left from it and
    // connects a new client. False when the host does not resolve or nobody
    // answers within the client's connect limit.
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
    // Waits REPLY_TIMEOUT_MS at most; past it the connection is lost and the
    // answer is false.
    bool awaitReply(ReplyEvent& out) override;
    // Without waiting: the user's last gyro answer (0x700 before the first
    // one) with the delta gathered since the last call, written on success
    // only; a new request goes out unless one is on its way. 0x502 when not
    // connected or when a gyro request went unanswered for REPLY_TIMEOUT_MS.
    int gyroDelta(unsigned int userId, int* dx, int* dy) override;
    // A round trip; 0x502 when not connected or when the answer is not of
    // the request's type (a lost connection).
    int gyroReZero(unsigned int userId) override;

protected:
    // The client's callbacks (on its thread); protected so that tests can
    // drive them without a peer.
    // Replies go to the reply queue when awaited (gyro-delta replies to their
    // user's answer), engine events to the output queue; the proxy owns the
    // event.
    void onEventReceived(ZuvEvent* event);
    // Once per connection (a failed write and the ended read both report):
    // releases a waiting caller with the failed reply (-1, 0x501), queues a
    // type-1 engine event with the text, and marks the connection lost.
    void onConnectionError(const std::string& text);

private:
    // Outside the range of int: a peer may send a request of any type, 0
    // included, and its reply must still find the request that waits for it.
    static constexpr std::int64_t NO_REQUEST = std::int64_t(std::numeric_limits<int>::min()) - 1;
    using Clock = std::chrono::steady_clock;

    // The last gyro answer of a user and the delta gathered since the
    // caller last read it.
    struct GyroAnswer {
        int code = 0x700; // no data yet
        int dx = 0;
        int dy = 0;
        bool asked = false; // a request of the user is on its way
    };
    struct AskedGyro {
        unsigned int user;
        Clock::time_point sent;
    };

    void sendRequest(const RequestEvent& request);
    void dropReplies();
    void queueEngineEvent(std::unique_ptr<ZuvEngineEvent> event);
    // Marks the connection lost once: the type-1 event for the pump (first
    // in line when `urgent`, so that a flood of older events does not hold
    // it up), and a failed reply for a waiting caller when `releaseCaller`.
    void loseConnection(const std::string& text, bool releaseCaller, bool urgent);
    // The answer of the oldest gyro request on its way; false when the reply
    // is no gyro answer.
    bool takeGyroReply(const ReplyEvent& reply);
    void forgetGyro();

    std::unique_ptr<RemoteZuvEventClient> m_client;      // API thread only; replaced by connect
    std::atomic<bool> m_connectionLost{false};           // set by either thread, cleared by connect
    std::atomic<std::int64_t> m_awaitedType{NO_REQUEST}; // request type of the outstanding request
    std::mutex m_gyroMutex;                              // guards the two gyro members
    std::map<unsigned int, GyroAnswer> m_gyro;           // by user
    std::deque<AskedGyro> m_askedGyro;                   // gyro-delta requests on their way, oldest first
};

} // namespace Zuvion
