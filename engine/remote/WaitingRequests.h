#pragma once
// The requests of a server's clients on their way from the server thread to
// the thread that carries them out (the GUI thread of either program), in
// arrival order, each behind the greeting of its client. Each is tagged with
// the client it came from, so that its answer goes to that client or
// nowhere, and the requests of a client that left are dropped instead of
// being answered to the next one.
//
// Bounded: at most MAX_REQUESTS requests wait at once. A request beyond them
// is freed at once and leaves only a refusal in its place, answered in its
// turn after the replies to the requests before it, so that the client reads
// its answers in the order it asked. A client that keeps sending while
// MAX_REFUSALS refusals wait is flooding: push answers Overrun, and the
// owner drops that client.
//
// Threads: push and keepOnly on the server thread, take on the owner's
// thread; one mutex guards the queue and is held for one operation only.

#include "engine/remote/RemoteZuvEventServer.h"
#include "model/RequestEvent.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace Zuvion {

class WaitingRequests {
public:
    using ClientId = RemoteZuvEventServer::ClientId;

    static constexpr std::size_t MAX_REQUESTS = 64;
    static constexpr std::size_t MAX_REFUSALS = 1024;

    struct Item {
        ClientId client = RemoteZuvEventServer::NO_CLIENT;
        // The request to carry out; null for a refusal or a greeting.
        std::unique_ptr<RequestEvent> request;
        // The type of the request, for the reply.
        int requestType = 0;
        // The client came: the owner greets it before its requests.
        bool greeting = false;
        bool isRefusal() const { return !request && !greeting; }
    };

    enum class Admission {
        Queued,  // waits to be carried out
        Refused, // a refusal waits in its place
        Overrun, // nothing was queued: the client is flooding
    };

    // Queues the request of the client. `wake` becomes true when the queue
    // was empty: the owner's thread is then to be woken, once.
    Admission push(ClientId client, std::unique_ptr<RequestEvent> request, bool& wake);
    // A new client: drops what other clients left waiting and queues the
    // greeting of this one. `wake` as for push.
    void pushGreeting(ClientId client, bool& wake);
    // Drops the waiting items of every other client (a client that left, or
    // all of them for NO_CLIENT).
    void keepOnly(ClientId client);
    // Moves the oldest item into `out`; false when none waits.
    bool take(Item& out);
    // How many requests and refusals wait.
    std::size_t requests() const;
    std::size_t refusals() const;
    bool empty() const;

private:
    mutable std::mutex m_mutex; // guards everything below
    std::deque<Item> m_items;   // oldest first
    std::size_t m_requests = 0;
    std::size_t m_refusals = 0;
};

} // namespace Zuvion
