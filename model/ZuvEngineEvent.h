#pragma once
// An engine output event: one type bit, the training codes of suite events,
// a payload that the event owns (a text or a state copy) and the user id.

#include "model/EngineEventTypes.h"
#include "model/ZuvEvent.h"
#include "model/state/ZuvState.h"

#include <string>

namespace Zuvion {

class ZuvEngineEvent : public ZuvEvent {
public:
    ZuvEngineEvent() : ZuvEvent(ENGINE_EVENT) {}
    ZuvEngineEvent(const ZuvEngineEvent& other);
    // Deep-copies the payload and copies the type, the user id and both
    // codes, whatever the type; a no-op onto itself.
    ZuvEngineEvent& operator=(const ZuvEngineEvent& other);
    ~ZuvEngineEvent() override;

    // Each setter replaces the payload and stores its type and fields; the
    // Mentrix and Facior codes stay as they are unless the setter sets them.
    void setError(const std::string& text);
    void setPreloadedProfile(unsigned int userId);
    void setUserAdded(unsigned int userId);
    void setUserRemoved(unsigned int userId, const std::string& profileBytes);
    void setStateUpdated(unsigned int userId, const ZuvState* state);
    void setProfile(unsigned int userId, const std::string& profileBytes);
    void setMentrixEvent(unsigned int userId, int code);
    void setFaciorEvent(unsigned int userId, int code);
    void setInternalStateChanged(unsigned int userId);

    int getType() const { return m_type; }
    int getMentrixEvent() const { return m_mentrixEvent; }
    int getFaciorEvent() const { return m_faciorEvent; }
    unsigned int getUserId() const { return m_userId; }
    // The payload of types 1, 32 and 128, else null.
    const std::string* getText() const;
    // The payload of type 64, else null.
    const ZuvState* getZuvState() const;

private:
    // The archive layouts read and write the fields.
    friend struct ArchiveAccess;

    static bool hasTextPayload(int type);
    // Installs a payload made beforehand, so that a failed allocation leaves
    // the event as it was and a source inside the old payload stays valid.
    void replacePayload(int type, void* payload, unsigned int userId);
    void releasePayload() noexcept;

    int m_type = 0;         // ZE_Event_t
    int m_mentrixEvent = 0; // ZE_MentrixEvent_t
    int m_faciorEvent = 0;  // ZE_FaciorEvent_t
    void* m_payload = nullptr;
    unsigned int m_userId = 0;
};

// Accepts engine events whose type shares a bit with the mask.
class EventTypeFilter : public ZuvEventPredicate {
public:
    explicit EventTypeFilter(int mask) : m_mask(mask) {}
    bool test(const ZuvEvent& event) const override;

private:
    int m_mask;
};

} // namespace Zuvion
