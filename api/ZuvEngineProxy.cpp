#include "api/ZuvEngineProxy.h"

#include "model/EngineErrorCodes.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "foundation/Log.h"

#include <utility>

namespace Zuvion {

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

int ZuvEngineProxy::gyroDelta(unsigned int userId, int* dx, int* dy) {
    if (!dx || !dy)
        return ZE_INVALID_ARGUMENT;
    if (!isConnected())
        return ZE_REMOTE_CONNECT_FAILED;
    auto request = std::make_unique<RequestEvent>();
    request->makeGyroDelta(userId);
    const ReplyEvent reply = roundTrip(std::move(request));
    if (reply.getRequestType() != GYRO_DELTA)
        return ZE_REMOTE_CONNECT_FAILED;
    if (reply.getCode() != ZE_SUCCESS)
        return reply.getCode();
    reply.getValuePair(*dx, *dy);
    return ZE_SUCCESS;
}

int ZuvEngineProxy::gyroReZero(unsigned int userId) {
    if (!isConnected())
        return ZE_REMOTE_CONNECT_FAILED;
    auto request = std::make_unique<RequestEvent>();
    request->makeGyroReZero(userId);
    const ReplyEvent reply = roundTrip(std::move(request));
    return reply.getRequestType() == GYRO_REZERO ? reply.getCode() : ZE_REMOTE_CONNECT_FAILED;
}

void ZuvEngineProxy::onEventReceived(ZuvEvent* event) {
    std::unique_ptr<ZuvEvent> owned(event);
    if (!owned)
        return;
    if (owned->kind() == ENGINE_EVENT) {
        pushOutputEvent(static_cast<ZuvEngineEvent*>(owned.release()));
        return;
    }
    if (owned->kind() != REPLY_EVENT)
        return;
    const int type = static_cast<const ReplyEvent&>(*owned).getRequestType();
    int awaited = m_awaitedType;
    if (awaited != NO_REQUEST && (type == awaited || type == -1) &&
        m_awaitedType.compare_exchange_strong(awaited, NO_REQUEST)) {
        pushReply(static_cast<ReplyEvent*>(owned.release()));
        return;
    }
    if (logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING,
                   "ZuvEngineProxy::onEventReceived : dropped a reply to request type %d while "
                   "awaiting type %d",
                   type, awaited);
}

void ZuvEngineProxy::onConnectionError(const std::string& text) {
    // Both made first: a caller must not be left waiting because one of
    // them could not be made after the connection was marked lost.
    auto failed = std::make_unique<ReplyEvent>(-1, ZE_NO_REPLY);
    auto error = std::make_unique<ZuvEngineEvent>();
    error->setError(text);
    if (m_connectionLost.exchange(true))
        return;
    pushReply(failed.release());
    pushOutputEvent(error.release());
}

void ZuvEngineProxy::dropReplies() {
    ReplyEvent left(-1, ZE_NO_REPLY);
    while (waitReply(left, 0)) {
    }
}

} // namespace Zuvion
