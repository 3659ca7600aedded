#pragma once
// Runs the calling thread's Qt event loop (timers, queued calls) for a time,
// or until a condition holds. Needs a QCoreApplication (CoreApplication.h).
// waitWithoutEvents waits for another thread while this one's loop stands.

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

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
    // A starved thread may meet the limit and the condition in one wake-up.
    return held || done();
}

// True once `done()` holds, made so by another thread while this thread's
// event loop does not run (as while the GUI thread is busy); false when the
// limit passed first.
template <typename Condition> bool waitWithoutEvents(Condition done, int limitMilliseconds = 20000) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMilliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace ZuvTest
