#pragma once
// The Mentrix classes of a profile. Neutral (code 1) is always a class; the
// actions are the bits 2, 4 ... 8192 that `activeActions` holds. The class
// order defined here is the order of every classifier, of the training data
// and of the class weights.

#include "model/ZuvProfile.h"

#include <string>
#include <vector>

namespace Zuvion {

inline constexpr int MTX_NEUTRAL = 1;
// Neutral and the 13 actions: the codes 1, 2, 4 ... 8192.
inline constexpr int MENTRIX_ACTION_CODES = 14;

// The profile key of a Mentrix parameter: the key of "mentrix-" and the name.
std::string mentrixParameterKey(const std::string& name);

// The parameter's value read as an int, or fallback when the profile does not
// hold it.
int mentrixIntParameter(ZuvProfile& profile, const std::string& name, int fallback);
// The same under a key made once with mentrixParameterKey, for reads at
// every epoch (hashing a name costs more than the read).
int mentrixIntAtKey(ZuvProfile& profile, const std::string& key, int fallback);

// 1, then every action bit of `activeActions` in ascending order; bits above
// 8192 are no class. A profile without `activeActions` has neutral alone.
std::vector<int> activeClassList(ZuvProfile& profile);
// The same list for a mask already read.
std::vector<int> activeClassList(int activeActions);

} // namespace Zuvion
