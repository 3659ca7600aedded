#pragma once
// Pictures of widgets in the GUI tests: how many colours one has (a blank or
// one-colour picture has very few) and saving one under a test's screenshot
// folder for a person to look at.

#include <QDir>
#include <QImage>
#include <QSet>
#include <QString>

namespace ZuvTest {

inline int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y));
    }
    return colours.size();
}

// Saves the picture as <folder>/<name>.png and returns it.
inline QImage saveScreenshot(const QImage& image, const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    image.save(folder + QStringLiteral("/%1.png").arg(name));
    return image;
}

} // namespace ZuvTest
