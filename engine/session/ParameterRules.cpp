#include "engine/session/ParameterRules.h"

#include "foundation/ParameterKey.h"

namespace Zuvion {

bool isResetName(const std::string& fullName) {
    const std::string::size_type hyphen = fullName.find('-');
    return hyphen != std::string::npos &&
           fullName.compare(hyphen + 1, std::string::npos, RESET_DETECTION_NAME) == 0;
}

bool isParameterLocked(const ZuvProfile& profile, const std::string& fullName) {
    const std::string::size_type hyphen = fullName.find('-');
    if (hyphen != std::string::npos && profile.isLocked(fullName.substr(0, hyphen)))
        return true;
    return profile.isLocked(parameterKey(fullName));
}

} // namespace Zuvion
