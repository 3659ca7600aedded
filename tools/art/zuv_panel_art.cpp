// zuv_panel_art: draws the control panel's pictures (head maps, meters,
// boards, buttons, separators, logo) into a folder, as the PNG files that
// Resources/controlpanel.qrc embeds. Plain shapes and gradients; the logo,
// the Facior board and the Moodra backdrop have lettering. Run it and commit
// the output when a picture changes; with --check the committed files drawn
// from shapes alone are compared with what this program draws (the tests
// run the check):
//   zuv_panel_art --out Resources
//   zuv_panel_art --check Resources

#include "tools/art/PictureTool.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const QColor PANEL_DARK(38, 36, 44);
const QColor PANEL_EDGE(90, 86, 100);
const QColor ACCENT(255, 102, 0);

// The format follows the name's extension.
bool save(const QImage& image, const QString& folder, const char* name) {
    const QString path = folder + "/" + name;
    if (!image.save(path)) {
        std::fprintf(stderr, "zuv_panel_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage canvas(int w, int h, QColor fill = Qt::transparent) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// The head seen from above, in the 384 x 384 units of the contact map and
// placed as the map places its canvas in a picture of this size, so that
// the sensors fall on the drawing.
QImage head(int w, int h) {
    QImage image = canvas(w, h, QColor(64, 32, 64));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0, QColor(52, 48, 62));
    back.setColorAt(1, QColor(28, 26, 34));
    p.fillRect(image.rect(), back);
    const double s = std::min(w / 384.0, h / 384.0);
    p.translate(std::max(0.0, w / 2.0 - 192 * s), std::max(0.0, h / 2.0 - 192 * s));
    p.scale(s, s);
    QRadialGradient skin(192, 200, 200);
    skin.setColorAt(0, QColor(236, 214, 190));
    skin.setColorAt(1, QColor(196, 168, 142));
    p.setPen(QPen(QColor(120, 96, 80), 4));
    // Ears, nose, then the head over them.
    p.setBrush(skin);
    p.drawEllipse(QRectF(2, 170, 40, 70));
    p.drawEllipse(QRectF(342, 170, 40, 70));
    QPainterPath nose;
    nose.moveTo(170, 32);
    nose.lineTo(192, 2);
    nose.lineTo(214, 32);
    p.drawPath(nose);
    p.drawEllipse(QRectF(24, 22, 336, 380));
    // The midline and the ring the sensors sit on.
    p.setPen(QPen(QColor(160, 132, 110), 2, Qt::DashLine));
    p.drawLine(QPointF(192, 30), QPointF(192, 396));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(60, 60, 264, 300));
    return image;
}

// Signal strength: four rising bars, `lit` of them in `colour`.
QImage signalBars(int lit, QColor colour) {
    QImage image = canvas(40, 18);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int bar = 0; bar < 4; ++bar) {
        const int height = 5 + bar * 4;
        p.setPen(QPen(QColor(70, 70, 70), 1));
        p.setBrush(bar < lit ? colour : QColor(200, 200, 200));
        p.drawRoundedRect(QRectF(2 + bar * 9, 17 - height, 7, height), 1.5, 1.5);
    }
    return image;
}

// Battery: five lights, `lit` of them green.
QImage batteryLights(int lit) {
    QImage image = canvas(62, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int light = 0; light < 5; ++light) {
        QRadialGradient glow(8 + light * 11, 7, 6);
        const QColor on = lit > light ? QColor(40, 220, 60) : QColor(90, 90, 90);
        glow.setColorAt(0, on.lighter(150));
        glow.setColorAt(1, on.darker(140));
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(glow);
        p.drawEllipse(QPointF(8 + light * 11, 8), 5, 5);
    }
    return image;
}

QImage panel(int w, int h, int radius = 10) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, PANEL_DARK.lighter(130));
    fill.setColorAt(1, PANEL_DARK);
    p.setPen(QPen(PANEL_EDGE, 2));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), radius, radius);
    return image;
}

QImage button(bool pressed) {
    QImage image = canvas(50, 23);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 23);
    fill.setColorAt(0, pressed ? QColor(20, 20, 20) : QColor(70, 70, 70));
    fill.setColorAt(1, pressed ? QColor(60, 60, 60) : QColor(10, 10, 10));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 49, 22), 4, 4);
    return image;
}

QImage separator() {
    QImage image = canvas(15, 340);
    QPainter p(&image);
    QLinearGradient line(0, 0, 0, 340);
    line.setColorAt(0, QColor(160, 160, 160, 0));
    line.setColorAt(0.5, QColor(120, 120, 120, 255));
    line.setColorAt(1, QColor(160, 160, 160, 0));
    p.fillRect(QRect(7, 0, 1, 340), line);
    return image;
}

QImage guideBackground() {
    QImage image = canvas(500, 345);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 500, 345);
    fill.setColorAt(0, QColor(250, 248, 244));
    fill.setColorAt(1, QColor(232, 228, 220));
    p.fillRect(image.rect(), fill);
    p.setPen(QPen(QColor(255, 102, 0, 90), 3));
    p.drawLine(0, 1, 500, 1);
    return image;
}

QImage faciorBoard() {
    QImage image = panel(450, 310);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // One groove per slider row (the sliders sit 60 px right of the board).
    for (int row = 0; row < 7; ++row) {
        const int y = 18 + row * 40;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 20, 24));
        p.drawRoundedRect(QRectF(26, y + 8, 202, 12), 6, 6);
        p.setBrush(ACCENT);
        p.drawEllipse(QPointF(14, y + 14), 4, 4);
    }
    // Each row's expression, between the slider and its key field, in the
    // form's order from the top.
    const char* const rows[] = {"Look Right/Left", "Blink",  "Left Wink", "Right Wink",
                                "Raise Brow",      "Clench", "Smile"};
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(225, 225, 230));
    for (int row = 0; row < 7; ++row)
        p.drawText(QRectF(236, 18 + row * 40, 112, 28), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(rows[row]));
    return image;
}

QImage powerScale() {
    QImage image = canvas(15, 40);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 0, 40);
    fill.setColorAt(0, QColor(254, 100, 32));
    fill.setColorAt(0.7, QColor(181, 0, 3));
    fill.setColorAt(1, QColor(17, 11, 16));
    p.fillRect(QRect(2, 0, 4, 40), fill);
    p.setPen(QColor(90, 90, 90));
    for (int tick = 0; tick <= 40; tick += 8)
        p.drawLine(8, std::min(tick, 39), 14, std::min(tick, 39));
    return image;
}

QImage strip() {
    QImage image = canvas(523, 56);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 523, 0);
    fill.setColorAt(0, QColor(255, 102, 0, 0));
    fill.setColorAt(0.5, QColor(255, 102, 0, 200));
    fill.setColorAt(1, QColor(255, 102, 0, 0));
    p.setPen(QPen(QBrush(fill), 3));
    p.drawLine(10, 28, 513, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(ACCENT);
    for (int dot = 0; dot < 5; ++dot)
        p.drawEllipse(QPointF(181 + dot * 40, 28), 5, 5);
    return image;
}

QImage icon(char kind) {
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kind == '-' ? QColor(200, 40, 40) : QColor(30, 150, 40), 4, Qt::SolidLine, Qt::RoundCap));
    if (kind == '+') {
        p.drawLine(11, 3, 11, 19);
        p.drawLine(3, 11, 19, 11);
    } else if (kind == '-') {
        p.drawLine(3, 11, 19, 11);
    } else {
        p.setPen(QPen(QColor(60, 90, 180), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(5, 17, 17, 5);
        p.setPen(QPen(QColor(230, 180, 60), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(3, 19, 5, 17);
    }
    return image;
}

QImage mouseEmulator() {
    QImage image = panel(789, 337, 14);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gauge behind the pointer frame (at 44, 45, 257 x 260 in here).
    const QPointF centre(44 + 128.5, 45 + 130);
    QRadialGradient dial(centre, 135);
    dial.setColorAt(0, QColor(70, 70, 80));
    dial.setColorAt(1, QColor(20, 20, 26));
    p.setPen(QPen(ACCENT, 2));
    p.setBrush(dial);
    p.drawEllipse(centre, 127, 127);
    p.setPen(QPen(QColor(130, 130, 140), 1, Qt::DashLine));
    p.drawEllipse(centre, 64, 64);
    p.drawLine(centre - QPointF(127, 0), centre + QPointF(127, 0));
    p.drawLine(centre - QPointF(0, 127), centre + QPointF(0, 127));
    // The control area of the buttons and the slider.
    p.setPen(QPen(PANEL_EDGE, 2));
    p.setBrush(QColor(26, 24, 30));
    p.drawRoundedRect(QRectF(410, 110, 340, 150), 10, 10);
    return image;
}

// The gauge dot of the gyroscope mouse: an accent-coloured ball.
QImage mouseDot() {
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ball(QPointF(8, 8), 12);
    ball.setColorAt(0, QColor(255, 200, 140));
    ball.setColorAt(1, ACCENT);
    p.setPen(QPen(QColor(120, 48, 0), 1.5));
    p.setBrush(ball);
    p.drawEllipse(QPointF(11, 11), 9.5, 9.5);
    return image;
}

QImage moodraBackdrop() {
    QImage image = panel(912, 337, 14);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The two chart areas (the plots sit at 217, 54 and 217, 163 in here).
    for (int y : {54, 163}) {
        p.setPen(QPen(PANEL_EDGE, 2));
        p.setBrush(QColor(16, 16, 20));
        p.drawRoundedRect(QRectF(211, y - 6, 676, 107), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(ACCENT);
        p.drawRoundedRect(QRectF(20, y + 10, 8, 75), 3, 3);
    }
    // Each chart's legend left of it: its span, then its three pens in their
    // colours and order.
    struct Legend {
        int y;
        const char* span;
        const char* pens[3];
    };
    const Legend legends[] = {
        {54, "Last 30 seconds", {"Instantaneous Excitement", "Engagement/Boredom", "Meditation"}},
        {163, "Last 5 minutes", {"Long Term Excitement", "Engagement/Boredom", "Meditation"}}};
    const QColor pens[] = {QColor(0xfd, 0x7f, 0x2b), QColor(0x66, 0x66, 0x66), QColor(0x63, 0xc0, 0xf4)};
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    for (const Legend& legend : legends) {
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(225, 225, 230));
        p.drawText(QRectF(38, legend.y + 4, 165, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(legend.span));
        font.setBold(false);
        p.setFont(font);
        for (int pen = 0; pen < 3; ++pen) {
            const int row = legend.y + 28 + pen * 22;
            p.fillRect(QRectF(38, row + 6, 14, 4), pens[pen]);
            p.setPen(QColor(225, 225, 230));
            p.drawText(QRectF(58, row, 150, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromLatin1(legend.pens[pen]));
        }
    }
    return image;
}

QImage logo() {
    QImage image = canvas(191, 41);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A ring of three arcs and the word.
    for (int arc = 0; arc < 3; ++arc) {
        p.setPen(QPen(arc == 1 ? ACCENT : QColor(90, 90, 100), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(6, 6, 29, 29), (arc * 120 + 20) * 16, 80 * 16);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(font);
    p.setPen(QColor(60, 60, 70));
    p.drawText(QRectF(44, 0, 147, 41), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZUVION"));
    return image;
}

// The About box's picture: the logo's ring of three arcs on an opaque
// ground (the bitmap format keeps no transparency).
QImage aboutIcon() {
    QImage image = canvas(64, 64, QColor(240, 240, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int arc = 0; arc < 3; ++arc) {
        p.setPen(QPen(arc == 1 ? ACCENT : QColor(90, 90, 100), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(10, 10, 44, 44), (arc * 120 + 20) * 16, 80 * 16);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

struct Picture {
    const char* name; // the format follows the extension
    std::function<QImage()> draw;
    // Drawn with lettering: the check leaves it out, since the font's
    // rasteriser differs from machine to machine by more than any tolerance
    // that would still catch a moved shape.
    bool lettered = false;
};

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = {
        {"headLarge.png", [] { return head(306, 346); }},
        {"headSmall.png", [] { return head(72, 80); }},
        {"noSignal.png", [] { return signalBars(0, Qt::gray); }},
        {"badSignal.png", [] { return signalBars(2, QColor(255, 140, 0)); }},
        {"goodSignal.png", [] { return signalBars(4, QColor(40, 200, 60)); }},
        // Empty: its label lies over the end of "No Battery Meter Detected".
        {"noValidMeter.png", [] { return canvas(62, 16); }},
        {"status_lites_off.png", [] { return batteryLights(0); }},
        {"status_lites_1grn.png", [] { return batteryLights(1); }},
        {"status_lites_2grn.png", [] { return batteryLights(2); }},
        {"status_lites_3grn.png", [] { return batteryLights(3); }},
        {"status_lites_4grn.png", [] { return batteryLights(4); }},
        {"battery5.png", [] { return batteryLights(5); }},
        {"controlpanel_logo.png", [] { return logo(); }, true},
        {"SeperateLine.png", [] { return separator(); }},
        {"headsetGuideBackground.png", [] { return guideBackground(); }},
        {"faciorControlBoard.png", [] { return faciorBoard(); }, true},
        {"blackButtonUp.png", [] { return button(false); }},
        {"blackButtonDown.png", [] { return button(true); }},
        {"mentrixMessageBox.png", [] { return panel(395, 100, 8); }},
        {"mentrixBoard.png", [] { return panel(415, 335); }},
        {"mentrixBoardNew.png", [] { return panel(395, 305); }},
        {"mentrixTrainingBoard.png", [] { return panel(415, 335); }},
        {"powerScale.png", [] { return powerScale(); }},
        {"mentrixStrip.png", [] { return strip(); }},
        {"addAction.png", [] { return icon('+'); }},
        {"removeAction.png", [] { return icon('-'); }},
        {"editAction.png", [] { return icon('e'); }},
        {"mouse_emulator.png", [] { return mouseEmulator(); }},
        {"mouse_dot.png", [] { return mouseDot(); }},
        {"moodra_backdrop.png", [] { return moodraBackdrop(); }, true},
        {"zuvion_icon.bmp", [] { return aboutIcon(); }},
    };
    return all;
}

bool write(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "zuv_panel_art: cannot make %s\n", qPrintable(folder));
        return false;
    }
    for (const Picture& picture : pictures()) {
        if (!save(picture.draw(), folder, picture.name))
            return false;
    }
    return true;
}

bool check(const QString& folder) {
    bool same = true;
    for (const Picture& picture : pictures()) {
        if (picture.lettered)
            continue;
        const QString path = folder + "/" + picture.name;
        // A BMP keeps no alpha, so both sides are compared as opaque pixels.
        const QImage::Format format =
            path.endsWith(QLatin1String(".bmp")) ? QImage::Format_RGB32 : QImage::Format_ARGB32;
        same = PictureTool::sameAsStored("zuv_panel_art", path, picture.draw(), format) && same;
    }
    return same;
}

} // namespace

// A GUI application: the lettering needs the font database.
int main(int argc, char** argv) {
    return PictureTool::run<QGuiApplication>(argc, argv, "zuv_panel_art", write, check);
}
