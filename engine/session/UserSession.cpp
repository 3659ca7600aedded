#include "engine/session/UserSession.h"

#include "foundation/Log.h"

#include <algorithm>
#include <stdexcept>

namespace Zuvion {

UserSession::UserSession(std::unique_ptr<HashTableProfile> profile, int deviceId, int userId,
                         std::unique_ptr<Detection> detection, int samplingRate,
                         const std::vector<int>& channels, const std::string& deviceInfo)
    : m_profile(std::move(profile)), m_detection(std::move(detection)), m_deviceId(deviceId),
      m_userId(userId), m_channels(channels), m_deviceInfo(deviceInfo), m_samplingRate(samplingRate) {
    if (!m_profile || !m_detection)
        throw std::invalid_argument("UserSession : a session needs a detection and a profile");
    ZS_Init(&m_state);
    m_detection->setSession(this);
    m_detection->init();
}

UserSession::~UserSession() {
    // A destructor must not throw, and the detection and profile go anyway.
    try {
        m_detection->stop();
    } catch (const std::exception& e) {
        logException(e, "UserSession::~UserSession");
    } catch (...) {
        logUnknownException("UserSession::~UserSession");
    }
    m_detection.reset();
    m_profile.reset();
}

bool UserSession::process(Matrix<double>& block) {
    m_sampleCount += block.cols();
    ZuvState before;
    ZS_Copy(&before, &m_state);
    m_detection->run(block);
    return ZS_Equal(&m_state, &before) != 1;
}

int UserSession::setProfile(std::unique_ptr<HashTableProfile> profile) {
    if (!profile)
        throw std::invalid_argument("UserSession::setProfile : no profile");
    m_detection->stop();
    m_profile = std::move(profile);
    return m_detection->init();
}

float UserSession::timeFromStart() const {
    const uint32_t rate = static_cast<uint32_t>(m_samplingRate);
    if (rate == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(m_sampleCount) / static_cast<double>(rate));
}

UserSession* UserSessionList::add(std::unique_ptr<Detection> detection,
                                  std::unique_ptr<HashTableProfile> profile, int deviceId, int samplingRate,
                                  const std::vector<int>& channels, const std::string& deviceInfo) {
    m_sessions.reserve(m_sessions.size() + 1); // so that the append below cannot throw
    auto session = std::make_unique<UserSession>(std::move(profile), deviceId, lowestFreeUserId(),
                                                 std::move(detection), samplingRate, channels, deviceInfo);
    m_sessions.push_back(std::move(session));
    return m_sessions.back().get();
}

int UserSessionList::lowestFreeUserId() const {
    std::vector<int> ids;
    ids.reserve(m_sessions.size());
    for (const auto& session : m_sessions)
        ids.push_back(session->userId());
    std::sort(ids.begin(), ids.end());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != static_cast<int>(i))
            return static_cast<int>(i);
    }
    return static_cast<int>(ids.size());
}

int UserSessionList::removeByDevice(int deviceId) {
    auto found = std::find_if(m_sessions.begin(), m_sessions.end(),
                              [deviceId](const auto& session) { return session->deviceId() == deviceId; });
    if (found == m_sessions.end())
        return NOT_FOUND;
    // Out of the list first, so that the list never holds a session being
    // destroyed.
    std::unique_ptr<UserSession> removed = std::move(*found);
    m_sessions.erase(found);
    return FOUND;
}

int UserSessionList::findByUser(int userId, UserSession*& out) const {
    return findFirst([userId](const UserSession& session) { return session.userId() == userId; }, out);
}

int UserSessionList::findByDevice(int deviceId, UserSession*& out) const {
    return findFirst([deviceId](const UserSession& session) { return session.deviceId() == deviceId; }, out);
}

std::vector<UserSession*> UserSessionList::snapshot() const {
    std::vector<UserSession*> sessions;
    sessions.reserve(m_sessions.size());
    for (const auto& session : m_sessions)
        sessions.push_back(session.get());
    return sessions;
}

} // namespace Zuvion
