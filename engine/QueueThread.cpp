#include "engine/QueueThread.h"

#include "foundation/Log.h"

#include <cassert>

namespace Zuvion {

QueueThread::QueueThread(const char* name, bool startNow, bool autoDelete)
    : ZuvThread(name, false, autoDelete), m_autoDelete(autoDelete) {
    // The base must not start the body before the queue exists.
    if (startNow)
        start();
}

QueueThread::~QueueThread() {
    if (m_autoDelete)
        return; // the thread itself is running this destructor
    if (isRunning()) {
        if (logThreshold <= LOG_ERROR)
            logMessage(
                LOG_ERROR,
                "QueueThread::~QueueThread : thread \"%s\" is still running; its class must postQuit() "
                "and wait() in its own destructor",
                name());
        assert(!"a QueueThread subclass must stop its thread in its own destructor");
        // Without the handler the loop can only drop what it takes; the quit
        // event wakes it so that the wait below ends.
        m_closing = true;
        m_queue.push(new QuitEvent);
    }
    wait();
}

void QueueThread::post(ZuvEvent* event) {
    m_queue.push(event);
}

void QueueThread::postQuit() {
    post(new QuitEvent);
}

void QueueThread::postQuitFirst() {
    m_queue.push(new QuitEvent, true);
}

void QueueThread::run() {
    for (;;) {
        ZuvEvent* event = m_queue.pop(-1);
        if (!event)
            continue;
        if (m_closing) {
            delete event;
            return;
        }
        const int kind = event->kind();
        eventHandler(event);
        if (kind == QUIT_EVENT)
            return;
    }
}

} // namespace Zuvion
