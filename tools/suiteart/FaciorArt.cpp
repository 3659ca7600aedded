// The Facior pictures: the face of the Facior tab in four stacked parts
// (upper face, eyes with the brows, middle face, mouth), each part in its
// variants, and the 15 x 15 marks of the signature type beside the
// sensitivity sliders. The face is drawn whole and cut into its four bands,
// so that any eyes fit over any mouth. It is a mirror view: the user's left
// eye is on the left of the picture.

#include "tools/suiteart/SuiteArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace SuiteArt {

namespace {

constexpr int FACE_WIDTH = 300;
// The bands from the top; together 344 pixels, which the tab's face frame
// (361 high) holds with room for its spacers.
constexpr int UPPER_TOP = 0, EYES_TOP = 96, MID_TOP = 168, MOUTH_TOP = 232, FACE_HEIGHT = 344;
constexpr int MARK = 15;

const QColor SKIN(238, 208, 180);
const QColor SKIN_SHADE(214, 178, 148);
const QColor OUTLINE(120, 86, 64);
const QColor HAIR(72, 50, 38);
const QColor IRIS(70, 110, 150);
const QColor LIPS(184, 92, 84);
const QColor MOUTH_INSIDE(96, 30, 34);
const QColor ORANGE(255, 102, 0);

enum class Upper { Normal, Crest };
enum class Eyes {
    Neutral,
    Blink,
    WinkLeft,
    WinkRight,
    LookLeft,
    LookRight,
    LookUp,
    LookDown,
    LookUpLeft,
    LookUpRight,
    LookDownLeft,
    LookDownRight,
    RaiseBrows,
    Furrow
};
enum class Mouth { Neutral, Smile, BigSmile, Clench, Laugh, SmirkLeft, SmirkRight };

constexpr double LEFT_EYE_X = 104, RIGHT_EYE_X = 196, EYE_Y = 142;
constexpr double BROW_Y = 114;
constexpr double MOUTH_Y = 278;

QPen outline(double width = 3) {
    return QPen(OUTLINE, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawHead(QPainter& p) {
    p.setPen(outline());
    p.setBrush(SKIN_SHADE);
    p.drawEllipse(QRectF(16, 124, 30, 70)); // ears
    p.drawEllipse(QRectF(254, 124, 30, 70));
    QRadialGradient skin(150, 170, 170);
    skin.setColorAt(0.0, SKIN);
    skin.setColorAt(1.0, SKIN_SHADE);
    p.setBrush(skin);
    p.drawEllipse(QRectF(34, 22, 232, 316));
}

void drawHair(QPainter& p, Upper upper) {
    p.setPen(outline(2));
    p.setBrush(HAIR);
    QPainterPath hair;
    hair.moveTo(40, 120);
    hair.cubicTo(30, 10, 270, 10, 260, 120);
    hair.cubicTo(250, 70, 200, 52, 150, 60);
    hair.cubicTo(100, 52, 50, 70, 40, 120);
    p.drawPath(hair);
    if (upper != Upper::Crest)
        return;
    // The hidden face: an orange crest of five spikes over the hair.
    p.setBrush(ORANGE);
    QPainterPath crest;
    crest.moveTo(70, 40);
    const double tips[][2] = {{82, 2}, {116, 20}, {150, 0}, {184, 20}, {218, 2}};
    double x = 70;
    for (const auto& tip : tips) {
        crest.lineTo(tip[0], tip[1]);
        x += 32;
        crest.lineTo(x, 34);
    }
    crest.lineTo(230, 40);
    crest.cubicTo(190, 30, 110, 30, 70, 40);
    p.drawPath(crest);
}

// One eye: open with the iris moved by (dx, dy), or closed.
void drawEye(QPainter& p, double cx, bool open, double dx, double dy, double height = 22) {
    p.setPen(outline(2.5));
    if (!open) {
        QPainterPath lid;
        lid.moveTo(cx - 22, EYE_Y);
        lid.quadTo(cx, EYE_Y + 12, cx + 22, EYE_Y);
        p.setBrush(Qt::NoBrush);
        p.drawPath(lid);
        return;
    }
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx, EYE_Y), 24, height / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(IRIS);
    p.drawEllipse(QPointF(cx + dx, EYE_Y + dy), 8, 8);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(cx + dx, EYE_Y + dy), 3.5, 3.5);
}

// A brow from (x1, y1) over `lift` to (x2, y2).
void drawBrow(QPainter& p, double x1, double y1, double x2, double y2, double lift) {
    p.setPen(QPen(HAIR, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath brow;
    brow.moveTo(x1, y1);
    brow.quadTo((x1 + x2) / 2, (y1 + y2) / 2 - lift, x2, y2);
    p.drawPath(brow);
}

void drawEyes(QPainter& p, Eyes eyes) {
    double dx = 0, dy = 0;
    switch (eyes) {
    case Eyes::LookLeft:
        dx = -12;
        break;
    case Eyes::LookRight:
        dx = 12;
        break;
    case Eyes::LookUp:
        dy = -5;
        break;
    case Eyes::LookDown:
        dy = 5;
        break;
    case Eyes::LookUpLeft:
        dx = -10;
        dy = -4;
        break;
    case Eyes::LookUpRight:
        dx = 10;
        dy = -4;
        break;
    case Eyes::LookDownLeft:
        dx = -10;
        dy = 4;
        break;
    case Eyes::LookDownRight:
        dx = 10;
        dy = 4;
        break;
    default:
        break;
    }
    const bool leftOpen = eyes != Eyes::Blink && eyes != Eyes::WinkLeft;
    const bool rightOpen = eyes != Eyes::Blink && eyes != Eyes::WinkRight;
    const double height = eyes == Eyes::RaiseBrows ? 26 : eyes == Eyes::Furrow ? 16 : 22;
    drawEye(p, LEFT_EYE_X, leftOpen, dx, dy, height);
    drawEye(p, RIGHT_EYE_X, rightOpen, dx, dy, height);
    switch (eyes) {
    case Eyes::RaiseBrows:
        drawBrow(p, 78, BROW_Y - 6, 130, BROW_Y - 10, 12);
        drawBrow(p, 170, BROW_Y - 10, 222, BROW_Y - 6, 12);
        break;
    case Eyes::Furrow:
        drawBrow(p, 78, BROW_Y + 2, 134, BROW_Y + 12, 0);
        drawBrow(p, 166, BROW_Y + 12, 222, BROW_Y + 2, 0);
        p.setPen(outline(1.5));
        p.drawLine(QPointF(145, BROW_Y + 4), QPointF(146, BROW_Y + 18));
        p.drawLine(QPointF(155, BROW_Y + 4), QPointF(154, BROW_Y + 18));
        break;
    default:
        drawBrow(p, 80, BROW_Y + 2, 130, BROW_Y, 5);
        drawBrow(p, 170, BROW_Y, 220, BROW_Y + 2, 5);
        break;
    }
}

void drawNose(QPainter& p) {
    p.setPen(outline(2.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath nose;
    nose.moveTo(150, 172);
    nose.cubicTo(146, 196, 134, 210, 138, 218);
    nose.quadTo(150, 226, 162, 218);
    p.drawPath(nose);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 170, 150, 120));
    p.drawEllipse(QPointF(92, 206), 20, 12); // cheeks
    p.drawEllipse(QPointF(208, 206), 20, 12);
}

void drawMouth(QPainter& p, Mouth mouth) {
    p.setPen(QPen(LIPS.darker(130), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    switch (mouth) {
    case Mouth::Neutral:
        p.setBrush(Qt::NoBrush);
        path.moveTo(118, MOUTH_Y);
        path.quadTo(150, MOUTH_Y + 4, 182, MOUTH_Y);
        break;
    case Mouth::Smile:
        p.setBrush(Qt::NoBrush);
        path.moveTo(110, MOUTH_Y - 8);
        path.quadTo(150, MOUTH_Y + 20, 190, MOUTH_Y - 8);
        break;
    case Mouth::BigSmile:
        p.setBrush(MOUTH_INSIDE);
        path.moveTo(104, MOUTH_Y - 12);
        path.quadTo(150, MOUTH_Y - 4, 196, MOUTH_Y - 12);
        path.quadTo(150, MOUTH_Y + 44, 104, MOUTH_Y - 12);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(116, MOUTH_Y - 9, 68, 9));
        return;
    case Mouth::Clench: {
        p.setBrush(Qt::white);
        const QRectF teeth(114, MOUTH_Y - 10, 72, 20);
        p.drawRoundedRect(teeth, 6, 6);
        p.setPen(QPen(OUTLINE, 1.5));
        p.drawLine(QPointF(teeth.left(), MOUTH_Y), QPointF(teeth.right(), MOUTH_Y));
        for (double x = teeth.left() + 12; x < teeth.right() - 4; x += 12)
            p.drawLine(QPointF(x, teeth.top() + 2), QPointF(x, teeth.bottom() - 2));
        return;
    }
    case Mouth::Laugh:
        p.setBrush(MOUTH_INSIDE);
        path.moveTo(106, MOUTH_Y - 14);
        path.quadTo(150, MOUTH_Y - 10, 194, MOUTH_Y - 14);
        path.quadTo(150, MOUTH_Y + 56, 106, MOUTH_Y - 14);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 110, 120));
        p.drawEllipse(QPointF(150, MOUTH_Y + 18), 20, 10); // tongue
        p.setBrush(Qt::white);
        p.drawRect(QRectF(118, MOUTH_Y - 11, 64, 8));
        return;
    case Mouth::SmirkLeft:
        p.setBrush(Qt::NoBrush);
        path.moveTo(112, MOUTH_Y - 12);
        path.quadTo(132, MOUTH_Y + 6, 184, MOUTH_Y + 2);
        break;
    case Mouth::SmirkRight:
        p.setBrush(Qt::NoBrush);
        path.moveTo(116, MOUTH_Y + 2);
        path.quadTo(168, MOUTH_Y + 6, 188, MOUTH_Y - 12);
        break;
    }
    p.drawPath(path);
}

QImage face(Upper upper, Eyes eyes, Mouth mouth) {
    QImage image(FACE_WIDTH, FACE_HEIGHT, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawHead(p);
    drawHair(p, upper);
    drawEyes(p, eyes);
    drawNose(p);
    drawMouth(p, mouth);
    return image;
}

QImage band(const QImage& whole, int top, int bottom) {
    return whole.copy(0, top, FACE_WIDTH, bottom - top);
}

Picture upperPart(const char* name, Upper upper) {
    return {name, [upper] { return band(face(upper, Eyes::Neutral, Mouth::Neutral), UPPER_TOP, EYES_TOP); }};
}
Picture eyesPart(const char* name, Eyes eyes) {
    return {name, [eyes] { return band(face(Upper::Normal, eyes, Mouth::Neutral), EYES_TOP, MID_TOP); }};
}
Picture mouthPart(const char* name, Mouth mouth) {
    return {name,
            [mouth] { return band(face(Upper::Normal, Eyes::Neutral, mouth), MOUTH_TOP, FACE_HEIGHT); }};
}

QImage markCanvas() {
    QImage image(MARK, MARK, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The universal signature: a blue globe.
QImage universalMark() {
    QImage image = markCanvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 70, 140), 1.2));
    p.setBrush(QColor(90, 150, 220));
    p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4.5, 1.5, 6, 12));
    p.drawLine(QPointF(1.5, 7.5), QPointF(13.5, 7.5));
    return image;
}

// A trained expression: a white tick on green.
QImage trainedMark() {
    QImage image = markCanvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 110, 40), 1));
    p.setBrush(QColor(60, 180, 80));
    p.drawEllipse(QRectF(1, 1, 13, 13));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(4, 7.5);
    tick.lineTo(6.5, 10);
    tick.lineTo(11, 4.5);
    p.drawPath(tick);
    return image;
}

// An expression the trained signature lacks: a grey ring with a dash.
QImage untrainedMark() {
    QImage image = markCanvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    p.setPen(QPen(QColor(200, 60, 40), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 7.5), QPointF(10.5, 7.5));
    return image;
}

} // namespace

std::vector<Picture> faciorPictures() {
    return {
        upperPart("BG_upperface.png", Upper::Normal),
        upperPart("BG_upperface_qorax.png", Upper::Crest),
        eyesPart("BG_eyes_neutral.png", Eyes::Neutral),
        eyesPart("BG_eyes_blink.png", Eyes::Blink),
        eyesPart("BG_eyes_winkLeft.png", Eyes::WinkLeft),
        eyesPart("BG_eyes_winkRight.png", Eyes::WinkRight),
        eyesPart("BG_eyes_lookLeft.png", Eyes::LookLeft),
        eyesPart("BG_eyes_lookRight.png", Eyes::LookRight),
        eyesPart("BG_eyes_lookUp.png", Eyes::LookUp),
        eyesPart("BG_eyes_lookDown.png", Eyes::LookDown),
        eyesPart("BG_eyes_lookUpLeft.png", Eyes::LookUpLeft),
        eyesPart("BG_eyes_lookUpRight.png", Eyes::LookUpRight),
        eyesPart("BG_eyes_lookDownLeft.png", Eyes::LookDownLeft),
        eyesPart("BG_eyes_lookDownRight.png", Eyes::LookDownRight),
        eyesPart("BG_eyes_raisebrows.png", Eyes::RaiseBrows),
        eyesPart("BG_eyes_furrow.png", Eyes::Furrow),
        {"BG_midface.png",
         [] { return band(face(Upper::Normal, Eyes::Neutral, Mouth::Neutral), MID_TOP, MOUTH_TOP); }},
        mouthPart("BG_mouth_neutral.png", Mouth::Neutral),
        mouthPart("BG_mouth_smile.png", Mouth::Smile),
        mouthPart("BG_mouth_bigSmile.png", Mouth::BigSmile),
        mouthPart("BG_mouth_clench.png", Mouth::Clench),
        mouthPart("BG_mouth_laugh.png", Mouth::Laugh),
        mouthPart("BG_mouth_smirkLeft.png", Mouth::SmirkLeft),
        mouthPart("BG_mouth_smirkRight.png", Mouth::SmirkRight),
        {"facior_sig_universal.png", universalMark},
        {"facior_sig_trained.png", trainedMark},
        {"facior_sig_untrained.png", untrainedMark},
    };
}

} // namespace SuiteArt
