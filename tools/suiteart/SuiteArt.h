#pragma once
// The suite panels' pictures, each drawn from plain shapes (no fonts, so the
// output differs between machines only by the rasteriser's rounding) and
// written under its resource name into Resources/. Each suite keeps its
// pictures in a file of its own and lists them in one function;
// zuv_suite_art.cpp joins the lists.

#include <QImage>

#include <functional>
#include <vector>

namespace SuiteArt {

struct Picture {
    // The file name under Resources/; ".bmp" is written as a 24-bit BMP,
    // anything else as PNG.
    const char* name;
    std::function<QImage()> draw;
};

// The Mentrix tabs: the cube's four textures and the trained marks.
std::vector<Picture> mentrixPictures();

// The Facior tab: the face's 24 parts and the three signature-type marks.
std::vector<Picture> faciorPictures();

} // namespace SuiteArt
