#include "model/ZuvEngineEvent.h"

#include <memory>

namespace Zuvion {

bool ZuvEngineEvent::hasTextPayload(int type) {
    return type == ZE_ERROR_EVENT || type == ZE_USER_REMOVED || type == ZE_PROFILE_EVENT;
}

ZuvEngineEvent::ZuvEngineEvent(const ZuvEngineEvent& other) : ZuvEngineEvent() {
    *this = other;
}

ZuvEngineEvent::~ZuvEngineEvent() {
    releasePayload();
}

void ZuvEngineEvent::releasePayload() noexcept {
    if (hasTextPayload(m_type))
        delete static_cast<std::string*>(m_payload);
    else if (m_type == ZE_STATE_UPDATED)
        delete static_cast<ZuvState*>(m_payload);
    m_payload = nullptr;
}

void ZuvEngineEvent::replacePayload(int type, void* payload, unsigned int userId) {
    releasePayload();
    m_type = type;
    m_payload = payload;
    m_userId = userId;
}

namespace {
const std::string& textOrEmpty(const std::string* text) {
    static const std::string empty;
    return text ? *text : empty;
}
} // namespace

ZuvEngineEvent& ZuvEngineEvent::operator=(const ZuvEngineEvent& other) {
    if (this == &other)
        return *this;
    switch (other.m_type) {
    case ZE_ERROR_EVENT:
        setError(textOrEmpty(other.getText()));
        break;
    case ZE_PRELOADED_PROFILE:
        setPreloadedProfile(other.m_userId);
        break;
    case ZE_USER_ADDED:
        setUserAdded(other.m_userId);
        break;
    case ZE_USER_REMOVED:
        setUserRemoved(other.m_userId, textOrEmpty(other.getText()));
        break;
    case ZE_STATE_UPDATED:
        setStateUpdated(other.m_userId, other.getZuvState());
        break;
    case ZE_PROFILE_EVENT:
        setProfile(other.m_userId, textOrEmpty(other.getText()));
        break;
    case ZE_MENTRIX_EVENT:
        setMentrixEvent(other.m_userId, other.m_mentrixEvent);
        break;
    case ZE_FACIOR_EVENT:
        setFaciorEvent(other.m_userId, other.m_faciorEvent);
        break;
    case ZE_INTERNAL_STATE_CHANGED:
        setInternalStateChanged(other.m_userId);
        break;
    default:
        releasePayload();
        m_type = other.m_type;
        break;
    }
    // The wire carries the user and both codes with every type, one the API
    // does not list among them: the copy is the source's, never a leftover of
    // the event this one held before.
    m_userId = other.m_userId;
    m_mentrixEvent = other.m_mentrixEvent;
    m_faciorEvent = other.m_faciorEvent;
    return *this;
}

void ZuvEngineEvent::setError(const std::string& text) {
    replacePayload(ZE_ERROR_EVENT, new std::string(text), 0);
}

void ZuvEngineEvent::setPreloadedProfile(unsigned int userId) {
    replacePayload(ZE_PRELOADED_PROFILE, nullptr, userId);
}

void ZuvEngineEvent::setUserAdded(unsigned int userId) {
    replacePayload(ZE_USER_ADDED, nullptr, userId);
}

void ZuvEngineEvent::setUserRemoved(unsigned int userId, const std::string& profileBytes) {
    replacePayload(ZE_USER_REMOVED, new std::string(profileBytes), userId);
}

void ZuvEngineEvent::setStateUpdated(unsigned int userId, const ZuvState* state) {
    auto* copy = new ZuvState;
    if (state)
        ZS_Copy(copy, state);
    else
        ZS_Init(copy);
    replacePayload(ZE_STATE_UPDATED, copy, userId);
}

void ZuvEngineEvent::setProfile(unsigned int userId, const std::string& profileBytes) {
    replacePayload(ZE_PROFILE_EVENT, new std::string(profileBytes), userId);
}

void ZuvEngineEvent::setMentrixEvent(unsigned int userId, int code) {
    replacePayload(ZE_MENTRIX_EVENT, nullptr, userId);
    m_mentrixEvent = code;
}

void ZuvEngineEvent::setFaciorEvent(unsigned int userId, int code) {
    replacePayload(ZE_FACIOR_EVENT, nullptr, userId);
    m_faciorEvent = code;
}

void ZuvEngineEvent::setInternalStateChanged(unsigned int userId) {
    replacePayload(ZE_INTERNAL_STATE_CHANGED, nullptr, userId);
}

const std::string* ZuvEngineEvent::getText() const {
    return hasTextPayload(m_type) ? static_cast<const std::string*>(m_payload) : nullptr;
}

const ZuvState* ZuvEngineEvent::getZuvState() const {
    return m_type == ZE_STATE_UPDATED ? static_cast<const ZuvState*>(m_payload) : nullptr;
}

bool EventTypeFilter::test(const ZuvEvent& event) const {
    if (event.kind() != ENGINE_EVENT)
        return false;
    return (static_cast<const ZuvEngineEvent&>(event).getType() & m_mask) > 0;
}

} // namespace Zuvion
