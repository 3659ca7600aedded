#pragma once
// One ZuvKey rule: when the enabled conditions hold in a state of this
// headset user, type these keys (a key string, or a hot key with modifiers).
// Mappings are kept by value (the model holds a QList of them), so the class
// is copyable although it is a QObject: a copy has the source's parent and
// every setting from `enabled` to `conditions` (independent copies of the
// conditions), while `sent` starts false and the private simulator and hold
// timer start null. A mapping held by value in a list must therefore have no
// parent, or one that outlives the list. GUI thread only.
//
// The main window's evaluation (MappingEvaluation.h) decides what fires and
// sends through its own simulator. The mapping's own slots (triggerKeys,
// releaseKeys) send through a private, never started simulator instead,
// which types through the process's key backend (setKeyBackend).

#include "controlpanel/suites/zuvkey/ZuvStateCondition.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

class QTimer;

namespace Zuvion {
class KeyInjector;
class KeyboardEventSimulator;
class Sleeper;
} // namespace Zuvion

namespace Zuvion::ZuvKey {

class ZuvMapping : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(int playerNum MEMBER playerNum)
    Q_PROPERTY(bool sendOnce MEMBER sendOnce)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString keys MEMBER keys)
    Q_PROPERTY(bool sendToFocus MEMBER sendToFocus)
    Q_PROPERTY(QString appTitle MEMBER appTitle)
    Q_PROPERTY(QList<Zuvion::ZuvKey::ZuvStateCondition> conditions MEMBER conditions)
public:
    explicit ZuvMapping(const QString& name = QString(), QObject* parent = nullptr);
    ZuvMapping(const ZuvMapping& other);
    // Takes the settings as a copy does; `sent` becomes false.
    ZuvMapping& operator=(const ZuvMapping& other);
    ~ZuvMapping() override;

    // Same settings, from `enabled` to `conditions`.
    bool operator==(const ZuvMapping& other) const;
    bool operator!=(const ZuvMapping& other) const { return !(*this == other); }

    // The key backend of the private simulators of mappings created from
    // now on; null (the default) is the process's X backend. For tests.
    static void setKeyBackend(KeyInjector* injector, Sleeper* sleeper);

    // The condition at index, null when out of range.
    ZuvStateCondition* condition(int index);
    const ZuvStateCondition* condition(int index) const;
    void addCondition(const ZuvStateCondition& condition);
    // assign()s to the condition at index; nothing when out of range.
    void setCondition(int index, const ZuvStateCondition& condition);

    // Qt key codes pressed together: the flagged modifiers (Control, Alt,
    // Shift, Meta) and then hotKey, always, even when it is 0.
    QList<int> keyCombo() const;
    // Every enabled condition holds, and at least one is enabled.
    bool isSatisfied(const ZuvState* state) const;
    // The action type of the first enabled condition that holds; -1 when
    // none does or for a null state.
    int triggeredActionType(const ZuvState* state) const;
    // Every enabled condition is on this action, and at least one is enabled.
    bool isForAction(int actionType) const;

    bool wasSent() const { return m_sent; }
    void setSent(bool sent) { m_sent = sent; }

public slots:
    // Sends through the private simulator: the hot keys or the first
    // character of `keys` go down and come up after holdTime; posted to the
    // window titled appTitle instead when sendToFocus is off. Nothing when
    // it was already sent in send-once mode, or when the control panel's own
    // window is active (isActiveWindow) for a send-to-focus mapping.
    void triggerKeys(bool isActiveWindow);
    // Lets go of what triggerKeys pressed; `sent` becomes false.
    void releaseKeys();

public:
    bool enabled = true;
    int playerNum = 0; // the engine user id whose states the mapping reacts to
    bool sendOnce = true;
    bool sendToFocus = true; // false: post the characters to the window titled appTitle
    bool sendHotKeys = false;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    bool winKey = false;
    int hotKey = 0; // a Qt key code
    bool holdKey = false;
    // The longest hold and delay the key dialog offers; a key map file may
    // ask no more, or one mapping would hold the key thread for days.
    static constexpr unsigned MAX_KEY_TIME_MS = 1000;
    unsigned holdTime = 20;         // ms
    unsigned triggerDelayTime = 20; // ms
    QString name;
    QString keys;
    QString appTitle; // "targetApp" in .zkm files
    QList<ZuvStateCondition> conditions;

private:
    // Every enabled condition passes the test, and at least one is enabled.
    template <typename Test> bool everyEnabledCondition(Test test) const;
    KeyboardEventSimulator& simulator();
    void startHoldTimer(unsigned ms);
    void copySettings(const ZuvMapping& other);

    bool m_sent = false;
    KeyboardEventSimulator* m_simulator = nullptr; // a child, created on first use, never started
    QTimer* m_holdTimer = nullptr;                 // a child
};

} // namespace Zuvion::ZuvKey

Q_DECLARE_METATYPE(Zuvion::ZuvKey::ZuvMapping)
