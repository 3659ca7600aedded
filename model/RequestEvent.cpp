#include "model/RequestEvent.h"

#include "model/ZuvProfile.h"
#include "foundation/SaturatingCast.h"

namespace Zuvion {

RequestEvent::~RequestEvent() {
    delete m_profile;
}

void RequestEvent::makeSetUserProfile(unsigned int userId, HashTableProfile* profile) {
    m_type = SET_USER_PROFILE;
    m_userId = userId;
    if (profile != m_profile) {
        delete m_profile;
        m_profile = profile;
    }
}

void RequestEvent::makeGetUserProfile(unsigned int userId) {
    m_type = GET_USER_PROFILE;
    m_userId = userId;
}

void RequestEvent::makeSetParameter(unsigned int userId, const std::string& key, float value) {
    m_key = key;
    m_type = SET_PARAMETER;
    m_userId = userId;
    m_value = value;
}

void RequestEvent::makeGetParameter(unsigned int userId, const std::string& key) {
    m_key = key;
    m_type = GET_PARAMETER;
    m_userId = userId;
}

void RequestEvent::makeUserCount() {
    m_type = USER_COUNT;
}

void RequestEvent::makeInputDeviceCommand(unsigned int userId, unsigned int command) {
    m_type = INPUT_DEVICE_COMMAND;
    m_userId = userId;
    m_value = static_cast<float>(command);
}

void RequestEvent::makeHardwareInfo(unsigned int userId) {
    m_type = HARDWARE_INFO;
    m_userId = userId;
}

void RequestEvent::makeGyroDelta(unsigned int userId) {
    m_type = GYRO_DELTA;
    m_userId = userId;
}

void RequestEvent::makeGyroReZero(unsigned int userId) {
    m_type = GYRO_REZERO;
    m_userId = userId;
}

void RequestEvent::makeSetOptimization(const OptimizationParam_s& param) {
    m_type = SET_OPTIMIZATION;
    m_optimization = param;
}

void RequestEvent::makeGetOptimization() {
    m_type = GET_OPTIMIZATION;
}

void RequestEvent::getProfileArgs(unsigned int& userId, HashTableProfile*& profile) const {
    userId = m_userId;
    profile = m_profile;
}

void RequestEvent::getParameterArgs(unsigned int& userId, std::string& key, float& value) const {
    userId = m_userId;
    key = m_key;
    value = m_value;
}

void RequestEvent::getParameterKey(unsigned int& userId, std::string& key) const {
    userId = m_userId;
    key = m_key;
}

void RequestEvent::getDeviceCommandArgs(unsigned int& userId, int& command) const {
    userId = m_userId;
    command = saturatingCast<int>(m_value);
}

HashTableProfile* RequestEvent::takeProfile() {
    HashTableProfile* profile = m_profile;
    m_profile = nullptr;
    return profile;
}

ReplyEvent* RequestEvent::makeReply(int code) const {
    return new ReplyEvent(m_type, code);
}

} // namespace Zuvion
