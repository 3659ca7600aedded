#pragma once
// One connected headset as the engine sees it: the user id handed to API
// callers, the device it comes from, the user's current state record, the
// user's own clone of the detection chain and the user's profile; and the
// list of sessions that gives out the user ids.
//
// Threads: sessions and their list live on the engine main thread only and
// take no locks. Ownership: a session owns its detection and its profile
// from the moment it is constructed (also when the detection's init throws,
// which destroys both); the list owns its sessions.

#include "model/ZuvProfile.h"
#include "engine/session/Detection.h"
#include "model/state/ZuvState.h"
#include "foundation/numeric/Matrix.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

class UserSession {
public:
    // Takes the detection and the profile (neither may be null:
    // std::invalid_argument, both freed); the state starts as ZS_Init makes
    // it (Mentrix neutral, battery unknown, the rest zero). Then binds the
    // detection to this session and initialises it; init's result is not
    // looked at, an exception from it leaves the constructor.
    UserSession(std::unique_ptr<HashTableProfile> profile, int deviceId, int userId,
                std::unique_ptr<Detection> detection, int samplingRate, const std::vector<int>& channels,
                const std::string& deviceInfo);
    // Stops the detection, then frees it and the profile. An exception from
    // stop is logged, not passed on.
    virtual ~UserSession();
    UserSession(const UserSession&) = delete;
    UserSession& operator=(const UserSession&) = delete;

    int userId() const { return m_userId; }
    int deviceId() const { return m_deviceId; }
    HashTableProfile* profile() const { return m_profile.get(); }
    Detection* detection() const { return m_detection.get(); }
    int samplingRate() const { return m_samplingRate; }
    std::vector<int> channels() const { return m_channels; }
    std::string deviceInfo() const { return m_deviceInfo; }
    // The record the detections write into; valid as long as the session.
    ZuvState* state() { return &m_state; }

    // Every data block brings the device's current information text.
    void setDeviceInfo(const std::string& deviceInfo) { m_deviceInfo = deviceInfo; }
    // Runs the detection over one block (channels x samples) and answers
    // whether the state changed as ZS_Equal sees it: a suite block, contact
    // quality or the wireless value; time, headset-on, channel count or
    // battery alone do not count. The detection's result is not looked at.
    bool process(Matrix<double>& block);
    // Stops the detection, frees the old profile, installs the new one (not
    // null: std::invalid_argument, nothing changed) and answers the
    // detection's init.
    int setProfile(std::unique_ptr<HashTableProfile> profile);
    // Samples processed / sampling rate; 0 while the rate is 0.
    float timeFromStart() const;

private:
    ZuvState m_state;
    // Declared before the detection, so that a detection is always gone
    // before the profile it reads.
    std::unique_ptr<HashTableProfile> m_profile;
    std::unique_ptr<Detection> m_detection;
    int m_deviceId;
    int m_userId;
    std::vector<int> m_channels;
    std::string m_deviceInfo;
    int m_samplingRate;
    uint32_t m_sampleCount = 0; // wraps after 2^32 samples, about a year at 128 Hz
};

class UserSessionList {
public:
    static constexpr int FOUND = 0;
    static constexpr int NOT_FOUND = 1;

    UserSessionList() = default;
    UserSessionList(const UserSessionList&) = delete;
    UserSessionList& operator=(const UserSessionList&) = delete;

    // Creates a session with the lowest user id not in use (ids of removed
    // users are given out again, lowest first) and appends it. Ownership of
    // the detection and the profile passes to the session; should building
    // it fail, both are freed and the list is unchanged.
    UserSession* add(std::unique_ptr<Detection> detection, std::unique_ptr<HashTableProfile> profile,
                     int deviceId, int samplingRate, const std::vector<int>& channels,
                     const std::string& deviceInfo);
    // Deletes the first session of the device: FOUND, or NOT_FOUND and
    // nothing changed.
    int removeByDevice(int deviceId);
    // FOUND with the session, or NOT_FOUND with out untouched.
    int findByUser(int userId, UserSession*& out) const;
    int findByDevice(int deviceId, UserSession*& out) const;
    int count() const { return static_cast<int>(m_sessions.size()); }
    // The sessions in the order they were added, for walks that may change
    // the list; the list still owns them.
    std::vector<UserSession*> snapshot() const;

private:
    int lowestFreeUserId() const;
    // FOUND with the first session that matches, else NOT_FOUND.
    template <typename Match> int findFirst(Match match, UserSession*& out) const {
        for (const auto& session : m_sessions) {
            if (match(*session)) {
                out = session.get();
                return FOUND;
            }
        }
        return NOT_FOUND;
    }

    std::vector<std::unique_ptr<UserSession>> m_sessions;
};

} // namespace Zuvion
