#pragma once
// Connects the simulator to its TCP clients through a RemoteZuvEventServer
// (the control panel's server, framing and records), so that a client sees
// the simulator as an engine. Requests become calls of the mediator's
// handle(), a new connection a call of its onNewClientConnection(), and every
// event the mediator sends goes out here.
//
// Two threads meet here. The server's network thread runs the callbacks: it
// answers gyro-delta requests itself (they need nothing from the GUI thread)
// and queues every other request, with the client it came from, for the GUI
// thread where the front lives; requests are handled there one at a time in
// arrival order, and one still waiting when the front goes is freed with it.
// The queue is bounded as the control panel's is: requests beyond its bound
// are refused in their turn, and a client that floods even the refusals is
// dropped. A client that leaves takes its waiting requests with it, so the
// next client hears its greeting first, and what the mediator sends while it
// handles a request goes to that request's client or nowhere; what it sends
// otherwise goes only to a client that has been greeted.
// sendZuvEvent() may be called on either thread: the server sends under its
// own lock.
//
// When the address and port cannot be bound the front is not listening:
// listenError() says why and every send is dropped.

#include "composer/mediator/ZuvComposerColleague.h"
#include "engine/remote/RemoteZuvEventServer.h"
#include "engine/remote/WaitingRequests.h"
#include "model/RequestEvent.h"
#include "model/ZuvEvent.h"
#include "model/state/ZuvState.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

namespace Zuvion::Composer {

class ZuvComposerServer : public ZuvComposerColleague {
    Q_OBJECT

public:
    static constexpr unsigned short kDefaultPort = 1726;
    static constexpr int kKeepAliveInterval = 500;

    // Listens at once on the address (the loopback address unless a setting
    // names another) and port; port 0 picks a free one, see port().
    ZuvComposerServer(ZuvComposerMediator* mediator, QObject* parent = nullptr,
                      const QString& address = QString::fromLatin1(RemoteZuvEventServer::DEFAULT_ADDRESS),
                      unsigned short port = kDefaultPort);
    // Closes the client's connection and joins the network thread.
    ~ZuvComposerServer() override;

    bool isListening() const { return m_eventServer != nullptr; }
    // Why the front is not listening; empty while it is.
    QString listenError() const { return m_listenError; }
    // The port listened on; 0 when not listening.
    unsigned short port() const { return m_eventServer ? m_eventServer->port() : 0; }
    // The requests and refusals that wait for the GUI thread.
    const WaitingRequests& waitingRequests() const { return m_waiting; }

signals:
    // A client came: emitted on the GUI thread, in order with its requests;
    // what is sent during the call goes to that client.
    void newClientConnection();
    // Requests wait for the GUI thread: emitted on either thread, queued to
    // serveWaitingRequest.
    void requestsWaiting();

public slots:
    // Sends the event to the connected client, if any; the caller keeps it.
    void sendZuvEvent(Zuvion::ZuvEvent* event);
    // Sends a copy of the state, stamped with the time since start and 18
    // contact-quality channels, as a state-updated event for user 0.
    void sendZuvState(const zuvState_t* state);

private slots:
    // Runs every 500 ms and sends nothing: clients see traffic only when
    // something changes.
    void sendKeepAlive();
    // Hands the oldest waiting request of the current client to the
    // mediator (or answers its refusal), dropping those of clients that
    // left; wakes itself again while more wait.
    void serveWaitingRequest();

private:
    void notifyNewClientConnection(RemoteZuvEventServer::ClientId client);
    void onRequestReceived(ZuvEvent* event);
    void onServerError(const std::string& message);

    void answerGyroDelta(const RequestEvent& request);
    std::unique_ptr<RemoteZuvEventServer> m_eventServer;
    WaitingRequests m_waiting;
    // GUI thread: the client whose request the mediator is handling.
    RemoteZuvEventServer::ClientId m_answering = RemoteZuvEventServer::NO_CLIENT;
    // The client last greeted (set on the GUI thread, read on either): what
    // is sent outside an answer goes to it, while it is the current client.
    std::atomic<RemoteZuvEventServer::ClientId> m_greeted{RemoteZuvEventServer::NO_CLIENT};
    QString m_listenError;
    QElapsedTimer m_startTime;
    QTimer m_keepAliveTimer;
    int m_stateUser = 0;
};

} // namespace Zuvion::Composer
