#pragma once
// What the scripted stand-in backends share: items (reports, chunks) due at
// times of a test clock, kept in due order, and the wait of a read, which
// moves the test clock forward instead of sleeping.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>

namespace Zuvion {

struct StandInClock {
    std::function<int64_t()> nowMs;
    std::function<void(int64_t)> advanceMs;
};

// Item has an int64_t atMs; items due at the same time keep their order.
template <typename Item> void insertByDueTime(std::deque<Item>& script, Item item) {
    const int64_t atMs = item.atMs;
    script.insert(std::upper_bound(script.begin(), script.end(), atMs,
                                   [](int64_t at, const Item& other) { return at < other.atMs; }),
                  std::move(item));
}

template <typename Item> bool firstIsDue(const std::deque<Item>& script, int64_t nowMs) {
    return !script.empty() && script.front().atMs <= nowMs;
}

// A read that waits up to timeoutMs: true when the first item is due, after
// moving the clock to it when it falls due within the wait; otherwise the
// clock moves past the whole wait and the answer is false.
template <typename Item>
bool awaitFirstDue(const std::deque<Item>& script, const StandInClock& clock, int timeoutMs) {
    const int64_t now = clock.nowMs();
    if (firstIsDue(script, now))
        return true;
    if (firstIsDue(script, now + timeoutMs)) {
        clock.advanceMs(script.front().atMs - now);
        return true;
    }
    if (timeoutMs > 0)
        clock.advanceMs(timeoutMs);
    return false;
}

// What a device unplugged now leaves: the items already due.
template <typename Item> void dropNotDue(std::deque<Item>& script, int64_t nowMs) {
    script.erase(
        std::find_if(script.begin(), script.end(), [&](const Item& item) { return item.atMs > nowMs; }),
        script.end());
}

} // namespace Zuvion
