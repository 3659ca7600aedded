// ZuvKey's actions and rules: every action read on states crafted to show
// one quantity each, the comparison rules at their tolerance, the plain
// action for unknown codes and the rule texts of the combo box.

#include "controlpanel/suites/zuvkey/ZuvAction.h"

#include <QMetaEnum>
#include <QScopedPointer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Zuvion::ZuvKey;

namespace {

using Setup = std::function<void(ZuvState&, float)>;

// A record that shows nothing: no Mentrix action either (not even neutral).
std::unique_ptr<ZuvState> blankState() {
    auto state = std::make_unique<ZuvState>();
    ZS_Init(state.get());
    state->actionLabel = 0;
    return state;
}

Setup upperFace(int bit) {
    return [bit](ZuvState& s, float power) {
        s.upperFaceType = bit;
        s.upperFacePower = power;
    };
}

Setup lowerFace(int bit) {
    return [bit](ZuvState& s, float power) {
        ZS_FaciorSetLowerFaceAction(&s, bit);
        ZS_FaciorSetLowerFaceActionPower(&s, power);
    };
}

Setup mentrix(int bit) {
    return [bit](ZuvState& s, float power) {
        ZS_MentrixSetCurrentAction(&s, bit);
        ZS_MentrixSetCurrentActionPower(&s, power);
    };
}

struct ActionCase {
    int code;
    const char* name;
    ZuvAction::TriggerType trigger;
    Setup show; // makes a blank record show the action (a Range one with the given power or score)
};

const ActionCase ACTIONS[] = {
    {0, "Blink", ZuvAction::Binary, [](ZuvState& s, float) { ZS_FaciorSetBothEyelids(&s, 1.0f); }},
    {1, "Wink Left", ZuvAction::Binary, [](ZuvState& s, float) { ZS_FaciorSetLeftWink(&s); }},
    {2, "Wink Right", ZuvAction::Binary, [](ZuvState& s, float) { ZS_FaciorSetRightWink(&s); }},
    {3, "Raise Brow", ZuvAction::Range, upperFace(32)},
    {4, "Furrow Brow", ZuvAction::Range, upperFace(64)},
    {5, "Look Left", ZuvAction::Binary, [](ZuvState& s, float) { ZS_FaciorSetLookingLeft(&s); }},
    {6, "Look Right", ZuvAction::Binary, [](ZuvState& s, float) { ZS_FaciorSetLookingRight(&s); }},
    {7, "Smile", ZuvAction::Range, lowerFace(128)},
    {8, "Clench", ZuvAction::Range, lowerFace(256)},
    {9, "Laugh", ZuvAction::Range, lowerFace(512)},
    {10, "Smirk Left", ZuvAction::Range, lowerFace(1024)},
    {11, "Smirk Right", ZuvAction::Range, lowerFace(2048)},
    {12, "Excite Short Term", ZuvAction::Range, [](ZuvState& s, float v) { s.instScaledSwp = v; }},
    {13, "Excite Long Term", ZuvAction::Range, [](ZuvState& s, float v) { s.longTermScaledSwp = v; }},
    {14, "Engagement/Boredom", ZuvAction::Range, [](ZuvState& s, float v) { s.engagementBoredomScore = v; }},
    {15, "Meditation", ZuvAction::Range, [](ZuvState& s, float v) { s.meditationScore = v; }},
    {16, "Frustration", ZuvAction::Range, [](ZuvState& s, float v) { s.frustrationScore2 = v; }},
    {17, "Neutral", ZuvAction::Binary, [](ZuvState& s, float) { ZS_MentrixSetCurrentAction(&s, 1); }},
    {18, "Push", ZuvAction::Range, mentrix(2)},
    {19, "Pull", ZuvAction::Range, mentrix(4)},
    {20, "Lift", ZuvAction::Range, mentrix(8)},
    {21, "Drop", ZuvAction::Range, mentrix(16)},
    {22, "Left", ZuvAction::Range, mentrix(32)},
    {23, "Right", ZuvAction::Range, mentrix(64)},
    {24, "Rotate Left", ZuvAction::Range, mentrix(128)},
    {25, "Rotate Right", ZuvAction::Range, mentrix(256)},
    {26, "Rotate Clockwise", ZuvAction::Range, mentrix(512)},
    {27, "Rotate Counter-clockwise", ZuvAction::Range, mentrix(1024)},
    {28, "Rotate Forward", ZuvAction::Range, mentrix(2048)},
    {29, "Rotate Reverse", ZuvAction::Range, mentrix(4096)},
    {30, "Disappear", ZuvAction::Range, mentrix(8192)},
};

} // namespace

// Every action on every crafted record: each reads its own quantity, with
// its own power or score (a distinct one per record, so a wrong field
// shows), and nothing on the records that show the others, so a Range
// action of another command (Push on a pull record) gives 0.0.
TEST(ZuvActions, EachActionReadsOnlyItsOwnQuantity) {
    ASSERT_EQ(std::size(ACTIONS), static_cast<std::size_t>(ZuvAction::MAX_ACTION_TYPE));
    QObject parent;
    for (const ActionCase& shown : ACTIONS) {
        auto state = blankState();
        const float power = 0.25f + 0.02f * static_cast<float>(shown.code);
        shown.show(*state, power);
        for (const ActionCase& read : ACTIONS) {
            SCOPED_TRACE(std::string(read.name) + " on a record showing " + shown.name);
            QScopedPointer<ZuvAction> action(ZuvActionFactory::create(read.code, &parent));
            ASSERT_EQ(action->actionType(), read.code);
            EXPECT_EQ(action->triggerType(), read.trigger);
            EXPECT_EQ(action->name(), QString::fromUtf8(read.name));
            EXPECT_EQ(action->parent(), &parent);
            const QVariant value = action->value(state.get());
            const bool own = read.code == shown.code;
            if (read.trigger == ZuvAction::Binary) {
                ASSERT_EQ(value.userType(), QMetaType::Bool);
                EXPECT_EQ(value.toBool(), own);
            } else {
                ASSERT_EQ(value.userType(), QMetaType::Double);
                EXPECT_EQ(value.toDouble(), own ? static_cast<double>(power) : 0.0);
            }
            EXPECT_FALSE(action->value(nullptr).isValid());
        }
    }
}

TEST(ZuvActions, NeutralHoldsOnlyForActionOne) {
    Neutral neutral;
    auto state = blankState();
    for (int label : {0, 1, 2, 3, 8192}) {
        ZS_MentrixSetCurrentAction(state.get(), label);
        EXPECT_EQ(neutral.value(state.get()).toBool(), label == 1) << label;
    }
}

TEST(ZuvActions, UnknownCodesGiveThePlainAction) {
    QObject parent;
    auto state = blankState();
    for (int code : {31, -5, -1, 1000}) {
        SCOPED_TRACE(code);
        ZuvAction* action = ZuvActionFactory::create(code, &parent);
        EXPECT_EQ(action->parent(), &parent);
        EXPECT_EQ(action->actionType(), ZuvAction::UnknownAction);
        EXPECT_EQ(action->triggerType(), ZuvAction::UnknownTrigger);
        EXPECT_EQ(action->name(), "Unknown action type");
        EXPECT_FALSE(action->value(state.get()).isValid());
        EXPECT_TRUE(ZuvActionRule::ruleTexts(action).isEmpty());
    }
    EXPECT_EQ(ZuvAction::typeName(ZuvAction::MAX_ACTION_TYPE), "Unknown action type");
}

TEST(ZuvActions, CodesAreRegisteredWithTheMetaObjectSystem) {
    const QMetaEnum types = QMetaEnum::fromType<ZuvAction::ActionType>();
    EXPECT_EQ(types.keyToValue("Blink"), 0);
    EXPECT_EQ(types.keyToValue("Disappear"), 30);
    EXPECT_EQ(types.keyToValue("MAX_ACTION_TYPE"), 31);
    EXPECT_EQ(QMetaEnum::fromType<ZuvAction::TriggerType>().keyToValue("Range"), 1);
    EXPECT_EQ(QMetaEnum::fromType<ZuvActionRule::Rule>().keyToValue("LessThan"), 3);

    Smile smile;
    EXPECT_EQ(smile.property("actionType").toInt(), 7);
    EXPECT_EQ(smile.property("triggerType").toInt(), ZuvAction::Range);
    ZuvActionRule rule;
    ASSERT_TRUE(rule.setProperty("rule", ZuvActionRule::GreaterThan));
    EXPECT_EQ(rule.rule(), ZuvActionRule::GreaterThan);
}

TEST(ZuvActionRules, CompareWithinTheTolerance) {
    struct Case {
        double value;
        double threshold;
        bool equal, notEqual, greater, less;
    };
    const Case cases[] = {
        {0.5000005, 0.5, true, false, false, false},
        {0.500002, 0.5, false, true, true, false},
        {0.499998, 0.5, false, true, false, true},
        {0.5, 0.5, true, false, false, false},
        // A power stored as the float nearest 0.7 (0.699999988...).
        {static_cast<double>(0.7f), 0.7, true, false, false, false},
        {-1.0, 0.0, false, true, false, true},
    };
    const ZuvActionRule equal(ZuvActionRule::Equal), notEqual(ZuvActionRule::NotEqual);
    const ZuvActionRule greater(ZuvActionRule::GreaterThan), less(ZuvActionRule::LessThan);
    const ZuvActionRule unknown(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QVariant value(c.value), threshold(c.threshold);
        EXPECT_EQ(equal.check(value, threshold), c.equal);
        EXPECT_EQ(notEqual.check(value, threshold), c.notEqual);
        EXPECT_EQ(greater.check(value, threshold), c.greater);
        EXPECT_EQ(less.check(value, threshold), c.less);
        EXPECT_FALSE(unknown.check(value, threshold));
        EXPECT_FALSE(unknown.check(threshold, value));
    }
}

TEST(ZuvActionRules, BinaryValuesCompareAsOneAndZero) {
    const ZuvActionRule equal(ZuvActionRule::Equal), notEqual(ZuvActionRule::NotEqual);
    const QVariant occurs(true), absent(false), invalid;
    EXPECT_TRUE(equal.check(occurs, QVariant(true)));
    EXPECT_FALSE(equal.check(absent, QVariant(true)));
    EXPECT_TRUE(notEqual.check(absent, QVariant(true)));
    // An invalid value (the plain action's) compares as 0.0.
    EXPECT_TRUE(equal.check(invalid, QVariant(0.0)));
    EXPECT_TRUE(equal.check(occurs, QVariant(1.0)));
}

TEST(ZuvActionRules, CopyKeepsParentAndAssignmentOnlyTheRule) {
    QObject parent, other;
    ZuvActionRule source(ZuvActionRule::LessThan, &parent);
    const ZuvActionRule copy(source);
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(copy.rule(), ZuvActionRule::LessThan);

    ZuvActionRule target(ZuvActionRule::Equal, &other);
    target = copy;
    EXPECT_EQ(target.rule(), ZuvActionRule::LessThan);
    EXPECT_EQ(target.parent(), &other);
}

TEST(ZuvActionRules, TextsFollowTheTriggerType) {
    const Blink blink;
    const Smile smile;
    EXPECT_EQ(ZuvActionRule::ruleTexts(nullptr), QStringList());
    EXPECT_EQ(ZuvActionRule::ruleTexts(&blink), (QStringList{"occurs", "does not occur"}));
    EXPECT_EQ(ZuvActionRule::ruleTexts(&smile),
              (QStringList{"is equal to", "is not equal to", "is greater than", "is less than"}));
}
