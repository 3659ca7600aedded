// The face of the Facior tab: which picture each of its four parts shows for
// a state, during training and with the hidden upper face, and that the
// pictures exist and stack in the tab's face frame.

#include "FaciorTabFixture.h"

#include <QLabel>
#include <QPixmap>

#include <functional>

using namespace Zuvion;
using Part = FaciorStaticAnimation::Part;

namespace {

class FaciorFaceTest : public ZuvTest::FaciorTabFixture {
protected:
    QStringList shown() {
        return {face().shownImage(Part::UPPER_FACE), face().shownImage(Part::EYES),
                face().shownImage(Part::MID_FACE), face().shownImage(Part::MOUTH)};
    }
    static QPixmap resource(const QString& name) {
        return QPixmap(QLatin1String(FaciorStaticAnimation::RESOURCE_FOLDER) + name);
    }
    static bool samePicture(const QPixmap& a, const QPixmap& b) {
        return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32) ==
                                  b.toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

const QStringList NEUTRAL_FACE = {"BG_upperface.png", "BG_eyes_neutral.png", "BG_midface.png",
                                  "BG_mouth_neutral.png"};

TEST_F(FaciorFaceTest, StartsNeutralWithTheFourPicturesStackedInTheFaceFrame) {
    EXPECT_EQ(shown(), NEUTRAL_FACE);
    QLabel* labels[] = {ui().facior_upperFacePixmap_label, ui().facior_eyePixmap_label,
                        ui().facior_midFacePixmap_label, ui().facior_mouthPixmap_label};
    int height = 0;
    for (int part = 0; part < 4; ++part) {
        SCOPED_TRACE(NEUTRAL_FACE[part].toStdString());
        ASSERT_FALSE(labels[part]->pixmap(Qt::ReturnByValue).isNull());
        EXPECT_TRUE(samePicture(labels[part]->pixmap(Qt::ReturnByValue), resource(NEUTRAL_FACE[part])));
        EXPECT_EQ(labels[part]->alignment(), Qt::AlignTop | Qt::AlignHCenter);
        EXPECT_EQ(labels[part]->pixmap(Qt::ReturnByValue).width(),
                  labels[0]->pixmap(Qt::ReturnByValue).width());
        height += labels[part]->pixmap(Qt::ReturnByValue).height();
    }
    EXPECT_LE(height, ui().faciore_headModelFrame->height());
    EXPECT_LE(labels[0]->pixmap(Qt::ReturnByValue).width(), ui().faciore_headModelFrame->width());
}

TEST_F(FaciorFaceTest, EveryPictureOfTheFaceAndTheMarksIsEmbedded) {
    const char* names[] = {"BG_upperface.png",         "BG_upperface_qorax.png",
                           "BG_eyes_neutral.png",      "BG_eyes_blink.png",
                           "BG_eyes_winkLeft.png",     "BG_eyes_winkRight.png",
                           "BG_eyes_lookLeft.png",     "BG_eyes_lookRight.png",
                           "BG_eyes_lookUp.png",       "BG_eyes_lookDown.png",
                           "BG_eyes_lookUpLeft.png",   "BG_eyes_lookUpRight.png",
                           "BG_eyes_lookDownLeft.png", "BG_eyes_lookDownRight.png",
                           "BG_eyes_raisebrows.png",   "BG_eyes_furrow.png",
                           "BG_midface.png",           "BG_mouth_neutral.png",
                           "BG_mouth_smile.png",       "BG_mouth_bigSmile.png",
                           "BG_mouth_clench.png",      "BG_mouth_laugh.png",
                           "BG_mouth_smirkLeft.png",   "BG_mouth_smirkRight.png",
                           "facior_sig_universal.png", "facior_sig_trained.png",
                           "facior_sig_untrained.png"};
    for (const char* name : names)
        EXPECT_FALSE(resource(name).isNull()) << name;
    // Variants of one part have one size, so that they replace each other.
    EXPECT_EQ(resource("BG_eyes_furrow.png").size(), resource("BG_eyes_neutral.png").size());
    EXPECT_EQ(resource("BG_mouth_laugh.png").size(), resource("BG_mouth_neutral.png").size());
    EXPECT_EQ(resource("BG_upperface_qorax.png").size(), resource("BG_upperface.png").size());
    EXPECT_EQ(resource("facior_sig_trained.png").size(), QSize(15, 15));
}

struct LiveFace {
    const char* what;
    std::function<void(ZuvState&)> make;
    const char* eyes;
    const char* mouth;
};

TEST_F(FaciorFaceTest, ShowsTheEyesAndMouthOfEachState) {
    const auto lower = [](int action, float power) {
        return [=](ZuvState& s) {
            ZS_FaciorSetLowerFaceAction(&s, action);
            ZS_FaciorSetLowerFaceActionPower(&s, power);
        };
    };
    const auto upper = [](int action, float power) {
        return [=](ZuvState& s) {
            s.upperFaceType = action;
            s.upperFacePower = power;
        };
    };
    const LiveFace cases[] = {
        {"nothing", [](ZuvState&) {}, "BG_eyes_neutral.png", "BG_mouth_neutral.png"},
        {"blink while looking left and up",
         [](ZuvState& s) {
             ZS_FaciorSetBothEyelids(&s, 1.0f);
             ZS_FaciorSetLookingLeft(&s);
             s.eyeLocY = 1.0f;
         },
         "BG_eyes_blink.png", "BG_mouth_neutral.png"},
        {"left wink", [](ZuvState& s) { ZS_FaciorSetLeftWink(&s); }, "BG_eyes_winkLeft.png",
         "BG_mouth_neutral.png"},
        {"right wink", [](ZuvState& s) { ZS_FaciorSetRightWink(&s); }, "BG_eyes_winkRight.png",
         "BG_mouth_neutral.png"},
        {"left and up",
         [](ZuvState& s) {
             ZS_FaciorSetLookingLeft(&s);
             s.eyeLocY = 1.0f;
         },
         "BG_eyes_lookUpLeft.png", "BG_mouth_neutral.png"},
        {"left and down",
         [](ZuvState& s) {
             ZS_FaciorSetLookingLeft(&s);
             s.eyeLocY = -1.0f;
         },
         "BG_eyes_lookDownLeft.png", "BG_mouth_neutral.png"},
        {"left", [](ZuvState& s) { ZS_FaciorSetLookingLeft(&s); }, "BG_eyes_lookLeft.png",
         "BG_mouth_neutral.png"},
        {"right and up",
         [](ZuvState& s) {
             ZS_FaciorSetLookingRight(&s);
             s.eyeLocY = 1.0f;
         },
         "BG_eyes_lookUpRight.png", "BG_mouth_neutral.png"},
        {"right and down",
         [](ZuvState& s) {
             ZS_FaciorSetLookingRight(&s);
             s.eyeLocY = -1.0f;
         },
         "BG_eyes_lookDownRight.png", "BG_mouth_neutral.png"},
        {"right", [](ZuvState& s) { ZS_FaciorSetLookingRight(&s); }, "BG_eyes_lookRight.png",
         "BG_mouth_neutral.png"},
        {"up", [](ZuvState& s) { s.eyeLocY = 1.0f; }, "BG_eyes_lookUp.png", "BG_mouth_neutral.png"},
        {"down", [](ZuvState& s) { s.eyeLocY = -1.0f; }, "BG_eyes_lookDown.png", "BG_mouth_neutral.png"},
        {"gaze before brows",
         [&](ZuvState& s) {
             ZS_FaciorSetLookingRight(&s);
             upper(ZE_FACIOR_EYEBROW, 0.9f)(s);
         },
         "BG_eyes_lookRight.png", "BG_mouth_neutral.png"},
        {"raised brows", upper(ZE_FACIOR_EYEBROW, 0.1f), "BG_eyes_raisebrows.png", "BG_mouth_neutral.png"},
        {"raised brows at 0", upper(ZE_FACIOR_EYEBROW, 0.0f), "BG_eyes_neutral.png", "BG_mouth_neutral.png"},
        {"furrow", upper(ZE_FACIOR_FURROW, 0.4f), "BG_eyes_furrow.png", "BG_mouth_neutral.png"},
        {"small smile", lower(ZE_FACIOR_SMILE, 0.5f), "BG_eyes_neutral.png", "BG_mouth_smile.png"},
        {"big smile", lower(ZE_FACIOR_SMILE, 0.51f), "BG_eyes_neutral.png", "BG_mouth_bigSmile.png"},
        {"smile at 0", lower(ZE_FACIOR_SMILE, 0.0f), "BG_eyes_neutral.png", "BG_mouth_neutral.png"},
        {"clench", lower(ZE_FACIOR_CLENCH, 0.2f), "BG_eyes_neutral.png", "BG_mouth_clench.png"},
        {"clench at 0", lower(ZE_FACIOR_CLENCH, 0.0f), "BG_eyes_neutral.png", "BG_mouth_neutral.png"},
        {"laugh", lower(ZE_FACIOR_LAUGH, 0.3f), "BG_eyes_neutral.png", "BG_mouth_laugh.png"},
        {"left smirk", lower(ZE_FACIOR_SMIRK_LEFT, 0.3f), "BG_eyes_neutral.png", "BG_mouth_smirkLeft.png"},
        {"right smirk", lower(ZE_FACIOR_SMIRK_RIGHT, 1.0f), "BG_eyes_neutral.png", "BG_mouth_smirkRight.png"},
        {"right smirk at 0", lower(ZE_FACIOR_SMIRK_RIGHT, 0.0f), "BG_eyes_neutral.png",
         "BG_mouth_neutral.png"},
    };
    for (const LiveFace& c : cases) {
        SCOPED_TRACE(c.what);
        ZuvState state = faciorState();
        c.make(state);
        sendState(0, state);
        EXPECT_EQ(shown(), (QStringList{"BG_upperface.png", c.eyes, "BG_midface.png", c.mouth}));
        EXPECT_TRUE(samePicture(ui().facior_eyePixmap_label->pixmap(Qt::ReturnByValue), resource(c.eyes)));
        EXPECT_TRUE(samePicture(ui().facior_mouthPixmap_label->pixmap(Qt::ReturnByValue), resource(c.mouth)));
    }
}

TEST_F(FaciorFaceTest, TheTrainingFaceIsNeutralButForTheTrainedExpression) {
    const struct {
        int expression;
        Part part;
        const char* picture;
    } cases[] = {
        {ZE_FACIOR_EYEBROW, Part::EYES, "BG_eyes_raisebrows.png"},
        {ZE_FACIOR_FURROW, Part::EYES, "BG_eyes_furrow.png"},
        {ZE_FACIOR_SMILE, Part::MOUTH, "BG_mouth_smile.png"},
        {ZE_FACIOR_CLENCH, Part::MOUTH, "BG_mouth_clench.png"},
        {ZE_FACIOR_LAUGH, Part::MOUTH, "BG_mouth_laugh.png"},
        {ZE_FACIOR_SMIRK_LEFT, Part::MOUTH, "BG_mouth_smirkLeft.png"},
        {ZE_FACIOR_SMIRK_RIGHT, Part::MOUTH, "BG_mouth_smirkRight.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        sendState(0, lowerFace(ZE_FACIOR_SMILE, 0.9f));
        face().animateForTraining(c.expression);
        QStringList expected = NEUTRAL_FACE;
        expected[c.part] = c.picture;
        EXPECT_EQ(shown(), expected);
    }
    face().animateForTraining(ZE_FACIOR_NEUTRAL);
    EXPECT_EQ(shown(), NEUTRAL_FACE);
}

TEST_F(FaciorFaceTest, TheHiddenUpperFaceShowsOnLiveStatesOnly) {
    face().setAlternateUpperFace(true);
    sendState(0, lowerFace(ZE_FACIOR_SMILE, 0.2f));
    EXPECT_EQ(face().shownImage(Part::UPPER_FACE), "BG_upperface_qorax.png");
    EXPECT_TRUE(samePicture(ui().facior_upperFacePixmap_label->pixmap(Qt::ReturnByValue),
                            resource("BG_upperface_qorax.png")));
    face().animateForTraining(ZE_FACIOR_CLENCH);
    EXPECT_EQ(face().shownImage(Part::UPPER_FACE), "BG_upperface.png");
    face().setDefaultFace();
    EXPECT_EQ(shown(), NEUTRAL_FACE);
}

} // namespace
