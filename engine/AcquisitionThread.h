#pragma once
// The engine's data-acquisition thread "EDAT". It owns the engine's input
// and polls it: it announces new devices to the engine main thread, reports
// each device's signal level once a second, appends a clock column (seconds)
// to every frame read, collects at least blockRows rows per device and posts
// them to the main thread as one block (channels x samples), feeds the gyro
// columns of every bound user to the gyro registry and announces devices
// that went away. Through its own queue it takes device commands, user
// bindings and the quit event.
//
// A pass of the loop: one event of its own queue (without waiting); the new
// devices; then every announced device in ascending id order, each with its
// signal level (when more than a second has passed since that device's last
// report) and one read. The loop never spins: a pass without devices sleeps IDLE_SLEEP_MS,
// a pass in which no device delivered sleeps POLL_SLEEP_MS. While
// MAX_PENDING_BLOCKS posted blocks wait for the main thread, the loop reads
// no device (it sleeps POLL_SLEEP_MS a pass and keeps serving its queue), so
// an input read faster than the detections run cannot pile up in memory.
// Likewise, while MAX_PENDING_NEWS arrivals and removals wait for the main
// thread, which builds or ends a user session for each, no further device is
// announced. A pass in which a device went away but none delivered sleeps
// too: a receiver that the input hands out again at once would otherwise be
// opened, announced and removed as fast as the loop turns.
//
// Failures: an exception that the input raises for a device removes that
// device as a failed read does (closed, block dropped, removal posted); any
// other exception is logged and the next pass starts. Nothing ends the loop
// but the quit event.
//
// Threads: the loop, the input, the blocks and the device bindings belong to
// this thread; the operations below that touch them are called from the loop
// only. Any thread may post(); the posted events go to the main thread's
// queue and belong to it from then on. The gyro registry locks itself.
//
// Lifecycle: created suspended; the engine starts it after the main thread
// and stops it (postQuitFirst, wait) before the main thread. On quit it closes
// every announced device; destroying the object frees the blocks and the
// input. The destructor of a thread still running quits and waits first.

#include "engine/QueueThread.h"
#include "foundation/MillisecondClock.h"
#include "foundation/numeric/Matrix.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Zuvion {

class DeviceCommandEvent;
class GyroRegistry;
class InputDevice;
class Sleeper;

class AcquisitionThread : public QueueThread {
public:
    static constexpr const char* THREAD_NAME = "EDAT";
    // Rows collected before a device's block is posted.
    static constexpr int BLOCK_ROWS = 4;
    static constexpr int IDLE_SLEEP_MS = 10;
    static constexpr int POLL_SLEEP_MS = 1;
    static constexpr int SIGNAL_REPORT_MS = 1000;
    // Blocks posted and not yet handled by the main thread before the loop
    // stops reading: about 8 s of one headset at 4 samples a block.
    static constexpr int MAX_PENDING_BLOCKS = 256;
    // Device arrivals and removals posted and not yet handled before the loop
    // announces no further device.
    static constexpr int MAX_PENDING_NEWS = 16;
    static constexpr const char* INVALID_CONFIGURATION = "Invalid input device configuration.";

    // The thread owns the input; the main thread, the registry, the clock and
    // a given sleeper must outlive it (null sleeper: real time). The clock's
    // milliseconds / 1000 become the clock column. Input, main thread and
    // registry must not be null (std::invalid_argument).
    AcquisitionThread(std::unique_ptr<InputDevice> input, int blockRows, QueueThread* mainThread,
                      GyroRegistry* gyroRegistry, MillisecondClock& clock = processClock(),
                      Sleeper* sleeper = nullptr, const char* name = THREAD_NAME);
    ~AcquisitionThread() override;

    // Runs the command on the input and pushes its result on the command's
    // reply queue: status 0 with the input's result, or 1.
    virtual void onDeviceCommand(std::unique_ptr<DeviceCommandEvent> command);
    // Binds the user to an announced device and registers the user with the
    // gyro registry under the device's channel list. A device that is not
    // announced (it went away before the binding came) binds nobody: false.
    virtual bool bindUser(int deviceId, int userId);
    // Ends the device's binding and removes its user from the gyro registry;
    // a device without a binding removes nobody.
    virtual void unbindDevice(int deviceId);
    // The user bound to the device, 0 when none (no binding is made).
    virtual int userForDevice(int deviceId) const;
    virtual bool hasUser(int deviceId) const;

protected:
    void run() override;
    // Handles one event of this thread's own queue and deletes it; answers
    // its kind.
    int eventHandler(ZuvEvent* event) override;

private:
    enum class Visit { Nothing, Data, Removed };

    // One pass of the loop; false once the quit event has been handled.
    bool pass();
    void announceNewDevices();
    // Announces one device the input has just opened; false when the device
    // could not be announced and the step ends for this pass.
    bool announce(int deviceId);
    // Every announced device in ascending id order, up to the first that went
    // away; true when a device delivered data.
    bool visitDevices();
    Visit visitDevice(int deviceId);
    void reportSignalIfDue(int deviceId);
    void addFrame(int deviceId, std::unique_ptr<Matrix<double>> frame);
    void removeDevice(int deviceId);
    void closeDevice(int deviceId) noexcept;
    void closeAll() noexcept;
    void sleep(int ms);

    std::unique_ptr<InputDevice> m_input;
    int m_blockRows;
    QueueThread* m_mainThread;    // not owned
    GyroRegistry* m_gyroRegistry; // not owned
    MillisecondClock& m_clock;
    std::unique_ptr<Sleeper> m_ownSleeper; // the real one, when none was given
    Sleeper& m_sleeper;
    // Clock of each announced device's last signal report (0 before the
    // first), so that every headset reports once a second, not only the
    // lowest id.
    std::map<int, int64_t> m_lastSignalTicks;
    // The rows of every announced device since its last block; null for none.
    std::map<int, std::unique_ptr<Matrix<double>>> m_deviceBlocks;
    std::map<int, int> m_deviceUsers; // device id -> bound user id
    // Blocks posted and not yet handled; shared with the posted blocks, which
    // count themselves off when the main thread deletes them.
    std::shared_ptr<std::atomic<int>> m_pendingBlocks;
    // Arrivals and removals posted and not yet handled, counted alike.
    std::shared_ptr<std::atomic<int>> m_pendingNews;
};

} // namespace Zuvion
