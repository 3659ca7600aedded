#include "engine/AcquisitionThread.h"

#include "engine/GyroRegistry.h"
#include "foundation/Log.h"
#include "input/ChannelTypes.h"
#include "input/InputDevice.h"
#include "model/DeviceEvents.h"
#include "model/ZuvEngineEvent.h"
#include "model/ZuvProfile.h"
#include "platform/Sleeper.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace Zuvion {

namespace {

// An event that counts itself among those of its kind waiting for the main
// thread until that thread deletes it, handled or not.
template <typename Event> class Counted final : public Event {
public:
    template <typename... Args>
    explicit Counted(std::shared_ptr<std::atomic<int>> pending, Args&&... args)
        : Event(std::forward<Args>(args)...), m_pending(std::move(pending)) {
        ++*m_pending;
    }
    ~Counted() override { --*m_pending; }

private:
    std::shared_ptr<std::atomic<int>> m_pending;
};

// What the input raised for one device; the loop removes that device.
class InputFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Calls the input for a device; whatever it throws is logged and becomes an
// InputFailure, so that the loop tells a failing device from its own faults.
template <typename Call> auto fromInput(int deviceId, const char* operation, Call call) -> decltype(call()) {
    try {
        return call();
    } catch (const std::exception& e) {
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR, "AcquisitionThread::run : %s of device %d failed: %s", operation, deviceId,
                       e.what());
    } catch (...) {
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR, "AcquisitionThread::run : %s of device %d failed", operation, deviceId);
    }
    throw InputFailure(operation);
}

// The frame with one more column holding the same value in every row. Built
// by hand: the matrix library reads a 1 x 1 frame holding 0 as "no matrix".
std::unique_ptr<Matrix<double>> withColumn(const Matrix<double>& frame, double value) {
    const unsigned int cols = frame.cols() + 1;
    auto extended = std::make_unique<Matrix<double>>(frame.rows(), cols);
    for (unsigned int row = 0; row < frame.rows(); ++row) {
        for (unsigned int col = 0; col + 1 < cols; ++col)
            (*extended)(row, col) = frame(row, col);
        (*extended)(row, cols - 1) = value;
    }
    return extended;
}

} // namespace

AcquisitionThread::AcquisitionThread(std::unique_ptr<InputDevice> input, int blockRows,
                                     QueueThread* mainThread, GyroRegistry* gyroRegistry,
                                     MillisecondClock& clock, Sleeper* sleeper, const char* name)
    : QueueThread(name, false, false), m_input(std::move(input)), m_blockRows(blockRows),
      m_mainThread(mainThread), m_gyroRegistry(gyroRegistry), m_clock(clock),
      m_ownSleeper(sleeper ? nullptr : std::make_unique<InterruptibleSleeper>()),
      m_sleeper(sleeper ? *sleeper : *m_ownSleeper), m_pendingBlocks(std::make_shared<std::atomic<int>>(0)),
      m_pendingNews(std::make_shared<std::atomic<int>>(0)) {
    if (!m_input || !m_mainThread || !m_gyroRegistry)
        throw std::invalid_argument("AcquisitionThread : needs an input, a main thread and a gyro registry");
}

AcquisitionThread::~AcquisitionThread() {
    // The loop uses the input and the blocks, which go with this object.
    if (isRunning()) {
        postQuit();
        wait();
    }
}

void AcquisitionThread::run() {
    for (;;) {
        try {
            if (!pass())
                break;
            continue;
        } catch (const std::exception& e) {
            logException(e, "AcquisitionThread::run");
        } catch (...) {
            logUnknownException("AcquisitionThread::run");
        }
        // A fault that repeats every pass must not make the loop spin.
        sleep(POLL_SLEEP_MS);
    }
    closeAll();
}

bool AcquisitionThread::pass() {
    if (ZuvEvent* event = queue().pop(0)) {
        if (eventHandler(event) == QUIT_EVENT)
            return false;
    }
    announceNewDevices();
    if (m_deviceBlocks.empty()) {
        sleep(IDLE_SLEEP_MS);
        return true;
    }
    if (m_pendingBlocks->load() >= MAX_PENDING_BLOCKS) {
        sleep(POLL_SLEEP_MS);
        return true;
    }
    if (!visitDevices())
        sleep(POLL_SLEEP_MS);
    return true;
}

int AcquisitionThread::eventHandler(ZuvEvent* event) {
    std::unique_ptr<ZuvEvent> owned(event);
    if (!owned)
        return 0;
    const int kind = owned->kind();
    switch (kind) {
    case DEVICE_COMMAND_EVENT:
        onDeviceCommand(
            std::unique_ptr<DeviceCommandEvent>(static_cast<DeviceCommandEvent*>(owned.release())));
        break;
    case USER_BOUND_EVENT: {
        const auto& bound = static_cast<const UserBoundEvent&>(*owned);
        try {
            if (!bindUser(bound.getDeviceId(), bound.getUserId()) && logThreshold <= LOG_INFO)
                logMessage(LOG_INFO,
                           "AcquisitionThread::eventHandler : device %d went away before user %d was bound",
                           bound.getDeviceId(), bound.getUserId());
        } catch (const InputFailure&) {
            removeDevice(bound.getDeviceId());
        }
        break;
    }
    default:
        break; // the quit event among them: the caller ends the loop
    }
    return kind;
}

void AcquisitionThread::onDeviceCommand(std::unique_ptr<DeviceCommandEvent> command) {
    if (!command)
        return;
    auto result = std::make_unique<DeviceCommandResultEvent>(command->getSequence());
    ZuvVariant value(0);
    bool done = false;
    try {
        done = m_input->executeInputDeviceCommand(command->getDeviceId(), command->getCommand(), &value);
    } catch (const std::exception& e) {
        logException(e, "AcquisitionThread::onDeviceCommand");
    } catch (...) {
        logUnknownException("AcquisitionThread::onDeviceCommand");
    }
    if (done)
        result->setResult(value);
    result->setStatus(done ? 0 : 1);
    if (ZuvEventQueue* replies = command->getReplyQueue())
        replies->push(result.release());
}

bool AcquisitionThread::bindUser(int deviceId, int userId) {
    if (m_deviceBlocks.count(deviceId) == 0)
        return false;
    m_deviceUsers[deviceId] = userId;
    std::vector<int> channels;
    // Without a channel list the user is registered without gyro columns.
    if (fromInput(deviceId, "channelList", [&] { return m_input->channelList(deviceId, &channels); }) != 0)
        channels.clear();
    m_gyroRegistry->addUser(userId, channels);
    return true;
}

void AcquisitionThread::unbindDevice(int deviceId) {
    auto bound = m_deviceUsers.find(deviceId);
    if (bound == m_deviceUsers.end())
        return;
    const int userId = bound->second;
    m_deviceUsers.erase(bound);
    m_gyroRegistry->removeUser(userId);
}

int AcquisitionThread::userForDevice(int deviceId) const {
    auto bound = m_deviceUsers.find(deviceId);
    return bound == m_deviceUsers.end() ? 0 : bound->second;
}

bool AcquisitionThread::hasUser(int deviceId) const {
    return m_deviceUsers.count(deviceId) > 0;
}

void AcquisitionThread::announceNewDevices() {
    while (m_pendingNews->load() < MAX_PENDING_NEWS &&
           static_cast<int>(m_deviceBlocks.size()) < m_input->count()) {
        const int deviceId = m_input->nextNewDevice();
        if (deviceId == NO_DEVICE || !announce(deviceId))
            return;
    }
}

bool AcquisitionThread::announce(int deviceId) {
    if (m_deviceBlocks.count(deviceId) > 0)
        return false; // handed out twice; it is announced already
    try {
        std::vector<int> channels;
        if (fromInput(deviceId, "channelList", [&] { return m_input->channelList(deviceId, &channels); }) !=
            0) {
            auto error = std::make_unique<ZuvEngineEvent>();
            error->setError(INVALID_CONFIGURATION);
            m_mainThread->post(error.release());
            return false;
        }
        int rate = 0;
        fromInput(deviceId, "samplingRate", [&] { return m_input->samplingRate(deviceId, &rate); });
        std::string info;
        fromInput(deviceId, "deviceInfo", [&] { return m_input->deviceInfo(deviceId, &info); });
        ZuvProfile* hint = nullptr;
        fromInput(deviceId, "userHint", [&] { return m_input->userHint(deviceId, &hint); });
        // Ours from the answer on (see InputDevice::userHint).
        std::unique_ptr<ZuvProfile> profile(hint);
        std::unique_ptr<HashTableProfile> preloaded(dynamic_cast<HashTableProfile*>(profile.get()));
        if (preloaded)
            profile.release();
        else if (profile && logThreshold <= LOG_WARNING)
            logMessage(LOG_WARNING,
                       "AcquisitionThread::run : the profile of device %d is of an unknown kind; dropped",
                       deviceId);
        channels.push_back(CLOCK);
        auto added = std::make_unique<Counted<DeviceAddedEvent>>(m_pendingNews, deviceId, rate, channels,
                                                                 info, preloaded.release());
        m_deviceBlocks[deviceId] = nullptr;
        m_mainThread->post(added.release());
        return true;
    } catch (const InputFailure&) {
        // Opened by the input but never announced: nobody else would close it.
        closeDevice(deviceId);
        return false;
    }
}

bool AcquisitionThread::visitDevices() {
    std::vector<int> ids;
    ids.reserve(m_deviceBlocks.size());
    for (const auto& entry : m_deviceBlocks)
        ids.push_back(entry.first);
    bool delivered = false;
    for (int deviceId : ids) {
        const Visit visit = visitDevice(deviceId);
        if (visit == Visit::Removed)
            break; // the others wait for the next pass
        delivered = delivered || visit == Visit::Data;
    }
    return delivered;
}

AcquisitionThread::Visit AcquisitionThread::visitDevice(int deviceId) {
    try {
        reportSignalIfDue(deviceId);
        Matrix<double>* raw = nullptr;
        const int result = fromInput(deviceId, "read", [&] { return m_input->read(deviceId, &raw); });
        std::unique_ptr<Matrix<double>> frame(raw);
        if (result == INPUT_READ_NOTHING_YET)
            return Visit::Nothing;
        if (result != INPUT_READ_DATA) {
            removeDevice(deviceId);
            return Visit::Removed;
        }
        if (!frame)
            return Visit::Nothing;
        addFrame(deviceId, std::move(frame));
        return Visit::Data;
    } catch (const InputFailure&) {
        removeDevice(deviceId);
        return Visit::Removed;
    }
}

void AcquisitionThread::reportSignalIfDue(int deviceId) {
    const int64_t now = m_clock.nowMs();
    int64_t& last = m_lastSignalTicks[deviceId];
    if (now - last <= SIGNAL_REPORT_MS)
        return;
    last = now;
    int level = 0;
    if (fromInput(deviceId, "signalStatus", [&] { return m_input->signalStatus(deviceId, &level); }) != 0)
        return;
    if (hasUser(deviceId))
        m_gyroRegistry->setNoSignal(userForDevice(deviceId), level == 0);
    m_mainThread->post(new SignalLevelEvent(deviceId, level));
}

void AcquisitionThread::addFrame(int deviceId, std::unique_ptr<Matrix<double>> frame) {
    frame = withColumn(*frame, static_cast<double>(m_clock.nowMs()) / 1000.0);
    if (hasUser(deviceId))
        m_gyroRegistry->processSamples(userForDevice(deviceId), *frame);

    std::unique_ptr<Matrix<double>>& block = m_deviceBlocks[deviceId];
    if (!block)
        block = std::move(frame);
    else
        block->concatByRows(*frame, 2);
    if (block->rows() < static_cast<unsigned int>(m_blockRows))
        return;
    auto samples = std::make_unique<Matrix<double>>(transpose(*block));
    std::string info;
    fromInput(deviceId, "deviceInfo", [&] { return m_input->deviceInfo(deviceId, &info); });
    auto event = std::make_unique<Counted<DataBlockEvent>>(m_pendingBlocks, deviceId, info, samples.get());
    samples.release(); // the event owns the samples now
    block.reset();
    m_mainThread->post(event.release());
}

void AcquisitionThread::removeDevice(int deviceId) {
    closeDevice(deviceId);
    m_deviceBlocks.erase(deviceId);
    m_lastSignalTicks.erase(deviceId);
    unbindDevice(deviceId);
    m_mainThread->post(new Counted<DeviceRemovedEvent>(m_pendingNews, deviceId));
}

void AcquisitionThread::closeDevice(int deviceId) noexcept {
    try {
        m_input->close(deviceId);
    } catch (const std::exception& e) {
        logException(e, "AcquisitionThread::closeDevice");
    } catch (...) {
        logUnknownException("AcquisitionThread::closeDevice");
    }
}

void AcquisitionThread::closeAll() noexcept {
    for (const auto& entry : m_deviceBlocks)
        closeDevice(entry.first);
}

void AcquisitionThread::sleep(int ms) {
    m_sleeper.sleepMs(static_cast<unsigned int>(ms));
}

} // namespace Zuvion
