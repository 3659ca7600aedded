#pragma once
// Temporary stand-in for a suite panel. The Facior panel.
// It has the signatures that the main window calls and records the calls.

#include "controlpanel/suites/placeholders/PlaceholderPanel.h"

namespace Zuvion {

class FaciorSuiteWidget : public PlaceholderPanel {
    Q_OBJECT
public:
    using PlaceholderPanel::PlaceholderPanel;
    void syncWithEngine();
    void updateOptimizationOverlays();

public slots:
    void onFaciorZuvStateChanged(int user, ZuvStateHandle state);
    void onFaciorTrainingStarted(int user);
    void onFaciorTrainingSucceeded(int user);
    void onFaciorTrainingFailed(int user);
    void onFaciorTrainingCompleted(int user);
    void onFaciorTrainingDataErased(int user);
    void onFaciorTrainingRejected(int user);
    void onFaciorTrainingReset(int user);
    void onFaciorTrainingTriggered(bool inTraining);
};

} // namespace Zuvion
