#pragma once
// Temporary stand-in for a suite panel. The visible Mentrix panel.
// It has the signatures that the main window calls and records the calls; a
// test sets the running flag that the window reads.

#include "controlpanel/suites/placeholders/PlaceholderPanel.h"

namespace Zuvion {

class MentrixSuiteWidgetNew : public PlaceholderPanel {
    Q_OBJECT
public:
    using PlaceholderPanel::PlaceholderPanel;

    bool training = false;
    // Whether a training runs.
    bool isInTraining() const { return training; }

    void syn();
    void onMentrixStartTraining(int user);
    void onMentrixResetTraining(int user);
    void cancelTraining(int user);
    void prepareNeutralTraining();
    void clearNeutralTrainingData();

public slots:
    void onMentrixZuvStateChanged(int user, ZuvStateHandle state);
    void onMentrixTrainingStarted(int user);
    void onMentrixTrainingSucceeded(int user);
    void onMentrixTrainingFailed(int user);
    void onMentrixTrainingCompleted(int user);
    void onMentrixTrainingRejected(int user);
    void onMentrixTrainingReset(int user);
    void onMentrixTrainingDataErased(int user);
    // ZuvKey: the key fields follow the main window's mapping model.
    void loadMappingModel(ZuvKey::ZuvMappingModel* model);
    void onMappingCleared();
};

} // namespace Zuvion
