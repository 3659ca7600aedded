// Draws the suite panels' pictures. Run once to write them into Resources/;
// with --check the committed files are compared with what this program
// draws, within the rounding that differs from one processor to another
// (the tests run the check).
//
//   zuv_suite_art --out DIR
//   zuv_suite_art --check DIR

#include "tools/art/PictureTool.h"
#include "tools/suiteart/SuiteArt.h"

#include <QString>

#include <cstdio>

namespace {

std::vector<SuiteArt::Picture> allPictures() {
    std::vector<SuiteArt::Picture> pictures = SuiteArt::mentrixPictures();
    const std::vector<SuiteArt::Picture> facior = SuiteArt::faciorPictures();
    pictures.insert(pictures.end(), facior.begin(), facior.end());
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
        same = PictureTool::sameAsStored("zuv_suite_art", path, picture.draw(), format) && same;
    }
    return same;
}

} // namespace

int main(int argc, char** argv) {
    return PictureTool::run(argc, argv, "zuv_suite_art", write, check);
}
