#pragma once
// The engine main thread: the only thread that touches user sessions, their
// detections and their profiles. It takes one event at a time from its
// queue (data blocks, device arrivals and removals, signal levels and engine
// error events from the acquisition thread; requests from API callers), runs
// the detections, answers every request with exactly one reply and
// publishes what changed as engine output events (types 1, 2, 16, 32, 64;
// the detections add Mentrix and Facior events themselves).
//
// Threads: any thread may post(); the handlers run on this thread only, so
// sessions, detections, profiles and the optimization setting take no lock.
// Everything leaves through the engine: replies (pushReply), output events
// (pushOutputEvent), device commands and user bindings for the acquisition
// thread (postToAcquisitionThread); device-command results come back on
// commandReplies. Nothing thrown inside a handler ends the thread.
//
// Ownership: the thread owns the detection prototype (cloned for every new
// user, never run itself), the profile manager, the sessions and
// commandReplies; not the engine, which outlives it.
//
// Lifecycle: created suspended; the engine starts it before the acquisition
// thread and stops it (postQuitFirst, wait) after that thread has ended; what
// was still queued then is deleted unhandled. The destructor of a thread
// still running quits after its queue (postQuit, wait) before anything is
// freed.

#include "engine/QueueThread.h"
#include "engine/ZuvEventQueue.h"
#include "engine/session/UserSession.h"
#include "model/OptimizationParam.h"

#include <memory>
#include <string>

namespace Zuvion {

class DeviceCommandResultEvent;
class ReplyEvent;
class RequestEvent;
class ZuvEngineInterface;
class ZuvProfileManager;

class ZuvEngineThread : public QueueThread {
public:
    static constexpr const char* THREAD_NAME = "ZuvEngine Main Thread";
    // How long a device command waits for the acquisition thread's answer.
    static constexpr int DEVICE_COMMAND_TIMEOUT_MS = 1500;
    // The user id that get-profile requests use for a new, empty profile.
    static constexpr unsigned int DEFAULT_PROFILE_USER = 0xffff;

    // None of the three may be null (std::invalid_argument). With startNow
    // the thread starts once this object is complete.
    ZuvEngineThread(std::unique_ptr<Detection> detectionPrototype,
                    std::unique_ptr<ZuvProfileManager> profileManager, ZuvEngineInterface* engine,
                    const char* name = THREAD_NAME, bool startNow = false, bool autoDelete = false);
    // Quits and waits for a thread still running, then frees the sessions
    // (stopping their detections), the prototype and the manager.
    ~ZuvEngineThread() override;

protected:
    // Handles one event and deletes it, whatever happens.
    int eventHandler(ZuvEvent* event) override;
    // The reply to one request; the caller owns it. Failures are reply codes:
    // 0x400 unknown user, 0x302 missing key or argument, 0x301 a value that
    // is not finite, 0x303 locked, the detection's code, 1 for a failed or
    // unanswered device command. May throw; the event handler then answers
    // (-1, 1).
    virtual std::unique_ptr<ReplyEvent> requestHandler(RequestEvent& request);
    // Sends one command to the device through the acquisition thread and
    // waits up to timeoutMs for its result (null when none came). Results of
    // earlier commands that arrive late are dropped on the way.
    virtual std::unique_ptr<DeviceCommandResultEvent> deviceCommand(int deviceId, const std::string& command,
                                                                    int timeoutMs);

private:
    void onDataBlock(ZuvEvent& event);
    void onDeviceAdded(ZuvEvent& event);
    void onDeviceRemoved(ZuvEvent& event);
    void onSignalLevel(ZuvEvent& event);
    // Carries the request out and frees it before its reply goes, so that
    // the caller, once answered, can give back what came with it (a remote
    // client's whole profile).
    void onRequest(std::unique_ptr<RequestEvent> request);

    void setParameter(RequestEvent& request, ReplyEvent& reply);
    void getProfile(RequestEvent& request, ReplyEvent& reply);
    void runDeviceCommand(RequestEvent& request, ReplyEvent& reply);
    void setOptimization(const OptimizationParam_s& setting);

    // The session of the user, or null with the reply's code set to 0x400.
    UserSession* sessionOfUser(unsigned int userId, ReplyEvent& reply) const;
    // The session of the device, or null (logged) for a device without one.
    UserSession* sessionOfDevice(int deviceId, const char* what) const;
    void applyOptimizationTo(Detection& detection) const;
    void publishState(UserSession& session);
    // Publishes "Unhandled exception: " and the text as a type-1 event.
    // Never throws: it runs inside the handlers' last line of defence.
    void publishError(const char* what) noexcept;

    ZuvEngineInterface* m_engine;                    // not owned
    std::unique_ptr<Detection> m_detectionPrototype; // cloned per user, never run
    std::unique_ptr<ZuvProfileManager> m_profileManager;
    UserSessionList m_sessions;         // one per connected device
    ZuvEventQueue m_commandReplies;     // device-command results from the acquisition thread
    OptimizationParam_s m_optimization; // the engine's current setting
};

} // namespace Zuvion
