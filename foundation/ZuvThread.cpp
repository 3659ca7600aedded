#include "foundation/ZuvThread.h"

#include "foundation/Log.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Zuvion {

// ---- ZuvSemaphore ----------------------------------------------------------

void ZuvSemaphore::create(long initialCount) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = initialCount < 0 ? 0 : (initialCount > MAX_COUNT ? MAX_COUNT : initialCount);
}

bool ZuvSemaphore::acquireOne(std::unique_lock<std::mutex>& lock, bool wait) {
    if (wait)
        m_cond.wait(lock, [this] { return m_count > 0; });
    if (m_count <= 0)
        return false;
    --m_count;
    return true;
}

bool ZuvSemaphore::acquire(long count, bool wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    long taken = 0;
    for (; taken < count; ++taken) {
        if (!acquireOne(lock, wait)) {
            m_count += taken;
            if (taken > 0)
                m_cond.notify_all();
            return false;
        }
    }
    return true;
}

void ZuvSemaphore::release(long count) {
    if (count <= 0)
        return;
    // Notify under the lock: a woken waiter may destroy the semaphore as soon
    // as the lock is free (a finished thread's owner deletes it).
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = (MAX_COUNT - m_count < count) ? MAX_COUNT : m_count + count;
    m_cond.notify_all();
}

void ZuvSemaphore::close() {}

long ZuvSemaphore::count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

// ---- ThreadLocalSlot -------------------------------------------------------

namespace {
thread_local void* t_slot = nullptr;
}

void* ThreadLocalSlot::get() { return t_slot; }
void ThreadLocalSlot::set(void* value) { t_slot = value; }

// ---- ZuvThread --------------------------------------------------------------

// start() waits on this until the new thread has published its id, so that
// threadId() is valid as soon as start() returns.
struct ZuvThread::StartHandshake {
    std::mutex mutex;
    std::condition_variable cond;
    bool ready = false;
    uint32_t id = 0;
};

ZuvThread::ZuvThread(const char* name, bool startNow, bool autoDelete)
    : ZuvThread(nullptr, nullptr, name, startNow, autoDelete) {}

ZuvThread::ZuvThread(Callback callback, void* argument, const char* name, bool startNow, bool autoDelete)
    : m_callback(callback), m_argument(argument), m_autoDelete(autoDelete) {
    setName(name);
    if (startNow)
        start();
}

ZuvThread::~ZuvThread() {
    if (!m_autoDelete)
        wait();
    // A self-deleting thread was detached at start; every other thread has
    // passed the end of its procedure once wait() returned.
    if (m_thread.joinable())
        m_thread.join();
}

void ZuvThread::start() {
    ZuvMutexLocker locker(&m_mutex);
    if (m_state != Created || m_thread.joinable())
        return;
    m_running.acquire(1, true);
    StartHandshake handshake;
    try {
        m_thread = std::thread(&ZuvThread::threadProc, this, &handshake);
    } catch (const std::exception& e) {
        // No thread: stay in state 0 and give the unit back, so that wait()
        // answers false and the destructor does not block.
        m_running.release(1);
        logException(e, "ZuvThread::start");
        return;
    }
    {
        std::unique_lock<std::mutex> lock(handshake.mutex);
        handshake.cond.wait(lock, [&] { return handshake.ready; });
        m_threadId = handshake.id;
    }
    m_state = Running;
    if (m_autoDelete)
        m_thread.detach();
    // The new thread takes m_mutex before it ends, so it cannot delete a
    // self-deleting object before this scope has released the lock.
}

void ZuvThread::threadProc(ZuvThread* self, StartHandshake* handshake) {
    ThreadLocalSlot::set(self);
    {
        // The OS keeps 15 characters; the object keeps the full name.
        char shortName[16] = {};
        std::memcpy(shortName, self->m_name, sizeof shortName - 1);
        pthread_setname_np(pthread_self(), shortName);
    }
    {
        std::lock_guard<std::mutex> lock(handshake->mutex);
        handshake->id = currentThreadId();
        handshake->ready = true;
        handshake->cond.notify_one();
    }
    // From here on `handshake` may be gone.

    try {
        self->beforeRun();
        if (self->m_callback)
            self->m_callback(self->m_argument);
        else
            self->run();
        self->afterRun();
    } catch (const std::exception& e) {
        logException(e, "ZuvionThreadProc");
    } catch (...) {
        logUnknownException("ZuvionThreadProc");
    }

    bool autoDelete;
    {
        ZuvMutexLocker locker(&self->m_mutex);
        self->m_state = Finished;
        autoDelete = self->m_autoDelete;
    }
    self->m_running.release(1);
    if (autoDelete)
        delete self;
    ThreadLocalSlot::set(nullptr);
}

bool ZuvThread::wait() {
    if (m_autoDelete || state() != Running)
        return false;
    m_running.acquire(1, true);
    m_running.release(1);
    return true;
}

bool ZuvThread::isRunning() { return state() == Running; }

int ZuvThread::state() {
    ZuvMutexLocker locker(&m_mutex);
    return m_state;
}

uint32_t ZuvThread::threadId() {
    ZuvMutexLocker locker(&m_mutex);
    return m_threadId;
}

void ZuvThread::setName(const char* name) {
    if (!name)
        name = "Unnamed ZuvThread";
    std::strncpy(m_name, name, sizeof m_name - 1);
    m_name[sizeof m_name - 1] = '\0';
}

ZuvThread* ZuvThread::currentThread() { return static_cast<ZuvThread*>(ThreadLocalSlot::get()); }

uint32_t ZuvThread::currentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

void ZuvThread::sleep(int milliseconds) {
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        std::this_thread::yield();
}

} // namespace Zuvion
