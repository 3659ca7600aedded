#include "controlpanel/suites/zuvkey/ZuvStateCondition.h"

namespace Zuvion::ZuvKey {

ZuvStateCondition::ZuvStateCondition(int actionType, QObject* parent)
    : QObject(parent), m_action(ZuvActionFactory::create(actionType, this)) {
    resetThreshold();
}

ZuvStateCondition::ZuvStateCondition(const ZuvStateCondition& other)
    : QObject(other.parent()), enabled(other.enabled), threshold(other.threshold), rule(other.rule),
      m_action(ZuvActionFactory::create(
          other.m_action ? other.m_action->actionType() : ZuvAction::UnknownAction, this)) {}

ZuvStateCondition& ZuvStateCondition::operator=(const ZuvStateCondition& other) {
    if (this != &other)
        assign(other);
    return *this;
}

bool ZuvStateCondition::operator==(const ZuvStateCondition& other) const {
    const int type = m_action ? m_action->actionType() : ZuvAction::UnknownAction;
    return enabled == other.enabled && other.isAction(type) && rule.rule() == other.rule.rule() &&
           threshold.userType() == other.threshold.userType() && threshold == other.threshold;
}

void ZuvStateCondition::resetThreshold() {
    if (!m_action)
        return;
    if (m_action->triggerType() == ZuvAction::Binary)
        threshold = QVariant(true);
    else if (m_action->triggerType() == ZuvAction::Range)
        threshold = QVariant(0.0);
}

void ZuvStateCondition::setAction(int actionType) {
    if (m_action)
        m_action->deleteLater();
    m_action = ZuvActionFactory::create(actionType, this);
}

void ZuvStateCondition::assign(const ZuvStateCondition& other) {
    enabled = other.enabled;
    setAction(other.m_action ? other.m_action->actionType() : ZuvAction::UnknownAction);
    rule = other.rule;
    threshold = other.threshold;
}

bool ZuvStateCondition::isAction(int actionType) const {
    return m_action && m_action->actionType() == actionType;
}

bool ZuvStateCondition::evaluate(const ZuvState* state) const {
    if (!state || !m_action)
        return false;
    return rule.check(m_action->value(state), threshold);
}

int ZuvStateCondition::triggeredActionType(const ZuvState* state) const {
    if (!state || !m_action)
        return -1;
    return evaluate(state) ? m_action->actionType() : -1;
}

} // namespace Zuvion::ZuvKey
