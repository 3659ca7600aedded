#include "controlpanel/suites/facior/FaciorStaticAnimation.h"

#include "ui_ZuvionControlPanel.h"

#include <QPixmap>

namespace Zuvion {

namespace {

const char* const UPPER_FACE = "BG_upperface.png";
const char* const UPPER_FACE_ALTERNATE = "BG_upperface_qorax.png";
const char* const EYES_NEUTRAL = "BG_eyes_neutral.png";
const char* const MID_FACE = "BG_midface.png";
const char* const MOUTH_NEUTRAL = "BG_mouth_neutral.png";

// Above this power a smile is a big one.
constexpr float BIG_SMILE_POWER = 0.5f;

// The gaze picture: `left`, `right` or neither, combined with up or down.
const char* gaze(const ZuvState& state, const char* upSide, const char* downSide, const char* level) {
    if (ZS_FaciorIsLookingUp(&state))
        return upSide;
    if (ZS_FaciorIsLookingDown(&state))
        return downSide;
    return level;
}

} // namespace

const char* const FaciorStaticAnimation::RESOURCE_FOLDER = ":/./Resources/";

FaciorStaticAnimation::FaciorStaticAnimation(Ui::ZuvionControlPanelClass* form)
    : labels{form->facior_upperFacePixmap_label, form->facior_eyePixmap_label,
             form->facior_midFacePixmap_label, form->facior_mouthPixmap_label} {
    setDefaultFace();
}

void FaciorStaticAnimation::show(Part part, const char* name) {
    if (shown[part] == QLatin1String(name))
        return;
    shown[part] = QLatin1String(name);
    // A picture that is missing gives a null pixmap: the label shows nothing.
    labels[part]->setPixmap(QPixmap(QLatin1String(RESOURCE_FOLDER) + shown[part]));
}

void FaciorStaticAnimation::setDefaultFace() {
    show(UPPER_FACE, ::Zuvion::UPPER_FACE);
    show(EYES, EYES_NEUTRAL);
    show(MID_FACE, ::Zuvion::MID_FACE);
    show(MOUTH, MOUTH_NEUTRAL);
    for (QLabel* label : labels)
        label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
}

const char* FaciorStaticAnimation::eyesFor(const ZuvState& state) {
    if (ZS_FaciorIsBlink(&state))
        return "BG_eyes_blink.png";
    if (ZS_FaciorIsLeftWink(&state))
        return "BG_eyes_winkLeft.png";
    if (ZS_FaciorIsRightWink(&state))
        return "BG_eyes_winkRight.png";
    if (ZS_FaciorIsLookingLeft(&state))
        return gaze(state, "BG_eyes_lookUpLeft.png", "BG_eyes_lookDownLeft.png", "BG_eyes_lookLeft.png");
    if (ZS_FaciorIsLookingRight(&state))
        return gaze(state, "BG_eyes_lookUpRight.png", "BG_eyes_lookDownRight.png", "BG_eyes_lookRight.png");
    if (ZS_FaciorIsLookingUp(&state))
        return "BG_eyes_lookUp.png";
    if (ZS_FaciorIsLookingDown(&state))
        return "BG_eyes_lookDown.png";
    if (ZS_FaciorGetUpperFaceActionPower(&state) > 0.0f) {
        switch (ZS_FaciorGetUpperFaceAction(&state)) {
        case ZE_FACIOR_EYEBROW:
            return "BG_eyes_raisebrows.png";
        case ZE_FACIOR_FURROW:
            return "BG_eyes_furrow.png";
        default:
            break;
        }
    }
    return EYES_NEUTRAL;
}

const char* FaciorStaticAnimation::mouthFor(const ZuvState& state) {
    const float power = ZS_FaciorGetLowerFaceActionPower(&state);
    if (power <= 0.0f)
        return MOUTH_NEUTRAL;
    switch (ZS_FaciorGetLowerFaceAction(&state)) {
    case ZE_FACIOR_SMILE:
        return power > BIG_SMILE_POWER ? "BG_mouth_bigSmile.png" : "BG_mouth_smile.png";
    case ZE_FACIOR_CLENCH:
        return "BG_mouth_clench.png";
    case ZE_FACIOR_LAUGH:
        return "BG_mouth_laugh.png";
    case ZE_FACIOR_SMIRK_LEFT:
        return "BG_mouth_smirkLeft.png";
    case ZE_FACIOR_SMIRK_RIGHT:
        return "BG_mouth_smirkRight.png";
    default:
        return MOUTH_NEUTRAL;
    }
}

void FaciorStaticAnimation::animate(ZuvStateHandle eState) {
    if (!eState)
        return;
    show(UPPER_FACE, alternateUpperFace ? UPPER_FACE_ALTERNATE : ::Zuvion::UPPER_FACE);
    show(EYES, eyesFor(*eState));
    show(MID_FACE, ::Zuvion::MID_FACE);
    show(MOUTH, mouthFor(*eState));
}

void FaciorStaticAnimation::showNeutralExcept(Part part, const char* name) {
    setDefaultFace();
    show(part, name);
}

void FaciorStaticAnimation::animateForTraining(int exp) {
    switch (exp) {
    case ZE_FACIOR_EYEBROW:
        return showNeutralExcept(EYES, "BG_eyes_raisebrows.png");
    case ZE_FACIOR_FURROW:
        return showNeutralExcept(EYES, "BG_eyes_furrow.png");
    case ZE_FACIOR_SMILE:
        return showNeutralExcept(MOUTH, "BG_mouth_smile.png");
    case ZE_FACIOR_CLENCH:
        return showNeutralExcept(MOUTH, "BG_mouth_clench.png");
    case ZE_FACIOR_LAUGH:
        return showNeutralExcept(MOUTH, "BG_mouth_laugh.png");
    case ZE_FACIOR_SMIRK_LEFT:
        return showNeutralExcept(MOUTH, "BG_mouth_smirkLeft.png");
    case ZE_FACIOR_SMIRK_RIGHT:
        return showNeutralExcept(MOUTH, "BG_mouth_smirkRight.png");
    default:
        setDefaultFace();
    }
}

} // namespace Zuvion
