#include "model/DeviceEvents.h"

#include "model/ZuvProfile.h"

#include <atomic>

namespace Zuvion {

namespace {
// Only the main thread creates commands; atomic all the same, so that a
// second creator can never hand out one number twice.
std::atomic<int> commandSequence{0};
} // namespace

DataBlockEvent::~DataBlockEvent() {
    delete m_samples;
}

DeviceAddedEvent::DeviceAddedEvent(int deviceId, int samplingRate, const std::vector<int>& channels,
                                   const std::string& deviceInfo, HashTableProfile* preloadedProfile)
    : ZuvEvent(DEVICE_ADDED_EVENT), m_deviceId(deviceId), m_samplingRate(samplingRate), m_channels(channels),
      m_deviceInfo(deviceInfo), m_preloadedProfile(preloadedProfile) {}

DeviceAddedEvent::~DeviceAddedEvent() {
    delete m_preloadedProfile;
}

HashTableProfile* DeviceAddedEvent::takePreloadedProfile() {
    HashTableProfile* profile = m_preloadedProfile;
    m_preloadedProfile = nullptr;
    return profile;
}

DeviceCommandEvent::DeviceCommandEvent(int deviceId, ZuvEventQueue* replyQueue, const std::string& command)
    : ZuvEvent(DEVICE_COMMAND_EVENT), m_deviceId(deviceId), m_replyQueue(replyQueue), m_command(command),
      m_sequence(commandSequence.fetch_add(1)) {}

} // namespace Zuvion
