#include "controlpanel/suites/zuvkey/dialog/KeySimulationDialogOpener.h"

#include "controlpanel/suites/zuvkey/dialog/KeySimulationConfigureDialog.h"

#include <utility>

namespace Zuvion::ZuvKey {

KeySimulationDialogOpener::KeySimulationDialogOpener()
    : m_runner([](KeySimulationConfigureDialog& dialog) { return dialog.exec(); }) {}

KeySimulationDialogOpener::KeySimulationDialogOpener(Runner runner) : m_runner(std::move(runner)) {}

int KeySimulationDialogOpener::open(ZuvMapping& mapping) const {
    KeySimulationConfigureDialog dialog;
    dialog.setSettings(mapping.sendHotKeys, mapping.keys, mapping.ctrlKey, mapping.altKey, mapping.shiftKey,
                       mapping.winKey, mapping.hotKey, mapping.holdKey, mapping.holdTime,
                       mapping.triggerDelayTime, mapping.condition(0));
    const int result = m_runner(dialog);
    if (result != QDialog::Accepted)
        return result;
    const ZuvStateCondition condition = dialog.getSettings(
        mapping.sendHotKeys, mapping.keys, mapping.ctrlKey, mapping.altKey, mapping.shiftKey, mapping.winKey,
        mapping.hotKey, mapping.holdKey, mapping.holdTime, mapping.triggerDelayTime);
    if (mapping.condition(0))
        mapping.setCondition(0, condition);
    else
        mapping.addCondition(condition);
    return result;
}

} // namespace Zuvion::ZuvKey
