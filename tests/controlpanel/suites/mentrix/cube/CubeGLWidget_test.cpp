// The cube view on the virtual X server: the world and the pictures read from
// the control panel's resources in the exact spelling of their paths, the
// view's state, and what Mesa's software renderer draws (the textured room
// with the tilted cube, the single-colour stand-ins for missing pictures,
// the translucent cube below 0.95 opacity, a window of height 0). Without
// GLX on the display the drawing tests skip.

#include "controlpanel/suites/mentrix/cube/CubeGLWidget.h"
#include "controlpanel/suites/mentrix/cube/MentrixResources.h"
#include "support/DebugLines.h"
#include "support/GuiTestApplication.h"
#include "support/Screenshots.h"
#include "support/TempDir.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>

using namespace Zuvion;

namespace {

const QString MISSING = QStringLiteral(":/./Resources/no-such-file");

QString path(const char* resource) {
    return QString::fromLatin1(resource);
}

// A view made as the cube frame makes it.
std::unique_ptr<CubeGLWidget> shippedView() {
    return std::make_unique<CubeGLWidget>(
        path(MentrixResources::CUBE_IMAGE), path(MentrixResources::CEILING_IMAGE),
        path(MentrixResources::WALL_IMAGE), path(MentrixResources::BACKGROUND_IMAGE),
        path(MentrixResources::WORLD_FILE));
}

// Shows the view at the size of the visible tab's cube frame; false when the
// display offers no GL context.
bool showWithGl(CubeGLWidget& view) {
    view.resize(491, 331);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view, 20000))
        return false;
    return QGLFormat::hasOpenGL() && view.isValid() && view.context()->isValid();
}

QImage paint(CubeGLWidget& view) {
    view.updateGL();
    return view.grabFrameBuffer().convertToFormat(QImage::Format_RGB32);
}

#define REQUIRE_GL(view)                                                                                     \
    if (!showWithGl(view))                                                                                   \
    GTEST_SKIP() << "no OpenGL (GLX) context on this display; the cube view stays empty"

// Which channel of a pixel is clearly the strongest: 0 red, 1 green, 2 blue,
// 3 red and green together (yellow), -1 none.
int dominant(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 2 * b + 20 && g > 2 * b + 20 && std::abs(r - g) < 60)
        return 3;
    if (r > g + 40 && r > b + 40)
        return 0;
    if (g > r + 40 && g > b + 40)
        return 1;
    if (b > r + 40 && b > g + 40)
        return 2;
    return -1;
}

// The mean colour of a rectangle of the picture.
QRgb mean(const QImage& image, const QRect& area) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x, ++n) {
            r += qRed(image.pixel(x, y));
            g += qGreen(image.pixel(x, y));
            b += qBlue(image.pixel(x, y));
        }
    }
    return qRgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

int brightness(QRgb pixel) {
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

} // namespace

TEST(MentrixResources, EveryPathTheTabsUseOpens) {
    MentrixResources::registerResources();
    for (const char* resource :
         {MentrixResources::CUBE_IMAGE, MentrixResources::CEILING_IMAGE, MentrixResources::WALL_IMAGE,
          MentrixResources::BACKGROUND_IMAGE, MentrixResources::WORLD_FILE, MentrixResources::TRAINED_MARK,
          MentrixResources::UNTRAINED_MARK}) {
        SCOPED_TRACE(resource);
        QFile file(path(resource));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_GT(file.size(), 0);
    }
    for (const char* texture : {MentrixResources::CUBE_IMAGE, MentrixResources::CEILING_IMAGE,
                                MentrixResources::WALL_IMAGE, MentrixResources::BACKGROUND_IMAGE}) {
        SCOPED_TRACE(texture);
        const QImage image(path(texture));
        EXPECT_EQ(image.size(), QSize(256, 256));
    }
}

TEST(CubeGLWidget, ReadsTheShippedWorldAndKeepsItsState) {
    auto view = shippedView();
    ASSERT_EQ(view->sectors().size(), 3u);
    EXPECT_EQ(view->sectors()[1].numTriangles(), 6);

    view->setState(1, 2, 3, 4, 5, 6);
    float x = 0, z = 0, rz = 0;
    view->state(&x, nullptr, &z, nullptr, nullptr, &rz);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 3.0f);
    EXPECT_EQ(rz, 6.0f);
    view->setTransparency(0.25f);
    EXPECT_EQ(view->opacity(), 0.75f);
    EXPECT_TRUE(view->translucent());

    const Quaternion start = view->orientation();
    view->resetView();
    float all[6] = {9, 9, 9, 9, 9, 9};
    view->state(&all[0], &all[1], &all[2], &all[3], &all[4], &all[5]);
    for (float value : all)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(view->opacity(), 1.0f);
    const Quaternion expected = Quaternion::fromEuler(10, -30, -10);
    EXPECT_EQ(start.w, expected.w);
    EXPECT_EQ(view->orientation().x, expected.x);
    EXPECT_EQ(view->orientation().w, expected.w);

    EXPECT_EQ(view->filterIndex(), CubeGLWidget::MIPMAP_FILTER);
    view->cycleFilter();
    EXPECT_EQ(view->filterIndex(), CubeGLWidget::NEAREST_FILTER);
    view->cycleFilter();
    view->cycleFilter();
    EXPECT_EQ(view->filterIndex(), CubeGLWidget::MIPMAP_FILTER);
    EXPECT_TRUE(view->lightingEnabled());
    EXPECT_TRUE(view->blendingEnabled());
    view->toggleLighting();
    view->toggleBlending();
    EXPECT_FALSE(view->lightingEnabled());
    EXPECT_FALSE(view->blendingEnabled());
}

TEST(CubeGLWidget, AWorldThatCannotBeOpenedOrReadLeavesTheRoomEmpty) {
    ZuvTest::DebugLines debug;
    CubeGLWidget missing(MISSING, MISSING, MISSING, MISSING, MISSING);
    EXPECT_TRUE(missing.sectors().empty());
    EXPECT_TRUE(debug.contains(QStringLiteral("CubeGLWidget : setupWorld() : World map cannot be opened!!")));

    ZuvTest::TempDir dir;
    const QString broken = QString::fromStdString(dir.file("broken.txt"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NUMSECTORS 1\nNUMPOLLIES 1\n0 0 0 0 0\n");
    file.close();
    CubeGLWidget malformed(MISSING, MISSING, MISSING, MISSING, broken);
    EXPECT_TRUE(malformed.sectors().empty());
    EXPECT_TRUE(debug.contains(QStringLiteral(
        "CubeGLWidget : setupWorld() : World map is malformed, the file ends early, after line 3")));
}

TEST(CubeGLWidget, DrawsTheTexturedRoomAndTheTiltedCube) {
    auto view = shippedView();
    REQUIRE_GL(*view);
    const QImage image = paint(*view);
    ZuvTest::saveScreenshot(image, "cube_view");
    EXPECT_GT(ZuvTest::distinctColours(image), 200);
    const int cx = image.width() / 2, cy = image.height() / 2;
    // The cube's dark plate at the centre, its orange rim within reach.
    bool orange = false;
    for (int dx = -40; dx <= 40 && !orange; ++dx) {
        for (int dy = -40; dy <= 40 && !orange; ++dy)
            orange = dominant(image.pixel(cx + dx, cy + dy)) == 0;
    }
    EXPECT_TRUE(orange);
    // The slate floor below the cube (bluish), the warm walls at the sides
    // (reddish grey), the black background behind the cube.
    const QRgb floor = mean(image, QRect(cx - 60, image.height() - 30, 120, 25));
    EXPECT_GT(qBlue(floor), qRed(floor) + 8);
    for (int x : {4, image.width() - 30}) {
        const QRgb wall = mean(image, QRect(x, cy - 20, 26, 40));
        EXPECT_GT(brightness(wall), 250);
        EXPECT_GT(qRed(wall), qBlue(wall));
    }
    EXPECT_EQ(brightness(image.pixel(cx - 80, cy - 40)), 0);
}

TEST(CubeGLWidget, MissingPicturesAreDrawnInSingleColours) {
    ZuvTest::DebugLines warnings;
    CubeGLWidget view(MISSING, MISSING, MISSING, MISSING, path(MentrixResources::WORLD_FILE));
    REQUIRE_GL(view);
    const QImage image = paint(view);
    ZuvTest::saveScreenshot(image, "cube_view_single_colours");
    for (const char* warning : {"Could not read cube image file, using single-color instead.",
                                "Could not read ceiling image file, using single-color instead.",
                                "Could not read wall image file, using single-color instead.",
                                "Could not read background image file, using single-color instead."})
        EXPECT_TRUE(warnings.contains(QString::fromLatin1(warning))) << warning;
    const int cx = image.width() / 2, cy = image.height() / 2;
    EXPECT_EQ(dominant(image.pixel(cx, cy)), 1);                  // green cube
    EXPECT_EQ(dominant(image.pixel(cx, image.height() - 10)), 2); // the floor takes the blue ceiling picture
    EXPECT_EQ(dominant(image.pixel(8, cy)), 3);                   // yellow walls
}

TEST(CubeGLWidget, TheCubeTurnsTranslucentBelowNinetyFivePercent) {
    auto view = shippedView();
    REQUIRE_GL(*view);
    const QImage opaque = paint(*view);
    view->setTransparency(0.05f);
    ASSERT_FALSE(view->translucent());
    EXPECT_EQ(paint(*view), opaque);
    view->setTransparency(0.06f);
    ASSERT_TRUE(view->translucent());
    const QImage translucent = paint(*view);
    ZuvTest::saveScreenshot(translucent, "cube_view_translucent_094");
    EXPECT_NE(translucent, opaque);
    // Far out, the room shows through where the cube was.
    view->setTransparency(0.9f);
    const QImage faint = paint(*view);
    QImage empty;
    {
        CubeGLWidget room(path(MentrixResources::CUBE_IMAGE), path(MentrixResources::CEILING_IMAGE),
                          path(MentrixResources::WALL_IMAGE), path(MentrixResources::BACKGROUND_IMAGE),
                          path(MentrixResources::WORLD_FILE));
        room.setTransparency(1.0f);
        REQUIRE_GL(room);
        empty = paint(room);
    }
    const QPoint centre(opaque.width() / 2, opaque.height() / 2);
    const int towardsRoom = std::abs(brightness(faint.pixel(centre)) - brightness(empty.pixel(centre)));
    const int fromCube = std::abs(brightness(opaque.pixel(centre)) - brightness(empty.pixel(centre)));
    EXPECT_LT(towardsRoom, fromCube);
}

namespace {
class ResizableView : public CubeGLWidget {
public:
    using CubeGLWidget::CubeGLWidget;
    using CubeGLWidget::resizeGL;
};
} // namespace

TEST(CubeGLWidget, AHeightOfZeroCountsAsOne) {
    ResizableView view(MISSING, MISSING, MISSING, MISSING, MISSING);
    REQUIRE_GL(view);
    view.makeCurrent();
    view.resizeGL(200, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble projection[16] = {};
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(viewport[2], 200);
    EXPECT_EQ(viewport[3], 1);
    // gluPerspective puts f / aspect and f on the diagonal.
    EXPECT_NEAR(projection[5] / projection[0], 200.0, 1e-3); // GL keeps single precision
    EXPECT_TRUE(std::isfinite(projection[0]));
}
