#include "controlpanel/suites/placeholders/MoodraSuiteWidget.h"

namespace Zuvion {

void MoodraSuiteWidget::updateOptimizationOverlays() {
    record("updateOptimizationOverlays");
}

void MoodraSuiteWidget::refresh() {
    record("refresh");
}

void MoodraSuiteWidget::onMoodraZuvStateChanged(int user, ZuvStateHandle state) {
    record("onMoodraZuvStateChanged", user, state);
}

} // namespace Zuvion
