#pragma once
// Threads and locks of the engine: a recursive mutex with a scope locker, a
// counting semaphore, a thread-local slot and the worker-thread base class.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Zuvion {

// Recursive lock: the thread that holds it may lock it again, and must
// unlock it as often as it locked it.
class ZuvMutex {
public:
    ZuvMutex() = default;
    virtual ~ZuvMutex() = default;
    ZuvMutex(const ZuvMutex&) = delete;
    ZuvMutex& operator=(const ZuvMutex&) = delete;

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a ZuvMutex for the extent of a scope.
class ZuvMutexLocker {
public:
    explicit ZuvMutexLocker(ZuvMutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }
    ~ZuvMutexLocker() { m_mutex->unlock(); }
    ZuvMutexLocker(const ZuvMutexLocker&) = delete;
    ZuvMutexLocker& operator=(const ZuvMutexLocker&) = delete;

private:
    ZuvMutex* m_mutex;
};

// Counting semaphore with the maximum count 2147483647.
class ZuvSemaphore {
public:
    static constexpr long MAX_COUNT = 2147483647L;

    ZuvSemaphore() = default;
    explicit ZuvSemaphore(long initialCount) { create(initialCount); }
    ZuvSemaphore(const ZuvSemaphore&) = delete;
    ZuvSemaphore& operator=(const ZuvSemaphore&) = delete;

    void create(long initialCount);
    // Takes `count` units one after the other, each with an infinite wait when
    // `wait` is true, else without waiting. When one attempt fails, the units
    // already taken are given back and the result is false.
    bool acquire(long count, bool wait);
    void release(long count);
    void close();
    long count() const;

private:
    bool acquireOne(std::unique_lock<std::mutex>& lock, bool wait);

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    long m_count = 0;
};

// Per-thread pointer slot. On threads started by a ZuvThread it holds that
// thread's object; on all other threads it holds null.
class ThreadLocalSlot {
public:
    static void* get();
    static void set(void* value);
    static void free() { set(nullptr); }
};

class ZuvThread {
public:
    enum State : int32_t { Created = 0, Running = 1, Finished = 2 };
    using Callback = void (*)(void*);

    // No OS thread exists until start(): subclasses pass startNow false and
    // start once they are fully built.
    ZuvThread(const char* name, bool startNow, bool autoDelete);
    ZuvThread(Callback callback, void* argument, const char* name, bool startNow, bool autoDelete);
    virtual ~ZuvThread();
    ZuvThread(const ZuvThread&) = delete;
    ZuvThread& operator=(const ZuvThread&) = delete;

    // Runs the body on a new OS thread; does nothing unless the state is 0.
    void start();
    // Blocks until the body of a running thread has finished; false at once
    // for a self-deleting thread or one that is not running.
    bool wait();
    bool isRunning();
    int state();
    uint32_t threadId();
    const char* name() const { return m_name; }
    void setName(const char* name);

    static ZuvThread* currentThread();
    static uint32_t currentThreadId();
    static void sleep(int milliseconds);

protected:
    virtual void run() {}
    virtual void beforeRun() {}
    virtual void afterRun() {}

private:
    struct StartHandshake;
    static void threadProc(ZuvThread* self, StartHandshake* handshake);

    std::thread m_thread;           // guarded by m_mutex
    Callback m_callback = nullptr;
    void* m_argument = nullptr;
    ZuvMutex m_mutex;
    ZuvSemaphore m_running{1};      // 0 exactly while the body runs
    uint32_t m_threadId = 0;        // guarded by m_mutex
    int32_t m_state = Created;      // guarded by m_mutex
    bool m_autoDelete = false;
    char m_name[256] = {};
};

} // namespace Zuvion
