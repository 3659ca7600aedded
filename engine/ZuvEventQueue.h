#pragma once
// First-in first-out hand-over of owned events between threads. Any number
// of threads may push; one consumer pops, waiting with a time limit.

#include "model/ZuvEvent.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace Zuvion {

class ZuvEventQueue {
public:
    ZuvEventQueue() = default;
    // Deletes every event still queued.
    virtual ~ZuvEventQueue();
    ZuvEventQueue(const ZuvEventQueue&) = delete;
    ZuvEventQueue& operator=(const ZuvEventQueue&) = delete;

    // The queue owns the event from the call on (it is deleted if it cannot
    // be stored). A null event is ignored.
    void push(ZuvEvent* event, bool atFront = false);
    // Pushes the event at the back, unless the newest queued event that
    // `related` accepts is one that `superseded` accepts: that one is then
    // replaced by the event, in its place, and deleted. Answers how many
    // events are queued afterwards. The predicates run under the lock.
    std::size_t pushSuperseding(ZuvEvent* event, const ZuvEventPredicate& related,
                                const ZuvEventPredicate& superseded);
    std::size_t size();
    // The oldest event, or null when none arrives within the time limit in
    // milliseconds: a negative limit waits without end, 0 does not wait.
    // The caller owns the returned event.
    ZuvEvent* pop(int timeoutMs);
    // Deletes every queued event that the predicate accepts; the others keep
    // their order. The predicate runs under the queue's lock.
    void removeIf(const ZuvEventPredicate& predicate);

private:
    std::mutex m_mutex;                 // guards m_items and m_waiters
    std::condition_variable m_nonEmpty; // signalled on push while a consumer waits
    std::deque<ZuvEvent*> m_items;      // oldest first, owned
    int m_waiters = 0;
};

} // namespace Zuvion
