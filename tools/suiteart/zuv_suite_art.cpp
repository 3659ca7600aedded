// Draws the suite panels' pictures. Run once to write them into Resources/;
// with --check the committed files are compared, pixel by pixel, with what
// this program draws (the tests run the check).
//
//   zuv_suite_art --out DIR
//   zuv_suite_art --check DIR

#include "tools/suiteart/SuiteArt.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

std::vector<SuiteArt::Picture> allPictures() {
    std::vector<SuiteArt::Picture> pictures = SuiteArt::mentrixPictures();
    return pictures;
}

QString pathOf(const QString& folder, const SuiteArt::Picture& picture) {
    return folder + QLatin1Char('/') + QLatin1String(picture.name);
}

bool isBmp(const QString& path) {
    return path.endsWith(QLatin1String(".bmp"));
}

bool write(const QString& folder) {
    for (const SuiteArt::Picture& picture : allPictures()) {
        const QString path = pathOf(folder, picture);
        if (!picture.draw().save(path, isBmp(path) ? "BMP" : "PNG")) {
            std::fprintf(stderr, "zuv_suite_art: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

bool check(const QString& folder) {
    bool same = true;
    for (const SuiteArt::Picture& picture : allPictures()) {
        const QString path = pathOf(folder, picture);
        // A BMP keeps no alpha, so both sides are compared as opaque pixels.
        const QImage::Format format = isBmp(path) ? QImage::Format_RGB32 : QImage::Format_ARGB32;
        const QImage drawn = picture.draw().convertToFormat(format);
        QImage stored(path);
        if (stored.isNull()) {
            std::fprintf(stderr, "zuv_suite_art: cannot read %s\n", qPrintable(path));
            same = false;
        } else if (stored.convertToFormat(format) != drawn) {
            std::fprintf(stderr, "zuv_suite_art: %s differs from what is drawn\n", qPrintable(path));
            same = false;
        }
    }
    return same;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 ||
        (args.at(1) != QLatin1String("--out") && args.at(1) != QLatin1String("--check"))) {
        std::fprintf(stderr, "usage: zuv_suite_art --out DIR | --check DIR\n");
        return 2;
    }
    const bool ok = args.at(1) == QLatin1String("--out") ? write(args.at(2)) : check(args.at(2));
    return ok ? 0 : 1;
}
