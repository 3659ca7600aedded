#include "composer/actions/ZuvAction.h"
#include "composer/zml/StateSetters.h"

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QObject>
#include <QVariantList>

#include <cstring>
#include <memory>

using namespace Zuvion::Composer;

namespace {

struct Fresh {
    Fresh() { ZS_Init(&state); }
    ZuvState state;
};

std::unique_ptr<ZuvAction> make(int type) {
    return std::unique_ptr<ZuvAction>(ZuvActionFactory::create(type));
}

bool sameRecord(const ZuvState& a, const ZuvState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Every code: its class's codes, name and trigger, and that what apply
// writes reads back through readValue.
TEST(ZuvAction, EveryCodeWritesWhatItReads) {
    const struct {
        int code;
        const char* name;
        ZuvAction::TriggerType trigger;
    } table[] = {
        {0, "Blink", ZuvAction::Binary},
        {1, "Wink Left", ZuvAction::Binary},
        {2, "Wink Right", ZuvAction::Binary},
        {3, "Raise Brow", ZuvAction::Range},
        {4, "Furrow Brow", ZuvAction::Range},
        {5, "Look Up", ZuvAction::Binary},
        {6, "Look Down", ZuvAction::Binary},
        {7, "Look Left", ZuvAction::Binary},
        {8, "Look Right", ZuvAction::Binary},
        {9, "Smile", ZuvAction::Range},
        {10, "Clench", ZuvAction::Range},
        {11, "Smirk Left", ZuvAction::Range},
        {12, "Smirk Right", ZuvAction::Range},
        {13, "Laugh", ZuvAction::Range},
        {15, "Engagement/Boredom", ZuvAction::Range},
        {16, "Meditation", ZuvAction::Range},
        {17, "Frustration", ZuvAction::Range},
        {18, "Neutral", ZuvAction::Binary},
        {19, "Push", ZuvAction::Range},
        {20, "Pull", ZuvAction::Range},
        {21, "Lift", ZuvAction::Range},
        {22, "Drop", ZuvAction::Range},
        {23, "Left", ZuvAction::Range},
        {24, "Right", ZuvAction::Range},
        {25, "Rotate Left", ZuvAction::Range},
        {26, "Rotate Right", ZuvAction::Range},
        {27, "Rotate Clockwise", ZuvAction::Range},
        {28, "Rotate Counter-clockwise", ZuvAction::Range},
        {29, "Rotate Forward", ZuvAction::Range},
        {30, "Rotate Reverse", ZuvAction::Range},
        {31, "Disappear", ZuvAction::Range},
    };
    QObject parent;
    for (const auto& row : table) {
        ZuvAction* action = ZuvActionFactory::create(row.code, &parent);
        EXPECT_EQ(action->parent(), &parent);
        EXPECT_EQ(action->actionType(), row.code);
        EXPECT_EQ(action->triggerType(), row.trigger) << row.name;
        EXPECT_EQ(action->name(), QString(row.name));
        EXPECT_EQ(ZuvAction::typeName(row.code), QString(row.name));
        EXPECT_FALSE(action->readValue(nullptr).isValid()) << row.name;
        action->apply(nullptr, 1.0); // ignored

        Fresh fresh;
        const QVariant before = action->readValue(&fresh.state);
        action->apply(&fresh.state, 0.75);
        const QVariant after = action->readValue(&fresh.state);
        if (row.trigger == ZuvAction::Binary) {
            EXPECT_EQ(after.userType(), QMetaType::Bool) << row.name;
            EXPECT_TRUE(after.toBool()) << row.name;
            // A fresh record is neutral; nothing else occurs in it.
            EXPECT_EQ(before.toBool(), row.code == ZuvAction::Neutral) << row.name;
        } else {
            EXPECT_EQ(after.userType(), QMetaType::Double) << row.name;
            EXPECT_EQ(before.toDouble(), 0.0) << row.name;
            EXPECT_EQ(after.toDouble(), 0.75) << row.name;
        }
    }
}

TEST(ZuvAction, WritesLandInTheirFields) {
    Fresh blink;
    make(ZuvAction::Blink)->apply(&blink.state, false); // Binary actions ignore the value
    EXPECT_EQ(ZS_FaciorIsBlink(&blink.state), 1);

    Fresh wink;
    make(ZuvAction::WinkRight)->apply(&wink.state, QVariant());
    EXPECT_EQ(wink.state.leftEyelid, 0.0f);
    EXPECT_EQ(wink.state.rightEyelid, 1.0f);

    Fresh look;
    make(ZuvAction::LookDown)->apply(&look.state, true);
    make(ZuvAction::LookLeft)->apply(&look.state, true);
    EXPECT_EQ(look.state.eyeLocY, -1.0f);
    EXPECT_EQ(look.state.eyeLocX, -1.0f);

    Fresh push;
    make(ZuvAction::Push)->apply(&push.state, 0.75);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(&push.state), 2);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&push.state), 0.75f);
    EXPECT_EQ(make(ZuvAction::Push)->readValue(&push.state), QVariant(0.75));
    EXPECT_EQ(make(ZuvAction::Pull)->readValue(&push.state), QVariant(0.0));
    EXPECT_FALSE(make(ZuvAction::Neutral)->readValue(&push.state).toBool());
    make(ZuvAction::Neutral)->apply(&push.state, 0.5);
    EXPECT_EQ(ZS_MentrixGetCurrentAction(&push.state), 1);
    EXPECT_EQ(ZS_MentrixGetCurrentActionPower(&push.state), 0.0f);

    Fresh face;
    make(ZuvAction::Eyebrows)->apply(&face.state, 0.5);
    make(ZuvAction::SmirkRight)->apply(&face.state, 0.25);
    EXPECT_EQ(ZS_FaciorGetUpperFaceAction(&face.state), 32);
    EXPECT_EQ(ZS_FaciorGetLowerFaceAction(&face.state), 2048);
    EXPECT_EQ(make(ZuvAction::Furrow)->readValue(&face.state), QVariant(0.0));
    EXPECT_EQ(make(ZuvAction::Smile)->readValue(&face.state), QVariant(0.0));
    make(ZuvAction::Furrow)->apply(&face.state, "not a number");
    EXPECT_EQ(ZS_FaciorGetUpperFaceAction(&face.state), 64);
    EXPECT_EQ(ZS_FaciorGetUpperFaceActionPower(&face.state), 0.0f);

    Fresh scores;
    make(ZuvAction::Frustration)->apply(&scores.state, 0.6);
    make(ZuvAction::EngagementBoredom)->apply(&scores.state, 0.3);
    EXPECT_EQ(scores.state.frustrationScore1, 0.6f);
    EXPECT_EQ(scores.state.frustrationScore2, 0.6f);
    EXPECT_EQ(ZS_MoodraGetEngagementBoredomScore(&scores.state), 0.3f);
}

TEST(ZuvAction, ExcitementTakesAPairAndReadsAsText) {
    const auto excitement = make(ZuvAction::Excitement);
    EXPECT_EQ(excitement->triggerType(), ZuvAction::Range);
    EXPECT_EQ(excitement->name(), QString("Excitement"));

    Fresh pair;
    excitement->apply(&pair.state, QVariantList{0.5, 0.25});
    EXPECT_EQ(ZS_MoodraGetExcitementShortTermScore(&pair.state), 0.5f);
    EXPECT_EQ(ZS_MoodraGetExcitementLongTermScore(&pair.state), 0.25f);
    EXPECT_EQ(pair.state.band2Grad, 0.7f);
    const QVariant text = excitement->readValue(&pair.state);
    EXPECT_EQ(text, QVariant(QString("0.5,0.25")));

    // Anything but a pair changes nothing, its own text included.
    for (const QVariant& value : {QVariant(QVariantList{0.1, 0.2, 0.3}), QVariant(0.5), text}) {
        const ZuvState before = pair.state;
        excitement->apply(&pair.state, value);
        EXPECT_TRUE(sameRecord(pair.state, before)) << qPrintable(value.toString());
    }
    EXPECT_FALSE(excitement->readValue(nullptr).isValid());
}

TEST(ZuvAction, UnknownCodesGiveThePlainAction) {
    EXPECT_EQ(ZuvAction::typeName(17), QString("Frustration"));
    EXPECT_EQ(ZuvAction::typeName(32), QString("Unknown action type"));
    EXPECT_EQ(ZuvAction::typeName(-1), QString("Unknown action type"));
    QObject parent;
    for (int code : {32, -1, -5}) {
        ZuvAction* plain = ZuvActionFactory::create(code, &parent);
        EXPECT_EQ(plain->parent(), &parent);
        EXPECT_EQ(plain->actionType(), ZuvAction::UnknownAction);
        EXPECT_EQ(plain->triggerType(), ZuvAction::UnknownTrigger);
        EXPECT_EQ(plain->name(), QString("Unknown action type"));
        Fresh fresh;
        const ZuvState before = fresh.state;
        plain->apply(&fresh.state, 1.0);
        EXPECT_TRUE(sameRecord(fresh.state, before));
        EXPECT_FALSE(plain->readValue(&fresh.state).isValid());
    }
}

// The codes are Qt properties of registered enum types.
TEST(ZuvAction, CodesAreEnumProperties) {
    const auto action = make(ZuvAction::Laugh);
    EXPECT_EQ(action->property("actionType").toInt(), 13);
    EXPECT_EQ(action->property("triggerType").toInt(), 1);
    const QMetaEnum types = QMetaEnum::fromType<ZuvAction::ActionType>();
    EXPECT_EQ(QString(types.valueToKey(31)), QString("Disappear"));
    EXPECT_EQ(types.keyCount(), 33);
    EXPECT_TRUE(action->setProperty("actionType", QVariant::fromValue(ZuvAction::Smile)));
    EXPECT_EQ(action->actionType(), ZuvAction::Smile);
}
