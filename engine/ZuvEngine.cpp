#include "engine/ZuvEngine.h"

#include "engine/AcquisitionThread.h"
#include "engine/GyroRegistry.h"
#include "engine/ZuvEngineThread.h"
#include "engine/session/Detection.h"
#include "input/InputDevice.h"
#include "model/EngineErrorCodes.h"
#include "model/EngineEventTypes.h"
#include "model/ProfileManager.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Zuvion {

namespace {

std::unique_ptr<RequestEvent> newRequest() {
    return std::make_unique<RequestEvent>();
}

} // namespace

ZuvEngine::ZuvEngine(std::unique_ptr<InputDevice> input, std::unique_ptr<ZuvProfileManager> manager,
                     std::unique_ptr<Detection> detectionPrototype, MillisecondClock& clock,
                     Sleeper* acquisitionSleeper)
    : m_sampleBuffer(SAMPLE_BUFFER_SECONDS) {
    if (!input || !manager || !detectionPrototype)
        throw std::invalid_argument(
            "ZuvEngine : needs an input, a profile manager and a detection prototype");
    detectionPrototype->setEngine(this);
    m_profileManager.reset(manager->newManager());
    m_gyroRegistry = std::make_unique<GyroRegistry>();
    m_mainThread = std::make_unique<ZuvEngineThread>(std::move(detectionPrototype), std::move(manager), this);
    m_acquisitionThread = std::make_unique<AcquisitionThread>(std::move(input), AcquisitionThread::BLOCK_ROWS,
                                                              m_mainThread.get(), m_gyroRegistry.get(), clock,
                                                              acquisitionSleeper);
}

ZuvEngine::ZuvEngine(ZuvProfileManager& manager)
    : m_sampleBuffer(SAMPLE_BUFFER_SECONDS), m_profileManager(manager.newManager()) {}

ZuvEngine::~ZuvEngine() {
    // Without the stop the threads would still post to each other while
    // their objects go.
    ZuvEngine::stop();
}

void ZuvEngine::start() {
    if (!m_mainThread || !m_acquisitionThread || m_running.exchange(true))
        return;
    m_mainThread->start();
    m_acquisitionThread->start();
}

void ZuvEngine::stop() {
    if (!m_running.exchange(false))
        return;
    // The acquisition thread first, so that nothing is posted to the main
    // thread once it has quit. Each quit goes ahead of whatever waits in the
    // thread's queue (a backlog of blocks, arrivals or bindings), which goes
    // unhandled with the engine: a stop never waits behind it.
    if (m_acquisitionThread) {
        m_acquisitionThread->postQuitFirst();
        m_acquisitionThread->wait();
    }
    if (m_mainThread) {
        m_mainThread->postQuitFirst();
        m_mainThread->wait();
    }
}

ReplyEvent ZuvEngine::roundTrip(std::unique_ptr<RequestEvent> request) {
    ReplyEvent reply(-1, ZE_NO_REPLY);
    postToMainThread(request.release());
    awaitReply(reply);
    return reply;
}

int ZuvEngine::setUserProfile(unsigned int userId, const void* profileBytes, unsigned int length) {
    if (!profileBytes && length > 0)
        return ZE_INVALID_ARGUMENT;
    const std::string bytes = length > 0 ? std::string(static_cast<const char*>(profileBytes), length) : "";
    HashTableProfile* profile = nullptr;
    const int status = m_profileManager->createProfileFromStr(bytes, &profile);
    if (status != 0)
        return profileStatusToError(status);
    auto request = newRequest();
    request->makeSetUserProfile(userId, profile);
    return roundTrip(std::move(request)).getCode();
}

int ZuvEngine::getUserProfile(unsigned int userId, ZuvEngineEvent* out) {
    if (!out)
        return ZE_INVALID_ARGUMENT;
    auto request = newRequest();
    request->makeGetUserProfile(userId);
    const ReplyEvent reply = roundTrip(std::move(request));
    if (reply.getRequestType() == -1)
        return ZE_NO_REPLY;
    if (reply.getCode() == ZE_SUCCESS)
        out->setProfile(userId, reply.getText());
    return reply.getCode();
}

int ZuvEngine::setParameter(unsigned int userId, const char* suite, const char* name, float value) {
    if (!suite || !name)
        return ZE_INVALID_ARGUMENT;
    auto request = newRequest();
    request->makeSetParameter(userId, std::string(suite) + "-" + name, value);
    return roundTrip(std::move(request)).getCode();
}

int ZuvEngine::getParameter(unsigned int userId, const char* suite, const char* name, float* out) {
    if (!out || !suite || !name)
        return ZE_INVALID_ARGUMENT;
    auto request = newRequest();
    request->makeGetParameter(userId, std::string(suite) + "-" + name);
    const ReplyEvent reply = roundTrip(std::move(request));
    *out = reply.getFloat(); // 0 when the request failed
    return reply.getCode();
}

int ZuvEngine::userCount() {
    auto request = newRequest();
    request->makeUserCount();
    return static_cast<int>(roundTrip(std::move(request)).getInt());
}

int ZuvEngine::inputDeviceCommand(unsigned int userId, unsigned int command) {
    auto request = newRequest();
    request->makeInputDeviceCommand(userId, command);
    return roundTrip(std::move(request)).getCode();
}

int ZuvEngine::hardwareInfo(unsigned int userId, std::string& out) {
    auto request = newRequest();
    request->makeHardwareInfo(userId);
    const ReplyEvent reply = roundTrip(std::move(request));
    out = reply.getText();
    return reply.getCode();
}

void ZuvEngine::postToMainThread(ZuvEvent* event) {
    if (!m_mainThread) {
        delete event;
        return;
    }
    m_mainThread->post(event);
}

void ZuvEngine::pushOutputEvent(ZuvEngineEvent* event) {
    m_outputQueue.push(event);
}

void ZuvEngine::postToAcquisitionThread(ZuvEvent* event) {
    if (!m_acquisitionThread) {
        delete event;
        return;
    }
    m_acquisitionThread->post(event);
}

void ZuvEngine::pushReply(ReplyEvent* reply) {
    m_replyQueue.push(reply);
}

void ZuvEngine::appendUserSamples(int userId, const Matrix<double>* samples) {
    m_sampleBuffer.append(userId, samples);
}

int ZuvEngine::takeUserSamples(int userId, Matrix<double>& out) {
    return m_sampleBuffer.take(userId, out);
}

void ZuvEngine::setBufferSeconds(float seconds) {
    m_sampleBuffer.setSeconds(seconds);
}

float ZuvEngine::bufferSeconds() {
    return m_sampleBuffer.seconds();
}

void ZuvEngine::addBufferUser(int userId, int samplingRate) {
    m_sampleBuffer.addUser(userId, samplingRate);
}

void ZuvEngine::removeBufferUser(int userId) {
    m_sampleBuffer.removeUser(userId);
}

int ZuvEngine::bufferSamplingRate(int userId, int* out) {
    return m_sampleBuffer.samplingRate(userId, out);
}

bool ZuvEngine::popOutputEvent(ZuvEngineEvent& out) {
    std::unique_ptr<ZuvEvent> event(m_outputQueue.pop(0));
    if (!event || event->kind() != ENGINE_EVENT)
        return false;
    out = static_cast<const ZuvEngineEvent&>(*event);
    return true;
}

bool ZuvEngine::removeOutputEvents(int mask) {
    // Only the user-related types may be removed in bulk.
    if (static_cast<int32_t>(mask & ~ZE_USER_EVENT_MASK) > 0)
        return false;
    m_outputQueue.removeIf(EventTypeFilter(mask));
    return true;
}

bool ZuvEngine::waitReply(ReplyEvent& out, int timeoutMs) {
    std::unique_ptr<ZuvEvent> event(m_replyQueue.pop(timeoutMs));
    if (!event || event->kind() != REPLY_EVENT)
        return false;
    out = static_cast<const ReplyEvent&>(*event);
    return true;
}

int ZuvEngine::gyroDelta(unsigned int userId, int* dx, int* dy) {
    if (!dx || !dy)
        return ZE_INVALID_ARGUMENT;
    if (!m_gyroRegistry)
        return ZE_FAILURE;
    return gyroStatusToError(m_gyroRegistry->getDelta(static_cast<int>(userId), dx, dy));
}

int ZuvEngine::gyroReZero(unsigned int userId) {
    if (!m_gyroRegistry)
        return ZE_FAILURE;
    // The pending delta is dropped; the learned rest levels stay.
    return gyroStatusToError(m_gyroRegistry->reZero(static_cast<int>(userId), 0, 0));
}

int ZuvEngine::enableOptimization(bool /*enabled*/, uint32_t faciorVitalBits, uint32_t moodraVitalBits,
                                  uint32_t mentrixVitalBits) {
    // Enabling always enables, whatever flag the caller passed.
    OptimizationParam_s setting;
    setting.enabled = true;
    setting.faciorVitalBits = faciorVitalBits;
    setting.moodraVitalBits = moodraVitalBits;
    setting.mentrixVitalBits = mentrixVitalBits;
    auto request = newRequest();
    request->makeSetOptimization(setting);
    return roundTrip(std::move(request)).getCode();
}

int ZuvEngine::isOptimizationEnabled(bool* out) {
    if (!out)
        return ZE_INVALID_ARGUMENT;
    OptimizationParam_s setting;
    const int code = getOptimization(&setting);
    if (code == ZE_SUCCESS)
        *out = setting.enabled;
    return code;
}

int ZuvEngine::disableOptimization() {
    auto request = newRequest();
    request->makeSetOptimization(OptimizationParam_s{});
    return roundTrip(std::move(request)).getCode();
}

int ZuvEngine::getOptimization(OptimizationParam_s* out) {
    if (!out)
        return ZE_INVALID_ARGUMENT;
    auto request = newRequest();
    request->makeGetOptimization();
    const ReplyEvent reply = roundTrip(std::move(request));
    if (reply.getCode() == ZE_SUCCESS)
        *out = reply.getOptimization();
    return reply.getCode();
}

} // namespace Zuvion
