#pragma once
// Temporary stand-in for a suite panel. The classic Mentrix panel: no state or training signals reach it, but
// the status display hands it states and lets it re-check its tab. It has the signatures that the main window
// calls and records the calls.

#include "controlpanel/suites/placeholders/PlaceholderPanel.h"

namespace Zuvion {

class MentrixSuiteWidget : public PlaceholderPanel {
    Q_OBJECT
public:
    using PlaceholderPanel::PlaceholderPanel;
    void updateVitalStatus();
    void syn();

public slots:
    void onMentrixZuvStateChanged(int user, ZuvStateHandle state);
};

} // namespace Zuvion
