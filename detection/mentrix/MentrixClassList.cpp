#include "detection/mentrix/MentrixClassList.h"

#include "foundation/ParameterKey.h"

namespace Zuvion {

std::string mentrixParameterKey(const std::string& name) {
    return parameterKey("mentrix-" + name);
}

int mentrixIntParameter(ZuvProfile& profile, const std::string& name, int fallback) {
    return mentrixIntAtKey(profile, mentrixParameterKey(name), fallback);
}

int mentrixIntAtKey(ZuvProfile& profile, const std::string& key, int fallback) {
    const ZuvVariant* value = profile.get(key);
    return value ? value->toInt() : fallback;
}

std::vector<int> activeClassList(ZuvProfile& profile) {
    static const std::string key = mentrixParameterKey("activeActions");
    return activeClassList(mentrixIntAtKey(profile, key, 0));
}

std::vector<int> activeClassList(int activeActions) {
    const unsigned int mask =
        static_cast<unsigned int>(activeActions) | static_cast<unsigned int>(MTX_NEUTRAL);
    std::vector<int> classes;
    for (int bit = 0; bit < MENTRIX_ACTION_CODES; ++bit)
        if (mask & (1u << bit))
            classes.push_back(1 << bit);
    return classes;
}

} // namespace Zuvion
