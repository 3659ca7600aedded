#include "foundation/Log.h"
#include "foundation/ZuvThread.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

using namespace Zuvion;

namespace {

// A thread whose body blocks until released, counting its runs.
class GateThread : public ZuvThread {
public:
    explicit GateThread(const char* name = "gate", bool autoDelete = false) : ZuvThread(name, false, autoDelete) {}
    ~GateThread() override {
        open();
        wait();
    }
    void open() { m_gate.release(1); }

    std::atomic<int> runs{0};
    std::atomic<ZuvThread*> seenCurrent{nullptr};
    std::atomic<bool> finishedBody{false};

protected:
    void run() override {
        seenCurrent = currentThread();
        ++runs;
        m_gate.acquire(1, true);
        finishedBody = true;
    }

private:
    ZuvSemaphore m_gate{0};
};

class ThrowingThread : public ZuvThread {
public:
    ThrowingThread() : ZuvThread("thrower", false, false) {}
    ~ThrowingThread() override { wait(); }

protected:
    void run() override { throw std::runtime_error("sensor exploded"); }
};

} // namespace

TEST(ZuvThread, StartTwiceRunsTheBodyOnce) {
    GateThread t;
    EXPECT_EQ(t.state(), ZuvThread::Created);
    EXPECT_EQ(t.threadId(), 0u);
    t.start();
    t.start();
    EXPECT_EQ(t.state(), ZuvThread::Running);
    EXPECT_NE(t.threadId(), 0u);
    EXPECT_NE(t.threadId(), ZuvThread::currentThreadId());
    t.open();
    t.wait(); // true, or false when the body has already finished
    EXPECT_EQ(t.state(), ZuvThread::Finished);
    t.start(); // after finishing: ignored
    EXPECT_EQ(t.state(), ZuvThread::Finished);
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_EQ(t.seenCurrent.load(), &t);
}

TEST(ZuvThread, WaitAnswersAtOnceWhenNotRunning) {
    GateThread neverStarted;
    EXPECT_FALSE(neverStarted.wait());

    GateThread finished;
    finished.start();
    finished.open();
    finished.wait();
    EXPECT_EQ(finished.state(), ZuvThread::Finished);
    EXPECT_FALSE(finished.wait());
}

TEST(ZuvThread, SelfDeletingThreadIsNotWaitedFor) {
    static std::atomic<bool> destroyed{false};
    struct SelfDeleting : ZuvThread {
        SelfDeleting() : ZuvThread("selfdel", false, true) {}
        ~SelfDeleting() override { destroyed = true; }
        ZuvSemaphore gate{0};
        void run() override { gate.acquire(1, true); }
    };
    auto* t = new SelfDeleting;
    t->start();
    EXPECT_FALSE(t->wait()); // would block for ever if it waited
    t->gate.release(1);
    for (int i = 0; i < 5000 && !destroyed; ++i)
        ZuvThread::sleep(1);
    EXPECT_TRUE(destroyed.load());
}

TEST(ZuvThread, WaitBlocksUntilTheBodyReturns) {
    GateThread t;
    t.start();
    auto waiter = std::async(std::launch::async, [&] { return t.wait(); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_FALSE(t.finishedBody.load());
    t.open();
    EXPECT_TRUE(waiter.get());
    EXPECT_TRUE(t.finishedBody.load());
}

TEST(ZuvThread, DestroyingARunningThreadWaitsForItsBody) {
    std::atomic<bool> bodyDone{false};
    struct Slow : ZuvThread {
        std::atomic<bool>* done;
        explicit Slow(std::atomic<bool>* d) : ZuvThread("slow", false, false), done(d) {}
        ~Slow() override { wait(); }
        void run() override {
            ZuvThread::sleep(30);
            *done = true;
        }
    };
    {
        Slow t(&bodyDone);
        t.start();
    }
    EXPECT_TRUE(bodyDone.load());
}

TEST(ZuvThread, CallbackRunsInsteadOfRun) {
    std::atomic<int> calls{0};
    ZuvThread t([](void* arg) { ++*static_cast<std::atomic<int>*>(arg); }, &calls, "callback", true, false);
    t.wait();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(t.state(), ZuvThread::Finished);
}

TEST(ZuvThread, ExceptionInTheBodyIsLoggedAndContained) {
    ZuvTest::TempDir dir;
    const std::string logFile = dir.file("thread.log");
    logSetFileName(logFile.c_str());
    logSetFlags(LOG_FLAG_FLUSH);
    logSetLevel(LOG_INFO);

    ThrowingThread t;
    t.start();
    t.wait();
    EXPECT_EQ(t.state(), ZuvThread::Finished);
    logClose();
    const std::string text = ZuvTest::readFile(logFile);
    EXPECT_NE(text.find(" E ZuvionThreadProc - C++ exception: sensor exploded\n"), std::string::npos) << text;
    logSetLevel(LOG_NONE);
}

TEST(ZuvThread, NamesAreDefaultedAndCut) {
    GateThread unnamed(nullptr);
    EXPECT_STREQ(unnamed.name(), "Unnamed ZuvThread");
    const std::string longName(300, 'n');
    unnamed.setName(longName.c_str());
    EXPECT_EQ(std::string(unnamed.name()), std::string(255, 'n'));
}

TEST(ZuvThread, CurrentThreadIsNullOutsideZuvThreads) { EXPECT_EQ(ZuvThread::currentThread(), nullptr); }

TEST(ZuvMutex, IsRecursiveAndExcludesOtherThreads) {
    ZuvMutex mutex;
    std::atomic<bool> otherGotIt{false};
    std::future<void> other;
    mutex.lock();
    {
        ZuvMutexLocker inner(&mutex); // same thread again: must not deadlock
        other = std::async(std::launch::async, [&] {
            ZuvMutexLocker l(&mutex);
            otherGotIt = true;
        });
        EXPECT_EQ(other.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    }
    // Still held once: the other thread must keep waiting.
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    EXPECT_FALSE(otherGotIt.load());
    mutex.unlock();
    other.get();
    EXPECT_TRUE(otherGotIt.load());
}

TEST(ZuvSemaphore, AcquireWithoutWaitGivesBackPartialUnits) {
    ZuvSemaphore s(2);
    EXPECT_FALSE(s.acquire(3, false));
    EXPECT_EQ(s.count(), 2);
    EXPECT_TRUE(s.acquire(2, false));
    EXPECT_EQ(s.count(), 0);
    EXPECT_FALSE(s.acquire(1, false));
    s.release(5);
    EXPECT_EQ(s.count(), 5);
}

#if !defined(ZUV_ASAN) && !defined(ZUV_TSAN)
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

// Sanitizer builds reserve address space of their own, so the limit trick
// only works in plain builds.
namespace {
void startWithoutAddressSpace() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    // Too little address space left for a new thread's stack.
    const rlim_t limit = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + (1u << 20);
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
    int runs = 0;
    {
        ZuvThread t([](void* r) { ++*static_cast<int*>(r); }, &runs, "nostack", false, false);
        t.start();
        const bool ok = t.state() == ZuvThread::Created && !t.wait() && t.threadId() == 0;
        if (!ok)
            _exit(1);
        // leaving the scope: the destructor must not block
    }
    _exit(runs == 0 ? 0 : 2);
}
} // namespace

TEST(ZuvThreadDeathTest, FailedThreadCreationLeavesTheObjectUsable) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(startWithoutAddressSpace(), ::testing::ExitedWithCode(0), "");
}
#endif
