#include "composer/engine/VirtualZuvEngine.h"

#include "composer/zml/StateSetters.h"
#include "foundation/Log.h"

namespace Zuvion::Composer {

const QString VirtualZuvEngine::kParseErrorTitle = QStringLiteral("ZML Parse Error");

VirtualZuvEngine::VirtualZuvEngine(ZuvComposerMediator* mediator, VirtualProfile* profile, QObject* parent)
    : ZuvComposerColleague(mediator, parent) {
    m_controller = new ZuvStateController(mediator, this);
    m_algorithm = new VirtualAlgorithm(mediator, profile, this);
    setProfile(profile);
    ZS_Init(&m_interactiveState);
    connect(m_algorithm.data(), &VirtualAlgorithm::mentrixLevelChanged, this,
            &VirtualZuvEngine::onMentrixLevelChanged);
}

VirtualZuvEngine::~VirtualZuvEngine() = default;

bool VirtualZuvEngine::loadScript(const QString& path) {
    if (m_controller->load(path)) {
        m_scriptPath = path;
        m_currentTick = -1;
        return true;
    }
    m_scriptPath.clear();
    const QString error = m_controller->errorString();
    if (m_prompt)
        m_prompt(kParseErrorTitle, error);
    else
        logMessage(LOG_ERROR, "%s: %s", qPrintable(kParseErrorTitle), qPrintable(error));
    return false;
}

unsigned VirtualZuvEngine::scriptLength() const {
    return m_controller->length();
}

void VirtualZuvEngine::interactiveState(ZuvState* destination) {
    if (!destination)
        return;
    ZS_Copy(destination, &m_interactiveState);
    m_algorithm->applyToState(destination, 0.0f);
}

void VirtualZuvEngine::stateAtTick(ZuvState* destination, int tick) {
    if (!destination)
        return;
    if (tick < 0 || !m_controller->frame(destination, static_cast<unsigned>(tick)))
        defaultZuvState(destination);
    m_algorithm->applyToState(destination, static_cast<float>(tick));
    m_currentTick = tick;
}

void VirtualZuvEngine::setInteractiveState(const ZuvState* state) {
    if (state)
        ZS_Copy(&m_interactiveState, state);
}

int VirtualZuvEngine::setParameter(const QString& suite, const QString& name, const QString& value) {
    return m_algorithm->setParameter(suite, name, value);
}

int VirtualZuvEngine::getParameter(const QString& suite, const QString& name, QString& value) {
    return m_algorithm->getParameter(suite, name, value);
}

QVector<int> VirtualZuvEngine::trainingResults(const QString& suite) {
    return m_algorithm->trainingResults(suite);
}

void VirtualZuvEngine::rewindTrainingResults(const QString& suite) {
    m_algorithm->rewindTrainingResults(suite);
}

void VirtualZuvEngine::setTrainingResult(const QString& suite, int result) {
    m_algorithm->pushTrainingResult(suite, result);
}

void VirtualZuvEngine::setProfile(VirtualProfile* profile) {
    m_profile = profile;
    m_algorithm->setProfile(profile);
}

void VirtualZuvEngine::onMentrixLevelChanged(int level) {
    emit mentrixLevelChanged(this, level);
}

void VirtualZuvEngine::defaultZuvState(ZuvState* state) {
    ZS_Init(state);
    int levels[ZS_CONTACT_QUALITY_CHANNELS];
    for (int& level : levels)
        level = ZE_CQ_GOOD;
    setContactQualityChannels(state, ZS_CONTACT_QUALITY_CHANNELS, levels);
}

} // namespace Zuvion::Composer
