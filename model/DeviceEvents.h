#pragma once
// Events between the acquisition thread and the engine main thread: sample
// blocks, device arrival and removal, signal levels, device commands and
// their results, and the binding of a user to a device.

#include "model/ZuvEvent.h"
#include "foundation/ZuvVariant.h"
#include "foundation/numeric/Matrix.h"

#include <string>
#include <vector>

namespace Zuvion {

class HashTableProfile;
class ZuvEventQueue;

class DataBlockEvent : public ZuvEvent {
public:
    // The event owns samples (channels x samples) and deletes it.
    DataBlockEvent(int deviceId, const std::string& deviceInfo, Matrix<double>* samples)
        : ZuvEvent(DATA_BLOCK_EVENT), m_deviceId(deviceId), m_deviceInfo(deviceInfo), m_samples(samples) {}
    ~DataBlockEvent() override;
    DataBlockEvent(const DataBlockEvent&) = delete;
    DataBlockEvent& operator=(const DataBlockEvent&) = delete;

    int getDeviceId() const { return m_deviceId; }
    const std::string& getDeviceInfo() const { return m_deviceInfo; }
    Matrix<double>* getSamples() const { return m_samples; }

private:
    int m_deviceId;
    std::string m_deviceInfo;
    Matrix<double>* m_samples;
};

class DeviceAddedEvent : public ZuvEvent {
public:
    // The event owns a preloaded profile (null when the device brought none)
    // until takePreloadedProfile() hands it to the new user's session; the
    // profile's road from the input is told at InputDevice::userHint.
    DeviceAddedEvent(int deviceId, int samplingRate, const std::vector<int>& channels,
                     const std::string& deviceInfo, HashTableProfile* preloadedProfile);
    ~DeviceAddedEvent() override;
    DeviceAddedEvent(const DeviceAddedEvent&) = delete;
    DeviceAddedEvent& operator=(const DeviceAddedEvent&) = delete;

    int getDeviceId() const { return m_deviceId; }
    int getSamplingRate() const { return m_samplingRate; }
    // Channel identifiers in the device's column order.
    const std::vector<int>& getChannels() const { return m_channels; }
    const std::string& getDeviceInfo() const { return m_deviceInfo; }
    HashTableProfile* getPreloadedProfile() const { return m_preloadedProfile; }
    HashTableProfile* takePreloadedProfile();

private:
    int m_deviceId;
    int m_samplingRate;
    std::vector<int> m_channels;
    std::string m_deviceInfo;
    HashTableProfile* m_preloadedProfile;
};

class DeviceRemovedEvent : public ZuvEvent {
public:
    explicit DeviceRemovedEvent(int deviceId) : ZuvEvent(DEVICE_REMOVED_EVENT), m_deviceId(deviceId) {}
    int getDeviceId() const { return m_deviceId; }

private:
    int m_deviceId;
};

class SignalLevelEvent : public ZuvEvent {
public:
    SignalLevelEvent(int deviceId, int level)
        : ZuvEvent(SIGNAL_LEVEL_EVENT), m_deviceId(deviceId), m_level(level) {}
    int getDeviceId() const { return m_deviceId; }
    // The receiver's raw level: packets received in the last second.
    int getLevel() const { return m_level; }

private:
    int m_deviceId;
    int m_level;
};

class DeviceCommandEvent : public ZuvEvent {
public:
    // Takes the next number of the process-wide command sequence, so that
    // the requester can match the result and drop late ones.
    DeviceCommandEvent(int deviceId, ZuvEventQueue* replyQueue, const std::string& command);

    int getDeviceId() const { return m_deviceId; }
    // Where the result goes; not owned.
    ZuvEventQueue* getReplyQueue() const { return m_replyQueue; }
    std::string getCommand() const { return m_command; }
    int getSequence() const { return m_sequence; }

private:
    int m_deviceId;
    ZuvEventQueue* m_replyQueue;
    std::string m_command;
    int m_sequence;
};

class DeviceCommandResultEvent : public ZuvEvent {
public:
    explicit DeviceCommandResultEvent(int sequence)
        : ZuvEvent(DEVICE_COMMAND_RESULT_EVENT), m_sequence(sequence) {}

    int getSequence() const { return m_sequence; }
    const ZuvVariant& getResult() const { return m_result; }
    void setResult(const ZuvVariant& result) { m_result = result; }
    // 0 the device ran the command, 1 it failed.
    int getStatus() const { return m_status; }
    void setStatus(int status) { m_status = status; }

private:
    int m_sequence;
    ZuvVariant m_result{0};
    int m_status = 0;
};

class UserBoundEvent : public ZuvEvent {
public:
    UserBoundEvent(int userId, int deviceId)
        : ZuvEvent(USER_BOUND_EVENT), m_userId(userId), m_deviceId(deviceId) {}
    int getUserId() const { return m_userId; }
    int getDeviceId() const { return m_deviceId; }

private:
    int m_userId;
    int m_deviceId;
};

} // namespace Zuvion
