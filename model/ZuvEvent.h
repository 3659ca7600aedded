#pragma once
// Base of every message between the engine's threads and across the wire.
// Receivers tell the concrete record by its kind.

namespace Zuvion {

enum ZuvEventKind : int {
    DATA_BLOCK_EVENT = 1,
    DEVICE_ADDED_EVENT = 2,
    DEVICE_REMOVED_EVENT = 3,
    SIGNAL_LEVEL_EVENT = 4,
    REQUEST_EVENT = 5,
    REPLY_EVENT = 6,
    ENGINE_EVENT = 7,
    QUIT_EVENT = 8,
    DEVICE_COMMAND_EVENT = 10,
    DEVICE_COMMAND_RESULT_EVENT = 11,
    USER_BOUND_EVENT = 12,
};

class ZuvEvent {
public:
    virtual ~ZuvEvent() = default;
    int kind() const { return m_kind; }

protected:
    explicit ZuvEvent(int kind) : m_kind(kind) {}
    ZuvEvent(const ZuvEvent&) = default;
    ZuvEvent& operator=(const ZuvEvent&) = default;

private:
    int m_kind;
};

// Ends a queue thread's loop; everything posted before it is handled first.
class QuitEvent : public ZuvEvent {
public:
    QuitEvent() : ZuvEvent(QUIT_EVENT) {}
};

// A test over queued events, used to remove some of them from a queue.
class ZuvEventPredicate {
public:
    virtual ~ZuvEventPredicate() = default;
    virtual bool test(const ZuvEvent& event) const = 0;
};

} // namespace Zuvion
