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
// Threads: GUI thread only. A slot that runs a nested event loop re-enters
// the pump; every tick reads all it needs from the shared event handle before
// it emits anything, and hands listeners a state record of its own.

#include "controlpanel/bridge/EngineApi.h"
#include "engine/state/ZuvState.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class QTimer;

namespace Zuvion {

class ZuvEngineWidget : public QObject {
    Q_OBJECT
public:
    static constexpr int PUMP_INTERVAL_MS = 10;
    // The diagnostic log that enableDiagnostics switches.
    static constexpr const char* DIAGNOSTICS_FILE = "ZDK-Debug-Log.txt";
    // The marker that the GUI's training operations leave on a pending queue.
    static constexpr int GUI_MARKER = -1;

    // The bridge calls the engine through `api`, which must outlive it. The
    // pump starts at once and does nothing until an engine is connected.
    explicit ZuvEngineWidget(EngineApi& api, QObject* parent = nullptr);
    // Disconnects the engine and frees the state records and the event.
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

signals:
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
    bool preHandle(const TickEvent& event);
    void handle(const TickEvent& event, ZuvState& state);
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
};

} // namespace Zuvion

Q_DECLARE_METATYPE(ZuvStateHandle)
Q_DECLARE_METATYPE(ZE_MentrixEvent_t)
Q_DECLARE_METATYPE(ZE_FaciorEvent_t)
