#pragma once
// The local engine: the one engine object of a process. It owns the engine
// main thread and the acquisition thread "EDAT", the queues on which replies
// and output events wait for the API, the gyro registry, a profile manager
// of its own and the per-user sample buffer (2 s).
//
// Requests are round trips: the calling thread posts a RequestEvent to the
// main thread and blocks on the reply queue until the main thread's reply
// arrives (awaitReply: without a time limit here, since the main thread
// always answers; the remote-engine proxy bounds it). The reply queue does not match replies to
// requests, so a caller keeps at most one request outstanding. The engine
// must be started before a request is made: until then nobody answers.
//
// Threads: see ZuvEngineInterface. The queues, the sample buffer and the gyro
// registry lock themselves; the engine holds no lock of its own. start, stop
// and destruction run on the API thread that connects and disconnects.
//
// Lifecycle: constructed with both threads suspended -> start (main thread,
// then acquisition thread) -> stop (acquisition thread ended, then the main
// thread, each waited for) -> destroyed. Destroying a running engine stops
// it first. stop on an engine never started, or a second time, does nothing.
//
// The remote-engine proxy derives from this class through the protected
// constructor, which makes no threads and no gyro registry, and replaces the
// operations that need them.

#include "engine/SampleBuffer.h"
#include "engine/ZuvEventQueue.h"
#include "engine/session/ZuvEngineInterface.h"
#include "foundation/MillisecondClock.h"

#include <atomic>
#include <memory>

namespace Zuvion {

class AcquisitionThread;
class Detection;
class GyroRegistry;
class InputDevice;
class RequestEvent;
class Sleeper;
class ZuvEngineThread;
class ZuvProfileManager;

class ZuvEngine : public ZuvEngineInterface {
public:
    static constexpr float SAMPLE_BUFFER_SECONDS = 2.0f;

    // The acquisition thread takes the input (the composite input of the
    // assembly) and the main thread the detection prototype and the manager,
    // from which the engine makes its own manager for setUserProfile. The
    // clock is the processor clock of the acquisition thread (the clock
    // column of every block), and the sleeper its waits (null: real time;
    // a given one must outlive the engine). None of the three may be null
    // (std::invalid_argument). Both threads stay suspended until start().
    ZuvEngine(std::unique_ptr<InputDevice> input, std::unique_ptr<ZuvProfileManager> manager,
              std::unique_ptr<Detection> detectionPrototype, MillisecondClock& clock = processClock(),
              Sleeper* acquisitionSleeper = nullptr);
    // Stops a running engine first; the queues delete the events left on them.
    ~ZuvEngine() override;

    int setUserProfile(unsigned int userId, const void* profileBytes, unsigned int length) override;
    int getUserProfile(unsigned int userId, ZuvEngineEvent* out) override;
    int setParameter(unsigned int userId, const char* suite, const char* name, float value) override;
    int getParameter(unsigned int userId, const char* suite, const char* name, float* out) override;
    int userCount() override;
    int inputDeviceCommand(unsigned int userId, unsigned int command) override;
    int hardwareInfo(unsigned int userId, std::string& out) override;

    void start() override;
    void stop() override;

    void postToMainThread(ZuvEvent* event) override;
    void pushOutputEvent(ZuvEngineEvent* event) override;
    void postToAcquisitionThread(ZuvEvent* event) override;
    void pushReply(ReplyEvent* reply) override;

    void appendUserSamples(int userId, const Matrix<double>* samples) override;
    int takeUserSamples(int userId, Matrix<double>& out) override;
    void setBufferSeconds(float seconds) override;
    float bufferSeconds() override;
    void addBufferUser(int userId, int samplingRate) override;
    void removeBufferUser(int userId) override;
    int bufferSamplingRate(int userId, int* out) override;

    bool popOutputEvent(ZuvEngineEvent& out) override;
    bool removeOutputEvents(int mask) override;
    bool waitReply(ReplyEvent& out, int timeoutMs) override;

    // 0x302 for a null dx or dy, without asking the registry.
    int gyroDelta(unsigned int userId, int* dx, int* dy) override;
    int gyroReZero(unsigned int userId) override;

    int enableOptimization(bool enabled, uint32_t faciorVitalBits, uint32_t moodraVitalBits,
                           uint32_t mentrixVitalBits) override;
    int isOptimizationEnabled(bool* out) override;
    int disableOptimization() override;
    int getOptimization(OptimizationParam_s* out) override;

protected:
    // The base of the remote-engine proxy: queues, sample buffer and a
    // manager made from the given one; no threads, no gyro registry.
    explicit ZuvEngine(ZuvProfileManager& manager);

    // Posts the request (postToMainThread) and waits for its reply
    // (awaitReply). A reply that never came reads as request type -1, code
    // 0x501 (no reply).
    ReplyEvent roundTrip(std::unique_ptr<RequestEvent> request);
    // The proxy's own use of the output queue: remote events supersede or
    // jump the queue.
    ZuvEventQueue& outputQueue() { return m_outputQueue; }

private:
    // Declared so that they are destroyed in this order: the main thread,
    // the acquisition thread, the manager, the gyro registry, the sample
    // buffer, the output queue, the reply queue.
    ZuvEventQueue m_replyQueue;  // replies waiting for the API caller
    ZuvEventQueue m_outputQueue; // engine output events waiting for the API
    SampleBuffer m_sampleBuffer;
    std::unique_ptr<GyroRegistry> m_gyroRegistry;           // null in the proxy
    std::unique_ptr<ZuvProfileManager> m_profileManager;    // converts profile bytes on the API side
    std::unique_ptr<AcquisitionThread> m_acquisitionThread; // null in the proxy
    std::unique_ptr<ZuvEngineThread> m_mainThread;          // null in the proxy
    std::atomic<bool> m_running{false};                     // between start and stop
};

} // namespace Zuvion
