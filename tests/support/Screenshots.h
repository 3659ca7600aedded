#pragma once
// Pictures of widgets in the GUI tests: how many colours one has (a blank or
// one-colour picture has very few) and saving one in the test program's
// screenshot folder for a person to look at.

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

// Where a screenshot called `name` is kept: in the folder named by the
// environment's ZUV_SCREENSHOT_DIR, else in screenshots/ of the test
// program's build folder, never in the working folder (which may be the
// source tree). The folder is made when missing.
inline QString screenshotPath(const QString& name) {
    const QString folder = qEnvironmentVariable("ZUV_SCREENSHOT_DIR", QStringLiteral(ZUV_SCREENSHOT_DIR));
    QDir().mkpath(folder);
    return folder + QStringLiteral("/%1.png").arg(name);
}

// Saves the picture as a screenshot called `name` and returns it.
inline QImage saveScreenshot(const QImage& image, const QString& name) {
    image.save(screenshotPath(name));
    return image;
}

} // namespace ZuvTest
