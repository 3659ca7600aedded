#include "composer/server/ZuvComposerServer.h"

#include "composer/zml/StateSetters.h"
#include "foundation/FreedMemory.h"
#include "foundation/Log.h"
#include "model/EngineErrorCodes.h"
#include "model/ZuvEngineEvent.h"

#include <QThread>

#include <exception>

namespace Zuvion::Composer {

ZuvComposerServer::ZuvComposerServer(ZuvComposerMediator* mediator, QObject* parent, const QString& address,
                                     unsigned short port)
    : ZuvComposerColleague(mediator, parent) {
    try {
        m_eventServer = std::make_unique<RemoteZuvEventServer>(port, address.toStdString());
    } catch (const std::exception& e) {
        m_listenError = QString::fromLocal8Bit(e.what());
        logMessage(LOG_ERROR, "ZuvComposerServer: cannot listen on %s port %u: %s", qPrintable(address),
                   static_cast<unsigned>(port), e.what());
    }
    if (auto m = mediator)
        connect(this, &ZuvComposerServer::newClientConnection, m,
                &ZuvComposerMediator::onNewClientConnection);
    // Queued through a connection of the object's own, which the server
    // thread's emissions share.
    connect(this, &ZuvComposerServer::requestsWaiting, this, &ZuvComposerServer::serveWaitingRequest,
            Qt::QueuedConnection);
    if (m_eventServer) {
        // What earlier clients left waiting goes when a client comes or goes.
        // A client is greeted in order with its requests.
        m_eventServer->setClientAcceptedCallback([this] {
            bool wake = false;
            m_waiting.pushGreeting(m_eventServer->currentClient(), wake);
            if (wake)
                emit requestsWaiting();
        });
        m_eventServer->setEventReceivedCallback([this](ZuvEvent* event) { onRequestReceived(event); });
        m_eventServer->setErrorCallback([this](const std::string& message) {
            m_waiting.keepOnly(m_eventServer->currentClient());
            onServerError(message);
        });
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
    if (!m_eventServer || !event)
        return;
    // The thread is asked first: m_answering belongs to the GUI thread.
    // Outside an answer, only a greeted client hears: one taken by the
    // server but not yet greeted would hear this ahead of its greeting.
    if (QThread::currentThread() == thread() && m_answering != RemoteZuvEventServer::NO_CLIENT)
        m_eventServer->sendTo(m_answering, event);
    else
        m_eventServer->sendTo(m_greeted.load(), event);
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

void ZuvComposerServer::serveWaitingRequest() {
    WaitingRequests::Item item;
    while (m_eventServer && m_waiting.take(item)) {
        if (item.client != m_eventServer->currentClient())
            continue;
        if (item.greeting) {
            notifyNewClientConnection(item.client);
        } else if (item.isRefusal()) {
            const ReplyEvent refused(item.requestType, ZE_FAILURE);
            m_eventServer->sendTo(item.client, &refused);
        } else if (auto m = mediator()) {
            m_answering = item.client;
            m->handle(item.request.release());
            m_answering = RemoteZuvEventServer::NO_CLIENT;
            // A whole profile came with it, and its copies are gone now.
            if (item.requestType == SET_USER_PROFILE)
                returnFreedMemory();
        }
        break;
    }
    if (!m_waiting.empty())
        emit requestsWaiting();
}

void ZuvComposerServer::notifyNewClientConnection(RemoteZuvEventServer::ClientId client) {
    // A client that left before its greeting is not greeted; the greeting
    // goes to the client it is for.
    if (!m_eventServer || client != m_eventServer->currentClient())
        return;
    m_greeted = client;
    m_answering = client;
    emit newClientConnection();
    m_answering = RemoteZuvEventServer::NO_CLIENT;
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
    const RemoteZuvEventServer::ClientId client = m_eventServer->currentClient();
    bool wake = false;
    if (m_waiting.push(client, std::move(request), wake) == WaitingRequests::Admission::Overrun)
        m_eventServer->dropClient(client);
    if (wake)
        emit requestsWaiting();
}

// The simulated headset never moves: the reply the mediator would build,
// without a log line, made here so the GUI thread is never waited for.
void ZuvComposerServer::answerGyroDelta(const RequestEvent& request) {
    std::unique_ptr<ReplyEvent> reply(request.makeReply(0));
    reply->setValuePair(0, 0);
    m_eventServer->send(reply.get());
}

// Accept, read and write failures: the server itself drops the connection
// and listens again; nothing is for the front to do.
void ZuvComposerServer::onServerError(const std::string&) {}

} // namespace Zuvion::Composer
