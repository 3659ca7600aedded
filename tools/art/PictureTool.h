#pragma once
// What the picture-drawing tools share: the command line ("--out DIR" draws
// the pictures into DIR, "--check DIR" compares the committed ones with what
// is drawn) and the comparison of one picture.

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace PictureTool {

// How far a drawn picture may stray from the stored one and still be the
// same picture. The raster engine rounds antialiased edges and gradients a
// little differently on each processor (its SIMD paths differ), by a unit
// or two in a few values; a shape that moved, grew or changed its colour
// moves values by far more, or moves many of them.
struct Tolerance {
    int channel = 2;          // the largest step of one channel, of 255
    double pixelShare = 0.01; // the share of pixels that may differ at all
};

// How two pictures differ: in size, or in how many pixels differ and by how
// much at most in one channel.
struct Difference {
    bool sameSize = false;
    long long pixels = 0;
    long long differingPixels = 0;
    int largestStep = 0;

    bool within(const Tolerance& tolerance = {}) const {
        return sameSize && largestStep <= tolerance.channel &&
               double(differingPixels) <= tolerance.pixelShare * double(pixels);
    }
};

// Compares premultiplied: the colour of a nearly transparent pixel carries
// no weight, and unpremultiplying its rounding would magnify it.
inline Difference compare(const QImage& first, const QImage& second) {
    Difference difference;
    difference.sameSize = first.size() == second.size();
    if (!difference.sameSize)
        return difference;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    difference.pixels = static_cast<long long>(a.width()) * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] == rowB[x])
                continue;
            ++difference.differingPixels;
            const int step = std::max(
                {std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                 std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
            difference.largestStep = std::max(difference.largestStep, step);
        }
    }
    return difference;
}

// Whether the picture stored at `path` is `drawn`, both seen in `format`,
// within the tolerance; says why not on stderr, under the tool's name.
inline bool sameAsStored(const char* tool, const QString& path, const QImage& drawn, QImage::Format format) {
    const QImage stored(path);
    if (stored.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, qPrintable(path));
        return false;
    }
    const Difference difference = compare(stored.convertToFormat(format), drawn.convertToFormat(format));
    if (!difference.sameSize) {
        std::fprintf(stderr, "%s: %s is %dx%d, what is drawn is %dx%d\n", tool, qPrintable(path),
                     stored.width(), stored.height(), drawn.width(), drawn.height());
        return false;
    }
    if (!difference.within()) {
        std::fprintf(stderr, "%s: %s differs from what is drawn (%lld of %lld pixels, by up to %d)\n", tool,
                     qPrintable(path), difference.differingPixels, difference.pixels, difference.largestStep);
        return false;
    }
    return true;
}

// The tool's main, under an application of the given class: 0 when the
// pictures were written or are the same, 1 when not, 2 for a wrong command
// line.
template <typename Application = QCoreApplication>
int run(int argc, char** argv, const char* tool, const std::function<bool(const QString&)>& write,
        const std::function<bool(const QString&)>& check) {
    Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 ||
        (args.at(1) != QLatin1String("--out") && args.at(1) != QLatin1String("--check"))) {
        std::fprintf(stderr, "usage: %s --out DIR | --check DIR\n", tool);
        return 2;
    }
    const bool ok = args.at(1) == QLatin1String("--out") ? write(args.at(2)) : check(args.at(2));
    return ok ? 0 : 1;
}

} // namespace PictureTool
