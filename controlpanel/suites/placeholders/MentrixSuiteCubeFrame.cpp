#include "controlpanel/suites/placeholders/MentrixSuiteCubeFrame.h"

namespace Zuvion {

MentrixSuiteCubeFrame::MentrixSuiteCubeFrame(QWidget* parent) : QFrame(parent) {}

} // namespace Zuvion
