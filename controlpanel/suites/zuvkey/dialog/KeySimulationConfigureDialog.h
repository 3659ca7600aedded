#pragma once
// The dialog in which the user says what one ZuvKey mapping types (a key
// string, or a hot key with modifiers), for how long each key is held, and
// the rule and limit of its first condition. It never touches a mapping: the
// caller fills it with setSettings, runs it, and on acceptance copies back
// what getSettings returns (KeySimulationDialogOpener does all three).
// Widgets are found by the object names of its form.

#include "controlpanel/suites/zuvkey/ZuvStateCondition.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class KeySimulationConfigureDialogClass;
}

namespace Zuvion::ZuvKey {

class KeySimulationConfigureDialog : public QDialog {
    Q_OBJECT
public:
    // "Send hot keys" is selected until setSettings says otherwise.
    explicit KeySimulationConfigureDialog(QWidget* parent = nullptr);
    ~KeySimulationConfigureDialog() override;

    // Fills the form from a mapping's settings and its first condition (null:
    // no rule choices).
    void setSettings(bool sendHotKeys, const QString& keys, bool ctrlKey, bool altKey, bool shiftKey,
                     bool winKey, int hotKey, bool holdKey, unsigned holdTime, unsigned triggerDelayTime,
                     const ZuvStateCondition* condition);
    // The form's settings: with "Send hot keys" the modifiers and the captured
    // hot key, an empty key string and no hold; else the key string and its
    // hold, no modifiers and hot key 0. The returned condition is on the
    // edited action, with the chosen rule and, for a Binary action, the
    // threshold true, else the limit.
    ZuvStateCondition getSettings(bool& sendHotKeys, QString& keys, bool& ctrlKey, bool& altKey,
                                  bool& shiftKey, bool& winKey, int& hotKey, bool& holdKey,
                                  unsigned& holdTime, unsigned& triggerDelayTime) const;
    // The rule choices for the action's trigger type; a Range action starts
    // on "is greater than" and is the only kind with a limit.
    void setAction(const ZuvAction* action);

    // Captures the hot key: a key pressed in the hot-key field shows its name
    // and becomes the hot key ("[Unknown]" and 0 for a key without a name,
    // such as a modifier alone); typing never edits the field.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void accept() override;

private slots:
    // The hold option exists only for a single key.
    void on_keystrokes_lineEdit_textChanged(const QString& text);
    void on_okButton_clicked();
    void on_cancelButton_clicked();

private:
    std::unique_ptr<Ui::KeySimulationConfigureDialogClass> m_ui;
    int m_hotKey = 0;
    int m_actionType = ZuvAction::UnknownAction;
};

} // namespace Zuvion::ZuvKey
