#pragma once
// Everything the engine does, as one set of virtual operations. The ZE_ API
// calls them on the process-wide engine; the engine main thread uses them to
// hand back replies and output events, to reach the acquisition thread and to
// keep the per-user sample buffer; detections append samples through them.
// The local engine implements every operation with its two threads; the
// remote-engine proxy derives from the local engine and replaces the
// operations that need those threads.
//
// Threads, by operation:
// - the request operations (setUserProfile .. hardwareInfo, the optimization
//   operations), popOutputEvent, removeOutputEvents, waitReply, awaitReply, gyroDelta,
//   gyroReZero and channelInfo run on the API caller's thread. A request is a
//   round trip over one reply queue that does not match replies to requests,
//   so a caller keeps at most one request outstanding;
// - start and stop run on the API thread that connects and disconnects;
// - pushOutputEvent, pushReply, postToAcquisitionThread, addBufferUser and
//   removeBufferUser are called by the engine main thread, appendUserSamples
//   by detections running on it;
// - postToMainThread by any thread.
// The queues and the sample buffer lock themselves; the engine holds no lock
// of its own.

#include "foundation/numeric/Matrix.h"
#include "model/OptimizationParam.h"

#include <cstdint>
#include <string>

namespace Zuvion {

class ReplyEvent;
class ZuvEngineEvent;
class ZuvEvent;

// One electrode of the headset: x points to the front, y to the left, z up.
struct ChannelInfo {
    int index;
    int present; // 1 the headset has it, 0 not
    const char* name;
    double x;
    double y;
    double z;
};

class ZuvEngineInterface {
public:
    // The channel table has one row per contact-quality entry of ZuvState.
    static constexpr int CHANNEL_COUNT = 18;
    static const ChannelInfo CHANNEL_TABLE[CHANNEL_COUNT];

    ZuvEngineInterface() = default;
    virtual ~ZuvEngineInterface() = default;
    ZuvEngineInterface(const ZuvEngineInterface&) = delete;
    ZuvEngineInterface& operator=(const ZuvEngineInterface&) = delete;

    // Request round trips; each returns the reply's code (ZE_ErrorCode).
    // The bytes are copied; the engine keeps no pointer to them.
    virtual int setUserProfile(unsigned int userId, const void* profileBytes, unsigned int length) = 0;
    // On success out becomes a profile event (type 128) with the bytes.
    virtual int getUserProfile(unsigned int userId, ZuvEngineEvent* out) = 0;
    // The key is suite + "-" + name.
    virtual int setParameter(unsigned int userId, const char* suite, const char* name, float value) = 0;
    virtual int getParameter(unsigned int userId, const char* suite, const char* name, float* out) = 0;
    // The number of users (sessions), not a code.
    virtual int userCount() = 0;
    virtual int inputDeviceCommand(unsigned int userId, unsigned int command) = 0;
    // Answered here from CHANNEL_TABLE, without a request: 0x302 for a null
    // out or an index outside 0..17, else the row and 0.
    virtual int channelInfo(int index, ChannelInfo* out);
    // out = the reply's text, also when the code is not 0 (then empty).
    virtual int hardwareInfo(unsigned int userId, std::string& out) = 0;

    // Starts the main thread, then the acquisition thread.
    virtual void start() = 0;
    // Ends the acquisition thread, then the main thread, waiting for each;
    // does nothing unless started.
    virtual void stop() = 0;

    // Hand-over between the threads; each takes ownership of the event.
    virtual void postToMainThread(ZuvEvent* event) = 0;
    virtual void pushOutputEvent(ZuvEngineEvent* event) = 0;
    virtual void postToAcquisitionThread(ZuvEvent* event) = 0;
    virtual void pushReply(ReplyEvent* reply) = 0;

    // The per-user sample buffer. appendUserSamples keeps its own copy of
    // the block (the caller keeps the block); the others answer 0x400 for a
    // user without an entry.
    virtual void appendUserSamples(int userId, const Matrix<double>* samples) = 0;
    virtual int takeUserSamples(int userId, Matrix<double>& out) = 0;
    virtual void setBufferSeconds(float seconds) = 0;
    virtual float bufferSeconds() = 0;
    virtual void addBufferUser(int userId, int samplingRate) = 0;
    virtual void removeBufferUser(int userId) = 0;
    virtual int bufferSamplingRate(int userId, int* out) = 0;

    // Takes the oldest output event without waiting: false when there is
    // none, else out = a deep copy and true.
    virtual bool popOutputEvent(ZuvEngineEvent& out) = 0;
    // Removes the queued output events whose type shares a bit with the mask;
    // a mask with a bit outside 0x7f0 removes nothing and answers false.
    virtual bool removeOutputEvents(int mask) = 0;
    // Takes the next reply, waiting up to timeoutMs (-1 without limit); out =
    // a copy. False, out untouched, when no reply came in time.
    virtual bool waitReply(ReplyEvent& out, int timeoutMs) = 0;
    // Waits for the reply to the request just posted, as long as the engine
    // allows: the local engine's main thread always answers, so without a
    // limit; a remote engine answers within its limit or counts as lost.
    // False, out untouched, when no reply came.
    virtual bool awaitReply(ReplyEvent& out) { return waitReply(out, -1); }

    virtual int gyroDelta(unsigned int userId, int* dx, int* dy) = 0;
    virtual int gyroReZero(unsigned int userId) = 0;

    // Sends the setting with enabled forced to true; the masks as given.
    virtual int enableOptimization(bool enabled, uint32_t faciorVitalBits, uint32_t moodraVitalBits,
                                   uint32_t mentrixVitalBits) = 0;
    virtual int isOptimizationEnabled(bool* out) = 0;
    virtual int disableOptimization() = 0;
    // On code 0 out = the engine's current setting.
    virtual int getOptimization(OptimizationParam_s* out) = 0;

    // Profile manager status -> code: 0 -> 0, 1 -> 0x300, 3 -> 0x101, else 1.
    static int profileStatusToError(int status);
    // Gyro registry status -> code: 0 -> 0, 1 -> 0x400, 2 -> 0x200,
    // 3 -> 0x700, else 1.
    static int gyroStatusToError(int status);
};

} // namespace Zuvion
