// The engine over an hour of recording, as fast as it runs: the demo
// recording played in a loop as one headset through the assembled detection
// chain, with the output drained as the control panel drains it. Nothing may
// be lost, memory may not creep, and a stopped engine leaves no thread
// behind for the next one.

#include "assembly/CompositeDetection.h"
#include "assembly/EngineAssembly.h"

#include "engine/AcquisitionThread.h"
#include "engine/ZuvEngine.h"
#include "engine/ZuvEngineThread.h"
#include "input/ChannelTypes.h"
#include "input/DataFileStream.h"
#include "model/ProfileManager.h"
#include "support/EngineOutput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Zuvion;

namespace {

constexpr int RATE = 128;
constexpr long long WARM_UP_SAMPLES = 5LL * 60 * RATE;
constexpr long long SOAK_SAMPLES = 60LL * 60 * RATE; // one simulated hour
constexpr int FRAME_ROWS = 4;
// What resident memory may grow by after the warm-up: a few pages of the
// allocator's own bookkeeping, far below what a block kept per second of
// recording would take (about 15 MiB over the hour).
constexpr long long RSS_MARGIN_BYTES = 4LL << 20;
constexpr auto WALL_LIMIT = std::chrono::minutes(8);
const std::string DEMO = std::string(ZUV_SOURCE_DIR) + "/Resources/demo_recording.csv";

long long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The names of the process's threads, as the OS keeps them.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// The engine's own threads, told by name: the process has others that come
// and go beside it (a sanitizer's, the maths library's). The OS keeps the
// first 15 characters of a name.
int engineThreadCount() {
    const std::string engineNames[] = {std::string(ZuvEngineThread::THREAD_NAME).substr(0, 15),
                                       std::string(AcquisitionThread::THREAD_NAME).substr(0, 15)};
    const std::vector<std::string> names = threadNames();
    return static_cast<int>(std::count_if(names.begin(), names.end(), [&](const std::string& name) {
        return std::find(std::begin(engineNames), std::end(engineNames), name) != std::end(engineNames);
    }));
}

std::string allThreads() {
    std::string all;
    for (const std::string& name : threadNames())
        all += "[" + name + "] ";
    return all;
}

// The demo recording as one device that plays it again and again, FRAME_ROWS
// samples a read and without pacing, until a number of samples has been
// delivered; then it delivers nothing more and keeps the device.
class LoopingRecording : public InputDevice {
public:
    LoopingRecording(const std::string& path, long long budget,
                     std::shared_ptr<std::atomic<long long>> delivered)
        : m_budget(budget), m_delivered(std::move(delivered)) {
        DataFileStream file(path, RECEIVER_EEG_SCALE, 1.0, 1 << 20, nullptr);
        const int id = file.nextNewDevice();
        file.channelList(id, &m_channels);
        file.deviceInfo(id, &m_info);
        Matrix<double>* all = nullptr;
        if (file.read(id, &all) == INPUT_READ_DATA)
            m_samples.reset(all);
    }
    int count() override { return 1; }
    int nextNewDevice() override {
        if (!m_samples || m_id != NO_DEVICE)
            return NO_DEVICE;
        m_id = newDeviceId();
        return m_id;
    }
    void close(int id) override {
        if (owns(id))
            m_id = NO_DEVICE;
    }
    int read(int id, Matrix<double>** frame) override {
        if (!owns(id))
            return INPUT_READ_NOT_OWNED;
        if (m_delivered->load() >= m_budget)
            return INPUT_READ_NOTHING_YET;
        const unsigned int cols = m_samples->cols();
        auto out = std::make_unique<Matrix<double>>(FRAME_ROWS, cols);
        for (unsigned int r = 0; r < FRAME_ROWS; ++r) {
            for (unsigned int c = 0; c < cols; ++c)
                (*out)(r, c) = (*m_samples)(m_next, c);
            m_next = (m_next + 1) % m_samples->rows();
        }
        *frame = out.release();
        m_delivered->fetch_add(FRAME_ROWS);
        return INPUT_READ_DATA;
    }
    int samplingRate(int id, int* rate) override { return answer(id, rate, RATE); }
    int signalStatus(int id, int* level) override { return answer(id, level, RATE); }
    int channelList(int id, std::vector<int>* types) override {
        if (!owns(id))
            return 1;
        types->insert(types->end(), m_channels.begin(), m_channels.end());
        return 0;
    }
    int deviceInfo(int id, std::string* text) override {
        if (!owns(id))
            return 1;
        *text = m_info;
        return 0;
    }
    int userHint(int id, ZuvProfile** profile) override {
        *profile = nullptr;
        return owns(id) ? 0 : 1;
    }
    bool owns(int id) override { return id != NO_DEVICE && id == m_id; }

private:
    int answer(int id, int* out, int value) {
        if (!owns(id))
            return 1;
        *out = value;
        return 0;
    }

    long long m_budget;
    std::shared_ptr<std::atomic<long long>> m_delivered;
    std::unique_ptr<Matrix<double>> m_samples; // samples x channels
    std::vector<int> m_channels;
    std::string m_info;
    unsigned int m_next = 0;
    int m_id = NO_DEVICE;
};

// Counts the samples of every block that reaches the end of the chain; its
// clones count into the same number.
class CountingDetection : public Detection {
public:
    explicit CountingDetection(std::shared_ptr<std::atomic<long long>> seen) : m_seen(std::move(seen)) {}
    int run(Matrix<double>& block) override {
        m_seen->fetch_add(block.cols());
        return 0;
    }
    int reset() override { return 0; }
    Detection* clone() const override { return new CountingDetection(m_seen); }
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}

private:
    std::shared_ptr<std::atomic<long long>> m_seen;
};

// Drains the output until the condition holds; false when the time ran out.
template <typename Done> bool drainUntil(ZuvEngine& engine, Done done, int& removals) {
    const auto deadline = std::chrono::steady_clock::now() + WALL_LIMIT;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        ZuvEngineEvent event;
        if (engine.popOutputEvent(event))
            removals += event.getType() == ZE_USER_REMOVED;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(EngineSoak, AnHourOfRecordingLosesNoBlockAndMemoryStaysFlat) {
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd(dir.path());
    ASSERT_EQ(engineThreadCount(), 0) << allThreads();
    auto delivered = std::make_shared<std::atomic<long long>>(0);
    auto seen = std::make_shared<std::atomic<long long>>(0);
    const auto started = std::chrono::steady_clock::now();
    long long growth = 0;
    {
        auto input = std::make_unique<LoopingRecording>(DEMO, SOAK_SAMPLES, delivered);
        std::unique_ptr<MarkerControlDetection> chain = makeDetectionChain(hardwareConfig(), {}, false);
        dynamic_cast<CompositeDetection&>(chain->inner())
            .addDetection(std::make_unique<CountingDetection>(seen));
        ZuvEngine engine(std::move(input), std::make_unique<BoostProfileManager>(), std::move(chain));
        engine.start();
        int removals = 0;
        ASSERT_TRUE(drainUntil(
            engine, [&] { return seen->load() >= WARM_UP_SAMPLES; }, removals));
        // The main and the acquisition thread, found by their names.
        EXPECT_EQ(engineThreadCount(), 2) << allThreads();
        const long long warm = residentBytes();
        ASSERT_TRUE(drainUntil(
            engine, [&] { return seen->load() >= SOAK_SAMPLES; }, removals));
        growth = residentBytes() - warm;
        // Every sample delivered went through the chain, none twice.
        EXPECT_EQ(delivered->load(), SOAK_SAMPLES);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(seen->load(), SOAK_SAMPLES);
        EXPECT_EQ(removals, 0);
        EXPECT_EQ(engine.userCount(), 1);
        engine.stop();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("soak: %.0f simulated s in %.2f wall s (%.0fx real time), resident growth %lld KiB\n",
                double(SOAK_SAMPLES) / RATE, wall, double(SOAK_SAMPLES) / RATE / wall, growth / 1024);
#if !defined(ZUV_ASAN) && !defined(ZUV_TSAN)
    // The sanitizers keep freed memory in quarantine: only plain builds measure.
    EXPECT_LE(growth, RSS_MARGIN_BYTES);
#endif
    EXPECT_EQ(engineThreadCount(), 0) << allThreads();

    // A freshly assembled engine plays the recording again, as user 0 again.
    std::filesystem::copy_file(DEMO, dir.file("demo_recording.csv"));
    ZuvTest::writeFile(ENGINE_CONFIG_FILE, "isofflinestreamon = 1\ndatafile = demo_recording.csv\n");
    {
        std::unique_ptr<ZuvEngine> engine = assembleEngine();
        engine->start();
        const std::vector<ZuvEngineEvent> events =
            ZuvTest::outputUntil(*engine, ZE_USER_REMOVED, std::chrono::seconds(120));
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front().getType(), ZE_USER_ADDED);
        EXPECT_EQ(events.front().getUserId(), 0u);
        EXPECT_EQ(events.back().getType(), ZE_USER_REMOVED);
        EXPECT_EQ(engineThreadCount(), 2) << allThreads();
        engine->stop();
    }
    EXPECT_EQ(engineThreadCount(), 0) << allThreads();
}

} // namespace
