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

void FaciorSuiteWidget::loadMappingModel(ZuvKey::ZuvMappingModel* model) {
    record("loadMappingModel", model);
}

void FaciorSuiteWidget::onMappingCleared() {
    record("onMappingCleared");
}

} // namespace Zuvion

namespace Zuvion {

void FaciorSuiteWidget::configureExpressionKeys(int expression) {
    record("configureExpressionKeys", expression);
}

void FaciorSuiteWidget::setter(const char* name, double value, SetMode_t mode) {
    record(QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(value).arg(static_cast<int>(mode)));
}

} // namespace Zuvion
