#include "engine/QueueThread.h"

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
