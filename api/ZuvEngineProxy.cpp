#include "api/ZuvEngineProxy.h"

#include "engine/remote/RemoteZuvEventClient.h"
#include "foundation/Log.h"
#include "foundation/SaturatingCast.h"
#include "model/EngineErrorCodes.h"
#include "model/EngineEventTypes.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"

#include <utility>

namespace Zuvion {

namespace {

// Engine events of one user.
class UserEvents final : public ZuvEventPredicate {
public:
    explicit UserEvents(unsigned int user) : m_user(user) {}
    bool test(const ZuvEvent& event) const override {
        return event.kind() == ENGINE_EVENT &&
               static_cast<const ZuvEngineEvent&>(event).getUserId() == m_user;
    }

private:
    unsigned int m_user;
};

class StateEvents final : public ZuvEventPredicate {
public:
    bool test(const ZuvEvent& event) const override {
        return event.kind() == ENGINE_EVENT &&
               static_cast<const ZuvEngineEvent&>(event).getType() == ZE_STATE_UPDATED;
    }
};

} // namespace

ZuvEngineProxy::ZuvEngineProxy(ZuvProfileManager& manager)
    : ZuvEngine(manager), m_client(std::make_unique<RemoteZuvEventClient>()) {}

ZuvEngineProxy::~ZuvEngineProxy() {
    if (isConnected())
        disconnect();
    // The client's thread ends here, before the queues its callbacks fill.
    m_client.reset();
}

bool ZuvEngineProxy::connect(const std::string& host, const std::string& port) {
    if (m_client->isConnected())
        disconnect();
    // A client serves one connection; the old one's thread ends here, so no
    // callback of the old connection can follow.
    m_client = std::make_unique<RemoteZuvEventClient>();
    m_client->setEventReceivedCallback([this](ZuvEvent* event) { onEventReceived(event); });
    m_client->setErrorCallback([this](const std::string& text) { onConnectionError(text); });
    // Replies of the old connection would answer the new one's requests.
    dropReplies();
    forgetGyro();
    m_awaitedType = NO_REQUEST;
    // Cleared before the client's thread runs, which may report an error at once.
    m_connectionLost = false;
    return m_client->connect(host, port);
}

void ZuvEngineProxy::disconnect() {
    m_client->disconnect();
}

bool ZuvEngineProxy::isConnected() {
    return m_client->isConnected() && !m_connectionLost;
}

void ZuvEngineProxy::postToMainThread(ZuvEvent* event) {
    std::unique_ptr<ZuvEvent> owned(event);
    if (owned && owned->kind() == REQUEST_EVENT)
        sendRequest(static_cast<const RequestEvent&>(*owned));
}

void ZuvEngineProxy::sendRequest(const RequestEvent& request) {
    // Awaited before it can be answered.
    m_awaitedType = request.getType();
    if (!isConnected()) {
        pushReply(new ReplyEvent(-1, ZE_NO_REPLY));
        return;
    }
    // The request is archived during the call; a connection that fails from
    // here on releases the caller through onConnectionError.
    m_client->send(&request);
}

bool ZuvEngineProxy::awaitReply(ReplyEvent& out) {
    if (waitReply(out, REPLY_TIMEOUT_MS))
        return true;
    // A reply that still comes is nobody's.
    m_awaitedType = NO_REQUEST;
    loseConnection("no reply from the remote engine within " + std::to_string(REPLY_TIMEOUT_MS) + " ms",
                   false, true);
    return false;
}

int ZuvEngineProxy::gyroDelta(unsigned int userId, int* dx, int* dy) {
    if (!dx || !dy)
        return ZE_INVALID_ARGUMENT;
    if (!isConnected())
        return ZE_REMOTE_CONNECT_FAILED;
    int code = ZE_SUCCESS;
    bool ask = false;
    {
        std::lock_guard<std::mutex> lock(m_gyroMutex);
        const Clock::time_point now = Clock::now();
        if (!m_askedGyro.empty() &&
            now - m_askedGyro.front().sent > std::chrono::milliseconds(REPLY_TIMEOUT_MS)) {
            code = ZE_REMOTE_CONNECT_FAILED;
        } else {
            GyroAnswer& answer = m_gyro[userId];
            code = answer.code;
            if (code == ZE_SUCCESS) {
                *dx = answer.dx;
                *dy = answer.dy;
                answer.dx = answer.dy = 0;
            }
            if (!answer.asked) {
                answer.asked = true;
                m_askedGyro.push_back({userId, now});
                ask = true;
            }
        }
    }
    if (code == ZE_REMOTE_CONNECT_FAILED) {
        loseConnection("no gyroscope answer from the remote engine within " +
                           std::to_string(REPLY_TIMEOUT_MS) + " ms",
                       false, true);
        return code;
    }
    if (ask) {
        RequestEvent request;
        request.makeGyroDelta(userId);
        m_client->send(&request);
    }
    return code;
}

int ZuvEngineProxy::gyroReZero(unsigned int userId) {
    if (!isConnected())
        return ZE_REMOTE_CONNECT_FAILED;
    auto request = std::make_unique<RequestEvent>();
    request->makeGyroReZero(userId);
    const ReplyEvent reply = roundTrip(std::move(request));
    return reply.getRequestType() == GYRO_REZERO ? reply.getCode() : ZE_REMOTE_CONNECT_FAILED;
}

bool ZuvEngineProxy::takeGyroReply(const ReplyEvent& reply) {
    if (reply.getRequestType() != GYRO_DELTA)
        return false;
    std::lock_guard<std::mutex> lock(m_gyroMutex);
    if (m_askedGyro.empty())
        return false;
    // Replies come in the order their requests went out.
    const unsigned int user = m_askedGyro.front().user;
    m_askedGyro.pop_front();
    GyroAnswer& answer = m_gyro[user];
    answer.asked = false;
    answer.code = reply.getCode();
    if (answer.code == ZE_SUCCESS) {
        int x = 0, y = 0;
        reply.getValuePair(x, y);
        answer.dx = saturatingAdd(answer.dx, x);
        answer.dy = saturatingAdd(answer.dy, y);
    }
    return true;
}

void ZuvEngineProxy::forgetGyro() {
    std::lock_guard<std::mutex> lock(m_gyroMutex);
    m_gyro.clear();
    m_askedGyro.clear();
}

void ZuvEngineProxy::onEventReceived(ZuvEvent* event) {
    std::unique_ptr<ZuvEvent> owned(event);
    // Nothing of a connection given up is kept.
    if (!owned || m_connectionLost)
        return;
    if (owned->kind() == ENGINE_EVENT) {
        queueEngineEvent(std::unique_ptr<ZuvEngineEvent>(static_cast<ZuvEngineEvent*>(owned.release())));
        return;
    }
    if (owned->kind() != REPLY_EVENT)
        return;
    const auto& reply = static_cast<const ReplyEvent&>(*owned);
    if (takeGyroReply(reply))
        return;
    const int type = reply.getRequestType();
    std::int64_t awaited = m_awaitedType;
    if (awaited != NO_REQUEST && (type == awaited || type == -1) &&
        m_awaitedType.compare_exchange_strong(awaited, NO_REQUEST)) {
        // Called by name, not through the virtual table: the client's thread
        // may still run here while the proxy's destructor ends it.
        ZuvEngine::pushReply(static_cast<ReplyEvent*>(owned.release()));
        return;
    }
    if (logThreshold > LOG_WARNING)
        return;
    if (awaited == NO_REQUEST)
        logMessage(LOG_WARNING,
                   "ZuvEngineProxy::onEventReceived : dropped a reply to request type %d that nothing awaits",
                   type);
    else
        logMessage(LOG_WARNING,
                   "ZuvEngineProxy::onEventReceived : dropped a reply to request type %d while "
                   "awaiting type %d",
                   type, static_cast<int>(awaited));
}

void ZuvEngineProxy::queueEngineEvent(std::unique_ptr<ZuvEngineEvent> event) {
    std::size_t queued = 0;
    if (event->getType() == ZE_STATE_UPDATED) {
        // The newest state of a user is all the pump needs of it.
        const UserEvents sameUser(event->getUserId());
        queued = outputQueue().pushSuperseding(event.release(), sameUser, StateEvents());
    } else {
        outputQueue().push(event.release());
        queued = outputQueue().size();
    }
    if (queued > MAX_QUEUED_EVENTS)
        loseConnection("the remote engine sent more events than the panel can take (" +
                           std::to_string(MAX_QUEUED_EVENTS) + " waiting)",
                       true, true);
}

void ZuvEngineProxy::onConnectionError(const std::string& text) {
    loseConnection(text, true, false);
}

void ZuvEngineProxy::loseConnection(const std::string& text, bool releaseCaller, bool urgent) {
    // Both made first: a caller must not be left waiting because one of
    // them could not be made after the connection was marked lost.
    auto failed = std::make_unique<ReplyEvent>(-1, ZE_NO_REPLY);
    auto error = std::make_unique<ZuvEngineEvent>();
    error->setError(text);
    if (m_connectionLost.exchange(true))
        return;
    if (logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING, "ZuvEngineProxy : the connection to the remote engine is lost: %s",
                   text.c_str());
    if (releaseCaller)
        ZuvEngine::pushReply(failed.release()); // by name, as in onEventReceived
    outputQueue().push(error.release(), urgent);
}

void ZuvEngineProxy::dropReplies() {
    ReplyEvent left(-1, ZE_NO_REPLY);
    while (waitReply(left, 0)) {
    }
}

} // namespace Zuvion
