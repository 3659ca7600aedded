#include "controlpanel/suites/mentrix/core/MentrixActions.h"

#include "model/state/MentrixActionNames.h"

namespace Zuvion {

namespace {

// ZuvKey's Push type; the types of the thirteen non-neutral actions follow it
// in bit order.
constexpr int PUSH_ACTION_TYPE = 18;

int bitIndex(int action) {
    for (std::size_t i = 0; i < MENTRIX_ACTIONS.size(); ++i) {
        if (MENTRIX_ACTIONS[i] == action)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

QMap<int, QString> mentrixActionNames() {
    QMap<int, QString> names;
    for (std::size_t i = 0; i < MENTRIX_ACTIONS.size(); ++i)
        names.insert(MENTRIX_ACTIONS[i], QString::fromLatin1(MENTRIX_ACTION_NAMES[i]));
    return names;
}

QString mentrixActionName(int action) {
    const int index = bitIndex(action);
    return index < 0 ? QString() : QString::fromLatin1(MENTRIX_ACTION_NAMES[index]);
}

int mentrixActionType(int action) {
    const int index = bitIndex(action);
    return index < 1 ? -1 : PUSH_ACTION_TYPE + index - 1;
}

int countMentrixActions(int mask) {
    int count = 0;
    for (int action : MENTRIX_ACTIONS) {
        if (mask & action)
            ++count;
    }
    return count;
}

} // namespace Zuvion
