#pragma once
// One ZuvKey condition: an action, a rule and a threshold, switchable on and
// off. Conditions are kept by value (a mapping holds a QList of them), so the
// class is copyable although it is a QObject: a copy has the source's parent,
// enabled flag, rule and threshold and an action of its own of the source's
// type. A condition held by value in a list must therefore have no parent, or
// one that outlives the list (else the parent would delete it first).
// GUI thread only.

#include "controlpanel/suites/zuvkey/ZuvAction.h"

#include <QMetaType>
#include <QObject>
#include <QVariant>

namespace Zuvion::ZuvKey {

class ZuvStateCondition : public QObject {
    Q_OBJECT
public:
    // Enabled, rule Equal, an action of the type from the factory and the
    // threshold of its trigger type (see resetThreshold).
    explicit ZuvStateCondition(int actionType = ZuvAction::Blink, QObject* parent = nullptr);
    ZuvStateCondition(const ZuvStateCondition& other);
    // As assign().
    ZuvStateCondition& operator=(const ZuvStateCondition& other);

    // Binary action: bool true; Range action: double 0.0; otherwise unchanged.
    void resetThreshold();
    // A new action of the type replaces the old one, which is deleted once
    // control returns to the event loop (a caller may still be using it). The
    // threshold stays as it is.
    void setAction(int actionType);
    ZuvAction* action() const { return m_action; }

    // Same enabled flag, action type, rule and threshold (of the same type).
    bool operator==(const ZuvStateCondition& other) const;
    bool operator!=(const ZuvStateCondition& other) const { return !(*this == other); }

    // -1 for a null state; the action's type when evaluate() holds, else -1.
    int triggeredActionType(const ZuvState* state) const;

public slots:
    // Takes enabled, the action type, the rule code and the threshold.
    virtual void assign(const ZuvStateCondition& other);
    virtual bool isAction(int actionType) const;
    // The rule applied to the action's value and the threshold; false for a
    // null state. `enabled` is the mapping's business, not looked at here.
    virtual bool evaluate(const ZuvState* state) const;

public:
    bool enabled = true;
    QVariant threshold;
    ZuvActionRule rule{ZuvActionRule::Equal, nullptr};

private:
    ZuvAction* m_action = nullptr; // a child of this condition
};

} // namespace Zuvion::ZuvKey

Q_DECLARE_METATYPE(Zuvion::ZuvKey::ZuvStateCondition)
