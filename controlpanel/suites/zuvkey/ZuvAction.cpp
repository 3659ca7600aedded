#include "controlpanel/suites/zuvkey/ZuvAction.h"

#include <cmath>

namespace Zuvion::ZuvKey {

namespace {

// Display names by type code.
const char* const TYPE_NAMES[ZuvAction::MAX_ACTION_TYPE] = {
    "Blink",
    "Wink Left",
    "Wink Right",
    "Raise Brow",
    "Furrow Brow",
    "Look Left",
    "Look Right",
    "Smile",
    "Clench",
    "Laugh",
    "Smirk Left",
    "Smirk Right",
    "Excite Short Term",
    "Excite Long Term",
    "Engagement/Boredom",
    "Meditation",
    "Frustration",
    "Neutral",
    "Push",
    "Pull",
    "Lift",
    "Drop",
    "Left",
    "Right",
    "Rotate Left",
    "Rotate Right",
    "Rotate Clockwise",
    "Rotate Counter-clockwise",
    "Rotate Forward",
    "Rotate Reverse",
    "Disappear",
};

QVariant occurs(const ZuvState* state, int (*reader)(const ZuvState*)) {
    return state ? QVariant(reader(state) != 0) : QVariant();
}

QVariant score(const ZuvState* state, float (*reader)(const ZuvState*)) {
    return state ? QVariant(static_cast<double>(reader(state))) : QVariant();
}

// The power of an expression or command, or 0.0 while the record holds
// another one.
QVariant powerOf(const ZuvState* state, int (*action)(const ZuvState*), float (*power)(const ZuvState*),
                 int bit) {
    if (!state)
        return QVariant();
    return QVariant(action(state) == bit ? static_cast<double>(power(state)) : 0.0);
}

QVariant upperFace(const ZuvState* state, int bit) {
    return powerOf(state, ZS_FaciorGetUpperFaceAction, ZS_FaciorGetUpperFaceActionPower, bit);
}

QVariant lowerFace(const ZuvState* state, int bit) {
    return powerOf(state, ZS_FaciorGetLowerFaceAction, ZS_FaciorGetLowerFaceActionPower, bit);
}

QVariant mentrix(const ZuvState* state, int bit) {
    return powerOf(state, ZS_MentrixGetCurrentAction, ZS_MentrixGetCurrentActionPower, bit);
}

int isNeutral(const ZuvState* state) {
    return ZS_MentrixGetCurrentAction(state) == 1;
}

} // namespace

ZuvAction::ZuvAction(QObject* parent) : QObject(parent) {}

ZuvAction::ZuvAction(int actionType, int triggerType, QObject* parent)
    : QObject(parent), m_actionType(actionType), m_triggerType(triggerType) {}

QString ZuvAction::typeName(int type) {
    if (type < 0 || type >= MAX_ACTION_TYPE)
        return QStringLiteral("Unknown action type");
    return QString::fromLatin1(TYPE_NAMES[type]);
}

QVariant ZuvAction::value(const ZuvState*) const {
    return QVariant();
}

#define ZUVKEY_ACTION(Class, trigger, expression)                                                            \
    Class::Class(QObject* parent) : ZuvAction(ZuvAction::Class, ZuvAction::trigger, parent) {}               \
    QVariant Class::value(const ZuvState* state) const {                                                     \
        return expression;                                                                                   \
    }

ZUVKEY_ACTION(Blink, Binary, occurs(state, ZS_FaciorIsBlink))
ZUVKEY_ACTION(WinkLeft, Binary, occurs(state, ZS_FaciorIsLeftWink))
ZUVKEY_ACTION(WinkRight, Binary, occurs(state, ZS_FaciorIsRightWink))
ZUVKEY_ACTION(Eyebrows, Range, upperFace(state, 32))
ZUVKEY_ACTION(Furrow, Range, upperFace(state, 64))
ZUVKEY_ACTION(LookLeft, Binary, occurs(state, ZS_FaciorIsLookingLeft))
ZUVKEY_ACTION(LookRight, Binary, occurs(state, ZS_FaciorIsLookingRight))
ZUVKEY_ACTION(Smile, Range, lowerFace(state, 128))
ZUVKEY_ACTION(Clench, Range, lowerFace(state, 256))
ZUVKEY_ACTION(Laugh, Range, lowerFace(state, 512))
ZUVKEY_ACTION(SmirkLeft, Range, lowerFace(state, 1024))
ZUVKEY_ACTION(SmirkRight, Range, lowerFace(state, 2048))
ZUVKEY_ACTION(ExciteShortTerm, Range, score(state, ZS_MoodraGetExcitementShortTermScore))
ZUVKEY_ACTION(ExciteLongTerm, Range, score(state, ZS_MoodraGetExcitementLongTermScore))
ZUVKEY_ACTION(EngagementBoredom, Range, score(state, ZS_MoodraGetEngagementBoredomScore))
ZUVKEY_ACTION(Meditation, Range, score(state, ZS_MoodraGetMeditationScore))
ZUVKEY_ACTION(Frustration, Range, score(state, ZS_MoodraGetFrustrationScore))
ZUVKEY_ACTION(Neutral, Binary, occurs(state, isNeutral))
ZUVKEY_ACTION(Push, Range, mentrix(state, 2))
ZUVKEY_ACTION(Pull, Range, mentrix(state, 4))
ZUVKEY_ACTION(Lift, Range, mentrix(state, 8))
ZUVKEY_ACTION(Drop, Range, mentrix(state, 16))
ZUVKEY_ACTION(Left, Range, mentrix(state, 32))
ZUVKEY_ACTION(Right, Range, mentrix(state, 64))
ZUVKEY_ACTION(RotateLeft, Range, mentrix(state, 128))
ZUVKEY_ACTION(RotateRight, Range, mentrix(state, 256))
ZUVKEY_ACTION(RotateClockwise, Range, mentrix(state, 512))
ZUVKEY_ACTION(RotateCounterClockwise, Range, mentrix(state, 1024))
ZUVKEY_ACTION(RotateForward, Range, mentrix(state, 2048))
ZUVKEY_ACTION(RotateReverse, Range, mentrix(state, 4096))
ZUVKEY_ACTION(Disappear, Range, mentrix(state, 8192))
#undef ZUVKEY_ACTION

ZuvAction* ZuvActionFactory::create(int type, QObject* parent) {
    switch (type) {
#define ZUVKEY_CASE(Class)                                                                                   \
    case ZuvAction::Class:                                                                                   \
        return new Class(parent);
        ZUVKEY_ACTION_CLASSES(ZUVKEY_CASE)
#undef ZUVKEY_CASE
    default:
        return new ZuvAction(parent);
    }
}

ZuvActionRule::ZuvActionRule(int rule, QObject* parent) : QObject(parent), m_rule(rule) {}

ZuvActionRule::ZuvActionRule(const ZuvActionRule& other) : QObject(other.parent()), m_rule(other.m_rule) {}

ZuvActionRule& ZuvActionRule::operator=(const ZuvActionRule& other) {
    m_rule = other.m_rule;
    return *this;
}

bool ZuvActionRule::check(const QVariant& value, const QVariant& threshold) const {
    const double a = value.toDouble();
    const double b = threshold.toDouble();
    const bool equal = std::fabs(a - b) < TOLERANCE;
    switch (m_rule) {
    case Equal:
        return equal;
    case NotEqual:
        return !equal;
    case GreaterThan:
        return !equal && a > b;
    case LessThan:
        return !equal && a < b;
    default:
        return false;
    }
}

QStringList ZuvActionRule::ruleTexts(const ZuvAction* action) {
    if (!action)
        return {};
    switch (action->triggerType()) {
    case ZuvAction::Binary:
        return {QStringLiteral("occurs"), QStringLiteral("does not occur")};
    case ZuvAction::Range:
        return {QStringLiteral("is equal to"), QStringLiteral("is not equal to"),
                QStringLiteral("is greater than"), QStringLiteral("is less than")};
    default:
        return {};
    }
}

} // namespace Zuvion::ZuvKey
