#include "engine/AcquisitionThread.h"
#include "engine/GyroRegistry.h"
#include "input/ChannelTypes.h"
#include "model/DeviceEvents.h"
#include "model/ZuvEngineEvent.h"
#include "platform/Sleeper.h"
#include "support/CapturedLog.h"
#include "support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Zuvion;
using ZuvTest::InputScript;
using ZuvTest::ScriptedInput;

namespace {

// Long enough for a loaded sanitizer build, short enough to fail fast.
constexpr int WAIT_MS = 10000;

const std::vector<int> CHANNELS = {AF3, GYRO1, GYRO2};

// Waits in real time (so that the loop does not spin) and counts the waits.
class CountingSleeper : public Sleeper {
public:
    bool sleepMs(unsigned ms) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_counts[ms];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    }
    void cancel() override {}
    int count(unsigned ms) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_counts.find(ms);
        return found == m_counts.end() ? 0 : found->second;
    }

private:
    mutable std::mutex m_mutex; // guards m_counts
    std::map<unsigned, int> m_counts;
};

// Stands in for the engine main thread: never started, so the test takes
// what the acquisition thread posts straight from its queue.
class HeldMainThread : public QueueThread {
public:
    HeldMainThread() : QueueThread("held main thread", false, false) {}

protected:
    int eventHandler(ZuvEvent* event) override {
        delete event;
        return 0;
    }
};

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// rows x 3 frame (eeg, gyro x, gyro y): row r holds base + r, gyro, gyro.
Matrix<double> frame(unsigned int rows, double base, double gyro = 100.0) {
    Matrix<double> m(rows, 3);
    for (unsigned int r = 0; r < rows; ++r) {
        m(r, 0) = base + r;
        m(r, 1) = gyro;
        m(r, 2) = gyro;
    }
    return m;
}

class AcquisitionTest : public ::testing::Test {
protected:
    ~AcquisitionTest() override { edat.reset(); }

    void start(int blockRows = AcquisitionThread::BLOCK_ROWS) {
        edat = std::make_unique<AcquisitionThread>(std::make_unique<ScriptedInput>(script), blockRows, &main,
                                                   &registry, clock, &sleeper);
        edat->start();
    }

    // Devices 1 and 2, announced (first events posted) when this returns.
    void startWithTwoDevices() {
        script->addDevice(1, CHANNELS);
        script->addDevice(2, CHANNELS);
        start();
        for (int i = 0; i < 2; ++i) {
            auto added = next();
            ASSERT_NE(added, nullptr);
            ASSERT_EQ(added->kind(), DEVICE_ADDED_EVENT);
        }
    }

    // The next event posted to the main thread, or null.
    std::unique_ptr<ZuvEvent> next(int timeoutMs = WAIT_MS) {
        return std::unique_ptr<ZuvEvent>(main.queue().pop(timeoutMs));
    }
    // Posted events, in order, up to and including the first of the kind;
    // the last entry is null when none came.
    std::vector<std::unique_ptr<ZuvEvent>> upTo(int kind) {
        std::vector<std::unique_ptr<ZuvEvent>> events;
        for (;;) {
            events.push_back(next());
            if (!events.back() || events.back()->kind() == kind)
                return events;
        }
    }
    // Everything posted so far.
    std::vector<std::unique_ptr<ZuvEvent>> drain() {
        std::vector<std::unique_ptr<ZuvEvent>> events;
        while (auto event = next(0))
            events.push_back(std::move(event));
        return events;
    }
    static int countOf(const std::vector<std::unique_ptr<ZuvEvent>>& events, int kind) {
        int n = 0;
        for (const auto& event : events)
            n += event && event->kind() == kind ? 1 : 0;
        return n;
    }

    // Everything posted to the thread before has been handled on return.
    void sync() {
        ZuvEventQueue replies;
        edat->post(new DeviceCommandEvent(NO_DEVICE, &replies, "sync"));
        std::unique_ptr<ZuvEvent> result(replies.pop(WAIT_MS));
        ASSERT_NE(result, nullptr) << "the thread does not serve its queue";
    }
    // Lets every device be read at least twice more.
    void passes(const std::vector<int>& devices) {
        std::map<int, int> before;
        for (int id : devices)
            before[id] = script->reads(id);
        for (int id : devices)
            ASSERT_TRUE(waitUntil([&] { return script->reads(id) >= before[id] + 2; })) << "device " << id;
    }
    void bind(int userId, int deviceId) {
        edat->post(new UserBoundEvent(userId, deviceId));
        sync();
    }

    std::shared_ptr<InputScript> script = std::make_shared<InputScript>();
    ManualClock clock{0};
    CountingSleeper sleeper;
    GyroRegistry registry;
    HeldMainThread main;
    std::unique_ptr<AcquisitionThread> edat; // destroyed first: it uses all of the above
};

} // namespace

TEST_F(AcquisitionTest, WithoutDevicesTheLoopSleepsTenMillisecondsAPassAndStillQuits) {
    start();
    ASSERT_TRUE(waitUntil([&] { return sleeper.count(10) >= 3; }));
    edat->postQuit();
    edat->wait();
    EXPECT_FALSE(edat->isRunning());
    EXPECT_EQ(sleeper.count(1), 0);
    EXPECT_EQ(next(0), nullptr) << "nothing to announce";
}

TEST_F(AcquisitionTest, ReadsOfThreeAndTwoRowsMakeOneBlockOfFiveSamplesWithTheClockLast) {
    clock.setMs(2500);
    script->addDevice(7, CHANNELS);
    script->queueFrame(7, frame(3, 10));
    script->queueFrame(7, frame(2, 20));
    start();

    auto events = upTo(DATA_BLOCK_EVENT);
    ASSERT_NE(events.back(), nullptr);
    ASSERT_EQ(events.front()->kind(), DEVICE_ADDED_EVENT);
    const auto& added = static_cast<DeviceAddedEvent&>(*events.front());
    EXPECT_EQ(added.getDeviceId(), 7);
    EXPECT_EQ(added.getSamplingRate(), 128);
    EXPECT_EQ(added.getChannels(), (std::vector<int>{AF3, GYRO1, GYRO2, CLOCK}));
    EXPECT_EQ(added.getDeviceInfo(), "serial:SN1");
    EXPECT_EQ(added.getPreloadedProfile(), nullptr);

    const auto& block = static_cast<DataBlockEvent&>(*events.back());
    EXPECT_EQ(block.getDeviceId(), 7);
    EXPECT_EQ(block.getDeviceInfo(), "serial:SN1");
    const Matrix<double>& samples = *block.getSamples();
    ASSERT_EQ(samples.rows(), 4u) << "channels x samples";
    ASSERT_EQ(samples.cols(), 5u);
    const double eeg[5] = {10, 11, 12, 20, 21};
    for (unsigned int s = 0; s < 5; ++s) {
        EXPECT_EQ(samples(0, s), eeg[s]) << "sample " << s;
        EXPECT_EQ(samples(1, s), 100.0);
        EXPECT_EQ(samples(3, s), 2.5) << "the clock in seconds";
    }

    // Polling on without data posts no further block and sleeps 1 ms a pass.
    passes({7});
    EXPECT_EQ(countOf(drain(), DATA_BLOCK_EVENT), 0);
    EXPECT_GT(sleeper.count(1), 0);
    EXPECT_EQ(sleeper.count(10), 0);
}

TEST_F(AcquisitionTest, AFailedReadClosesTheDeviceDropsItsBlockAndRemovesOnlyItsOwnUser) {
    ASSERT_NO_FATAL_FAILURE(startWithTwoDevices());
    bind(0, 1); // device 2 stays without a user
    ASSERT_TRUE(registry.hasUser(0));

    // The unbound device goes: nobody leaves the registry.
    script->queueFrame(2, frame(2, 0));
    script->queueResult(2, INPUT_READ_ENDED);
    auto events = upTo(DEVICE_REMOVED_EVENT);
    ASSERT_NE(events.back(), nullptr);
    EXPECT_EQ(static_cast<DeviceRemovedEvent&>(*events.back()).getDeviceId(), 2);
    EXPECT_EQ(countOf(events, DATA_BLOCK_EVENT), 0) << "the two rows are dropped";
    EXPECT_TRUE(registry.hasUser(0)) << "user 0 belongs to device 1";

    // The bound device goes: its user is removed before the removal is posted.
    script->queueFrame(1, frame(2, 0));
    script->queueResult(1, INPUT_READ_ENDED);
    events = upTo(DEVICE_REMOVED_EVENT);
    ASSERT_NE(events.back(), nullptr);
    EXPECT_FALSE(registry.hasUser(0));
    EXPECT_EQ(static_cast<DeviceRemovedEvent&>(*events.back()).getDeviceId(), 1);
    EXPECT_EQ(countOf(events, DATA_BLOCK_EVENT), 0);
    EXPECT_EQ(script->closed(), (std::vector<int>{2, 1}));

    // A binding that arrives after its device went away binds nobody.
    bind(0, 1);
    EXPECT_FALSE(registry.hasUser(0));
}

TEST_F(AcquisitionTest, AnInvalidChannelListIsReportedOnceAndTheDeviceIsNotAnnounced) {
    script->addDevice(3, CHANNELS, INPUT_NO_CHANNEL_LIST);
    start();
    ASSERT_TRUE(waitUntil([&] { return sleeper.count(10) >= 5; })) << "no device announced";
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0]->kind(), ENGINE_EVENT);
    const auto& error = static_cast<ZuvEngineEvent&>(*events[0]);
    EXPECT_EQ(error.getType(), ZE_ERROR_EVENT);
    ASSERT_NE(error.getText(), nullptr);
    EXPECT_EQ(*error.getText(), "Invalid input device configuration.");
    EXPECT_EQ(script->reads(3), 0);
}

TEST_F(AcquisitionTest, OnlyTheFramesOfABoundDeviceReachTheGyroRegistry) {
    ASSERT_EQ(registry.addUser(0, CHANNELS), GyroRegistry::DONE);
    script->addDevice(4, CHANNELS);
    script->queueFrame(4, frame(4, 0));
    start();
    ASSERT_NE(upTo(DATA_BLOCK_EVENT).back(), nullptr);
    int dx = 0, dy = 0;
    EXPECT_EQ(registry.getDelta(0, &dx, &dy), GyroRegistry::NOT_READY) << "not one sample reached user 0";

    bind(0, 4);
    script->queueFrame(4, frame(4, 0));
    ASSERT_NE(upTo(DATA_BLOCK_EVENT).back(), nullptr);
    EXPECT_EQ(registry.getDelta(0, &dx, &dy), GyroRegistry::NO_REST_LEVEL) << "samples arrived";
}

TEST_F(AcquisitionTest, EveryHeadsetReportsItsSignalOnceASecond) {
    ASSERT_NO_FATAL_FAILURE(startWithTwoDevices());
    bind(0, 1);
    bind(1, 2);
    script->queueFrame(1, frame(1, 0));
    script->queueFrame(2, frame(1, 0));
    passes({1, 2});
    int dx = 0, dy = 0;
    ASSERT_EQ(registry.getDelta(1, &dx, &dy), GyroRegistry::NO_REST_LEVEL);
    EXPECT_EQ(countOf(drain(), SIGNAL_LEVEL_EVENT), 0) << "a second has not passed since the start";

    // Two headsets paced for 5 s: each reports once a second, never sooner.
    std::map<int, std::vector<int64_t>> reports;
    for (int64_t now = 125; now <= 5000; now += 125) {
        clock.setMs(now);
        passes({1, 2});
        for (const auto& event : drain()) {
            if (event->kind() != SIGNAL_LEVEL_EVENT)
                continue;
            const auto& level = static_cast<SignalLevelEvent&>(*event);
            EXPECT_EQ(level.getLevel(), 128);
            reports[level.getDeviceId()].push_back(now);
        }
    }
    for (const int device : {1, 2}) {
        EXPECT_EQ(reports[device].size(), 4u) << "device " << device;
        for (std::size_t i = 0; i < reports[device].size(); ++i)
            EXPECT_GT(reports[device][i] - (i ? reports[device][i - 1] : 0),
                      AcquisitionThread::SIGNAL_REPORT_MS)
                << "device " << device;
    }

    // A level of 0 tells the registry that that headset is silent, whichever
    // device it is.
    script->setLevel(2, 0);
    clock.setMs(7000);
    passes({1, 2});
    EXPECT_EQ(countOf(drain(), SIGNAL_LEVEL_EVENT), 2);
    EXPECT_EQ(registry.getDelta(1, &dx, &dy), GyroRegistry::NOT_READY);
    EXPECT_EQ(registry.getDelta(0, &dx, &dy), GyroRegistry::NO_REST_LEVEL);
}

TEST_F(AcquisitionTest, ReadingWaitsWhileTheMainThreadIsFarBehindAndCommandsAreStillServed) {
    script->addDevice(5, CHANNELS);
    script->setEndlessFrame(5, frame(1, 0));
    start(1); // one block per read

    const int limit = AcquisitionThread::MAX_PENDING_BLOCKS;
    ASSERT_TRUE(waitUntil([&] { return script->reads(5) >= limit; }));
    const int sleeps = sleeper.count(1);
    ASSERT_TRUE(waitUntil([&] { return sleeper.count(1) >= sleeps + 20; })) << "the loop goes on";
    EXPECT_EQ(script->reads(5), limit) << "no read while the blocks wait";

    // Device commands still get their answer.
    ZuvEventQueue replies;
    edat->post(new DeviceCommandEvent(5, &replies, "spd,2"));
    std::unique_ptr<ZuvEvent> result(replies.pop(WAIT_MS));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(static_cast<DeviceCommandResultEvent&>(*result).getStatus(), 0);
    EXPECT_EQ(script->commands(), (std::vector<std::string>{"5 spd,2"}));

    // Every block the main thread is done with lets one more read through.
    std::vector<std::unique_ptr<ZuvEvent>> handled;
    for (int i = 0; i < 11; ++i)
        handled.push_back(next());
    const int freed = countOf(handled, DATA_BLOCK_EVENT);
    EXPECT_EQ(freed, 10) << "the device's arrival came first";
    handled.clear();
    ASSERT_TRUE(waitUntil([&] { return script->reads(5) >= limit + freed; }));
    const int later = sleeper.count(1);
    ASSERT_TRUE(waitUntil([&] { return sleeper.count(1) >= later + 20; }));
    EXPECT_EQ(script->reads(5), limit + freed);
}

TEST_F(AcquisitionTest, AnInputExceptionRemovesTheDeviceAndNoOtherExceptionEndsTheLoop) {
    script->addDevice(1, CHANNELS);
    script->addDevice(2, CHANNELS);
    script->setReadThrows(1, true);
    script->queueFrame(2, frame(1, 0));
    script->queueFrame(2, Matrix<double>(1, 4)); // wider than the block it joins
    script->queueFrame(2, frame(3, 1));

    std::vector<std::unique_ptr<ZuvEvent>> events;
    const std::string log = ZuvTest::logged([&] {
        start();
        events = upTo(DATA_BLOCK_EVENT);
    });
    ASSERT_NE(events.back(), nullptr);
    EXPECT_EQ(static_cast<DataBlockEvent&>(*events.back()).getSamples()->cols(), 4u)
        << "the one row and the three after the refused frame";
    ASSERT_EQ(countOf(events, DEVICE_REMOVED_EVENT), 1);
    EXPECT_EQ(script->closed(), (std::vector<int>{1}));
    EXPECT_NE(log.find("read of device 1 failed: receiver unplugged on cue"), std::string::npos) << log;
    EXPECT_NE(log.find("AcquisitionThread::run"), std::string::npos) << log;
}

TEST_F(AcquisitionTest, QuitClosesEveryAnnouncedDeviceAndTheInputGoesWithTheThread) {
    ASSERT_NO_FATAL_FAILURE(startWithTwoDevices());
    edat->postQuit();
    edat->wait();
    EXPECT_EQ(script->closed(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(script->inputDeleted());
    edat.reset();
    EXPECT_TRUE(script->inputDeleted());
}

TEST_F(AcquisitionTest, ADeviceLostAtEveryReadSleepsEachPassAndStopsWhileItsArrivalsWait) {
    script->addDevice(6, CHANNELS);
    script->setLostAtEveryRead(6);
    start();

    // The main thread handles nothing: arrivals and removals pile up to the
    // bound and no further, while the loop goes on sleeping.
    const std::size_t limit = AcquisitionThread::MAX_PENDING_NEWS;
    ASSERT_TRUE(waitUntil([&] { return main.queue().size() >= limit; }));
    const int idle = sleeper.count(10);
    ASSERT_TRUE(waitUntil([&] { return sleeper.count(10) >= idle + 20; })) << "the loop goes on";
    EXPECT_EQ(main.queue().size(), limit);
    EXPECT_EQ(script->handedOut(6), int(limit / 2));
    EXPECT_GE(sleeper.count(1), int(limit / 2)) << "every pass that removed the device slept";

    // Once the main thread is done with them, the device is announced again.
    auto events = drain();
    EXPECT_EQ(countOf(events, DEVICE_ADDED_EVENT), int(limit / 2));
    EXPECT_EQ(countOf(events, DEVICE_REMOVED_EVENT), int(limit / 2));
    events.clear();
    ASSERT_TRUE(waitUntil([&] { return script->handedOut(6) > int(limit / 2); }));
}
