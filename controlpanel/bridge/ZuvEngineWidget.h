#pragma once
// The GUI's single door to the engine (a QObject despite its name): connects
// to the local engine or, as a client, to a remote engine such as the
// simulator; takes one engine output event every 10 ms and re-emits it as Qt
// signals; keeps the last state of each suite to tell which parts changed.
//
// Training events of the suites reach the GUI only when the GUI started the
// operation: its wrappers leave markers on a pending queue of the user and
// suite, and each suite event consumes one. An event that finds the queue of
// its user empty was started by a remote client and goes to that client
// alone. Keeping one queue per user stops one user's client-started training
// from eating the marker of another user's GUI training.
//
// Other programs follow the panel over TCP (port 3008, one client at a
// time): every engine event that the pump takes goes to the client, except
// suite events of the GUI's own training, and the client's requests are
// carried out against the engine on the GUI thread. Gyroscope requests never
// reach the engine: they are answered on the server thread from the per-user
// gyroscope records, which the pump's gyroscope poll keeps current.
//
// Threads: GUI thread, except the server's callbacks, which run on the
// server thread and touch only the gyroscope records (under gyroMutex), the
// server's own send and signal emission. A slot that runs a nested event
// loop re-enters the pump; every tick reads all it needs from the shared
// event handle before it emits anything, and hands listeners a state record
// of its own.

#include "controlpanel/bridge/EngineApi.h"
#include "controlpanel/bridge/GyroListener.h"
#include "engine/model/RequestEvent.h"
#include "engine/state/ZuvState.h"

#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace Zuvion {

class RemoteZuvEventServer;

// A client's request on its way from the server thread to the GUI thread:
// whoever takes the inner pointer owns the request, and one never taken is
// freed with the last holder.
using RemoteRequest = std::shared_ptr<std::unique_ptr<RequestEvent>>;

// Where the bridge serves remote clients.
struct RemoteServerEndpoint {
    static constexpr unsigned short DEFAULT_PORT = 3008;
    // The protocol has no login: loopback unless a setting names another.
    std::string address = "127.0.0.1";
    unsigned short port = DEFAULT_PORT; // 0 picks a free port
    // What the settings had to say about the address, for the log.
    std::vector<std::string> warnings;
};

// The settings file of the program: $XDG_CONFIG_HOME/zuvion/controlpanel.conf.
QString controlPanelSettingsPath();
// The endpoint that the settings file names: the address of
// "RemoteServer/address" (127.0.0.1 when there is none or it does not parse;
// a warning for that and for an address that is not a loopback one) on
// port 3008.
RemoteServerEndpoint configuredRemoteServer(const QString& settingsPath = controlPanelSettingsPath());

class ZuvEngineWidget : public QObject {
    Q_OBJECT
public:
    static constexpr int PUMP_INTERVAL_MS = 10;
    // The diagnostic log that enableDiagnostics switches.
    static constexpr const char* DIAGNOSTICS_FILE = "ZDK-Debug-Log.txt";
    // The marker that the GUI's training operations leave on a pending queue.
    static constexpr int GUI_MARKER = -1;
    // Client requests that may wait for the GUI thread at once; more are
    // refused on the server thread, so one client cannot freeze the window.
    static constexpr int MAX_WAITING_REQUESTS = 64;

    // The per-user gyroscope record, shared with the server thread. A user's
    // record lives from its user-added to its user-removed event.
    struct GyroRecord {
        int deltaX = 0; // accumulated since a client last read them
        int deltaY = 0;
        bool reZeroRequested = false;
        bool pollFailed = true; // the last poll failed otherwise than "no data yet"
        bool hasDelta = false;  // the last poll succeeded
    };

    // The bridge calls the engine through `api`, which must outlive it. The
    // pump starts at once and does nothing until an engine is connected.
    // This bridge has no gyroscope mouse and serves no remote clients.
    explicit ZuvEngineWidget(EngineApi& api, QObject* parent = nullptr);
    // The gyroscope poll reports to `gyro` (may be null; must outlive the
    // bridge). With `server`, remote clients are served there; a server that
    // cannot listen leaves the bridge without one (see remoteServerProblem).
    ZuvEngineWidget(EngineApi& api, GyroListener* gyro, const std::optional<RemoteServerEndpoint>& server,
                    QObject* parent = nullptr);
    // Disconnects the engine, stops the server and frees the state records
    // and the event.
    ~ZuvEngineWidget() override;

    EngineApi& engineApi() const { return m_api; }
    bool isConnected() const { return connected; }
    // Set by a remote connect, also a failed one; cleared by a local connect.
    bool isZuvComposerMode() const { return zuvComposerMode; }
    // Set for good by the first user that arrived with a preloaded profile.
    bool hasOfflineData() const { return offlineData; }
    // The text of the last failed bridge operation.
    const QString& lastErrorText() const { return m_lastErrorText; }
    // The state of the last state-updated event.
    const ZuvState* currentZuvState() const { return currentState.get(); }
    // Whether a server listens for remote clients, where, and why not.
    bool hasRemoteServer() const { return remoteServer != nullptr; }
    unsigned short remoteServerPort() const;
    const QString& remoteServerProblem() const { return m_remoteServerProblem; }
    bool isRemoteClientConnected() const { return remoteClientConnected; }
    // A copy of the user's gyroscope record; false for an unknown user.
    bool gyroRecord(int headsetID, GyroRecord& out);

    // Switches the engine's diagnostic log on or off.
    void enableDiagnostics(bool enabled);
    // Copies the state into the current one, notes whether it has wireless
    // signal and emits ZuvStateChanged with the state passed in.
    void dispatchZuvState(int headsetID, ZuvStateHandle state);
    // Whether the user's last state had no wireless signal (true from the
    // user's arrival until a state with signal comes). Unknown users read
    // false and are noted so.
    bool hasNoWirelessSignal(int headsetID);
    // The profile bytes of a profile or user-removed event; empty when the
    // event holds none.
    void profileEventBytes(ZuvEngineEventHandle event, QByteArray& out);

    // The pending queues of the GUI's training operations: `count` markers
    // for the user's next suite events, and how many are left.
    void addPendingMentrixEvents(int headsetID, int count);
    void addPendingFaciorEvents(int headsetID, int count);
    int pendingMentrixEvents(int headsetID) const;
    int pendingFaciorEvents(int headsetID) const;

    // The server's request callback (server thread; takes the event):
    // answers gyroscope requests from the records and queues every other
    // request to requestHandler.
    void filterRemoteRequest(ZuvEvent* event);
    // A set-parameter request of "mentrix-trainingControl" to 3 (reject).
    static bool isMentrixRejectRequest(const RequestEvent* request);

public slots:
    bool connectEngine();
    bool connectEngine(QString hostAddress, int port);
    void disconnectEngine();
    // One pump tick: takes at most one engine event and handles it.
    void getNextEngineEvent();
    // Whether the GUI handles the event: suite events that the GUI did not
    // start are reported through the triggered signals only.
    bool preEngineEventHandling(ZuvEngineEventHandle event);
    bool postEngineEventHandling(ZuvEngineEventHandle event);
    void onMentrixEvent(int headsetID, ZE_MentrixEvent_t mentrixEvent);
    void onFaciorEvent(int headsetID, ZE_FaciorEvent_t faciorEvent);
    void checkFaciorZuvState(int headsetID, ZuvStateHandle state);
    void checkMoodraZuvState(int headsetID, ZuvStateHandle state);
    void checkMentrixZuvState(int headsetID, ZuvStateHandle state);
    void checkEngineZuvState(int headsetID, ZuvStateHandle state);
    // Carries a client's request out against the engine and sends the reply.
    void requestHandler(Zuvion::RemoteRequest request);
    void onClientAccepted();
    void onClientDisconnected();
    void onInternalStateChanged(int headsetID);

signals:
    // Emitted on the server thread, queued to the slots of the same names.
    void clientAccepted();
    void clientDisconnected();
    void newZuvRequest(Zuvion::RemoteRequest request);
    // A client's request was answered; the reply lives during the call.
    void afterReply(ReplyEvent* reply);
    // A setting changed through the bridge; -1 for all users.
    void internalStateChanged(int headsetID);
    void engineConnected();
    void engineDisconnected();
    void zuvComposerConnected();
    void zuvComposerDisconnected();
    void headsetConnected(int headsetID);
    void headsetDisconnected(int headsetID);
    void ZuvStateChanged(int headsetID, ZuvStateHandle state);
    void FaciorZuvStateChanged(int headsetID, ZuvStateHandle state);
    void MoodraZuvStateChanged(int headsetID, ZuvStateHandle state);
    void MentrixZuvStateChanged(int headsetID, ZuvStateHandle state);
    void engineZuvStateChanged(int headsetID, ZuvStateHandle state);
    void internalStateChangedEvent(int headsetID);
    void MentrixEvent(int headsetID, ZE_MentrixEvent_t mentrixEvent);
    void MentrixTrainingStarted(int headsetID);
    void MentrixTrainingSucceeded(int headsetID);
    void MentrixTrainingFailed(int headsetID);
    void MentrixTrainingCompleted(int headsetID);
    void MentrixTrainingDataErased(int headsetID);
    void MentrixTrainingRejected(int headsetID);
    void MentrixTrainingReset(int headsetID);
    void MentrixNeutralSamplingCompleted(int headsetID);
    void MentrixSignatureUpdated(int headsetID);
    void MentrixTrainingTriggered(bool inTraining);
    void FaciorEvent(int headsetID, ZE_FaciorEvent_t faciorEvent);
    void FaciorTrainingStarted(int headsetID);
    void FaciorTrainingSucceeded(int headsetID);
    void FaciorTrainingFailed(int headsetID);
    void FaciorTrainingCompleted(int headsetID);
    void FaciorTrainingDataErased(int headsetID);
    void FaciorTrainingRejected(int headsetID);
    void FaciorTrainingReset(int headsetID);
    void FaciorTrainingTriggered(bool inTraining);

private:
    struct StateDeleter {
        void operator()(ZuvState* state) const { ZS_Free(state); }
    };
    using StateRecord = std::unique_ptr<ZuvState, StateDeleter>;

    // Everything a tick needs of the shared event handle, read at once. The
    // codes are those of the enumerations; others read as no event.
    struct TickEvent {
        int type = ZE_UNKNOWN_EVENT;
        int user = 0;
        bool userRead = false;
        ZE_MentrixEvent_t mentrixCode = ZE_MENTRIX_NO_EVENT;
        ZE_FaciorEvent_t faciorCode = ZE_FACIOR_NO_EVENT;
    };
    TickEvent readEvent(ZuvEngineEventHandle event);
    // Sends the event to the client unless the GUI started it.
    bool preHandle(const TickEvent& event, ZuvEngineEventHandle handle);
    void handle(const TickEvent& event, ZuvState& state);
    // Each user's delta for the gyroscope mouse and the remote clients.
    void pollGyroscopes();
    void addGyroRecord(int headsetID);
    void removeGyroRecord(int headsetID);
    void startRemoteServer(const RemoteServerEndpoint& endpoint);
    void noteServerProblem(int level, const QString& text);
    void sendToClient(const ZuvEvent& event);
    void answerGyroRequest(const RequestEvent& request);
    // Starts either connection; `remote` picks the engine call and the texts.
    bool connectTo(bool remote, const QString& hostAddress, int port);
    // Copies the state into `kept` and answers true when `equal` found them
    // different (a null state never counts).
    static bool changed(ZuvStateHandle state, ZuvState* kept, int (*equal)(const ZuvState*, const ZuvState*));

    EngineApi& m_api;
    bool connected = false;
    bool zuvComposerMode = false;
    bool offlineData = false;
    StateRecord currentState;
    StateRecord lastFaciorState;
    StateRecord lastMoodraState;
    StateRecord lastMentrixState;
    StateRecord lastEngineState;
    QTimer* eventTimer = nullptr;
    ZuvEngineEventHandle engineEvent = nullptr;
    QString m_lastErrorText;
    // Per user: the markers of GUI-started suite operations.
    QMap<int, QVector<int>> mentrixPending;
    QMap<int, QVector<int>> faciorPending;
    QMap<int, bool> noWirelessSignal;
    bool remoteClientConnected = false;
    GyroListener* gyroWidget = nullptr;
    QMutex gyroMutex;
    QMap<int, GyroRecord> gyroRecords; // guarded by gyroMutex
    std::unique_ptr<RemoteZuvEventServer> remoteServer;
    QString m_remoteServerProblem;
    // The server's problems and the settings' warnings, logged again when
    // the diagnostic log is switched on: they come before it.
    std::vector<std::pair<int, QString>> m_serverNotes;
    // Forwarded requests not yet taken by requestHandler.
    std::atomic<int> m_waitingRequests{0};
};

} // namespace Zuvion

Q_DECLARE_METATYPE(Zuvion::RemoteRequest)

Q_DECLARE_METATYPE(ZuvStateHandle)
Q_DECLARE_METATYPE(ZE_MentrixEvent_t)
Q_DECLARE_METATYPE(ZE_FaciorEvent_t)
