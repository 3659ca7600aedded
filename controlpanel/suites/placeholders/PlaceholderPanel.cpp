#include "controlpanel/suites/placeholders/PlaceholderPanel.h"

#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"

namespace Zuvion {

PlaceholderPanel::PlaceholderPanel(Ui::ZuvionControlPanelClass*, ZuvionControlPanel*, QObject* parent)
    : QObject(parent) {}

void PlaceholderPanel::setEngineWidget(ZuvEngineWidget* engineWidget) {
    m_engineWidget = engineWidget;
    record(QStringLiteral("setEngineWidget"));
}

void PlaceholderPanel::record(const QString& name, int user, ZuvStateHandle state) {
    m_calls.append(
        QStringLiteral("%1 %2 %3").arg(name).arg(user).arg(state ? ZS_GetTimeFromStart(state) : -1.0f));
}

void PlaceholderPanel::record(const QString& name, const ZuvKey::ZuvMappingModel* model) {
    m_calls.append(QStringLiteral("%1 %2").arg(name, model ? QString::number(model->count()) : "none"));
}

} // namespace Zuvion
