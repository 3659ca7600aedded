#pragma once
// Temporary stand-in for a suite panel. The Moodra panel.
// It has the signatures that the main window calls and records the calls.

#include "controlpanel/suites/placeholders/PlaceholderPanel.h"

namespace Zuvion {

class MoodraSuiteWidget : public PlaceholderPanel {
    Q_OBJECT
public:
    using PlaceholderPanel::PlaceholderPanel;

public slots:
    void onMoodraZuvStateChanged(int user, ZuvStateHandle state);
};

} // namespace Zuvion
