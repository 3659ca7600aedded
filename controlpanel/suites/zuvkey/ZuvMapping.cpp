#include "controlpanel/suites/zuvkey/ZuvMapping.h"

#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"

#include <QTimer>

#include <algorithm>
#include <climits>

namespace Zuvion::ZuvKey {

namespace {
KeyInjector* s_keyInjector = nullptr;
Sleeper* s_keySleeper = nullptr;
} // namespace

template <typename Test> bool ZuvMapping::everyEnabledCondition(Test test) const {
    bool anyEnabled = false;
    for (const ZuvStateCondition& c : conditions) {
        if (!c.enabled)
            continue;
        if (!test(c))
            return false;
        anyEnabled = true;
    }
    return anyEnabled;
}

ZuvMapping::ZuvMapping(const QString& name, QObject* parent) : QObject(parent), name(name) {}

ZuvMapping::ZuvMapping(const ZuvMapping& other) : QObject(other.parent()) {
    copySettings(other);
}

ZuvMapping& ZuvMapping::operator=(const ZuvMapping& other) {
    if (this != &other) {
        copySettings(other);
        m_sent = false;
    }
    return *this;
}

ZuvMapping::~ZuvMapping() = default;

void ZuvMapping::copySettings(const ZuvMapping& other) {
    enabled = other.enabled;
    playerNum = other.playerNum;
    sendOnce = other.sendOnce;
    sendToFocus = other.sendToFocus;
    sendHotKeys = other.sendHotKeys;
    ctrlKey = other.ctrlKey;
    altKey = other.altKey;
    shiftKey = other.shiftKey;
    winKey = other.winKey;
    hotKey = other.hotKey;
    holdKey = other.holdKey;
    holdTime = other.holdTime;
    triggerDelayTime = other.triggerDelayTime;
    name = other.name;
    keys = other.keys;
    appTitle = other.appTitle;
    // Copies of their own, not a list shared with the source until written.
    QList<ZuvStateCondition> copies;
    copies.reserve(other.conditions.size());
    for (const ZuvStateCondition& condition : other.conditions)
        copies.append(condition);
    conditions.swap(copies);
}

bool ZuvMapping::operator==(const ZuvMapping& other) const {
    return enabled == other.enabled && playerNum == other.playerNum && sendOnce == other.sendOnce &&
           sendToFocus == other.sendToFocus && sendHotKeys == other.sendHotKeys && ctrlKey == other.ctrlKey &&
           altKey == other.altKey && shiftKey == other.shiftKey && winKey == other.winKey &&
           hotKey == other.hotKey && holdKey == other.holdKey && holdTime == other.holdTime &&
           triggerDelayTime == other.triggerDelayTime && name == other.name && keys == other.keys &&
           appTitle == other.appTitle && conditions == other.conditions;
}

void ZuvMapping::setKeyBackend(KeyInjector* injector, Sleeper* sleeper) {
    s_keyInjector = injector;
    s_keySleeper = sleeper;
}

ZuvStateCondition* ZuvMapping::condition(int index) {
    return index >= 0 && index < conditions.size() ? &conditions[index] : nullptr;
}

const ZuvStateCondition* ZuvMapping::condition(int index) const {
    return index >= 0 && index < conditions.size() ? &conditions.at(index) : nullptr;
}

void ZuvMapping::addCondition(const ZuvStateCondition& condition) {
    conditions.append(condition);
}

void ZuvMapping::setCondition(int index, const ZuvStateCondition& c) {
    if (ZuvStateCondition* target = condition(index))
        target->assign(c);
}

QList<int> ZuvMapping::keyCombo() const {
    QList<int> combo;
    if (ctrlKey)
        combo.append(Qt::Key_Control);
    if (altKey)
        combo.append(Qt::Key_Alt);
    if (shiftKey)
        combo.append(Qt::Key_Shift);
    if (winKey)
        combo.append(Qt::Key_Meta);
    combo.append(hotKey);
    return combo;
}

bool ZuvMapping::isSatisfied(const ZuvState* state) const {
    return state && everyEnabledCondition([state](const ZuvStateCondition& c) { return c.evaluate(state); });
}

int ZuvMapping::triggeredActionType(const ZuvState* state) const {
    if (!state)
        return -1;
    for (const ZuvStateCondition& c : conditions)
        if (c.enabled && c.evaluate(state))
            return c.action()->actionType();
    return -1;
}

bool ZuvMapping::isForAction(int actionType) const {
    return everyEnabledCondition([actionType](const ZuvStateCondition& c) { return c.isAction(actionType); });
}

KeyboardEventSimulator& ZuvMapping::simulator() {
    if (!m_simulator)
        m_simulator = s_keyInjector && s_keySleeper
                          ? new KeyboardEventSimulator(*s_keyInjector, *s_keySleeper, this)
                          : new KeyboardEventSimulator(this);
    return *m_simulator;
}

void ZuvMapping::triggerKeys(bool isActiveWindow) {
    if (sendOnce && m_sent)
        return;
    if (sendToFocus) {
        if (isActiveWindow) {
            m_sent = false;
            return;
        }
        if (sendHotKeys) {
            simulator().triggerKeyCombo(keyCombo());
            startHoldTimer(holdTime);
        } else if (!keys.isEmpty()) {
            simulator().triggerKey(keys.at(0).toLatin1());
            startHoldTimer(holdTime);
        }
    } else {
        simulator().sendKeysToWindow(appTitle, keys);
    }
    m_sent = sendOnce;
}

void ZuvMapping::releaseKeys() {
    m_sent = false;
    if (sendHotKeys)
        simulator().releaseKeyCombo(keyCombo());
    else if (!keys.isEmpty())
        simulator().releaseKey(keys.at(0).toLatin1());
}

void ZuvMapping::startHoldTimer(unsigned ms) {
    if (m_holdTimer) {
        m_holdTimer->disconnect(this);
        m_holdTimer->deleteLater();
        m_holdTimer = nullptr;
    }
    m_holdTimer = new QTimer(this);
    if (ms == 0) {
        releaseKeys();
        return;
    }
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(static_cast<int>(std::min<unsigned>(ms, INT_MAX)));
    connect(m_holdTimer, &QTimer::timeout, this, &ZuvMapping::releaseKeys);
    m_holdTimer->start();
}

} // namespace Zuvion::ZuvKey
