#pragma once
// What every temporary suite panel stand-in does: it keeps the name and the
// arguments of each call the main window makes, one line per call, and the
// bridge it was given. Nothing is shown or sent.

#include "engine/state/ZuvState.h"

#include <QObject>
#include <QStringList>

namespace Ui {
class ZuvionControlPanelClass;
}

namespace Zuvion {

namespace ZuvKey {
class ZuvMappingModel;
}
class ZuvEngineWidget;
class ZuvionControlPanel;

class PlaceholderPanel : public QObject {
    Q_OBJECT
public:
    PlaceholderPanel(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* window, QObject* parent);

    void setEngineWidget(ZuvEngineWidget* engineWidget);
    // Every panel forgets the last state it kept.
    void resetLastZuvState() { record(QStringLiteral("resetLastZuvState")); }
    ZuvEngineWidget* engineWidget() const { return m_engineWidget; }
    // "name" or "name argument...", oldest first.
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

protected:
    void record(const QString& name) { m_calls.append(name); }
    void record(const QString& name, int user) {
        m_calls.append(QStringLiteral("%1 %2").arg(name).arg(user));
    }
    // The state's time goes with the user, so a test can tell states apart.
    void record(const QString& name, int user, ZuvStateHandle state);
    // The number of mappings goes with the name ("none" for no model), so a
    // test can tell which model the panel was given.
    void record(const QString& name, const ZuvKey::ZuvMappingModel* model);

private:
    ZuvEngineWidget* m_engineWidget = nullptr;
    QStringList m_calls;
};

} // namespace Zuvion
