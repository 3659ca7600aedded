#include "controlpanel/suites/mentrix/cube/MentrixResources.h"

#include <QtGlobal>

// At global scope, where the resource compiler defines the function.
static void initMentrixQrc() {
    Q_INIT_RESOURCE(mentrix);
}

namespace Zuvion::MentrixResources {

void registerResources() {
    static const bool registered = [] {
        initMentrixQrc();
        return true;
    }();
    (void)registered;
}

} // namespace Zuvion::MentrixResources
