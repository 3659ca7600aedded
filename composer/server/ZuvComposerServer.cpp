#include "composer/server/ZuvComposerServer.h"

#include "composer/zml/StateSetters.h"
#include "model/ZuvEngineEvent.h"
#include "foundation/Log.h"

#include <exception>

namespace Zuvion::Composer {

ZuvComposerServer::ZuvComposerServer(ZuvComposerMediator* mediator, QObject* parent, const QString& address,
                                     unsigned short port)
    : ZuvComposerColleague(mediator, parent) {
    qRegisterMetaType<QueuedRequest>();
    try {
        m_eventServer = std::make_unique<RemoteZuvEventServer>(port, address.toStdString());
    } catch (const std::exception& e) {
        m_listenError = QString::fromLocal8Bit(e.what());
        logMessage(LOG_ERROR, "ZuvComposerServer: cannot listen on %s port %u: %s", qPrintable(address),
                   static_cast<unsigned>(port), e.what());
    }
    // Emitted on the network thread; the front lives on the GUI thread, so
    // the automatic connections queue both in arrival order.
    connect(this, &ZuvComposerServer::newZuvRequest, this, &ZuvComposerServer::deliverRequest);
    if (auto m = mediator)
        connect(this, &ZuvComposerServer::newClientConnection, m,
                &ZuvComposerMediator::onNewClientConnection);
    if (m_eventServer) {
        m_eventServer->setClientAcceptedCallback([this] { notifyNewClientConnection(); });
        m_eventServer->setEventReceivedCallback([this](ZuvEvent* event) { onRequestReceived(event); });
        m_eventServer->setErrorCallback([this](const std::string& message) { onServerError(message); });
        m_eventServer->start();
    }
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &ZuvComposerServer::sendKeepAlive);
    m_keepAliveTimer.setInterval(kKeepAliveInterval);
    m_keepAliveTimer.start();
    m_startTime.start();
}

ZuvComposerServer::~ZuvComposerServer() {
    if (m_eventServer) {
        m_eventServer->disconnectClient();
        m_eventServer.reset();
    }
}

void ZuvComposerServer::sendZuvEvent(ZuvEvent* event) {
    if (m_eventServer && event)
        m_eventServer->send(event);
}

void ZuvComposerServer::sendZuvState(const zuvState_t* state) {
    if (!state)
        return;
    ZuvState copy;
    ZS_Copy(&copy, state);
    ZS_SetTimeFromStart(&copy, static_cast<float>(m_startTime.elapsed()) / 1000.0f);
    setContactQualityChannelCount(&copy, ZS_CONTACT_QUALITY_CHANNELS);
    ZuvEngineEvent event;
    event.setStateUpdated(static_cast<unsigned>(m_stateUser), &copy);
    sendZuvEvent(&event);
}

void ZuvComposerServer::sendKeepAlive() {}

void ZuvComposerServer::deliverRequest(QueuedRequest request) {
    if (!request || !*request)
        return;
    if (auto m = mediator())
        m->handle(request->release());
}

void ZuvComposerServer::notifyNewClientConnection() {
    emit newClientConnection();
}

void ZuvComposerServer::onRequestReceived(ZuvEvent* event) {
    std::unique_ptr<ZuvEvent> owned(event);
    // Clients send requests only; anything else is dropped here.
    if (!owned || owned->kind() != REQUEST_EVENT)
        return;
    std::unique_ptr<RequestEvent> request(static_cast<RequestEvent*>(owned.release()));
    if (request->getType() == GYRO_DELTA) {
        answerGyroDelta(*request);
        return;
    }
    emit newZuvRequest(std::make_shared<std::unique_ptr<RequestEvent>>(std::move(request)));
}

// The simulated headset never moves: the reply the mediator would build,
// without a log line, made here so the GUI thread is never waited for.
void ZuvComposerServer::answerGyroDelta(const RequestEvent& request) {
    std::unique_ptr<ReplyEvent> reply(request.makeReply(0));
    reply->setValuePair(0, 0);
    sendZuvEvent(reply.get());
}

// Accept, read and write failures: the server itself drops the connection
// and listens again; nothing is for the front to do.
void ZuvComposerServer::onServerError(const std::string&) {}

} // namespace Zuvion::Composer
