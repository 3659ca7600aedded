#pragma once
// Waits of the key emulation and the acquisition loop, behind an interface
// so that tests record the waits instead of spending them, and so that a
// shut-down can cut a long wait short instead of waiting for it.

#include <condition_variable>
#include <mutex>

namespace Zuvion {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    // Waits `ms` milliseconds. False when cancel() ended the wait early, or
    // had been called before: then it returns at once.
    virtual bool sleepMs(unsigned ms) = 0;
    // Ends every current wait and makes every later one return at once.
    // Callable from any thread; final.
    virtual void cancel() = 0;
    // Ends the waits in progress early (they answer false); later waits run
    // as usual. Callable from any thread. A sleeper whose waits take no
    // time has nothing to end.
    virtual void interrupt() {}
};

// Real time on the steady clock. Any number of threads may wait at once.
class InterruptibleSleeper final : public Sleeper {
public:
    bool sleepMs(unsigned ms) override;
    void cancel() override;
    void interrupt() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;    // notified by cancel() and interrupt()
    bool m_cancelled = false;          // guarded by m_mutex
    unsigned long m_interruptions = 0; // guarded by m_mutex
};

} // namespace Zuvion
