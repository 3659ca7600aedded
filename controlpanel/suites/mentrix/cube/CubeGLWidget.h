#pragma once
// The Mentrix cube in its room, drawn with the OpenGL 1.x fixed pipeline and
// GLU through QGLWidget. The room is read once from the world file (three
// sectors: floor, walls with ceiling, background); the cube is a textured
// unit cube whose position, spin increments and opacity the cube frame sets
// on every tick. The increments of the last setState are composed into the
// orientation at every paint.
//
// Without a GL context (no GLX on the display) the widget stays empty; the
// world and the state work all the same. GUI thread only.

#include "controlpanel/suites/mentrix/core/CubeWorld.h"
#include "controlpanel/suites/mentrix/core/Quaternion.h"

#include <QGLWidget>
#include <QString>

#include <array>
#include <vector>

namespace Zuvion {

class CubeGLWidget : public QGLWidget {
    Q_OBJECT
public:
    // The cube's start orientation, in Euler degrees.
    static constexpr float START_EULER[3] = {10.0f, -30.0f, -10.0f};
    // Below this opacity the cube is drawn translucent.
    static constexpr float TRANSLUCENT_BELOW = 0.95f;
    // The side of a single-colour image that stands in for a missing one.
    static constexpr int FALLBACK_IMAGE_SIZE = 256;

    enum Image { CUBE_IMAGE = 0, CEILING_IMAGE, WALL_IMAGE, BACKGROUND_IMAGE, IMAGE_COUNT };
    enum Filter { NEAREST_FILTER = 0, LINEAR_FILTER, MIPMAP_FILTER, FILTER_COUNT };

    CubeGLWidget(QString cubeImage, QString ceilingImage, QString wallImage, QString backgroundImage,
                 QString worldFile, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CubeGLWidget() override;

    void setState(float x, float y, float z, float rx, float ry, float rz);
    // Each output that is not null gets its value.
    void state(float* x = nullptr, float* y = nullptr, float* z = nullptr, float* rx = nullptr,
               float* ry = nullptr, float* rz = nullptr) const;
    // opacity = 1 - t.
    void setTransparency(float t);
    // Position and increments 0, the start orientation, opacity 1.
    void resetView();

    // The flags are read when GL is initialised (the drawing sets its own
    // states), so toggling them shows only after a new context.
    void toggleLighting() { m_lighting = !m_lighting; }
    void toggleBlending() { m_blending = !m_blending; }
    // The cube's texture filter: nearest, linear, mipmapped, in turn.
    void cycleFilter() { m_filter = (m_filter + 1) % FILTER_COUNT; }

    // The clear colour of every cube view becomes (0, 0, 0, 0); the
    // arguments are not used.
    static void setClearColor(float red, float green, float blue, float alpha);

    float opacity() const { return m_opacity; }
    int filterIndex() const { return m_filter; }
    bool lightingEnabled() const { return m_lighting; }
    bool blendingEnabled() const { return m_blending; }
    const Quaternion& orientation() const { return m_orientation; }
    const std::vector<Sector>& sectors() const { return m_sectors; }
    // Whether the cube is drawn translucent at the current opacity.
    bool translucent() const { return m_opacity < TRANSLUCENT_BELOW; }

public slots:
    void animate();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void setupWorld(const QString& worldFile);
    void loadTextures();
    void drawSector(const Sector& sector, GLuint texture);
    void drawCube();
    GLuint texture(Image image, int filter) const { return m_textures[image * FILTER_COUNT + filter]; }

    float m_x = 0.0f, m_y = 0.0f, m_z = 0.0f;
    float m_rx = 0.0f, m_ry = 0.0f, m_rz = 0.0f;
    float m_opacity = 1.0f;
    std::array<GLuint, IMAGE_COUNT * FILTER_COUNT> m_textures{};
    bool m_texturesMade = false;
    int m_filter = MIPMAP_FILTER;
    Quaternion m_orientation;
    std::vector<Sector> m_sectors;
    bool m_lighting = true;
    bool m_blending = true;
    std::array<QString, IMAGE_COUNT> m_imagePaths;

    static std::array<GLfloat, 4> s_clearColor;
};

} // namespace Zuvion
