#pragma once
// The simulator's actions: one expression, score or mental command that the
// user can put into a simulated state. The interactive mode builds each state
// by applying the chosen actions with the values of their controls.
//
// The control panel's ZuvKey family has classes of the same names with other
// codes; the two sets of codes are separate and never mixed, hence this
// namespace. Actions live on the GUI thread.

#include "model/state/ZuvState.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace Zuvion::Composer {

class ZuvAction : public QObject {
    Q_OBJECT
    Q_PROPERTY(ActionType actionType READ actionType WRITE setActionType)
    Q_PROPERTY(TriggerType triggerType READ triggerType WRITE setTriggerType)

public:
    enum ActionType {
        UnknownAction = -1,
        Blink = 0,
        WinkLeft,
        WinkRight,
        Eyebrows,
        Furrow,
        LookUp,
        LookDown,
        LookLeft,
        LookRight,
        Smile,
        Clench,
        SmirkLeft,
        SmirkRight,
        Laugh,
        Excitement,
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
    };
    Q_ENUM(ActionType)
    // Binary: the value is a bool (occurs or not); Range: a double strength.
    enum TriggerType { UnknownTrigger = -1, Binary = 0, Range = 1 };
    Q_ENUM(TriggerType)

    // A plain action: both codes -1, reads nothing, writes nothing.
    explicit ZuvAction(QObject* parent = nullptr);
    ~ZuvAction() override;

    ActionType actionType() const { return m_actionType; }
    void setActionType(ActionType type) { m_actionType = type; }
    TriggerType triggerType() const { return m_triggerType; }
    void setTriggerType(TriggerType type) { m_triggerType = type; }

    // The display name of a code; "Unknown action type" for any other.
    static QString typeName(int type);
    QString name() const { return typeName(m_actionType); }

    // The action's quantity in a state: a bool for Binary actions, a double
    // for Range ones; invalid for a null state and for the plain action.
    virtual QVariant readValue(ZuvStateHandle state) const;
    // Writes the action into a state: Binary actions ignore the value, Range
    // actions store value.toDouble() as a float (0 when it is no number).
    // Nothing for a null state or the plain action.
    virtual void apply(ZuvStateHandle state, const QVariant& value) const;

protected:
    ZuvAction(ActionType type, TriggerType trigger, QObject* parent);

private:
    ActionType m_actionType = UnknownAction;
    TriggerType m_triggerType = UnknownTrigger;
};

class ZuvActionFactory {
public:
    // A new action of the code (0 to 31) with the parent; any other code
    // gives a plain ZuvAction. The caller owns it (normally through the parent).
    static ZuvAction* create(int type, QObject* parent = nullptr);
};

// An action that either occurs in a state or not: read and written through
// a pair of record functions.
class BinaryAction : public ZuvAction {
public:
    using Reader = bool (*)(const ZuvState*);
    using Writer = void (*)(ZuvStateHandle);
    QVariant readValue(ZuvStateHandle state) const override;
    void apply(ZuvStateHandle state, const QVariant& value) const override;

protected:
    BinaryAction(ActionType type, Reader reader, Writer writer, QObject* parent);

private:
    Reader m_reader;
    Writer m_writer;
};

// A score of its own field.
class ScoreAction : public ZuvAction {
public:
    using Reader = float (*)(const ZuvState*);
    using Writer = void (*)(ZuvStateHandle, float);
    QVariant readValue(ZuvStateHandle state) const override;
    void apply(ZuvStateHandle state, const QVariant& value) const override;

protected:
    ScoreAction(ActionType type, Reader reader, Writer writer, QObject* parent);

private:
    Reader m_reader;
    Writer m_writer;
};

// One code of a coded field with its power (upper face, lower face, Mentrix
// action): it reads the power only while the field holds its code, and
// writes both.
class CodedPowerAction : public ZuvAction {
public:
    enum Field { UpperFace, LowerFace, MentrixAction };
    QVariant readValue(ZuvStateHandle state) const override;
    void apply(ZuvStateHandle state, const QVariant& value) const override;

protected:
    CodedPowerAction(ActionType type, Field field, int code, QObject* parent);

private:
    Field m_field;
    int m_code;
};

class Blink : public BinaryAction {
public:
    explicit Blink(QObject* parent = nullptr);
};
class WinkLeft : public BinaryAction {
public:
    explicit WinkLeft(QObject* parent = nullptr);
};
class WinkRight : public BinaryAction {
public:
    explicit WinkRight(QObject* parent = nullptr);
};
class LookUp : public BinaryAction {
public:
    explicit LookUp(QObject* parent = nullptr);
};
class LookDown : public BinaryAction {
public:
    explicit LookDown(QObject* parent = nullptr);
};
class LookLeft : public BinaryAction {
public:
    explicit LookLeft(QObject* parent = nullptr);
};
class LookRight : public BinaryAction {
public:
    explicit LookRight(QObject* parent = nullptr);
};
// Current Mentrix action neutral with power 0.
class Neutral : public BinaryAction {
public:
    explicit Neutral(QObject* parent = nullptr);
};

class Eyebrows : public CodedPowerAction {
public:
    explicit Eyebrows(QObject* parent = nullptr);
};
class Furrow : public CodedPowerAction {
public:
    explicit Furrow(QObject* parent = nullptr);
};
class Smile : public CodedPowerAction {
public:
    explicit Smile(QObject* parent = nullptr);
};
class Clench : public CodedPowerAction {
public:
    explicit Clench(QObject* parent = nullptr);
};
class SmirkLeft : public CodedPowerAction {
public:
    explicit SmirkLeft(QObject* parent = nullptr);
};
class SmirkRight : public CodedPowerAction {
public:
    explicit SmirkRight(QObject* parent = nullptr);
};
class Laugh : public CodedPowerAction {
public:
    explicit Laugh(QObject* parent = nullptr);
};

class EngagementBoredom : public ScoreAction {
public:
    explicit EngagementBoredom(QObject* parent = nullptr);
};
class Meditation : public ScoreAction {
public:
    explicit Meditation(QObject* parent = nullptr);
};
// Writes both frustration floats.
class Frustration : public ScoreAction {
public:
    explicit Frustration(QObject* parent = nullptr);
};

// Short-term and long-term excitement together. The value is a list of the
// two scores; anything else (a single number, a text, three values) changes
// nothing. It reads as the text "<short>,<long>".
class Excitement : public ZuvAction {
public:
    explicit Excitement(QObject* parent = nullptr);
    QVariant readValue(ZuvStateHandle state) const override;
    void apply(ZuvStateHandle state, const QVariant& value) const override;
};

// The Mentrix commands: current action := the command's bit, power := value.
class Push : public CodedPowerAction {
public:
    explicit Push(QObject* parent = nullptr);
};
class Pull : public CodedPowerAction {
public:
    explicit Pull(QObject* parent = nullptr);
};
class Lift : public CodedPowerAction {
public:
    explicit Lift(QObject* parent = nullptr);
};
class Drop : public CodedPowerAction {
public:
    explicit Drop(QObject* parent = nullptr);
};
class Left : public CodedPowerAction {
public:
    explicit Left(QObject* parent = nullptr);
};
class Right : public CodedPowerAction {
public:
    explicit Right(QObject* parent = nullptr);
};
class RotateLeft : public CodedPowerAction {
public:
    explicit RotateLeft(QObject* parent = nullptr);
};
class RotateRight : public CodedPowerAction {
public:
    explicit RotateRight(QObject* parent = nullptr);
};
class RotateClockwise : public CodedPowerAction {
public:
    explicit RotateClockwise(QObject* parent = nullptr);
};
class RotateCounterClockwise : public CodedPowerAction {
public:
    explicit RotateCounterClockwise(QObject* parent = nullptr);
};
class RotateForward : public CodedPowerAction {
public:
    explicit RotateForward(QObject* parent = nullptr);
};
class RotateReverse : public CodedPowerAction {
public:
    explicit RotateReverse(QObject* parent = nullptr);
};
class Disappear : public CodedPowerAction {
public:
    explicit Disappear(QObject* parent = nullptr);
};

} // namespace Zuvion::Composer
