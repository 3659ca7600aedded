#include "controlpanel/suites/placeholders/MentrixSuiteWidget.h"

namespace Zuvion {

void MentrixSuiteWidget::updateVitalStatus() {
    record("updateVitalStatus");
}

void MentrixSuiteWidget::syn() {
    record("syn");
}

void MentrixSuiteWidget::onMentrixTrainingActionChanged() {
    record("onMentrixTrainingActionChanged");
}

void MentrixSuiteWidget::update_mentrix_sensitivitySliders() {
    record("update_mentrix_sensitivitySliders");
}

void MentrixSuiteWidget::resetCubePosition() {
    record("resetCubePosition");
}

void MentrixSuiteWidget::onMentrixStartTraining(int user) {
    record("onMentrixStartTraining", user);
}

void MentrixSuiteWidget::onMentrixResetTraining(int user) {
    record("onMentrixResetTraining", user);
}

void MentrixSuiteWidget::onMentrixEraseTrainingData(int user) {
    record("onMentrixEraseTrainingData", user);
}

void MentrixSuiteWidget::onMentrixStartSamplingNeutral(int user) {
    record("onMentrixStartSamplingNeutral", user);
}

void MentrixSuiteWidget::onMentrixStopSamplingNeutral(int user) {
    record("onMentrixStopSamplingNeutral", user);
}

void MentrixSuiteWidget::onMentrixAddAction(int user) {
    record("onMentrixAddAction", user);
}

void MentrixSuiteWidget::onMentrixRemoveAction(int user) {
    record("onMentrixRemoveAction", user);
}

void MentrixSuiteWidget::onMentrixEditAction(int user) {
    record("onMentrixEditAction", user);
}

void MentrixSuiteWidget::onMentrixApplySelectedAction(int user) {
    record("onMentrixApplySelectedAction", user);
}

void MentrixSuiteWidget::onMentrixCancelSelectedAction(int user) {
    record("onMentrixCancelSelectedAction", user);
}

void MentrixSuiteWidget::onMentrixSignatureCacheToggled(int user, bool on) {
    record(QStringLiteral("onMentrixSignatureCacheToggled %1 %2").arg(user).arg(on ? 1 : 0));
}

void MentrixSuiteWidget::selectNeutralTraining(int user) {
    record("selectNeutralTraining", user);
}

void MentrixSuiteWidget::clearNeutralTrainingData(int user) {
    record("clearNeutralTrainingData", user);
}

void MentrixSuiteWidget::onMentrixZuvStateChanged(int user, ZuvStateHandle state) {
    record("onMentrixZuvStateChanged", user, state);
}

} // namespace Zuvion
