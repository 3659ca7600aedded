#include "controlpanel/suites/placeholders/MentrixSuiteWidgetNew.h"

namespace Zuvion {

void MentrixSuiteWidgetNew::syn() {
    record("syn");
}

void MentrixSuiteWidgetNew::onMentrixStartTraining(int user) {
    record("onMentrixStartTraining", user);
}

void MentrixSuiteWidgetNew::onMentrixResetTraining(int user) {
    record("onMentrixResetTraining", user);
}

void MentrixSuiteWidgetNew::cancelTraining(int user) {
    record("cancelTraining", user);
}

void MentrixSuiteWidgetNew::prepareNeutralTraining() {
    record("prepareNeutralTraining");
}

void MentrixSuiteWidgetNew::clearNeutralTrainingData() {
    record("clearNeutralTrainingData");
}

void MentrixSuiteWidgetNew::onMentrixZuvStateChanged(int user, ZuvStateHandle state) {
    record("onMentrixZuvStateChanged", user, state);
}

void MentrixSuiteWidgetNew::onMentrixTrainingStarted(int user) {
    record("onMentrixTrainingStarted", user);
}

void MentrixSuiteWidgetNew::onMentrixTrainingSucceeded(int user) {
    record("onMentrixTrainingSucceeded", user);
}

void MentrixSuiteWidgetNew::onMentrixTrainingFailed(int user) {
    record("onMentrixTrainingFailed", user);
}

void MentrixSuiteWidgetNew::onMentrixTrainingCompleted(int user) {
    record("onMentrixTrainingCompleted", user);
}

void MentrixSuiteWidgetNew::onMentrixTrainingRejected(int user) {
    record("onMentrixTrainingRejected", user);
}

void MentrixSuiteWidgetNew::onMentrixTrainingReset(int user) {
    record("onMentrixTrainingReset", user);
}

void MentrixSuiteWidgetNew::onMentrixTrainingDataErased(int user) {
    record("onMentrixTrainingDataErased", user);
}

void MentrixSuiteWidgetNew::loadMappingModel(ZuvKey::ZuvMappingModel* model) {
    record("loadMappingModel", model);
}

void MentrixSuiteWidgetNew::onMappingCleared() {
    record("onMappingCleared");
}

} // namespace Zuvion
