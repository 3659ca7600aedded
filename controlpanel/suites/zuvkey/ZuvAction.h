#pragma once
// ZuvKey's smallest pieces: an action names one quantity of a state record (a
// facial expression, a Moodra score, a Mentrix command) and reads it as a
// QVariant; a rule compares such a value with a threshold. The type and rule
// codes below are what .zkm files store, so they never change.
//
// These are the control panel's actions. The simulator has a family of its
// own with other codes; this one lives in Zuvion::ZuvKey so the two never
// meet. All objects here belong to the GUI thread.

#include "model/state/ZuvState.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace Zuvion::ZuvKey {

class ZuvAction : public QObject {
    Q_OBJECT
    Q_PROPERTY(ActionType actionType READ actionType WRITE setActionType)
    Q_PROPERTY(TriggerType triggerType READ triggerType WRITE setTriggerType)
public:
    enum ActionType : int {
        UnknownAction = -1,
        Blink = 0,
        WinkLeft,
        WinkRight,
        Eyebrows,
        Furrow,
        LookLeft,
        LookRight,
        Smile,
        Clench,
        Laugh,
        SmirkLeft,
        SmirkRight,
        ExciteShortTerm,
        ExciteLongTerm,
        EngagementBoredom,
        Meditation,
        Frustration,
        Neutral,
        Push,
        Pull,
        Lift,
        Drop,
        Left,
        Right,
        RotateLeft,
        RotateRight,
        RotateClockwise,
        RotateCounterClockwise,
        RotateForward,
        RotateReverse,
        Disappear,
        MAX_ACTION_TYPE
    };
    Q_ENUM(ActionType)

    // Binary: the value is a bool (occurs or not); Range: a double (a
    // strength or score).
    enum TriggerType : int { UnknownTrigger = -1, Binary = 0, Range = 1 };
    Q_ENUM(TriggerType)

    // The plain action: both codes -1, every value invalid.
    explicit ZuvAction(QObject* parent = nullptr);

    ActionType actionType() const { return static_cast<ActionType>(m_actionType); }
    void setActionType(ActionType type) { m_actionType = type; }
    TriggerType triggerType() const { return static_cast<TriggerType>(m_triggerType); }
    void setTriggerType(TriggerType type) { m_triggerType = type; }

    // The display name of a type code; "Unknown action type" for any other.
    static QString typeName(int type);
    QString name() const { return typeName(m_actionType); }

public slots:
    // The quantity in `state`: a bool for a Binary action, a double for a
    // Range one; invalid for a null state and for the plain action.
    virtual QVariant value(const ZuvState* state) const;

protected:
    ZuvAction(int actionType, int triggerType, QObject* parent);

private:
    int m_actionType = UnknownAction;
    int m_triggerType = UnknownTrigger;
};

class ZuvActionFactory : public QObject {
    Q_OBJECT
public:
    // A new action of the type, given `parent`; the plain action for a code
    // outside 0..30. The caller owns it (in practice through the parent).
    static ZuvAction* create(int type, QObject* parent);
};

class ZuvActionRule : public QObject {
    Q_OBJECT
    Q_PROPERTY(Rule rule READ rule WRITE setRule)
public:
    enum Rule : int { Equal = 0, NotEqual = 1, GreaterThan = 2, LessThan = 3 };
    Q_ENUM(Rule)

    // Values within this distance of each other are equal.
    static constexpr double TOLERANCE = 1e-6;

    explicit ZuvActionRule(int rule = Equal, QObject* parent = nullptr);
    // The copy has the source's parent and rule.
    ZuvActionRule(const ZuvActionRule& other);
    // Copies the rule code only.
    ZuvActionRule& operator=(const ZuvActionRule& other);

    // Any int is kept (the enum has int underneath), so a code read from a
    // file that names no rule stays as it is (and never holds).
    Rule rule() const { return static_cast<Rule>(m_rule); }
    void setRule(int rule) { m_rule = rule; }

    // Both sides as double (true 1.0, false and invalid 0.0).
    bool check(const QVariant& value, const QVariant& threshold) const;

    // The texts of a rule combo box for the action, in rule-code order (a
    // combo index is the rule code); empty for a null action and for one
    // whose trigger type is neither Binary nor Range.
    static QStringList ruleTexts(const ZuvAction* action);

private:
    int m_rule = Equal;
};

// Every action class, in type-code order.
#define ZUVKEY_ACTION_CLASSES(X)                                                                             \
    X(Blink)                                                                                                 \
    X(WinkLeft)                                                                                              \
    X(WinkRight)                                                                                             \
    X(Eyebrows)                                                                                              \
    X(Furrow)                                                                                                \
    X(LookLeft)                                                                                              \
    X(LookRight)                                                                                             \
    X(Smile)                                                                                                 \
    X(Clench)                                                                                                \
    X(Laugh)                                                                                                 \
    X(SmirkLeft)                                                                                             \
    X(SmirkRight)                                                                                            \
    X(ExciteShortTerm)                                                                                       \
    X(ExciteLongTerm)                                                                                        \
    X(EngagementBoredom)                                                                                     \
    X(Meditation)                                                                                            \
    X(Frustration)                                                                                           \
    X(Neutral)                                                                                               \
    X(Push)                                                                                                  \
    X(Pull)                                                                                                  \
    X(Lift)                                                                                                  \
    X(Drop)                                                                                                  \
    X(Left)                                                                                                  \
    X(Right)                                                                                                 \
    X(RotateLeft)                                                                                            \
    X(RotateRight)                                                                                           \
    X(RotateClockwise)                                                                                       \
    X(RotateCounterClockwise)                                                                                \
    X(RotateForward)                                                                                         \
    X(RotateReverse)                                                                                         \
    X(Disappear)

// One subclass per action type: each sets its two codes and reads its value.
#define ZUVKEY_DECLARE_ACTION(Class)                                                                         \
    class Class final : public ZuvAction {                                                                   \
    public:                                                                                                  \
        explicit Class(QObject* parent = nullptr);                                                           \
        QVariant value(const ZuvState* state) const override;                                                \
    };
ZUVKEY_ACTION_CLASSES(ZUVKEY_DECLARE_ACTION)
#undef ZUVKEY_DECLARE_ACTION

} // namespace Zuvion::ZuvKey
