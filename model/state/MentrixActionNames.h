#pragma once
// The display names of the fourteen Mentrix action bits of the state record,
// in bit order (Neutral is bit 0, Disappear bit 13), shared by the control
// panel and the composer so both show the same words.

namespace Zuvion {

inline constexpr const char* MENTRIX_ACTION_NAMES[14] = {"Neutral",
                                                         "Push",
                                                         "Pull",
                                                         "Lift",
                                                         "Drop",
                                                         "Left",
                                                         "Right",
                                                         "Rotate Left",
                                                         "Rotate Right",
                                                         "Rotate Clockwise",
                                                         "Rotate Anti-clockwise",
                                                         "Rotate Forwards",
                                                         "Rotate Reverse",
                                                         "Disappear"};

} // namespace Zuvion
