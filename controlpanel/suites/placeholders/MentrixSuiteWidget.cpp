#include "controlpanel/suites/placeholders/MentrixSuiteWidget.h"

namespace Zuvion {

void MentrixSuiteWidget::syn() {
    record("syn");
}

void MentrixSuiteWidget::updateVitalStatus() {
    record("updateVitalStatus");
}

void MentrixSuiteWidget::onMentrixZuvStateChanged(int user, ZuvStateHandle state) {
    record("onMentrixZuvStateChanged", user, state);
}

} // namespace Zuvion
