#include "controlpanel/suites/placeholders/MoodraSuiteWidget.h"

namespace Zuvion {

void MoodraSuiteWidget::onMoodraZuvStateChanged(int user, ZuvStateHandle state) {
    record("onMoodraZuvStateChanged", user, state);
}

} // namespace Zuvion
