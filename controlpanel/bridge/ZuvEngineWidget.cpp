#include "controlpanel/bridge/ZuvEngineWidget.h"

#include <QDebug>
#include <QTimer>

namespace Zuvion {

ZuvEngineWidget::ZuvEngineWidget(EngineApi& api, AppPaths& paths, QObject* parent)
    : QObject(parent), m_api(api), currentState(ZS_Create()), lastFaciorState(ZS_Create()),
      lastMoodraState(ZS_Create()), lastMentrixState(ZS_Create()), lastEngineState(ZS_Create()) {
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
}

ZuvEngineWidget::~ZuvEngineWidget() {
    disconnectEngine();
    m_api.eventFree(engineEvent);
}

void ZuvEngineWidget::enableDiagnostics(bool enabled) {
    m_api.enableDiagnostics(DIAGNOSTICS_FILE, enabled ? 1 : 0, 0);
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
    const int code = remote ? m_api.engineRemoteConnect(hostAddress.toLatin1().constData(),
                                                        static_cast<unsigned int>(port))
                            : m_api.engineConnect();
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

void ZuvEngineWidget::disconnectEngine() {
    if (!connected)
        return;
    if (!zuvComposerMode)
        saveAllUserProfiles();
    m_api.engineDisconnect();
    connected = false;
    baseProfile.clear();
    profileStore.clear();
    userProfileNames.clear();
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
    if (m_api.engineGetNextEvent(engineEvent) != ZE_SUCCESS)
        return;
    // A slot below may run a nested event loop that re-enters this pump and
    // refills the handle: read all of it first.
    const TickEvent tick = readEvent(engineEvent);
    ZuvState state;
    ZS_Init(&state);
    if (tick.type == ZE_STATE_UPDATED)
        m_api.eventGetZuvState(engineEvent, &state);
    if (!preHandle(tick))
        return;
    if (!tick.userRead)
        qDebug("WARNING : Failed to return a valid user ID for the current event");
    handle(tick, state);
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
        noWirelessSignal[event.user] = true;
        emit headsetConnected(event.user);
        break;
    case ZE_USER_REMOVED:
        // The bytes reach the store before the window's handler writes them;
        // the name is forgotten only after that.
        onProfileAcquired(event.user, event.profile);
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
    return preHandle(readEvent(event));
}

bool ZuvEngineWidget::preHandle(const TickEvent& event) {
    const bool mentrix = event.type == ZE_MENTRIX_EVENT;
    if (!mentrix && event.type != ZE_FACIOR_EVENT)
        return true;
    QVector<int>& pending = mentrix ? mentrixPending[event.user] : faciorPending[event.user];
    if (!pending.isEmpty()) {
        // Started from the GUI: the GUI handles it and the client never hears of it.
        if (pending.first() == GUI_MARKER)
            pending.removeFirst();
        return true;
    }
    // Started by a remote client: tell the GUI only that a training runs or ended.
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

} // namespace Zuvion
