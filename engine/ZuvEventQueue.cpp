#include "engine/ZuvEventQueue.h"

#include <chrono>
#include <memory>
#include <vector>

namespace Zuvion {

ZuvEventQueue::~ZuvEventQueue() {
    std::lock_guard<std::mutex> lock(m_mutex);
    while (!m_items.empty()) {
        delete m_items.front();
        m_items.pop_front();
    }
}

void ZuvEventQueue::push(ZuvEvent* event, bool atFront) {
    if (!event)
        return;
    std::unique_ptr<ZuvEvent> owned(event);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (atFront)
        m_items.push_front(owned.get());
    else
        m_items.push_back(owned.get());
    owned.release();
    // Signalled under the lock: a woken consumer may destroy the queue as
    // soon as the lock is free, so nothing may touch it after the unlock.
    if (m_waiters > 0)
        m_nonEmpty.notify_one();
}

std::size_t ZuvEventQueue::pushSuperseding(ZuvEvent* event, const ZuvEventPredicate& related,
                                           const ZuvEventPredicate& superseded) {
    if (!event)
        return size();
    std::unique_ptr<ZuvEvent> owned(event);
    // The replaced event is deleted after the lock is let go.
    std::unique_ptr<ZuvEvent> replaced;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto newest = m_items.rbegin(); newest != m_items.rend(); ++newest) {
        if (!related.test(**newest))
            continue;
        if (superseded.test(**newest)) {
            replaced.reset(*newest);
            *newest = owned.release();
            return m_items.size();
        }
        break;
    }
    m_items.push_back(owned.get());
    owned.release();
    if (m_waiters > 0)
        m_nonEmpty.notify_one();
    return m_items.size();
}

std::size_t ZuvEventQueue::size() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size();
}

ZuvEvent* ZuvEventQueue::pop(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_items.empty()) {
        if (timeoutMs == 0)
            return nullptr;
        auto hasItems = [this] { return !m_items.empty(); };
        ++m_waiters;
        if (timeoutMs < 0)
            m_nonEmpty.wait(lock, hasItems);
        else
            m_nonEmpty.wait_for(lock, std::chrono::milliseconds(timeoutMs), hasItems);
        --m_waiters;
        if (m_items.empty())
            return nullptr;
    }
    ZuvEvent* event = m_items.front();
    m_items.pop_front();
    return event;
}

void ZuvEventQueue::removeIf(const ZuvEventPredicate& predicate) {
    // The queue changes only once the whole walk has succeeded, and removed
    // events are deleted after the lock is released so that no destructor
    // holds up the producers.
    std::vector<ZuvEvent*> removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::deque<ZuvEvent*> kept;
        for (ZuvEvent* event : m_items) {
            if (predicate.test(*event))
                removed.push_back(event);
            else
                kept.push_back(event);
        }
        m_items.swap(kept);
    }
    for (ZuvEvent* event : removed)
        delete event;
}

} // namespace Zuvion
