#pragma once
// What the X server shows of a widget under a GUI test, with tolerant
// measures of it (how far a text stands out from its background, how much
// two pictures differ). None compares pixels exactly: fonts and rasterisers
// differ between machines. (What a window changes of the whole application
// is put back after each test by ApplicationState.h.)

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ZuvTest {

// What the screen shows of the widget's rectangle `area` (its whole rectangle
// by default), GL views and whatever lies over it included.
inline QImage screenOf(const QWidget* widget, QRect area = QRect()) {
    if (area.isNull())
        area = widget->rect();
    const QPoint at = widget->mapToGlobal(area.topLeft());
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What the screen shows of a closed combo box's current entry.
inline QImage currentTextOnScreen(QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    return screenOf(
        box, box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box));
}

// What the screen shows of the current entry of a combo box's open list, as
// far as the list's window covers it.
inline QImage currentEntryOnScreen(QComboBox* box) {
    QAbstractItemView* list = box->view();
    const QRect entry = list->visualRect(list->currentIndex()) & list->viewport()->rect();
    QRect shown(list->viewport()->mapToGlobal(entry.topLeft()), entry.size());
    shown &= list->window()->geometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The colour that covers most of the picture: the background of a text.
inline QRgb commonestColour(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

// The WCAG contrast ratio of two colours, 1 (the same) to 21 (black on white).
inline double contrastRatio(QColor a, QColor b) {
    const auto luminance = [](QColor c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well the text of the picture reads: the contrast between its
// background (the commonest colour) and the pixel that differs most from
// it; 1 for a blank picture or a text drawn in the background's colour.
inline double textContrast(const QImage& image) {
    const QColor background(commonestColour(image));
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrastRatio(background, QColor(image.pixel(x, y))));
    return best;
}

// The share of pixels (0..1) of two pictures of one size that differ by more
// than `tolerance` in some channel.
inline double differingShare(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differing;
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

} // namespace ZuvTest
