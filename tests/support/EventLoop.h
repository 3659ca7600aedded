#pragma once
// Runs the calling thread's Qt event loop (timers, queued calls) for a time,
// or until a condition holds. Needs a QCoreApplication (CoreApplication.h).

#include <QEventLoop>
#include <QTimer>

namespace ZuvTest {

inline void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// True once `done()` holds, checked every few milliseconds; false when the
// limit passed first, so that a broken test fails instead of hanging.
template <typename Condition> bool runEventsUntil(Condition done, int limitMilliseconds = 20000) {
    if (done())
        return true;
    QEventLoop loop;
    bool held = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            held = true;
            loop.quit();
        }
    });
    poll.start(2);
    QTimer::singleShot(limitMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return held;
}

} // namespace ZuvTest
