#pragma once
// A worker thread that takes events from its own queue, one at a time in
// the order they were posted, and hands each to a handler until a quit
// event arrives.

#include "engine/ZuvEventQueue.h"
#include "foundation/ZuvThread.h"

#include <atomic>

namespace Zuvion {

class QueueThread : public ZuvThread {
public:
    // With startNow the thread starts as soon as this base is built, while a
    // subclass is still being constructed: subclasses pass false and call
    // start() once they are complete.
    QueueThread(const char* name, bool startNow, bool autoDelete);
    // Rule: a subclass that started the thread stops it in its own
    // destructor, postQuit() and then wait(). Once the subclass's destructor
    // has run, its handler is gone, and an event the loop took just before
    // would reach a destroyed object; nothing here can prevent that. Finding
    // the thread still running is therefore a fault of the subclass: it is
    // logged at level 3 and asserts in debug builds; release builds then end
    // the loop and wait, which the race above can still defeat.
    ~QueueThread() override;

    // Any thread may post; the queue owns the event from then on.
    void post(ZuvEvent* event);
    // Quits after everything already posted has been handled.
    void postQuit();
    // Quits before anything still queued, which is then deleted unhandled:
    // for a stop that must not wait behind a backlog.
    void postQuitFirst();

    ZuvEventQueue& queue() { return m_queue; }

protected:
    void run() override;
    // Owns the event it receives and deletes it, the quit event as well.
    virtual int eventHandler(ZuvEvent* event) = 0;

private:
    ZuvEventQueue m_queue;
    std::atomic<bool> m_closing{false}; // set by the destructor of a thread left running
    bool m_autoDelete;
};

} // namespace Zuvion
