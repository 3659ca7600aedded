// The Mentrix action table: names in bit order, the ZuvKey action type of
// each bit (checked against ZuvKey's own codes), values that are no action,
// and the count of actions in a mask.

#include "controlpanel/suites/mentrix/core/MentrixActions.h"
#include "controlpanel/suites/zuvkey/ZuvAction.h"

#include <gtest/gtest.h>

using namespace Zuvion;
using Zuvion::ZuvKey::ZuvAction;

TEST(MentrixActions, NamesAndKeyTypesFollowTheBits) {
    struct Case {
        int bit;
        const char* name;
        int type;
    };
    const Case cases[] = {
        {MTX_NEUTRAL, "Neutral", -1},
        {MTX_PUSH, "Push", ZuvAction::Push},
        {MTX_PULL, "Pull", ZuvAction::Pull},
        {MTX_LIFT, "Lift", ZuvAction::Lift},
        {MTX_DROP, "Drop", ZuvAction::Drop},
        {MTX_LEFT, "Left", ZuvAction::Left},
        {MTX_RIGHT, "Right", ZuvAction::Right},
        {MTX_ROTATE_LEFT, "Rotate Left", ZuvAction::RotateLeft},
        {MTX_ROTATE_RIGHT, "Rotate Right", ZuvAction::RotateRight},
        {MTX_ROTATE_CLOCKWISE, "Rotate Clockwise", ZuvAction::RotateClockwise},
        {MTX_ROTATE_COUNTER_CLOCKWISE, "Rotate Anti-clockwise", ZuvAction::RotateCounterClockwise},
        {MTX_ROTATE_FORWARDS, "Rotate Forwards", ZuvAction::RotateForward},
        {MTX_ROTATE_REVERSE, "Rotate Reverse", ZuvAction::RotateReverse},
        {MTX_DISAPPEAR, "Disappear", ZuvAction::Disappear}};
    const QMap<int, QString> names = mentrixActionNames();
    ASSERT_EQ(names.size(), 14);
    std::size_t i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MENTRIX_ACTIONS[i++], c.bit);
        EXPECT_EQ(names.value(c.bit), QString::fromLatin1(c.name));
        EXPECT_EQ(mentrixActionName(c.bit), QString::fromLatin1(c.name));
        EXPECT_EQ(mentrixActionType(c.bit), c.type);
    }
    EXPECT_EQ(names.keys(), QList<int>(MENTRIX_ACTIONS.begin(), MENTRIX_ACTIONS.end()));
}

TEST(MentrixActions, ValuesThatAreNoActionHaveNoNameAndNoKeyType) {
    for (int value : {0, -1, 3, 6, 16384, 0x7fffffff, static_cast<int>(0x80000000)}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(mentrixActionName(value).isEmpty());
        EXPECT_EQ(mentrixActionType(value), -1);
    }
}

TEST(MentrixActions, CountsTheActionBitsOfAMask) {
    EXPECT_EQ(countMentrixActions(0), 0);
    EXPECT_EQ(countMentrixActions(MTX_PUSH), 1);
    EXPECT_EQ(countMentrixActions(MTX_PUSH | MTX_LIFT | MTX_DISAPPEAR), 3);
    EXPECT_EQ(countMentrixActions(0x3fff), 14);
    // Bits above Disappear are no actions.
    EXPECT_EQ(countMentrixActions(~0), 14);
    EXPECT_EQ(countMentrixActions(0x4000 | MTX_PULL), 1);
}
