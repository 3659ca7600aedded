#pragma once
// What the picture-drawing tools share: the command line ("--out DIR" draws
// the pictures into DIR, "--check DIR" compares the committed ones, pixel by
// pixel, with what is drawn) and the comparison of one picture.

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace PictureTool {

// Whether the picture stored at `path` is `drawn`, both seen in `format`;
// says why not on stderr, under the tool's name.
inline bool sameAsStored(const char* tool, const QString& path, const QImage& drawn, QImage::Format format) {
    const QImage stored(path);
    if (stored.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, qPrintable(path));
        return false;
    }
    if (stored.convertToFormat(format) != drawn.convertToFormat(format)) {
        std::fprintf(stderr, "%s: %s differs from what is drawn\n", tool, qPrintable(path));
        return false;
    }
    return true;
}

// The tool's main: 0 when the pictures were written or are the same, 1 when
// not, 2 for a wrong command line.
inline int run(int argc, char** argv, const char* tool, const std::function<bool(const QString&)>& write,
               const std::function<bool(const QString&)>& check) {
    QCoreApplication app(argc, argv);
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
