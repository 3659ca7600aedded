#pragma once
// Temporary stand-in for a suite panel. The classic Mentrix panel: no state or training signals reach it, but
// the status display hands it states, the window's classic controls call it and the optimization dialog lets
// it re-check its tab. It has the signatures that the main window calls and records the calls; a test sets
// the two running flags that the window reads.

#include "controlpanel/suites/placeholders/PlaceholderPanel.h"

namespace Zuvion {

class MentrixSuiteWidget : public PlaceholderPanel {
    Q_OBJECT
public:
    using PlaceholderPanel::PlaceholderPanel;

    bool training = false;
    bool recordingNeutral = false;
    // Whether a training, or an automatic neutral recording, runs.
    bool isInTraining() const { return training; }
    bool isNeutralRecording() const { return recordingNeutral; }

    void updateVitalStatus();
    void syn();
    void onMentrixTrainingActionChanged();
    void update_mentrix_sensitivitySliders();
    void resetCubePosition();
    void onMentrixStartTraining(int user);
    void onMentrixResetTraining(int user);
    void onMentrixEraseTrainingData(int user);
    void onMentrixStartSamplingNeutral(int user);
    void onMentrixStopSamplingNeutral(int user);
    void onMentrixAddAction(int user);
    void onMentrixRemoveAction(int user);
    void onMentrixEditAction(int user);
    void onMentrixApplySelectedAction(int user);
    void onMentrixCancelSelectedAction(int user);
    void onMentrixSignatureCacheToggled(int user, bool on);
    void selectNeutralTraining(int user);
    void clearNeutralTrainingData(int user);

public slots:
    void onMentrixZuvStateChanged(int user, ZuvStateHandle state);
};

} // namespace Zuvion
