#include "composer/actions/ZuvAction.h"

#include "composer/zml/StateSetters.h"
#include "foundation/SaturatingCast.h"

#include <QVariantList>

namespace Zuvion::Composer {

namespace {

// Range values arrive from controls and lists; anything that is no number
// stores 0.
float rangeValue(const QVariant& value) {
    return narrowToFloat(value.toDouble());
}

} // namespace

ZuvAction::ZuvAction(QObject* parent) : QObject(parent) {}

ZuvAction::ZuvAction(ActionType type, TriggerType trigger, QObject* parent)
    : QObject(parent), m_actionType(type), m_triggerType(trigger) {}

ZuvAction::~ZuvAction() = default;

QString ZuvAction::typeName(int type) {
    static const char* const names[] = {"Blink",
                                        "Wink Left",
                                        "Wink Right",
                                        "Raise Brow",
                                        "Furrow Brow",
                                        "Look Up",
                                        "Look Down",
                                        "Look Left",
                                        "Look Right",
                                        "Smile",
                                        "Clench",
                                        "Smirk Left",
                                        "Smirk Right",
                                        "Laugh",
                                        "Excitement",
                                        "Engagement/Boredom",
                                        "Meditation",
                                        "Frustration",
                                        "Neutral",
                                        "Push",
                                        "Pull",
                                        "Lift",
                                        "Drop",
                                        "Left",
                                        "Right",
                                        "Rotate Left",
                                        "Rotate Right",
                                        "Rotate Clockwise",
                                        "Rotate Counter-clockwise",
                                        "Rotate Forward",
                                        "Rotate Reverse",
                                        "Disappear"};
    static_assert(sizeof names / sizeof names[0] == Disappear + 1, "one name per action code");
    if (type < 0 || type > Disappear)
        return QStringLiteral("Unknown action type");
    return QString::fromLatin1(names[type]);
}

QVariant ZuvAction::readValue(ZuvStateHandle) const {
    return QVariant();
}

void ZuvAction::apply(ZuvStateHandle, const QVariant&) const {}

ZuvAction* ZuvActionFactory::create(int type, QObject* parent) {
    switch (type) {
    case ZuvAction::Blink:
        return new Blink(parent);
    case ZuvAction::WinkLeft:
        return new WinkLeft(parent);
    case ZuvAction::WinkRight:
        return new WinkRight(parent);
    case ZuvAction::Eyebrows:
        return new Eyebrows(parent);
    case ZuvAction::Furrow:
        return new Furrow(parent);
    case ZuvAction::LookUp:
        return new LookUp(parent);
    case ZuvAction::LookDown:
        return new LookDown(parent);
    case ZuvAction::LookLeft:
        return new LookLeft(parent);
    case ZuvAction::LookRight:
        return new LookRight(parent);
    case ZuvAction::Smile:
        return new Smile(parent);
    case ZuvAction::Clench:
        return new Clench(parent);
    case ZuvAction::SmirkLeft:
        return new SmirkLeft(parent);
    case ZuvAction::SmirkRight:
        return new SmirkRight(parent);
    case ZuvAction::Laugh:
        return new Laugh(parent);
    case ZuvAction::Excitement:
        return new Excitement(parent);
    case ZuvAction::EngagementBoredom:
        return new EngagementBoredom(parent);
    case ZuvAction::Meditation:
        return new Meditation(parent);
    case ZuvAction::Frustration:
        return new Frustration(parent);
    case ZuvAction::Neutral:
        return new Neutral(parent);
    case ZuvAction::Push:
        return new Push(parent);
    case ZuvAction::Pull:
        return new Pull(parent);
    case ZuvAction::Lift:
        return new Lift(parent);
    case ZuvAction::Drop:
        return new Drop(parent);
    case ZuvAction::Left:
        return new Left(parent);
    case ZuvAction::Right:
        return new Right(parent);
    case ZuvAction::RotateLeft:
        return new RotateLeft(parent);
    case ZuvAction::RotateRight:
        return new RotateRight(parent);
    case ZuvAction::RotateClockwise:
        return new RotateClockwise(parent);
    case ZuvAction::RotateCounterClockwise:
        return new RotateCounterClockwise(parent);
    case ZuvAction::RotateForward:
        return new RotateForward(parent);
    case ZuvAction::RotateReverse:
        return new RotateReverse(parent);
    case ZuvAction::Disappear:
        return new Disappear(parent);
    default:
        return new ZuvAction(parent);
    }
}

BinaryAction::BinaryAction(ActionType type, Reader reader, Writer writer, QObject* parent)
    : ZuvAction(type, Binary, parent), m_reader(reader), m_writer(writer) {}

QVariant BinaryAction::readValue(ZuvStateHandle state) const {
    return state ? QVariant(m_reader(state)) : QVariant();
}

void BinaryAction::apply(ZuvStateHandle state, const QVariant&) const {
    if (state)
        m_writer(state);
}

ScoreAction::ScoreAction(ActionType type, Reader reader, Writer writer, QObject* parent)
    : ZuvAction(type, Range, parent), m_reader(reader), m_writer(writer) {}

QVariant ScoreAction::readValue(ZuvStateHandle state) const {
    return state ? QVariant(static_cast<double>(m_reader(state))) : QVariant();
}

void ScoreAction::apply(ZuvStateHandle state, const QVariant& value) const {
    if (state)
        m_writer(state, rangeValue(value));
}

CodedPowerAction::CodedPowerAction(ActionType type, Field field, int code, QObject* parent)
    : ZuvAction(type, Range, parent), m_field(field), m_code(code) {}

QVariant CodedPowerAction::readValue(ZuvStateHandle state) const {
    if (!state)
        return QVariant();
    int code = 0;
    float power = 0.0f;
    switch (m_field) {
    case UpperFace:
        code = ZS_FaciorGetUpperFaceAction(state);
        power = ZS_FaciorGetUpperFaceActionPower(state);
        break;
    case LowerFace:
        code = ZS_FaciorGetLowerFaceAction(state);
        power = ZS_FaciorGetLowerFaceActionPower(state);
        break;
    case MentrixAction:
        code = ZS_MentrixGetCurrentAction(state);
        power = ZS_MentrixGetCurrentActionPower(state);
        break;
    }
    return QVariant(code == m_code ? static_cast<double>(power) : 0.0);
}

void CodedPowerAction::apply(ZuvStateHandle state, const QVariant& value) const {
    if (!state)
        return;
    const float power = rangeValue(value);
    switch (m_field) {
    case UpperFace:
        setUpperFaceAction(state, m_code);
        setUpperFaceActionPower(state, power);
        break;
    case LowerFace:
        ZS_FaciorSetLowerFaceAction(state, m_code);
        ZS_FaciorSetLowerFaceActionPower(state, power);
        break;
    case MentrixAction:
        ZS_MentrixSetCurrentAction(state, m_code);
        ZS_MentrixSetCurrentActionPower(state, power);
        break;
    }
}

Blink::Blink(QObject* parent)
    : BinaryAction(
          ZuvAction::Blink, [](const ZuvState* s) { return ZS_FaciorIsBlink(s) != 0; },
          [](ZuvStateHandle s) { ZS_FaciorSetBothEyelids(s, 1.0f); }, parent) {}

WinkLeft::WinkLeft(QObject* parent)
    : BinaryAction(
          ZuvAction::WinkLeft, [](const ZuvState* s) { return ZS_FaciorIsLeftWink(s) != 0; },
          ZS_FaciorSetLeftWink, parent) {}

WinkRight::WinkRight(QObject* parent)
    : BinaryAction(
          ZuvAction::WinkRight, [](const ZuvState* s) { return ZS_FaciorIsRightWink(s) != 0; },
          ZS_FaciorSetRightWink, parent) {}

LookUp::LookUp(QObject* parent)
    : BinaryAction(
          ZuvAction::LookUp, [](const ZuvState* s) { return ZS_FaciorIsLookingUp(s) != 0; },
          [](ZuvStateHandle s) { setVerticalEyePosition(s, 1.0f); }, parent) {}

LookDown::LookDown(QObject* parent)
    : BinaryAction(
          ZuvAction::LookDown, [](const ZuvState* s) { return ZS_FaciorIsLookingDown(s) != 0; },
          [](ZuvStateHandle s) { setVerticalEyePosition(s, -1.0f); }, parent) {}

LookLeft::LookLeft(QObject* parent)
    : BinaryAction(
          ZuvAction::LookLeft, [](const ZuvState* s) { return ZS_FaciorIsLookingLeft(s) != 0; },
          ZS_FaciorSetLookingLeft, parent) {}

LookRight::LookRight(QObject* parent)
    : BinaryAction(
          ZuvAction::LookRight, [](const ZuvState* s) { return ZS_FaciorIsLookingRight(s) != 0; },
          ZS_FaciorSetLookingRight, parent) {}

Neutral::Neutral(QObject* parent)
    : BinaryAction(
          ZuvAction::Neutral, [](const ZuvState* s) { return ZS_MentrixGetCurrentAction(s) == 1; },
          [](ZuvStateHandle s) {
              ZS_MentrixSetCurrentAction(s, 1);
              ZS_MentrixSetCurrentActionPower(s, 0.0f);
          },
          parent) {}

Eyebrows::Eyebrows(QObject* parent) : CodedPowerAction(ZuvAction::Eyebrows, UpperFace, 32, parent) {}
Furrow::Furrow(QObject* parent) : CodedPowerAction(ZuvAction::Furrow, UpperFace, 64, parent) {}
Smile::Smile(QObject* parent) : CodedPowerAction(ZuvAction::Smile, LowerFace, 128, parent) {}
Clench::Clench(QObject* parent) : CodedPowerAction(ZuvAction::Clench, LowerFace, 256, parent) {}
Laugh::Laugh(QObject* parent) : CodedPowerAction(ZuvAction::Laugh, LowerFace, 512, parent) {}
SmirkLeft::SmirkLeft(QObject* parent) : CodedPowerAction(ZuvAction::SmirkLeft, LowerFace, 1024, parent) {}
SmirkRight::SmirkRight(QObject* parent) : CodedPowerAction(ZuvAction::SmirkRight, LowerFace, 2048, parent) {}

EngagementBoredom::EngagementBoredom(QObject* parent)
    : ScoreAction(ZuvAction::EngagementBoredom, ZS_MoodraGetEngagementBoredomScore, setEngagementBoredomScore,
                  parent) {}

Meditation::Meditation(QObject* parent)
    : ScoreAction(ZuvAction::Meditation, ZS_MoodraGetMeditationScore, setMeditationScore, parent) {}

Frustration::Frustration(QObject* parent)
    : ScoreAction(
          ZuvAction::Frustration, ZS_MoodraGetFrustrationScore,
          [](ZuvStateHandle s, float value) { setFrustrationPair(s, value, value); }, parent) {}

Excitement::Excitement(QObject* parent) : ZuvAction(ZuvAction::Excitement, Range, parent) {}

QVariant Excitement::readValue(ZuvStateHandle state) const {
    if (!state)
        return QVariant();
    return QStringLiteral("%1,%2")
        .arg(static_cast<double>(ZS_MoodraGetExcitementShortTermScore(state)))
        .arg(static_cast<double>(ZS_MoodraGetExcitementLongTermScore(state)));
}

void Excitement::apply(ZuvStateHandle state, const QVariant& value) const {
    if (!state)
        return;
    const QVariantList scores = value.toList();
    if (scores.size() != 2)
        return;
    setExcitementScores(state, rangeValue(scores[0]), rangeValue(scores[1]));
}

Push::Push(QObject* parent) : CodedPowerAction(ZuvAction::Push, MentrixAction, 2, parent) {}
Pull::Pull(QObject* parent) : CodedPowerAction(ZuvAction::Pull, MentrixAction, 4, parent) {}
Lift::Lift(QObject* parent) : CodedPowerAction(ZuvAction::Lift, MentrixAction, 8, parent) {}
Drop::Drop(QObject* parent) : CodedPowerAction(ZuvAction::Drop, MentrixAction, 16, parent) {}
Left::Left(QObject* parent) : CodedPowerAction(ZuvAction::Left, MentrixAction, 32, parent) {}
Right::Right(QObject* parent) : CodedPowerAction(ZuvAction::Right, MentrixAction, 64, parent) {}
RotateLeft::RotateLeft(QObject* parent)
    : CodedPowerAction(ZuvAction::RotateLeft, MentrixAction, 128, parent) {}
RotateRight::RotateRight(QObject* parent)
    : CodedPowerAction(ZuvAction::RotateRight, MentrixAction, 256, parent) {}
RotateClockwise::RotateClockwise(QObject* parent)
    : CodedPowerAction(ZuvAction::RotateClockwise, MentrixAction, 512, parent) {}
RotateCounterClockwise::RotateCounterClockwise(QObject* parent)
    : CodedPowerAction(ZuvAction::RotateCounterClockwise, MentrixAction, 1024, parent) {}
RotateForward::RotateForward(QObject* parent)
    : CodedPowerAction(ZuvAction::RotateForward, MentrixAction, 2048, parent) {}
RotateReverse::RotateReverse(QObject* parent)
    : CodedPowerAction(ZuvAction::RotateReverse, MentrixAction, 4096, parent) {}
Disappear::Disappear(QObject* parent) : CodedPowerAction(ZuvAction::Disappear, MentrixAction, 8192, parent) {}

} // namespace Zuvion::Composer
