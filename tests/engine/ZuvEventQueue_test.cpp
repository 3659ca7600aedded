#include "engine/QueueThread.h"
#include "engine/ZuvEventQueue.h"
#include "foundation/Log.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "model/ZuvProfile.h"
#include "support/CountedProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Zuvion;

namespace {

// An event that carries a producer and a sequence number and counts its
// destructions, so that tests see what the queue deleted.
class NumberedEvent : public ZuvEvent {
public:
    NumberedEvent(int producer, int number, std::atomic<int>* deleted = nullptr)
        : ZuvEvent(SIGNAL_LEVEL_EVENT), producer(producer), number(number), m_deleted(deleted) {}
    ~NumberedEvent() override {
        if (m_deleted)
            ++*m_deleted;
    }
    const int producer;
    const int number;

private:
    std::atomic<int>* m_deleted;
};

int numberOf(ZuvEvent* event) {
    std::unique_ptr<ZuvEvent> owned(event);
    auto* numbered = dynamic_cast<NumberedEvent*>(event);
    return numbered ? numbered->number : -1;
}

class EvenNumbers : public ZuvEventPredicate {
public:
    bool test(const ZuvEvent& event) const override {
        return static_cast<const NumberedEvent&>(event).number % 2 == 0;
    }
};

class Everything : public ZuvEventPredicate {
public:
    bool test(const ZuvEvent&) const override { return true; }
};

} // namespace

TEST(ZuvEventQueue, EmptyQueuePopsNullWithAndWithoutWaiting) {
    ZuvEventQueue queue;
    EXPECT_EQ(queue.pop(0), nullptr);
    EXPECT_EQ(queue.pop(5), nullptr);
    queue.push(nullptr);
    EXPECT_EQ(queue.pop(0), nullptr);
}

TEST(ZuvEventQueue, PopsInOrderAndAtFrontJumpsTheLine) {
    ZuvEventQueue queue;
    queue.push(new NumberedEvent(0, 1));
    queue.push(new NumberedEvent(0, 2));
    queue.push(new NumberedEvent(0, 0), true);
    EXPECT_EQ(numberOf(queue.pop(0)), 0);
    EXPECT_EQ(numberOf(queue.pop(-1)), 1);
    EXPECT_EQ(numberOf(queue.pop(10)), 2);
    EXPECT_EQ(queue.pop(0), nullptr);
    // A drained queue no longer reports an event: a limited wait times out.
    EXPECT_EQ(queue.pop(10), nullptr);
}

TEST(ZuvEventQueue, RemoveIfDeletesMatchesAndKeepsTheRestInOrder) {
    std::atomic<int> deleted{0};
    ZuvEventQueue queue;
    for (int i = 0; i < 6; ++i)
        queue.push(new NumberedEvent(0, i, &deleted));
    queue.removeIf(EvenNumbers());
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(numberOf(queue.pop(0)), 1);
    EXPECT_EQ(numberOf(queue.pop(0)), 3);
    queue.push(new NumberedEvent(0, 8, &deleted));
    queue.removeIf(Everything());
    EXPECT_EQ(queue.pop(10), nullptr);
    EXPECT_EQ(deleted, 3 + 2 + 2); // two removed, two popped and freed above
}

TEST(ZuvEventQueue, DestroyedQueueDeletesWhatItHolds) {
    std::atomic<int> deleted{0};
    {
        ZuvEventQueue queue;
        for (int i = 0; i < 3; ++i)
            queue.push(new NumberedEvent(0, i, &deleted));
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 3);
}

TEST(ZuvEventQueue, WaitingConsumerWakesOnPush) {
    ZuvEventQueue queue;
    auto consumer = std::async(std::launch::async, [&] { return numberOf(queue.pop(-1)); });
    queue.push(new NumberedEvent(0, 42));
    EXPECT_EQ(consumer.get(), 42);
}

TEST(ZuvEventQueue, SeveralProducersKeepEachOnesOrder) {
    constexpr int producers = 4;
    constexpr int perProducer = 5000;
    ZuvEventQueue queue;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&queue, p] {
            for (int i = 0; i < perProducer; ++i)
                queue.push(new NumberedEvent(p, i));
        });
    std::vector<int> next(producers, 0);
    for (int received = 0; received < producers * perProducer; ++received) {
        std::unique_ptr<ZuvEvent> event(queue.pop(-1));
        ASSERT_TRUE(event);
        auto& numbered = static_cast<NumberedEvent&>(*event);
        ASSERT_EQ(numbered.number, next[numbered.producer]) << "producer " << numbered.producer;
        ++next[numbered.producer];
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(queue.pop(0), nullptr);
}

namespace {

// Records the kinds and numbers it handles; stops itself when destroyed.
class RecordingThread : public QueueThread {
public:
    explicit RecordingThread(bool stopInDestructor = true)
        : QueueThread("recorder", false, false), m_stopInDestructor(stopInDestructor) {}
    ~RecordingThread() override {
        if (m_stopInDestructor && isRunning()) {
            postQuit();
            wait();
        }
    }
    std::vector<int> handled; // read only after the thread has ended

protected:
    int eventHandler(ZuvEvent* event) override {
        auto* numbered = dynamic_cast<NumberedEvent*>(event);
        handled.push_back(numbered ? numbered->number : -event->kind());
        delete event;
        return 0;
    }

private:
    bool m_stopInDestructor;
};

} // namespace

TEST(QueueThread, HandlesEverythingPostedBeforeQuitThenEnds) {
    std::atomic<int> deleted{0};
    RecordingThread thread;
    // Posted before start: the loop still sees them in order.
    thread.post(new NumberedEvent(0, 1, &deleted));
    thread.start();
    thread.post(new NumberedEvent(0, 2, &deleted));
    thread.postQuit();
    thread.post(new NumberedEvent(0, 3, &deleted)); // behind the quit: never handled
    thread.wait();                                  // false when the thread has already ended
    EXPECT_EQ(thread.state(), ZuvThread::Finished);
    EXPECT_EQ(thread.handled, (std::vector<int>{1, 2, -QUIT_EVENT}));
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(numberOf(thread.queue().pop(0)), 3);
}

TEST(QueueThread, AQuitPostedFirstEndsTheLoopBeforeTheBacklogWhichIsDeletedUnhandled) {
    std::atomic<int> deleted{0};
    {
        RecordingThread thread;
        for (int i = 0; i < 1000; ++i)
            thread.post(new NumberedEvent(0, i, &deleted));
        thread.postQuitFirst();
        thread.start();
        thread.wait();
        EXPECT_EQ(thread.handled, (std::vector<int>{-QUIT_EVENT}));
        EXPECT_EQ(thread.queue().size(), 1000u);
    }
    EXPECT_EQ(deleted, 1000) << "the queue deletes what it still holds";
}

namespace {

// Forgets to stop itself; reports each handled event through a promise.
class CarelessThread : public QueueThread {
public:
    CarelessThread() : QueueThread("careless", false, false) { start(); }
    std::promise<void> handledOne;

protected:
    int eventHandler(ZuvEvent* event) override {
        delete event;
        handledOne.set_value();
        return 0;
    }
};

} // namespace

// A subclass that leaves its thread running breaks the rule of the header:
// debug builds stop there, release builds log it and still end the thread.
TEST(QueueThread, DestroyingARunningThreadIsAFaultThatIsLoggedOrAsserted) {
    std::atomic<int> deleted{0};
    const auto leaveItRunning = [&deleted] {
        CarelessThread thread;
        thread.post(new NumberedEvent(0, 1, &deleted));
        thread.handledOne.get_future().wait();
    };
#ifdef NDEBUG
    ZuvTest::TempDir dir;
    const std::string logFile = dir.file("log.txt");
    logSetFileName(logFile.c_str());
    logSetFlags(LOG_FLAG_FLUSH);
    logSetLevel(LOG_ERROR);
    // A second set_value in the handler would throw: the closing quit event
    // must not reach it.
    leaveItRunning();
    logClose();
    logSetLevel(LOG_NONE);
    EXPECT_EQ(deleted, 1);
    const std::string log = ZuvTest::readFile(logFile);
    EXPECT_NE(log.find(" E QueueThread::~QueueThread : thread \"careless\" is still running; its class must "
                       "postQuit() and wait() in its own destructor"),
              std::string::npos)
        << log;
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(leaveItRunning(), "must stop its thread in its own destructor");
#endif
}

TEST(ZuvEventQueue, DroppedRequestsAndTypeFilteredRemovalFreeWhatTheyCarry) {
    using ZuvTest::CountedProfile;
    int profilesDeleted = 0;
    ZuvState state;
    ZS_Init(&state);
    {
        ZuvEventQueue queue;
        auto* request = new RequestEvent;
        request->makeSetUserProfile(0, new CountedProfile(profilesDeleted));
        queue.push(request);
        for (int type : {ZE_STATE_UPDATED, ZE_ERROR_EVENT, ZE_STATE_UPDATED}) {
            auto* event = new ZuvEngineEvent;
            if (type == ZE_STATE_UPDATED)
                event->setStateUpdated(1, &state);
            else
                event->setError("kept");
            queue.push(event);
        }
        queue.removeIf(EventTypeFilter(ZE_STATE_UPDATED));
        std::unique_ptr<ZuvEvent> first(queue.pop(0));
        ASSERT_TRUE(first);
        EXPECT_EQ(first->kind(), REQUEST_EVENT);
        std::unique_ptr<ZuvEvent> second(queue.pop(0));
        ASSERT_TRUE(second);
        EXPECT_EQ(*static_cast<ZuvEngineEvent&>(*second).getText(), "kept");
        EXPECT_EQ(queue.pop(0), nullptr);
        queue.push(first.release()); // the queue's destructor frees the request and its profile
    }
    EXPECT_EQ(profilesDeleted, 1);
}
