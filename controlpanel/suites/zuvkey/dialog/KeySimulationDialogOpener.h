#pragma once
// How the Mentrix and Facior tabs edit the keys of a mapping: the dialog with
// no parent, filled from the mapping and its first condition, run, and only
// when accepted the settings copied back and the first condition replaced.
// Running the dialog is the seam: the default runner exec()s it (modal);
// tests give a runner that drives the shown dialog and answers, so no modal
// loop ever blocks them. GUI thread only.

#include "controlpanel/suites/zuvkey/ZuvMapping.h"

#include <functional>

namespace Zuvion::ZuvKey {

class KeySimulationConfigureDialog;

class KeySimulationDialogOpener {
public:
    // Runs the filled dialog and answers its result (QDialog::Accepted = 1).
    using Runner = std::function<int(KeySimulationConfigureDialog&)>;

    KeySimulationDialogOpener();
    explicit KeySimulationDialogOpener(Runner runner);

    // The dialog's result; the mapping changes only on Accepted.
    int open(ZuvMapping& mapping) const;

private:
    Runner m_runner;
};

} // namespace Zuvion::ZuvKey
