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
// Users and profiles: each user works on a named profile (the engine's
// profile bytes kept as one ".zvu" file per name in the profile folder) or,
// without a name, on a temporary one. The store's memory only stages bytes
// on their way to or from a file; against a remote engine it is the only
// store, for the length of the connection. A user's profile is saved when it
// changes hands, when the user leaves (from the bytes the engine sends with
// the user-removed event) and when the engine disconnects.
//
// Other programs follow the panel over TCP (port 3008, one client at a
// time): every engine event that the pump takes goes to the client, except
// suite events of the GUI's own training, and the client's requests are
// carried out against the engine on the GUI thread. A client is greeted
// with the users on named profiles and told of each of them, with the whole
// profile, when the engine disconnects. Gyroscope requests never reach the
// engine: they are answered on the server thread from the per-user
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
#include "controlpanel/bridge/VitalAlgorithmLists.h"
#include "engine/remote/WaitingRequests.h"
#include "model/ProfileStore.h"
#include "model/RequestEvent.h"
#include "model/state/ZuvState.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace Zuvion {

class AppPaths;
class RemoteZuvEventServer;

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
    // refused in their turn, and a client that floods even the refusals is
    // dropped, so one client can neither freeze the window nor grow it.
    static constexpr int MAX_WAITING_REQUESTS = static_cast<int>(WaitingRequests::MAX_REQUESTS);
    // How long the end of the bridge waits for its client to take what was
    // sent to it.
    static constexpr int FLUSH_LIMIT_MS = 2000;

    // The per-user gyroscope record, shared with the server thread. A user's
    // record lives from its user-added to its user-removed event.
    struct GyroRecord {
        int deltaX = 0; // accumulated since a client last read them
        int deltaY = 0;
        bool reZeroRequested = false;
        bool pollFailed = true; // the last poll failed otherwise than "no data yet"
        bool hasDelta = false;  // the last poll succeeded
    };

    // The name of the profile folder inside the data folder.
    static constexpr const char* PROFILE_FOLDER = "Zuvion";

    // The bridge calls the engine through `api` and finds its profile folder
    // through `paths` (at once); `api` must outlive it. The pump starts at
    // once and does nothing until an engine is connected. This bridge has no
    // gyroscope mouse and serves no remote clients.
    ZuvEngineWidget(EngineApi& api, AppPaths& paths, QObject* parent = nullptr);
    // The gyroscope poll reports to `gyro` (may be null; must outlive the
    // bridge). With `server`, remote clients are served there; a server that
    // cannot listen leaves the bridge without one (see remoteServerProblem).
    ZuvEngineWidget(EngineApi& api, AppPaths& paths, GyroListener* gyro,
                    const std::optional<RemoteServerEndpoint>& server, QObject* parent = nullptr);
    // Disconnects the engine (saying goodbye to the client), stops the server
    // and frees the state records and the event.
    ~ZuvEngineWidget() override;

    EngineApi& engineApi() const { return m_api; }
    bool isConnected() const { return connected; }
    // Set by a remote connect, also a failed one; cleared by a local connect.
    bool isZuvComposerMode() const { return zuvComposerMode; }
    // Set for good by the first user that arrived with a preloaded profile.
    bool hasOfflineData() const { return offlineData; }
    // The text of the last failed bridge operation.
    const QString& lastErrorText() const { return m_lastErrorText; }
    // Whether the pump is handing an engine event to its listeners: what
    // waits for the user (a prompt) is then to come after the pump's tick,
    // since the pump's timer does not fire again while its slot runs.
    bool isDispatching() const { return m_dispatching > 0; }
    // The state of the last state-updated event.
    const ZuvState* currentZuvState() const { return currentState.get(); }
    // Whether a server listens for remote clients, where, and why not.
    bool hasRemoteServer() const { return remoteServer != nullptr; }
    unsigned short remoteServerPort() const;
    const QString& remoteServerProblem() const { return m_remoteServerProblem; }
    // A client is connected and has been greeted (a client that went and
    // another that came meanwhile is not the greeted one).
    bool isRemoteClientConnected() const;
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

    // ---- users and profiles ----
    // Each operation that fails answers false (or the engine's code) and
    // leaves the reason in lastErrorText, unless said otherwise; the engine
    // and the profile files stay as they were before the failing step.

    // A new named profile, a copy of the engine's empty one, under the name
    // with its blanks simplified. No user is mapped to it yet. A name that a
    // saved profile has already (ignoring case) is refused: a new user never
    // overwrites a saved profile.
    bool createUserProfile(QString name);
    // Loads the named profile into the engine for the user and maps the user
    // to it. False without a text while disconnected.
    bool changeUserProfile(int user, QString name);
    // Writes the user's current profile to its named file: from the engine,
    // or with `fromStore` from the bytes staged when the user left. False
    // without a text while disconnected or for a user without a name; in
    // composer mode nothing is written.
    bool saveUserProfile(int user, bool fromStore);
    // saveUserProfile for every named user, in user-id order, going on after
    // a failure, then saveUnsavedProfiles; true when all succeeded.
    bool saveAllUserProfiles();
    // A profile whose file could not be written (a full disk) keeps its
    // bytes here, for the next save: choosing it again takes these bytes,
    // and each later save of all profiles tries to write them. This writes
    // them now to their files in the profile folder, in composer mode too;
    // true when none is left unsaved.
    bool saveUnsavedProfiles();
    // The names of the profiles whose bytes wait to be written.
    QStringList unsavedProfiles() const;
    // Maps the user to a new name and saves. The user's old mapping goes
    // first; a name that another user works on is then refused. A save
    // whose file could not be written leaves the user on the name with its
    // bytes kept unsaved (see saveUnsavedProfiles); any other failure leaves
    // the user without a name.
    bool saveUserProfileAs(int user, QString name);
    // Deletes a named profile (its file, or its entry in composer mode); the
    // user that works on it loses the name.
    bool removeUserProfile(QString name);
    // Appends the names that can be chosen, sorted: the profile files of the
    // folder, or the store's names in composer mode. True when the folder
    // held at least one (in composer mode, the store's answer).
    bool savedProfileNames(QStringList& out);
    bool isProfileInUse(QString name);
    bool userOfProfile(QString name, int& user);
    // The user's profile name; an empty text and false when it has none.
    bool profileOfUser(int user, QString& name);
    // Installs the engine's empty profile for the user; the engine's code.
    int applyBaseProfile(int user);
    // Installs the profile file that the user chose, or writes the user's
    // current profile to a chosen file. Not in composer mode.
    bool loadProfileFromFile(int user, QString path);
    bool saveProfileToFile(int user, QString path);

    // The folder of the profile files (empty when none could be found).
    QString profileDirectory() const;
    // The store itself, for tests that make its writes fail like a full disk.
    IndividualProfileManager& profileStorage() { return profileStore; }

    // The pending queues of the GUI's training operations: `count` markers
    // for the user's next suite events, and how many are left. A user's
    // markers go when its headset leaves, all of them when the engine goes.
    void addPendingMentrixEvents(int headsetID, int count);
    void addPendingFaciorEvents(int headsetID, int count);
    int pendingMentrixEvents(int headsetID) const;
    int pendingFaciorEvents(int headsetID) const;

    // Suite settings, training and optimization. Each wrapper makes one
    // engine call for the user and answers whether the engine said 0; an
    // output is written only then. A change that succeeded is announced
    // with internalStateChanged (after any training markers it leaves), a
    // failure only through the answer.
    bool faciorSetThreshold(int headsetID, int expression, int thresholdKind, int value);
    bool faciorGetThreshold(int headsetID, int expression, int thresholdKind, int* value);
    bool faciorSetTrainingAction(int headsetID, int expression);
    // Leaves 2 Facior markers for control 1 (start), 1 for 2 to 5.
    bool faciorSetTrainingControl(int headsetID, int control);
    bool faciorSetSignatureType(int headsetID, int type);
    bool faciorGetTrainedSignatureAvailable(int headsetID, int* available);
    bool faciorGetSignatureType(int headsetID, int* type);
    bool faciorGetTrainedSignatureActions(int headsetID, int* mask);
    bool faciorGetTrainingTime(int headsetID, int* milliseconds);
    bool mentrixStartSamplingNeutral(int headsetID);
    // Leaves 1 Mentrix marker.
    bool mentrixStopSamplingNeutral(int headsetID);
    bool mentrixSetTrainingAction(int headsetID, int action);
    // Leaves 2 Mentrix markers for control 1 (start), 1 for 2 to 5.
    bool mentrixSetTrainingControl(int headsetID, int control);
    // The engine's code itself (0 on success, then 1 Mentrix marker).
    int mentrixSetActiveActions(int headsetID, int mask);
    bool mentrixSetActivationLevel(int headsetID, int level);
    bool mentrixSetActionSensitivity(int headsetID, int action1, int action2, int action3, int action4);
    bool mentrixGetActiveActions(int headsetID, int* mask);
    bool mentrixGetActivationLevel(int headsetID, int* level);
    bool mentrixGetActionSensitivity(int headsetID, int* action1, int* action2, int* action3, int* action4);
    bool mentrixGetTrainedSignatureActions(int headsetID, int* mask);
    bool mentrixGetTrainingTime(int headsetID, unsigned int* milliseconds);
    bool mentrixSetSignatureCaching(int headsetID, bool enabled);
    bool mentrixGetSignatureCaching(int headsetID, bool* enabled);
    bool mentrixSetSignatureSize(int headsetID, int count);
    bool mentrixGetSignatureSize(int headsetID, int* count);
    bool mentrixGetOverallSkillRating(int headsetID, float* rating);
    bool mentrixGetActionSkillRating(int headsetID, int action, float* rating);
    // A failure also sets lastErrorText.
    bool resetDetection(int headsetID, int suite, unsigned int detectionBits);
    // Optimization on for every user with the lists' bits as vital masks;
    // announced for user -1.
    bool enableOptimization(const VitalAlgorithmLists& lists);
    bool disableOptimization();
    bool isOptimizationEnabled(bool& enabled);
    // Every candidate bit whose bit is set in the engine's vital mask of its
    // suite replaces `lists`; on failure `lists` stays as it was.
    bool getVitalAlgorithms(VitalAlgorithmLists& lists);
    // Parameter access by group and key text (a write passes the value, a
    // read an empty text to fill): the engine offers none, so it answers
    // false, leaves `value` and reaches nothing. Virtual so that tests can
    // play a bridge whose access answers.
    virtual bool accessAlgorithmParameter(const QString& group, const QString& key, QString& value);
    // Whether that access can reach anything: not with this engine. Views of
    // the parameters say so rather than show failed reads as values.
    virtual bool hasAlgorithmParameterAccess() const { return false; }
    // The server's request callback (server thread; takes the event):
    // answers gyroscope requests from the records and queues every other
    // request, with the client it came from, for the GUI thread.
    void filterRemoteRequest(ZuvEvent* event);
    // Requests and refusals that wait for the GUI thread.
    const WaitingRequests& waitingRequests() const { return m_waiting; }
    // A set-parameter request of "mentrix-trainingControl" to 3 (reject).
    static bool isMentrixRejectRequest(const RequestEvent* request);

public slots:
    bool connectEngine();
    // `hostAddress` must be an address: a host name is refused without a
    // try, since its lookup could hold the GUI thread (see HostLookup).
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
    // Stages the profile bytes of a user who left under the user's name.
    void onProfileAcquired(int headsetID, QByteArray profileBytes);
    // Answers the oldest waiting request (or refusal) of the current client,
    // dropping those of clients that left; wakes itself again while more
    // wait, so that the window runs between two requests. A Mentrix reject
    // raises MentrixTrainingTriggered first.
    void serveWaitingRequest();
    // Greets a new client with a user-added event per user on a named profile;
    // served in order with the client's requests, ahead of them.
    void onClientAccepted();
    void onClientDisconnected();
    // Saves every profile and sends the client a user-removed event with the
    // stored profile of each user on a named profile.
    void onBeforeClientDisconnect();
    void onInternalStateChanged(int headsetID);

signals:
    // Emitted on the server thread. A disconnect is queued to
    // onClientDisconnected; the greeting of a new client waits in line with
    // its requests (see serveWaitingRequest).
    void clientAccepted();
    void clientDisconnected();
    // Requests wait for the GUI thread: emitted on either thread, queued to
    // serveWaitingRequest.
    void requestsWaiting();
    // A client's request was answered; the reply lives during the call.
    void afterReply(ReplyEvent* reply);
    void engineConnected();
    void engineDisconnected();
    void zuvComposerConnected();
    void zuvComposerDisconnected();
    void headsetConnected(int headsetID);
    void headsetDisconnected(int headsetID);
    void profileAcquired(int headsetID, QByteArray profileBytes);
    // A user's profile was stored (staged in composer mode or when the user
    // left, else written).
    void profileSaved(int headsetID, QString profile);
    // A setting of the user changed through the bridge; -1 for all users.
    void internalStateChanged(int headsetID);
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
        // The profile of a user-removed event.
        QByteArray profile;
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
    // An engine event of the pump, for a client that has been greeted.
    void forwardToClient(ZuvEngineEventHandle event);
    void answerGyroRequest(const RequestEvent& request);
    // Carries a client's request out against the engine and sends the reply
    // to that client.
    void requestHandler(RemoteZuvEventServer::ClientId client, std::unique_ptr<RequestEvent> request);
    // Starts either connection; `remote` picks the engine call and the texts.
    bool connectTo(bool remote, const QString& hostAddress, int port);
    // The engine API's remote connect, for an address only.
    int remoteConnect(const QString& hostAddress, int port);
    // Copies the state into `kept` and answers true when `equal` found them
    // different (a null state never counts).
    static bool changed(ZuvStateHandle state, ZuvState* kept, int (*equal)(const ZuvState*, const ZuvState*));
    // After a suite change: on success, the markers and the announcement.
    bool changeDone(int code, int headsetID, int mentrixMarks = 0, int faciorMarks = 0);
    // The profile folder: the shared data folder, else the program's own,
    // else the working directory, with the profile folder made inside.
    static std::string locateProfileDirectory(AppPaths& paths);
    // Fails a profile operation with the text.
    bool fail(const QString& text);
    // Fails with the text of a profile file that could not be written, the
    // store's reason and what the user can do about it put in.
    bool failProfileWrite(const QString& text);
    // Writes the bytes staged under the name to its file and drops them;
    // bytes that could not be written are kept as unsaved.
    bool writeStaged(const QString& name);
    // The bytes staged under the name; false when there are none.
    bool stagedBytes(const std::string& name, QByteArray& out);
    // The bytes stored under the name: its file, or in composer mode the
    // store's memory. False when there are none.
    bool storedProfileBytes(const QString& name, QByteArray& out);
    // A profile event filled with the user's current profile, freed by the
    // caller; null (the reason given) when the engine has none for the user.
    ZuvEngineEventHandle currentProfileEvent(int user, const QString& failureText);
    void freeEvent(ZuvEngineEventHandle event);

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
    IndividualProfileManager profileStore;
    // The bytes of a new, empty profile, taken at connect time.
    QByteArray baseProfile;
    // User id -> name of the profile the user works on.
    QMap<int, QString> userProfileNames;
    // Name -> the bytes of a profile whose file could not be written. Kept
    // apart from the store, whose memory every disconnect empties.
    QMap<QString, QByteArray> m_unsavedProfiles;
    // The client that was greeted; events of the pump go to it alone.
    RemoteZuvEventServer::ClientId m_greetedClient = RemoteZuvEventServer::NO_CLIENT;
    GyroListener* gyroWidget = nullptr;
    QMutex gyroMutex;
    QMap<int, GyroRecord> gyroRecords; // guarded by gyroMutex
    std::unique_ptr<RemoteZuvEventServer> remoteServer;
    QString m_remoteServerProblem;
    // The server's problems and the settings' warnings, logged again when
    // the diagnostic log is switched on: they come before it.
    std::vector<std::pair<int, QString>> m_serverNotes;
    // Client requests on their way to the GUI thread.
    WaitingRequests m_waiting;
    // How deep the pump's dispatch of an event runs (a nested event loop
    // may re-enter it).
    int m_dispatching = 0;
};

} // namespace Zuvion

Q_DECLARE_METATYPE(ZuvStateHandle)
Q_DECLARE_METATYPE(ZE_MentrixEvent_t)
Q_DECLARE_METATYPE(ZE_FaciorEvent_t)
