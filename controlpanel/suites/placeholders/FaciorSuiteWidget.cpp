#include "controlpanel/suites/placeholders/FaciorSuiteWidget.h"

namespace Zuvion {

void FaciorSuiteWidget::syncWithEngine() {
    record("syncWithEngine");
}

void FaciorSuiteWidget::updateOptimizationOverlays() {
    record("updateOptimizationOverlays");
}

void FaciorSuiteWidget::onFaciorZuvStateChanged(int user, ZuvStateHandle state) {
    record("onFaciorZuvStateChanged", user, state);
}

void FaciorSuiteWidget::onFaciorTrainingStarted(int user) {
    record("onFaciorTrainingStarted", user);
}

void FaciorSuiteWidget::onFaciorTrainingSucceeded(int user) {
    record("onFaciorTrainingSucceeded", user);
}

void FaciorSuiteWidget::onFaciorTrainingFailed(int user) {
    record("onFaciorTrainingFailed", user);
}

void FaciorSuiteWidget::onFaciorTrainingCompleted(int user) {
    record("onFaciorTrainingCompleted", user);
}

void FaciorSuiteWidget::onFaciorTrainingDataErased(int user) {
    record("onFaciorTrainingDataErased", user);
}

void FaciorSuiteWidget::onFaciorTrainingRejected(int user) {
    record("onFaciorTrainingRejected", user);
}

void FaciorSuiteWidget::onFaciorTrainingReset(int user) {
    record("onFaciorTrainingReset", user);
}

void FaciorSuiteWidget::onFaciorTrainingTriggered(bool inTraining) {
    record("onFaciorTrainingTriggered", inTraining ? 1 : 0);
}

} // namespace Zuvion
