#pragma once
// Temporary stand-in for a suite panel. The visible Mentrix panel.
// It has the signatures that the main window calls and records the calls.

#include "controlpanel/suites/placeholders/PlaceholderPanel.h"

namespace Zuvion {

class MentrixSuiteWidgetNew : public PlaceholderPanel {
    Q_OBJECT
public:
    using PlaceholderPanel::PlaceholderPanel;
    void syn();

public slots:
    void onMentrixZuvStateChanged(int user, ZuvStateHandle state);
    void onMentrixTrainingStarted(int user);
    void onMentrixTrainingSucceeded(int user);
    void onMentrixTrainingFailed(int user);
    void onMentrixTrainingCompleted(int user);
    void onMentrixTrainingRejected(int user);
    void onMentrixTrainingReset(int user);
    void onMentrixTrainingDataErased(int user);
};

} // namespace Zuvion
