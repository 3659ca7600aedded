#include "controlpanel/bridge/ZuvEngineWidget.h"

#include "engine/remote/RemoteZuvEventServer.h"
#include "foundation/FreedMemory.h"
#include "foundation/Log.h"
#include "foundation/RegularFile.h"
#include "foundation/SaturatingCast.h"
#include "model/ZuvEngineEvent.h"
#include "platform/HostNames.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <asio/ip/address.hpp>

#include <chrono>
#include <climits>
#include <cmath>
#include <system_error>
#include <thread>

namespace Zuvion {

namespace {

const char* const SETTINGS_ADDRESS_KEY = "RemoteServer/address";
const char* const MENTRIX_TRAINING_CONTROL = "mentrix-trainingControl";
constexpr int MENTRIX_REJECT = 3;

} // namespace

QString controlPanelSettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zuvion/controlpanel.conf");
}

RemoteServerEndpoint configuredRemoteServer(const QString& settingsPath) {
    RemoteServerEndpoint endpoint;
    // A FIFO or a device there would hold the program before its window
    // exists: only a regular file is read.
    RegularFile file;
    if (QFileInfo::exists(settingsPath) && !file.open(settingsPath.toStdString())) {
        endpoint.warnings.push_back("the settings file " + settingsPath.toStdString() +
                                    " is not read: " + file.error());
        return endpoint;
    }
    file.close();
    const QSettings settings(settingsPath, QSettings::IniFormat);
    if (!settings.contains(QLatin1String(SETTINGS_ADDRESS_KEY)))
        return endpoint;
    const std::string text =
        settings.value(QLatin1String(SETTINGS_ADDRESS_KEY)).toString().trimmed().toStdString();
    std::error_code error;
    const asio::ip::address address = asio::ip::make_address(text, error);
    if (error) {
        endpoint.warnings.push_back("the address \"" + text + "\" of " + SETTINGS_ADDRESS_KEY +
                                    " does not parse; remote clients are served on " + endpoint.address);
        return endpoint;
    }
    endpoint.address = address.to_string();
    if (!address.is_loopback())
        endpoint.warnings.push_back("remote clients are served on " + endpoint.address +
                                    ", which other computers may reach; the protocol has no login");
    return endpoint;
}

ZuvEngineWidget::ZuvEngineWidget(EngineApi& api, AppPaths& paths, QObject* parent)
    : ZuvEngineWidget(api, paths, nullptr, std::nullopt, parent) {}

ZuvEngineWidget::ZuvEngineWidget(EngineApi& api, AppPaths& paths, GyroListener* gyro,
                                 const std::optional<RemoteServerEndpoint>& server, QObject* parent)
    : QObject(parent), m_api(api), currentState(ZS_Create()), lastFaciorState(ZS_Create()),
      lastMoodraState(ZS_Create()), lastMentrixState(ZS_Create()), lastEngineState(ZS_Create()),
      gyroWidget(gyro) {
    qRegisterMetaType<ZuvStateHandle>("ZuvStateHandle");
    qRegisterMetaType<ZE_MentrixEvent_t>("ZE_MentrixEvent_t");
    qRegisterMetaType<ZE_FaciorEvent_t>("ZE_FaciorEvent_t");
    engineEvent = m_api.eventCreate();
    profileStore.setDirectory(locateProfileDirectory(paths));

    eventTimer = new QTimer(this);
    connect(eventTimer, &QTimer::timeout, this, &ZuvEngineWidget::getNextEngineEvent);
    eventTimer->start(PUMP_INTERVAL_MS);

    // The change checks are connected first, so that they run before any
    // slot that the window connects to ZuvStateChanged later.
    connect(this, &ZuvEngineWidget::profileAcquired, this, &ZuvEngineWidget::onProfileAcquired);
    connect(this, &ZuvEngineWidget::MentrixEvent, this, &ZuvEngineWidget::onMentrixEvent);
    connect(this, &ZuvEngineWidget::FaciorEvent, this, &ZuvEngineWidget::onFaciorEvent);
    connect(this, &ZuvEngineWidget::ZuvStateChanged, this, &ZuvEngineWidget::checkFaciorZuvState);
    connect(this, &ZuvEngineWidget::ZuvStateChanged, this, &ZuvEngineWidget::checkMoodraZuvState);
    connect(this, &ZuvEngineWidget::ZuvStateChanged, this, &ZuvEngineWidget::checkMentrixZuvState);
    connect(this, &ZuvEngineWidget::ZuvStateChanged, this, &ZuvEngineWidget::checkEngineZuvState);
    connect(this, &ZuvEngineWidget::clientDisconnected, this, &ZuvEngineWidget::onClientDisconnected,
            Qt::QueuedConnection);
    // Queued through a connection of the object's own, which the server
    // thread's emissions share.
    connect(this, &ZuvEngineWidget::requestsWaiting, this, &ZuvEngineWidget::serveWaitingRequest,
            Qt::QueuedConnection);
    connect(this, &ZuvEngineWidget::internalStateChanged, this, &ZuvEngineWidget::onInternalStateChanged);

    // Last, so that no callback finds the bridge half made.
    if (server)
        startRemoteServer(*server);
}

ZuvEngineWidget::~ZuvEngineWidget() {
    disconnectEngine();
    if (remoteServer) {
        // What disconnectEngine sent (the goodbye) goes out before the
        // connection ends; a client that does not read is not waited for long.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(FLUSH_LIMIT_MS);
        while (remoteServer->queuedBytes() > 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        remoteServer->disconnectClient();
        remoteServer.reset();
    }
    m_api.eventFree(engineEvent);
}

void ZuvEngineWidget::startRemoteServer(const RemoteServerEndpoint& endpoint) {
    for (const std::string& warning : endpoint.warnings)
        noteServerProblem(LOG_WARNING, QString::fromStdString(warning));
    try {
        remoteServer = std::make_unique<RemoteZuvEventServer>(endpoint.port, endpoint.address);
    } catch (const std::exception& e) {
        // Most likely another panel serves the port: this one runs without.
        m_remoteServerProblem = tr("Remote clients cannot connect: %1 port %2 is not available (%3)")
                                    .arg(QString::fromStdString(endpoint.address))
                                    .arg(endpoint.port)
                                    .arg(QString::fromLocal8Bit(e.what()));
        noteServerProblem(LOG_ERROR, m_remoteServerProblem);
        return;
    }
    // A client is greeted in order with its requests, and what earlier
    // clients left waiting goes when a client comes or goes.
    remoteServer->setClientAcceptedCallback([this] {
        bool wake = false;
        m_waiting.pushGreeting(remoteServer->currentClient(), wake);
        if (wake)
            emit requestsWaiting();
        emit clientAccepted();
    });
    remoteServer->setEventReceivedCallback([this](ZuvEvent* event) { filterRemoteRequest(event); });
    remoteServer->setErrorCallback([this](const std::string&) {
        m_waiting.keepOnly(remoteServer->currentClient());
        emit clientDisconnected();
    });
    remoteServer->start();
}

void ZuvEngineWidget::noteServerProblem(int level, const QString& text) {
    m_serverNotes.emplace_back(level, text);
    logMessage(level, "ZuvEngineWidget::ZuvEngineWidget : %s", qPrintable(text));
    qWarning("%s", qPrintable(text));
}

unsigned short ZuvEngineWidget::remoteServerPort() const {
    return remoteServer ? remoteServer->port() : 0;
}

bool ZuvEngineWidget::gyroRecord(int headsetID, GyroRecord& out) {
    QMutexLocker locker(&gyroMutex);
    const auto found = gyroRecords.constFind(headsetID);
    if (found == gyroRecords.constEnd())
        return false;
    out = found.value();
    return true;
}

void ZuvEngineWidget::enableDiagnostics(bool enabled) {
    m_api.enableDiagnostics(DIAGNOSTICS_FILE, enabled ? 1 : 0, 0);
    // Said at construction, before any log was open.
    if (enabled)
        for (const auto& [level, text] : m_serverNotes)
            logMessage(level, "ZuvEngineWidget::ZuvEngineWidget : %s", qPrintable(text));
}

bool ZuvEngineWidget::connectEngine() {
    return connectTo(false, QString(), 0);
}

bool ZuvEngineWidget::connectEngine(QString hostAddress, int port) {
    return connectTo(true, hostAddress, port);
}

bool ZuvEngineWidget::connectTo(bool remote, const QString& hostAddress, int port) {
    if (connected)
        disconnectEngine();
    qDebug(remote ? "Connecting to ZuvComposer..." : "Connecting to Zuvion Engine...");
    zuvComposerMode = remote;
    // A remote engine's names live in memory for the length of its connection.
    if (remote)
        profileStore.clear();
    const int code = remote ? remoteConnect(hostAddress, port) : m_api.engineConnect();
    if (code != ZE_SUCCESS) {
        qDebug(remote ? "Error : ZuvComposer cannot be connected..."
                      : "Error : Zuvion Engine cannot be connected...");
        disconnectEngine();
        return false;
    }
    qDebug(remote ? "ZuvComposer is connected..." : "Zuvion Engine is connected...");
    connected = true;
    ZuvEngineEventHandle empty = m_api.profileEventCreate();
    m_api.getDefaultProfile(empty);
    profileEventBytes(empty, baseProfile);
    freeEvent(empty);
    if (remote)
        emit zuvComposerConnected();
    else
        emit engineConnected();
    return true;
}

int ZuvEngineWidget::remoteConnect(const QString& hostAddress, int port) {
    // The engine API would look a name up here, on the GUI thread, for as
    // long as the name server takes.
    if (!isNumericHostAddress(hostAddress.toStdString())) {
        qDebug("Error : %s is not an address; its name must be looked up first", qPrintable(hostAddress));
        return ZE_REMOTE_CONNECT_FAILED;
    }
    return m_api.engineRemoteConnect(hostAddress.toLatin1().constData(), static_cast<unsigned int>(port));
}

void ZuvEngineWidget::disconnectEngine() {
    if (!connected)
        return;
    if (!zuvComposerMode)
        saveAllUserProfiles();
    onBeforeClientDisconnect();
    m_api.engineDisconnect();
    connected = false;
    baseProfile.clear();
    profileStore.clear();
    userProfileNames.clear();
    // The trainings went with the engine: no event of theirs will come.
    mentrixPending.clear();
    faciorPending.clear();
    if (zuvComposerMode)
        emit zuvComposerDisconnected();
    else
        emit engineDisconnected();
}

ZuvEngineWidget::TickEvent ZuvEngineWidget::readEvent(ZuvEngineEventHandle event) {
    TickEvent tick;
    tick.type = m_api.eventGetType(event);
    int user = 0;
    tick.userRead = m_api.eventGetUserId(event, &user) == ZE_SUCCESS;
    tick.user = tick.userRead ? user : 0;
    // A remote engine may send codes outside the enumerations; they lead to
    // nothing, as an unknown code does.
    const int mentrix = m_api.mentrixEventGetType(event);
    const int facior = m_api.faciorEventGetType(event);
    if (mentrix >= ZE_MENTRIX_NO_EVENT && mentrix <= ZE_MENTRIX_SIGNATURE_UPDATED)
        tick.mentrixCode = static_cast<ZE_MentrixEvent_t>(mentrix);
    if (facior >= ZE_FACIOR_NO_EVENT && facior <= ZE_FACIOR_TRAINING_RESET)
        tick.faciorCode = static_cast<ZE_FaciorEvent_t>(facior);
    if (tick.type == ZE_USER_REMOVED)
        profileEventBytes(event, tick.profile);
    return tick;
}

void ZuvEngineWidget::getNextEngineEvent() {
    if (!connected)
        return;
    if (m_api.engineGetNextEvent(engineEvent) == ZE_SUCCESS) {
        // A slot below may run a nested event loop that re-enters this pump
        // and refills the handle: read all of it first.
        const TickEvent tick = readEvent(engineEvent);
        ZuvState state;
        ZS_Init(&state);
        if (tick.type == ZE_STATE_UPDATED)
            m_api.eventGetZuvState(engineEvent, &state);
        if (!preHandle(tick, engineEvent))
            return;
        if (!tick.userRead)
            qDebug("WARNING : Failed to return a valid user ID for the current event");
        ++m_dispatching;
        handle(tick, state);
        --m_dispatching;
    }
    pollGyroscopes();
}

// The lock is let go before anything is emitted.
void ZuvEngineWidget::addGyroRecord(int headsetID) {
    QMutexLocker locker(&gyroMutex);
    if (!gyroRecords.contains(headsetID))
        gyroRecords.insert(headsetID, GyroRecord());
}

void ZuvEngineWidget::removeGyroRecord(int headsetID) {
    QMutexLocker locker(&gyroMutex);
    gyroRecords.remove(headsetID);
}

void ZuvEngineWidget::pollGyroscopes() {
    // Held for the engine's and the emulator's calls too, as the server
    // thread must not read a record halfway through its poll.
    QMutexLocker locker(&gyroMutex);
    const QList<int> users = gyroRecords.keys();
    for (const int user : users) {
        const auto found = gyroRecords.find(user);
        if (found == gyroRecords.end())
            continue;
        GyroRecord& record = found.value();
        const auto id = static_cast<unsigned int>(user);
        if (record.reZeroRequested) {
            m_api.headsetGyroReZero(id);
            record.deltaX = record.deltaY = 0;
            record.reZeroRequested = false;
        }
        int dx = 0, dy = 0;
        const int result = m_api.headsetGetGyroDelta(id, &dx, &dy);
        // A user's accumulated delta waits for a client that may never read it.
        record.deltaX = saturatingAdd(record.deltaX, dx);
        record.deltaY = saturatingAdd(record.deltaY, dy);
        record.hasDelta = false;
        record.pollFailed = true;
        switch (result) {
        case ZE_SUCCESS:
            record.hasDelta = true;
            record.pollFailed = false;
            if (gyroWidget)
                gyroWidget->onGyroDelta(user, dx, dy);
            break;
        case ZE_NO_GYRO_DATA:
            record.pollFailed = false;
            if (gyroWidget)
                gyroWidget->setStatus(user, GyroListener::STATUS_NOT_CALIBRATED);
            break;
        case ZE_GYRO_NOT_READY:
            if (gyroWidget)
                gyroWidget->setStatus(user, GyroListener::STATUS_NO_DATA);
            break;
        default:
            if (gyroWidget)
                gyroWidget->setStatus(user, GyroListener::STATUS_NO_HEADSET);
            break;
        }
    }
}

void ZuvEngineWidget::handle(const TickEvent& event, ZuvState& state) {
    switch (event.type) {
    case ZE_ERROR_EVENT:
        disconnectEngine();
        break;
    case ZE_PRELOADED_PROFILE:
        offlineData = true;
        break;
    case ZE_USER_ADDED:
        addGyroRecord(event.user);
        noWirelessSignal[event.user] = true;
        emit headsetConnected(event.user);
        break;
    case ZE_USER_REMOVED:
        removeGyroRecord(event.user);
        // The bytes reach the store before the window's handler writes them;
        // the name is forgotten only after that.
        onProfileAcquired(event.user, event.profile);
        // Its trainings went with it: a marker left for them would hand the
        // events of a training that a client starts later to the GUI.
        mentrixPending.remove(event.user);
        faciorPending.remove(event.user);
        emit headsetDisconnected(event.user);
        userProfileNames.remove(event.user);
        noWirelessSignal.remove(event.user);
        break;
    case ZE_STATE_UPDATED:
        dispatchZuvState(event.user, &state);
        break;
    case ZE_MENTRIX_EVENT:
        emit MentrixEvent(event.user, event.mentrixCode);
        break;
    case ZE_FACIOR_EVENT:
        emit FaciorEvent(event.user, event.faciorCode);
        break;
    case ZE_INTERNAL_STATE_CHANGED:
        emit internalStateChangedEvent(event.user);
        break;
    default:
        break;
    }
}

bool ZuvEngineWidget::preEngineEventHandling(ZuvEngineEventHandle event) {
    return preHandle(readEvent(event), event);
}

bool ZuvEngineWidget::preHandle(const TickEvent& event, ZuvEngineEventHandle handle) {
    const bool mentrix = event.type == ZE_MENTRIX_EVENT;
    if (!mentrix && event.type != ZE_FACIOR_EVENT) {
        forwardToClient(handle);
        return true;
    }
    QVector<int>& pending = mentrix ? mentrixPending[event.user] : faciorPending[event.user];
    if (!pending.isEmpty()) {
        // Started from the GUI: the GUI handles it and the client never hears of it.
        if (pending.first() == GUI_MARKER)
            pending.removeFirst();
        return true;
    }
    // Started by a remote client: it hears of it; the GUI learns only that a
    // training runs or ended.
    forwardToClient(handle);
    const int code = mentrix ? static_cast<int>(event.mentrixCode) : static_cast<int>(event.faciorCode);
    const int lastEndCode =
        mentrix ? static_cast<int>(ZE_MENTRIX_SIGNATURE_UPDATED) : static_cast<int>(ZE_FACIOR_TRAINING_RESET);
    if (code == 1 || (code >= 3 && code <= lastEndCode)) {
        const bool inTraining = code == 1;
        if (mentrix)
            emit MentrixTrainingTriggered(inTraining);
        else
            emit FaciorTrainingTriggered(inTraining);
    }
    return false;
}

bool ZuvEngineWidget::postEngineEventHandling(ZuvEngineEventHandle) {
    return true;
}

void ZuvEngineWidget::dispatchZuvState(int headsetID, ZuvStateHandle state) {
    ZS_Copy(currentState.get(), state);
    noWirelessSignal[headsetID] = ZS_GetWirelessSignalStatus(state) == ZE_SIGNAL_NONE;
    emit ZuvStateChanged(headsetID, state);
}

bool ZuvEngineWidget::hasNoWirelessSignal(int headsetID) {
    auto found = noWirelessSignal.find(headsetID);
    if (found == noWirelessSignal.end())
        found = noWirelessSignal.insert(headsetID, false);
    return found.value();
}

void ZuvEngineWidget::profileEventBytes(ZuvEngineEventHandle event, QByteArray& out) {
    out.clear();
    unsigned int size = 0;
    if (m_api.getUserProfileSize(event, &size) != ZE_SUCCESS || size == 0)
        return;
    out.resize(static_cast<int>(size));
    if (m_api.getUserProfileBytes(event, reinterpret_cast<unsigned char*>(out.data()), size) != ZE_SUCCESS)
        out.clear();
}

void ZuvEngineWidget::addPendingMentrixEvents(int headsetID, int count) {
    mentrixPending[headsetID].insert(mentrixPending[headsetID].end(), count, GUI_MARKER);
}

void ZuvEngineWidget::addPendingFaciorEvents(int headsetID, int count) {
    faciorPending[headsetID].insert(faciorPending[headsetID].end(), count, GUI_MARKER);
}

int ZuvEngineWidget::pendingMentrixEvents(int headsetID) const {
    return mentrixPending.value(headsetID).size();
}

int ZuvEngineWidget::pendingFaciorEvents(int headsetID) const {
    return faciorPending.value(headsetID).size();
}

void ZuvEngineWidget::onMentrixEvent(int headsetID, ZE_MentrixEvent_t mentrixEvent) {
    switch (mentrixEvent) {
    case ZE_MENTRIX_TRAINING_STARTED:
        emit MentrixTrainingStarted(headsetID);
        break;
    case ZE_MENTRIX_TRAINING_SUCCEEDED:
        emit MentrixTrainingSucceeded(headsetID);
        break;
    case ZE_MENTRIX_TRAINING_FAILED:
        emit MentrixTrainingFailed(headsetID);
        break;
    case ZE_MENTRIX_TRAINING_COMPLETED:
        emit MentrixTrainingCompleted(headsetID);
        break;
    case ZE_MENTRIX_TRAINING_DATA_ERASED:
        emit MentrixTrainingDataErased(headsetID);
        break;
    case ZE_MENTRIX_TRAINING_REJECTED:
        emit MentrixTrainingRejected(headsetID);
        break;
    case ZE_MENTRIX_TRAINING_RESET:
        emit MentrixTrainingReset(headsetID);
        break;
    case ZE_MENTRIX_NEUTRAL_SAMPLING_COMPLETED:
        emit MentrixNeutralSamplingCompleted(headsetID);
        break;
    case ZE_MENTRIX_SIGNATURE_UPDATED:
        emit MentrixSignatureUpdated(headsetID);
        break;
    default:
        break;
    }
}

void ZuvEngineWidget::onFaciorEvent(int headsetID, ZE_FaciorEvent_t faciorEvent) {
    switch (faciorEvent) {
    case ZE_FACIOR_TRAINING_STARTED:
        emit FaciorTrainingStarted(headsetID);
        break;
    case ZE_FACIOR_TRAINING_SUCCEEDED:
        emit FaciorTrainingSucceeded(headsetID);
        break;
    case ZE_FACIOR_TRAINING_FAILED:
        emit FaciorTrainingFailed(headsetID);
        break;
    case ZE_FACIOR_TRAINING_COMPLETED:
        emit FaciorTrainingCompleted(headsetID);
        break;
    case ZE_FACIOR_TRAINING_DATA_ERASED:
        emit FaciorTrainingDataErased(headsetID);
        break;
    case ZE_FACIOR_TRAINING_REJECTED:
        emit FaciorTrainingRejected(headsetID);
        break;
    case ZE_FACIOR_TRAINING_RESET:
        emit FaciorTrainingReset(headsetID);
        break;
    default:
        break;
    }
}

bool ZuvEngineWidget::changed(ZuvStateHandle state, ZuvState* kept,
                              int (*equal)(const ZuvState*, const ZuvState*)) {
    if (!state || equal(state, kept))
        return false;
    ZS_Copy(kept, state);
    return true;
}

// The kept copies are shared by all users: another user's differing state
// counts as a change too.
void ZuvEngineWidget::checkFaciorZuvState(int headsetID, ZuvStateHandle state) {
    if (changed(state, lastFaciorState.get(), ZS_FaciorEqual))
        emit FaciorZuvStateChanged(headsetID, lastFaciorState.get());
}

void ZuvEngineWidget::checkMoodraZuvState(int headsetID, ZuvStateHandle state) {
    if (changed(state, lastMoodraState.get(), ZS_MoodraEqual))
        emit MoodraZuvStateChanged(headsetID, lastMoodraState.get());
}

void ZuvEngineWidget::checkMentrixZuvState(int headsetID, ZuvStateHandle state) {
    if (changed(state, lastMentrixState.get(), ZS_MentrixEqual))
        emit MentrixZuvStateChanged(headsetID, lastMentrixState.get());
}

void ZuvEngineWidget::checkEngineZuvState(int headsetID, ZuvStateHandle state) {
    if (changed(state, lastEngineState.get(), ZS_ZuvEngineEqual))
        emit engineZuvStateChanged(headsetID, lastEngineState.get());
}

// ---- remote clients ----

void ZuvEngineWidget::sendToClient(const ZuvEvent& event) {
    if (remoteServer)
        remoteServer->send(&event);
}

bool ZuvEngineWidget::isRemoteClientConnected() const {
    return m_greetedClient != RemoteZuvEventServer::NO_CLIENT && remoteServer &&
           remoteServer->currentClient() == m_greetedClient;
}

void ZuvEngineWidget::forwardToClient(ZuvEngineEventHandle event) {
    // The server takes a client before the GUI thread has greeted it; until
    // then the pump's events would reach it ahead of the users they are of.
    if (event && isRemoteClientConnected())
        remoteServer->sendTo(m_greetedClient, event);
}

bool ZuvEngineWidget::isMentrixRejectRequest(const RequestEvent* request) {
    if (!request || request->getType() != SET_PARAMETER)
        return false;
    unsigned int user = 0;
    std::string key;
    float value = 0;
    request->getParameterArgs(user, key, value);
    // Truncated as the engine reads it; a value outside int is no code.
    return key == MENTRIX_TRAINING_CONTROL && std::isfinite(value) && std::trunc(value) == MENTRIX_REJECT;
}

void ZuvEngineWidget::filterRemoteRequest(ZuvEvent* event) {
    std::unique_ptr<ZuvEvent> owned(event);
    if (!owned || owned->kind() != REQUEST_EVENT || !remoteServer)
        return;
    std::unique_ptr<RequestEvent> request(static_cast<RequestEvent*>(owned.release()));
    if (request->getType() == GYRO_DELTA || request->getType() == GYRO_REZERO) {
        answerGyroRequest(*request);
        return;
    }
    const RemoteZuvEventServer::ClientId client = remoteServer->currentClient();
    bool wake = false;
    if (m_waiting.push(client, std::move(request), wake) == WaitingRequests::Admission::Overrun)
        remoteServer->dropClient(client);
    if (wake)
        emit requestsWaiting();
}

void ZuvEngineWidget::answerGyroRequest(const RequestEvent& request) {
    unsigned int id = 0;
    request.getUserId(id);
    const std::unique_ptr<ReplyEvent> reply(request.makeReply(ZE_SUCCESS));
    QMutexLocker locker(&gyroMutex);
    const auto found =
        id <= static_cast<unsigned int>(INT_MAX) ? gyroRecords.find(static_cast<int>(id)) : gyroRecords.end();
    if (found == gyroRecords.end()) {
        reply->setCode(ZE_NO_SUCH_USER);
    } else if (request.getType() == GYRO_REZERO) {
        // The pump re-zeroes on its next tick.
        found->reZeroRequested = true;
        found->deltaX = found->deltaY = 0;
    } else if (found->pollFailed) {
        reply->setCode(ZE_GYRO_NOT_READY);
    } else if (found->hasDelta) {
        reply->setValuePair(found->deltaX, found->deltaY);
        found->deltaX = found->deltaY = 0;
    } else {
        reply->setCode(ZE_NO_GYRO_DATA);
    }
    sendToClient(*reply);
}

void ZuvEngineWidget::serveWaitingRequest() {
    WaitingRequests::Item item;
    // Those of a client that left are dropped on the way.
    while (m_waiting.take(item)) {
        if (!remoteServer || item.client != remoteServer->currentClient())
            continue;
        if (item.greeting) {
            onClientAccepted();
        } else if (item.isRefusal()) {
            const ReplyEvent refused(item.requestType, ZE_FAILURE);
            remoteServer->sendTo(item.client, &refused);
        } else {
            // Said here, on the thread that hands the request on, so that a
            // reject is always announced before the engine hears of it.
            if (isMentrixRejectRequest(item.request.get()))
                emit MentrixTrainingTriggered(false);
            requestHandler(item.client, std::move(item.request));
        }
        break;
    }
    if (!m_waiting.empty())
        emit requestsWaiting();
}

void ZuvEngineWidget::requestHandler(RemoteZuvEventServer::ClientId client,
                                     std::unique_ptr<RequestEvent> request) {
    if (!request || !remoteServer)
        return;
    // Without an engine the request would go unanswered, and a client
    // waiting for it without a time limit would hang: say there is none.
    if (!connected || !m_api.hasEngineInstance()) {
        const std::unique_ptr<ReplyEvent> refused(request->makeReply(ZE_NO_ENGINE));
        remoteServer->sendTo(client, refused.get());
        return;
    }
    // Left as it is (no engine) when the engine went before it answered.
    ReplyEvent reply(request->getType(), ZE_NO_ENGINE);
    m_api.postToMainThread(request.release());
    const bool answered = m_api.waitReply(reply);
    // A whole profile came with it, and its copies are gone now.
    if (reply.getRequestType() == SET_USER_PROFILE)
        returnFreedMemory();
    remoteServer->sendTo(client, &reply);
    if (answered)
        emit afterReply(&reply);
}

void ZuvEngineWidget::onClientAccepted() {
    // Only users on named profiles are announced; the map is ordered by id.
    for (auto user = userProfileNames.constBegin(); user != userProfileNames.constEnd(); ++user) {
        ZuvEngineEvent added;
        added.setUserAdded(static_cast<unsigned int>(user.key()));
        sendToClient(added);
    }
    m_greetedClient = remoteServer ? remoteServer->currentClient() : RemoteZuvEventServer::NO_CLIENT;
}

void ZuvEngineWidget::onBeforeClientDisconnect() {
    saveAllUserProfiles();
    for (auto user = userProfileNames.constBegin(); user != userProfileNames.constEnd(); ++user) {
        QByteArray bytes;
        if (!storedProfileBytes(user.value(), bytes))
            continue;
        ZuvEngineEvent removed;
        removed.setUserRemoved(static_cast<unsigned int>(user.key()), bytes.toStdString());
        sendToClient(removed);
    }
}

void ZuvEngineWidget::onClientDisconnected() {
    // The notice may come after the next client was greeted: that one stays.
    if (!isRemoteClientConnected())
        m_greetedClient = RemoteZuvEventServer::NO_CLIENT;
}

void ZuvEngineWidget::onInternalStateChanged(int headsetID) {
    if (!isRemoteClientConnected())
        return;
    ZuvEngineEvent changed;
    changed.setInternalStateChanged(static_cast<unsigned int>(headsetID));
    remoteServer->sendTo(m_greetedClient, &changed);
}

} // namespace Zuvion
