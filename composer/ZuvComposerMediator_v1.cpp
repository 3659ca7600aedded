// Construction, request answering, user announcements, algorithm events and
// the per-user request log of the mediator. Playback and interactive states
// are in MediatorPlayback.cpp, the panels in MediatorPanel.cpp.

#include "composer/ZuvComposerMediator_v1.h"

#include "composer/mediator/RequestNames.h"
#include "composer/profiles/VirtualProfile.h"
#include "model/EngineErrorCodes.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "model/state/MentrixActionNames.h"
#include "ui_ZuvComposer.h"

#include <QListWidgetItem>

#include <memory>
#include <string>

namespace Zuvion::Composer {

namespace {

// Action codes of the simulator's action family, by list.
const int kEyeActionTypes[] = {ZuvAction::Blink, ZuvAction::WinkLeft, ZuvAction::WinkRight,
                               ZuvAction::LookLeft, ZuvAction::LookRight};
const int kUpperFaceActionTypes[] = {ZuvAction::Eyebrows, ZuvAction::Furrow};
const int kLowerFaceActionTypes[] = {ZuvAction::Smile, ZuvAction::Clench, ZuvAction::SmirkLeft,
                                     ZuvAction::SmirkRight, ZuvAction::Laugh};
const int kMoodraActionTypes[] = {ZuvAction::Excitement, ZuvAction::EngagementBoredom, ZuvAction::Meditation,
                                  ZuvAction::Frustration};

// Requests whose lines go to every user's log.
bool isSharedRequest(int type) {
    return type == USER_COUNT || type == SET_OPTIMIZATION || type == GET_OPTIMIZATION;
}

} // namespace

ZuvComposerMediator_v1::ZuvComposerMediator_v1(int users, QObject* parent)
    : ZuvComposerMediator(parent), m_userCount(users),
      m_profileManager(std::make_unique<BoostProfileManager>()) {
    m_playbackTimer = new QTimer(this);
    m_playbackTimer->setTimerType(Qt::PreciseTimer);
    connect(m_playbackTimer.data(), &QTimer::timeout, this, &ZuvComposerMediator_v1::zmlUpdateZuvState);
    m_realTimeTimer = new QTimer(this);
    m_realTimeTimer->setTimerType(Qt::PreciseTimer);
    connect(m_realTimeTimer.data(), &QTimer::timeout, this, &ZuvComposerMediator_v1::sendRealTimeEvent);
    createActions();
    initLogLists();
    resetConnectedFlags();
}

ZuvComposerMediator_v1::~ZuvComposerMediator_v1() {
    clearAllLogs();
}

void ZuvComposerMediator_v1::setServer(ZuvComposerServer* server) {
    m_server = server;
}

void ZuvComposerMediator_v1::addZmlEngine(VirtualZuvEngine* engine) {
    m_zmlEngines.append(engine);
    connect(engine, &VirtualZuvEngine::mentrixLevelChanged, this,
            &ZuvComposerMediator_v1::onMentrixLevelChanged);
}

void ZuvComposerMediator_v1::addRealTimeEngine(VirtualZuvEngine* engine) {
    m_realTimeEngines.append(engine);
    connect(engine, &VirtualZuvEngine::mentrixLevelChanged, this,
            &ZuvComposerMediator_v1::onMentrixLevelChanged);
}

void ZuvComposerMediator_v1::createActions() {
    for (int type : kEyeActionTypes)
        m_eyeActions.append(ZuvActionFactory::create(type, this));
    for (int type : kUpperFaceActionTypes)
        m_upperFaceActions.append(ZuvActionFactory::create(type, this));
    for (int type : kLowerFaceActionTypes)
        m_lowerFaceActions.append(ZuvActionFactory::create(type, this));
    for (int type = ZuvAction::Neutral; type <= ZuvAction::Disappear; ++type)
        m_mentrixActions.append(ZuvActionFactory::create(type, this));
    for (int type : kMoodraActionTypes)
        m_moodraActions.append(ZuvActionFactory::create(type, this));
    int bit = 1;
    for (const char* name : MENTRIX_ACTION_NAMES) {
        m_mentrixActionNames.insert(bit, QString::fromLatin1(name));
        bit <<= 1;
    }
}

void ZuvComposerMediator_v1::initLogLists() {
    m_userLogs = QVector<QList<QListWidgetItem*>>(m_userCount);
    m_logCounters = QVector<int>(m_userCount, 0);
}

void ZuvComposerMediator_v1::resetConnectedFlags() {
    m_announcedUsers = QVector<bool>(m_userCount, false);
}

void ZuvComposerMediator_v1::clearAllLogs() {
    for (QList<QListWidgetItem*>& log : m_userLogs) {
        qDeleteAll(log);
        log.clear();
    }
}

// ---- Engines ----

VirtualZuvEngine* ZuvComposerMediator_v1::engineAt(const EngineList& list, int user) {
    return user >= 0 && user < list.size() ? list.at(user).data() : nullptr;
}

VirtualZuvEngine* ZuvComposerMediator_v1::currentEngine() const {
    return m_currentEngines ? engineAt(*m_currentEngines, m_currentUser) : nullptr;
}

VirtualAlgorithm* ZuvComposerMediator_v1::currentAlgorithm() const {
    VirtualZuvEngine* engine = currentEngine();
    return engine ? engine->algorithm() : nullptr;
}

int ZuvComposerMediator_v1::findEngineIndex(VirtualZuvEngine* engine) const {
    if (!engine)
        return -1;
    for (int i = 0; i < m_userCount && i < m_realTimeEngines.size(); ++i) {
        if (m_realTimeEngines.at(i) == engine)
            return i;
    }
    for (int i = 0; i < m_zmlEngines.size(); ++i) {
        if (m_zmlEngines.at(i) == engine)
            return i;
    }
    return -1;
}

// ---- Requests ----

void ZuvComposerMediator_v1::handle(RequestEvent* request) {
    std::unique_ptr<RequestEvent> owned(request);
    if (!owned)
        return;
    const int type = owned->getType();
    // Built by the request so that it carries the request's type; every
    // other field keeps its default until the table below fills it.
    std::unique_ptr<ReplyEvent> reply(owned->makeReply(ZE_SUCCESS));
    unsigned int user = 0;
    owned->getUserId(user);
    // A gyro-delta request may come on the network thread: it touches no
    // widget, engine or field.
    if (type == GYRO_DELTA) {
        reply->setValuePair(0, 0);
        send(reply.get());
        return;
    }
    logRequest(*owned);
    switch (type) {
    case GET_USER_PROFILE: {
        std::unique_ptr<HashTableProfile> empty(m_profileManager->newProfile());
        std::string bytes;
        if (empty && m_profileManager->profileToStr(empty.get(), bytes) == 0)
            reply->setText(bytes);
        break;
    }
    case SET_PARAMETER:
    case GET_PARAMETER:
        answerParameterRequest(*owned, *reply);
        break;
    case USER_COUNT:
        reply->setInt(static_cast<unsigned>(m_announcedUsers.count(true)));
        break;
    case SET_OPTIMIZATION:
        m_optimizationParam = owned->getOptimization();
        break;
    case GET_OPTIMIZATION:
        reply->setOptimization(m_optimizationParam);
        break;
    default: // profile set, device commands, hardware information, re-zero, unknown types
        reply->setInt(0);
        break;
    }
    logReply(user, *reply);
    send(reply.get());
}

// Types 3 and 4. A key that names no suite and parameter, or that is longer
// than any profile keeps, is an invalid argument; a user without an engine
// is no such user; a value without a passable whole part is out of range.
// None of these reaches an engine.
void ZuvComposerMediator_v1::answerParameterRequest(const RequestEvent& request, ReplyEvent& reply) {
    const ParameterRequest parameter = parameterRequest(request);
    if (parameter.key.size() > static_cast<std::size_t>(VirtualProfile::kMaxKeyLength) ||
        !parameter.hasSuite) {
        reply.setCode(ZE_INVALID_ARGUMENT);
        return;
    }
    VirtualZuvEngine* engine = nullptr;
    if (m_currentEngines && parameter.user < static_cast<unsigned>(m_userCount))
        engine = engineAt(*m_currentEngines, static_cast<int>(parameter.user));
    if (!engine) {
        reply.setCode(ZE_NO_SUCH_USER);
        return;
    }
    if (request.getType() == SET_PARAMETER) {
        if (!isPassableValue(parameter.value)) {
            reply.setCode(ZE_VALUE_OUT_OF_RANGE);
            return;
        }
        reply.setCode(engine->setParameter(parameter.suite, parameter.name, valueText(parameter.value)));
        return;
    }
    QString text;
    const int code = engine->getParameter(parameter.suite, parameter.name, text);
    reply.setCode(code);
    if (code == ZE_SUCCESS)
        reply.setFloat(text.toFloat());
}

// ---- Events to the client ----

void ZuvComposerMediator_v1::send(ZuvEvent* event) {
    if (m_server && event)
        m_server->sendZuvEvent(event);
}

void ZuvComposerMediator_v1::sendZuvState(int user, const zuvState_t& state) {
    ZuvEngineEvent event;
    event.setStateUpdated(static_cast<unsigned>(user), &state);
    send(&event);
}

void ZuvComposerMediator_v1::algSendMentrixEvent(VirtualZuvEngine* engine, ZE_MentrixEvent_t code) {
    const int user = findEngineIndex(engine);
    if (user < 0)
        return;
    ZuvEngineEvent event;
    event.setMentrixEvent(static_cast<unsigned>(user), code);
    send(&event);
}

void ZuvComposerMediator_v1::algSendFaciorEvent(VirtualZuvEngine* engine, ZE_FaciorEvent_t code) {
    const int user = findEngineIndex(engine);
    if (user < 0)
        return;
    ZuvEngineEvent event;
    event.setFaciorEvent(static_cast<unsigned>(user), code);
    send(&event);
}

void ZuvComposerMediator_v1::algUpdateLogDisplay(VirtualZuvEngine* engine, const QString& text) {
    const int user = findEngineIndex(engine);
    if (user < 0 || text.isEmpty())
        return;
    addLogLine(user, text, QBrush(Qt::blue));
}

// ---- Users ----

void ZuvComposerMediator_v1::announce(int user) {
    if (!isUser(user))
        return;
    m_announcedUsers[user] = true;
    ZuvEngineEvent event;
    event.setUserAdded(static_cast<unsigned>(user));
    send(&event);
}

void ZuvComposerMediator_v1::onNewClientConnection() {
    if (!m_ui)
        return;
    resetConnectedFlags();
    announce(onInteractiveTab() ? m_currentUser : m_ui->zmlPlayer->currentIndex());
}

// ---- Request log ----

QStringList ZuvComposerMediator_v1::logLines(int user) const {
    QStringList lines;
    if (isUser(user)) {
        for (const QListWidgetItem* item : m_userLogs.at(user))
            lines << item->text();
    }
    return lines;
}

void ZuvComposerMediator_v1::logRequest(const RequestEvent& request) {
    unsigned int user = 0;
    request.getUserId(user);
    routeLogLine(request.getType(), user, QStringLiteral("[Request] %1.").arg(requestName(request)),
                 QBrush(Qt::black));
}

void ZuvComposerMediator_v1::logReply(long long user, const ReplyEvent& reply) {
    routeLogLine(reply.getRequestType(), user,
                 QStringLiteral("[Reply] with error code %1.").arg(reply.getCode()),
                 QBrush(reply.getCode() == ZE_SUCCESS ? Qt::green : Qt::red));
}

// Requests that concern every user (the user count and the optimization
// setting) are logged for every user; others for their user, if it is one.
void ZuvComposerMediator_v1::routeLogLine(int requestType, long long user, const QString& text,
                                          const QBrush& brush) {
    if (isSharedRequest(requestType)) {
        for (int u = 0; u < m_userCount; ++u)
            writeLogLine(u, text, brush);
    } else if (isUser(user)) {
        writeLogLine(static_cast<int>(user), text, brush);
    }
}

void ZuvComposerMediator_v1::addLogLine(int user, const QString& text, const QBrush& brush) {
    if (isUser(user))
        writeLogLine(user, text, brush);
}

// Every line reads "<counter>: <text>"; it is shown at once when the user is
// the one on screen. Items are plain text: a client's key never renders as
// markup.
void ZuvComposerMediator_v1::writeLogLine(int user, const QString& text, const QBrush& brush) {
    const int counter = ++m_logCounters[user];
    auto* item = new QListWidgetItem(QStringLiteral("%1: %2").arg(counter).arg(text));
    item->setForeground(brush);
    // The list is narrower than most lines: the whole line shows on hovering.
    item->setToolTip(item->text());
    if (user == m_currentUser && m_ui) {
        m_ui->requestList->addItem(item->clone());
        m_ui->requestList->setCurrentRow(m_ui->requestList->count() - 1);
    }
    m_userLogs[user].append(item);
    trimLog(user);
}

void ZuvComposerMediator_v1::trimLog(int user) {
    QList<QListWidgetItem*>& log = m_userLogs[user];
    while (log.size() > kMaxLogLines) {
        if (user == m_currentUser && m_ui)
            delete m_ui->requestList->takeItem(0);
        delete log.takeFirst();
    }
}

void ZuvComposerMediator_v1::refreshLogView() {
    m_ui->requestList->clear();
    if (!isUser(m_currentUser))
        return;
    for (const QListWidgetItem* item : m_userLogs.at(m_currentUser))
        m_ui->requestList->addItem(item->clone());
}

void ZuvComposerMediator_v1::clearLog() {
    m_ui->requestList->clear();
    if (!isUser(m_currentUser))
        return;
    m_logCounters[m_currentUser] = 0;
    qDeleteAll(m_userLogs[m_currentUser]);
    m_userLogs[m_currentUser].clear();
}

} // namespace Zuvion::Composer
