#pragma once
// The Mentrix actions as the panels see them: single bits of an int (the
// engine's action codes), their display names, and the ZuvKey action type
// that a key mapping on each one uses. Loops over "all actions" run the
// fourteen bits in ascending order.

#include <QMap>
#include <QString>

#include <array>

namespace Zuvion {

enum MentrixAction : int {
    MTX_NEUTRAL = 1,
    MTX_PUSH = 2,
    MTX_PULL = 4,
    MTX_LIFT = 8,
    MTX_DROP = 16,
    MTX_LEFT = 32,
    MTX_RIGHT = 64,
    MTX_ROTATE_LEFT = 128,
    MTX_ROTATE_RIGHT = 256,
    MTX_ROTATE_CLOCKWISE = 512,
    MTX_ROTATE_COUNTER_CLOCKWISE = 1024,
    MTX_ROTATE_FORWARDS = 2048,
    MTX_ROTATE_REVERSE = 4096,
    MTX_DISAPPEAR = 8192
};

// The fourteen bits, Neutral first.
inline constexpr std::array<int, 14> MENTRIX_ACTIONS = {1,   2,   4,   8,    16,   32,   64,
                                                        128, 256, 512, 1024, 2048, 4096, 8192};

// Bit to display name ("Neutral" ... "Disappear"); a fresh copy per call, for
// the controllers that keep their own table.
QMap<int, QString> mentrixActionNames();
// One name; empty for a value that is not one of the bits.
QString mentrixActionName(int action);

// The ZuvKey action type of a bit (Push 18 ... Disappear 30); -1 for Neutral
// and every other value, which take no key mapping.
int mentrixActionType(int action);

// How many of the fourteen bits are set in the mask.
int countMentrixActions(int mask);

} // namespace Zuvion
