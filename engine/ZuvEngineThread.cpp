#include "engine/ZuvEngineThread.h"

#include "engine/session/ParameterRules.h"
#include "engine/session/ZuvEngineInterface.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"
#include "model/DeviceEvents.h"
#include "model/EngineErrorCodes.h"
#include "model/ProfileManager.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace Zuvion {

namespace {

// Device commands that the receiver stream knows: "spd," and one digit.
constexpr int FIRST_DEVICE_COMMAND = 1;
constexpr int LAST_DEVICE_COMMAND = 4;

// A receiver reports the packets received in the last second, so a full-rate
// link gives 1.0. Both numbers are read as unsigned, as the receiver sends
// them; a rate of 0 gives 0 rather than a division by zero.
float perSecond(int count, int rate) {
    const uint32_t divisor = static_cast<uint32_t>(rate);
    if (divisor == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(static_cast<uint32_t>(count)) /
                              static_cast<double>(divisor));
}

} // namespace

ZuvEngineThread::ZuvEngineThread(std::unique_ptr<Detection> detectionPrototype,
                                 std::unique_ptr<ZuvProfileManager> profileManager,
                                 ZuvEngineInterface* engine, const char* name, bool startNow, bool autoDelete)
    : QueueThread(name, false, autoDelete), m_engine(engine),
      m_detectionPrototype(std::move(detectionPrototype)), m_profileManager(std::move(profileManager)) {
    if (!m_engine || !m_detectionPrototype || !m_profileManager)
        throw std::invalid_argument(
            "ZuvEngineThread : needs an engine, a detection prototype and a profile manager");
    // Started only now: the base must not run the loop of a half-built object.
    if (startNow)
        start();
}

ZuvEngineThread::~ZuvEngineThread() {
    // The sessions go with this object, so the loop must be over first.
    if (isRunning()) {
        postQuit();
        wait();
    }
}

int ZuvEngineThread::eventHandler(ZuvEvent* event) {
    std::unique_ptr<ZuvEvent> owned(event);
    if (!owned)
        return 0;
    try {
        switch (owned->kind()) {
        case DATA_BLOCK_EVENT:
            onDataBlock(*owned);
            break;
        case DEVICE_ADDED_EVENT:
            onDeviceAdded(*owned);
            break;
        case DEVICE_REMOVED_EVENT:
            onDeviceRemoved(*owned);
            break;
        case SIGNAL_LEVEL_EVENT:
            onSignalLevel(*owned);
            break;
        case REQUEST_EVENT:
            onRequest(std::unique_ptr<RequestEvent>(static_cast<RequestEvent*>(owned.release())));
            break;
        case ENGINE_EVENT:
            // The acquisition thread's error reports are meant for the API.
            m_engine->pushOutputEvent(static_cast<ZuvEngineEvent*>(owned.release()));
            break;
        default:
            break; // the quit event among them: the loop ends after this call
        }
    } catch (const std::exception& e) {
        logException(e, "ZuvEngineThread::eventHandler");
        publishError(e.what());
    } catch (...) {
        logUnknownException("ZuvEngineThread::eventHandler");
        publishError("unknown exception");
    }
    return 0;
}

void ZuvEngineThread::onDataBlock(ZuvEvent& event) {
    auto& block = static_cast<DataBlockEvent&>(event);
    UserSession* session = sessionOfDevice(block.getDeviceId(), "data block");
    if (!session || !block.getSamples())
        return;
    session->setDeviceInfo(block.getDeviceInfo());
    if (session->process(*block.getSamples())) {
        // The time advances in the record only together with a change.
        ZS_SetTimeFromStart(session->state(), session->timeFromStart());
        publishState(*session);
    }
}

void ZuvEngineThread::onDeviceAdded(ZuvEvent& event) {
    auto& added = static_cast<DeviceAddedEvent&>(event);
    // Held here until the session takes them, so that a failure on the way
    // frees both.
    std::unique_ptr<HashTableProfile> profile(added.takePreloadedProfile());
    const bool preloaded = profile != nullptr;
    if (!profile)
        profile.reset(m_profileManager->newProfile());
    std::unique_ptr<Detection> detection(m_detectionPrototype->clone());
    if (!detection)
        throw std::runtime_error("the detection prototype made no clone");
    detection->setEngine(m_engine);
    UserSession* session =
        m_sessions.add(std::move(detection), std::move(profile), added.getDeviceId(), added.getSamplingRate(),
                       added.getChannels(), added.getDeviceInfo());
    applyOptimizationTo(*session->detection());

    const int userId = session->userId();
    m_engine->addBufferUser(userId, added.getSamplingRate());
    m_engine->postToAcquisitionThread(new UserBoundEvent(userId, added.getDeviceId()));
    if (preloaded) {
        auto arrived = std::make_unique<ZuvEngineEvent>();
        arrived->setPreloadedProfile(static_cast<unsigned int>(userId));
        m_engine->pushOutputEvent(arrived.release());
    }
    auto userAdded = std::make_unique<ZuvEngineEvent>();
    userAdded->setUserAdded(static_cast<unsigned int>(userId));
    m_engine->pushOutputEvent(userAdded.release());
}

void ZuvEngineThread::onDeviceRemoved(ZuvEvent& event) {
    const int deviceId = static_cast<DeviceRemovedEvent&>(event).getDeviceId();
    UserSession* session = sessionOfDevice(deviceId, "removal");
    if (!session)
        return;
    const int userId = session->userId();
    m_engine->removeBufferUser(userId);
    // The bytes stay empty when the conversion fails; the user goes anyway.
    std::string profileBytes;
    m_profileManager->profileToStr(session->profile(), profileBytes);
    if (m_sessions.removeByDevice(deviceId) == UserSessionList::FOUND) {
        auto removed = std::make_unique<ZuvEngineEvent>();
        removed->setUserRemoved(static_cast<unsigned int>(userId), profileBytes);
        m_engine->pushOutputEvent(removed.release());
    }
}

void ZuvEngineThread::onSignalLevel(ZuvEvent& event) {
    auto& signal = static_cast<SignalLevelEvent&>(event);
    UserSession* session = sessionOfDevice(signal.getDeviceId(), "signal level");
    if (!session)
        return;
    ZuvState* state = session->state();
    const ZE_SignalStrength_t before = ZS_GetWirelessSignalStatus(state);
    ZS_SetWirelessSignalStrength(state, perSecond(signal.getLevel(), session->samplingRate()));
    // A change of the value inside one class publishes nothing.
    if (ZS_GetWirelessSignalStatus(state) != before)
        publishState(*session);
}

void ZuvEngineThread::onRequest(std::unique_ptr<RequestEvent> request) {
    // Made before the handler runs, so that even a handler that ran out of
    // memory leaves a reply to send: every request gets exactly one.
    auto failed = std::make_unique<ReplyEvent>(-1, ZE_FAILURE);
    std::unique_ptr<ReplyEvent> reply;
    try {
        reply = requestHandler(*request);
    } catch (const std::exception& e) {
        logException(e, "REQUEST_EVENT in ZuvEngineThread::eventHandler");
    } catch (...) {
        logUnknownException("REQUEST_EVENT in ZuvEngineThread::eventHandler");
    }
    request.reset();
    m_engine->pushReply(reply ? reply.release() : failed.release());
}

std::unique_ptr<ReplyEvent> ZuvEngineThread::requestHandler(RequestEvent& request) {
    std::unique_ptr<ReplyEvent> reply(request.makeReply(ZE_SUCCESS));
    unsigned int userId = 0;
    request.getUserId(userId);
    switch (request.getType()) {
    case SET_USER_PROFILE: {
        UserSession* session = sessionOfUser(userId, *reply);
        if (!session)
            break; // the request keeps its profile and frees it
        HashTableProfile* profile = nullptr;
        request.getProfileArgs(userId, profile);
        if (!profile) {
            reply->setCode(ZE_INVALID_ARGUMENT);
            break;
        }
        // The code stays 0 whatever the detection's init answers.
        session->setProfile(std::unique_ptr<HashTableProfile>(request.takeProfile()));
        break;
    }
    case GET_USER_PROFILE:
        getProfile(request, *reply);
        break;
    case SET_PARAMETER:
        setParameter(request, *reply);
        break;
    case GET_PARAMETER: {
        std::string key;
        request.getParameterKey(userId, key);
        UserSession* session = sessionOfUser(userId, *reply);
        if (!session)
            break;
        // No lock or presence rule applies to reading.
        const ZuvVariant* value = session->profile()->get(parameterKey(key));
        if (!value)
            reply->setCode(ZE_INVALID_ARGUMENT);
        else
            reply->setFloat(value->toFloat());
        break;
    }
    case USER_COUNT:
        reply->setInt(static_cast<unsigned int>(m_sessions.count()));
        break;
    case INPUT_DEVICE_COMMAND:
        runDeviceCommand(request, *reply);
        break;
    case HARDWARE_INFO: {
        UserSession* session = sessionOfUser(userId, *reply);
        if (session)
            reply->setText(session->deviceInfo());
        break;
    }
    case SET_OPTIMIZATION:
        setOptimization(request.getOptimization());
        break;
    case GET_OPTIMIZATION:
        reply->setOptimization(m_optimization);
        break;
    default:
        // The gyro requests (8, 9) are answered elsewhere; unknown types
        // get success with zero values.
        break;
    }
    return reply;
}

void ZuvEngineThread::getProfile(RequestEvent& request, ReplyEvent& reply) {
    unsigned int userId = 0;
    request.getUserId(userId);
    std::unique_ptr<HashTableProfile> defaultProfile;
    HashTableProfile* profile = nullptr;
    if (userId == DEFAULT_PROFILE_USER) {
        // A new empty profile stands for the default profile.
        defaultProfile.reset(m_profileManager->newProfile());
        profile = defaultProfile.get();
    } else {
        UserSession* session = sessionOfUser(userId, reply);
        if (!session)
            return;
        profile = session->profile();
    }
    std::string bytes;
    const int status = m_profileManager->profileToStr(profile, bytes);
    if (status == 0)
        reply.setText(bytes);
    else
        reply.setCode(ZuvEngineInterface::profileStatusToError(status));
}

void ZuvEngineThread::setParameter(RequestEvent& request, ReplyEvent& reply) {
    unsigned int userId = 0;
    std::string fullName;
    float value = 0.0f;
    request.getParameterArgs(userId, fullName, value);
    UserSession* session = sessionOfUser(userId, reply);
    if (!session)
        return;
    // Requests also come from TCP clients; no detection expects NaN or
    // infinity, and a stored one would follow the profile into every file.
    if (!std::isfinite(value)) {
        reply.setCode(ZE_VALUE_OUT_OF_RANGE);
        return;
    }
    HashTableProfile& profile = *session->profile();
    const std::string key = parameterKey(fullName);
    if (!isResetName(fullName) && !profile.has(key)) {
        reply.setCode(ZE_INVALID_ARGUMENT);
        return;
    }
    if (isParameterLocked(profile, fullName)) {
        reply.setCode(ZE_PARAMETER_LOCKED);
        return;
    }
    const ZuvVariant variant(value);
    Detection& detection = *session->detection();
    const int check = detection.parameterSanityCheck(key, variant);
    if (check == CHECK_ACCEPTED) {
        profile.set(key, new ZuvVariant(value));
        detection.parameterChanged(key, variant);
    } else if (check != CHECK_HANDLED) {
        reply.setCode(check);
    }
}

void ZuvEngineThread::runDeviceCommand(RequestEvent& request, ReplyEvent& reply) {
    unsigned int userId = 0;
    int command = 0;
    request.getDeviceCommandArgs(userId, command);
    UserSession* session = sessionOfUser(userId, reply);
    if (!session)
        return;
    // The command's digit becomes one character of the text sent to the
    // device; anything but the known digits would build other characters.
    if (command < FIRST_DEVICE_COMMAND || command > LAST_DEVICE_COMMAND) {
        reply.setCode(ZE_FAILURE);
        return;
    }
    std::string text = "spd,";
    text += static_cast<char>('0' + command);
    std::unique_ptr<DeviceCommandResultEvent> result =
        deviceCommand(session->deviceId(), text, DEVICE_COMMAND_TIMEOUT_MS);
    reply.setCode(result ? result->getStatus() : ZE_FAILURE);
}

void ZuvEngineThread::setOptimization(const OptimizationParam_s& setting) {
    m_optimization = setting;
    for (UserSession* session : m_sessions.snapshot())
        applyOptimizationTo(*session->detection());
}

std::unique_ptr<DeviceCommandResultEvent>
ZuvEngineThread::deviceCommand(int deviceId, const std::string& command, int timeoutMs) {
    auto event = std::make_unique<DeviceCommandEvent>(deviceId, &m_commandReplies, command);
    const int sequence = event->getSequence();
    m_engine->postToAcquisitionThread(event.release());
    for (;;) {
        std::unique_ptr<ZuvEvent> answer(m_commandReplies.pop(timeoutMs));
        if (!answer)
            return nullptr;
        if (answer->kind() == DEVICE_COMMAND_RESULT_EVENT &&
            static_cast<DeviceCommandResultEvent&>(*answer).getSequence() == sequence)
            return std::unique_ptr<DeviceCommandResultEvent>(
                static_cast<DeviceCommandResultEvent*>(answer.release()));
        // A result that came too late for an earlier command: dropped.
    }
}

UserSession* ZuvEngineThread::sessionOfUser(unsigned int userId, ReplyEvent& reply) const {
    UserSession* session = nullptr;
    if (m_sessions.findByUser(static_cast<int>(userId), session) != UserSessionList::FOUND) {
        reply.setCode(ZE_NO_SUCH_USER);
        return nullptr;
    }
    return session;
}

UserSession* ZuvEngineThread::sessionOfDevice(int deviceId, const char* what) const {
    UserSession* session = nullptr;
    if (m_sessions.findByDevice(deviceId, session) == UserSessionList::FOUND)
        return session;
    // Only a device whose arrival failed has no session.
    if (logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING, "ZuvEngineThread::eventHandler : %s of device %d, which has no user; dropped",
                   what, deviceId);
    return nullptr;
}

void ZuvEngineThread::applyOptimizationTo(Detection& detection) const {
    if (m_optimization.enabled)
        detection.applyOptimization(m_optimization);
    else
        detection.clearOptimization();
}

void ZuvEngineThread::publishState(UserSession& session) {
    auto updated = std::make_unique<ZuvEngineEvent>();
    updated->setStateUpdated(static_cast<unsigned int>(session.userId()), session.state());
    m_engine->pushOutputEvent(updated.release());
}

void ZuvEngineThread::publishError(const char* what) noexcept {
    try {
        auto error = std::make_unique<ZuvEngineEvent>();
        error->setError(std::string("Unhandled exception: ") + (what ? what : ""));
        m_engine->pushOutputEvent(error.release());
    } catch (...) {
        logUnknownException("ZuvEngineThread::publishError");
    }
}

} // namespace Zuvion
