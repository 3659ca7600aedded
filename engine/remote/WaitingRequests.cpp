#include "engine/remote/WaitingRequests.h"

#include <utility>
#include <vector>

namespace Zuvion {

WaitingRequests::Admission WaitingRequests::push(ClientId client, std::unique_ptr<RequestEvent> request,
                                                 bool& wake) {
    wake = false;
    if (!request)
        return Admission::Overrun;
    const int type = request->getType();
    std::unique_ptr<RequestEvent> freed;
    std::lock_guard<std::mutex> lock(m_mutex);
    Item item;
    item.client = client;
    item.requestType = type;
    Admission admission = Admission::Queued;
    if (m_requests < MAX_REQUESTS) {
        item.request = std::move(request);
        ++m_requests;
    } else if (m_refusals < MAX_REFUSALS) {
        freed = std::move(request);
        ++m_refusals;
        admission = Admission::Refused;
    } else {
        freed = std::move(request);
        return Admission::Overrun;
    }
    wake = m_items.empty();
    m_items.push_back(std::move(item));
    return admission;
}

void WaitingRequests::pushGreeting(ClientId client, bool& wake) {
    keepOnly(client);
    std::lock_guard<std::mutex> lock(m_mutex);
    Item item;
    item.client = client;
    item.greeting = true;
    wake = m_items.empty();
    m_items.push_back(std::move(item));
}

void WaitingRequests::keepOnly(ClientId client) {
    // Freed after the lock is let go: a set-profile request may be large.
    std::vector<Item> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::deque<Item> kept;
        for (Item& item : m_items) {
            if (item.client == client) {
                kept.push_back(std::move(item));
                continue;
            }
            if (item.isRefusal())
                --m_refusals;
            else if (item.request)
                --m_requests;
            dropped.push_back(std::move(item));
        }
        m_items.swap(kept);
    }
}

bool WaitingRequests::take(Item& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_items.empty())
        return false;
    out = std::move(m_items.front());
    m_items.pop_front();
    if (out.isRefusal())
        --m_refusals;
    else if (out.request)
        --m_requests;
    return true;
}

std::size_t WaitingRequests::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::size_t WaitingRequests::refusals() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refusals;
}

bool WaitingRequests::empty() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.empty();
}

} // namespace Zuvion
