#pragma once
// The engine's rules for a parameter addressed by its full name (the suite
// word, a hyphen and the parameter name), shared by every path that stores
// a parameter into a user's profile as an API set request does.

#include "model/ZuvProfile.h"

#include <string>

namespace Zuvion {

// The name part that every resettable detection reacts to.
inline constexpr const char* RESET_DETECTION_NAME = "resetDetection";

// True when the part after the first hyphen is "resetDetection": such a
// request reaches the detections although no profile holds its key.
bool isResetName(const std::string& fullName);

// True when the profile locks the whole suite (the plain suite word before
// the first hyphen, not hashed) or the parameter's key.
bool isParameterLocked(const ZuvProfile& profile, const std::string& fullName);

} // namespace Zuvion
