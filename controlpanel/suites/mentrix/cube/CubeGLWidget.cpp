#include "controlpanel/suites/mentrix/cube/CubeGLWidget.h"

#include "controlpanel/suites/mentrix/cube/MentrixResources.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QtDebug>

#include <GL/glu.h>

#include <utility>

namespace Zuvion {

namespace {

constexpr double PI = 3.14159265358979323846;

struct Fallback {
    Qt::GlobalColor colour;
    const char* warning;
};

// In the order of CubeGLWidget::Image.
const Fallback FALLBACKS[CubeGLWidget::IMAGE_COUNT] = {
    {Qt::green, "Could not read cube image file, using single-color instead."},
    {Qt::blue, "Could not read ceiling image file, using single-color instead."},
    {Qt::yellow, "Could not read wall image file, using single-color instead."},
    {Qt::black, "Could not read background image file, using single-color instead."}};

// One face of the cube: its normal and four corners, each a texture
// coordinate and a vertex.
struct Face {
    GLfloat normal[3];
    GLfloat corners[4][5]; // u, v, x, y, z
};

const Face CUBE_FACES[6] = {
    {{0, 0, 1}, {{0, 0, -1, -1, 1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}, {0, 1, -1, 1, 1}}},       // front
    {{0, 0, -1}, {{1, 0, -1, -1, -1}, {1, 1, -1, 1, -1}, {0, 1, 1, 1, -1}, {0, 0, 1, -1, -1}}},  // back
    {{0, 1, 0}, {{0, 1, -1, 1, -1}, {0, 0, -1, 1, 1}, {1, 0, 1, 1, 1}, {1, 1, 1, 1, -1}}},       // top
    {{0, -1, 0}, {{1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 0, 1, -1, 1}, {1, 0, -1, -1, 1}}},  // bottom
    {{1, 0, 0}, {{1, 0, 1, -1, -1}, {1, 1, 1, 1, -1}, {0, 1, 1, 1, 1}, {0, 0, 1, -1, 1}}},       // right
    {{-1, 0, 0}, {{0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}, {1, 1, -1, 1, 1}, {0, 1, -1, 1, -1}}}}; // left

void upload(const QImage& image) {
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.bits());
}

} // namespace

std::array<GLfloat, 4> CubeGLWidget::s_clearColor{0.0f, 0.0f, 0.0f, 0.0f};

CubeGLWidget::CubeGLWidget(QString cubeImage, QString ceilingImage, QString wallImage,
                           QString backgroundImage, QString worldFile, QWidget* parent, Qt::WindowFlags flags)
    : QGLWidget(parent, nullptr, flags),
      m_orientation(Quaternion::fromEuler(START_EULER[0], START_EULER[1], START_EULER[2])),
      m_imagePaths{std::move(cubeImage), std::move(ceilingImage), std::move(wallImage),
                   std::move(backgroundImage)} {
    MentrixResources::registerResources();
    setupWorld(worldFile);
}

CubeGLWidget::~CubeGLWidget() {
    if (m_texturesMade && context() && context()->isValid()) {
        makeCurrent();
        glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
        doneCurrent();
    }
}

void CubeGLWidget::setState(float x, float y, float z, float rx, float ry, float rz) {
    m_x = x;
    m_y = y;
    m_z = z;
    m_rx = rx;
    m_ry = ry;
    m_rz = rz;
}

void CubeGLWidget::state(float* x, float* y, float* z, float* rx, float* ry, float* rz) const {
    const std::pair<float*, float> outputs[] = {{x, m_x},   {y, m_y},   {z, m_z},
                                                {rx, m_rx}, {ry, m_ry}, {rz, m_rz}};
    for (const auto& [output, value] : outputs) {
        if (output)
            *output = value;
    }
}

void CubeGLWidget::setTransparency(float t) {
    m_opacity = 1.0f - t;
}

void CubeGLWidget::resetView() {
    setState(0, 0, 0, 0, 0, 0);
    m_orientation.setFromEuler(START_EULER[0], START_EULER[1], START_EULER[2]);
    m_opacity = 1.0f;
}

void CubeGLWidget::setClearColor(float, float, float, float) {
    s_clearColor = {0.0f, 0.0f, 0.0f, 0.0f};
}

void CubeGLWidget::animate() {
    updateGL();
}

void CubeGLWidget::setupWorld(const QString& worldFile) {
    QFile file(worldFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "CubeGLWidget : setupWorld() : World map cannot be opened!!";
        return;
    }
    QString error;
    if (!readCubeWorld(file, m_sectors, &error))
        qDebug().noquote() << "CubeGLWidget : setupWorld() : World map is malformed," << error;
}

void CubeGLWidget::loadTextures() {
    glGenTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
    m_texturesMade = true;
    for (int i = 0; i < IMAGE_COUNT; ++i) {
        QImage image;
        if (!image.load(m_imagePaths[i])) {
            qWarning("%s", FALLBACKS[i].warning);
            image = QImage(FALLBACK_IMAGE_SIZE, FALLBACK_IMAGE_SIZE, QImage::Format_RGB32);
            image.fill(QColor(FALLBACKS[i].colour));
        }
        const QImage gl = QGLWidget::convertToGLFormat(image);
        const Image which = static_cast<Image>(i);

        glBindTexture(GL_TEXTURE_2D, texture(which, NEAREST_FILTER));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        upload(gl);

        glBindTexture(GL_TEXTURE_2D, texture(which, LINEAR_FILTER));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        upload(gl);

        glBindTexture(GL_TEXTURE_2D, texture(which, MIPMAP_FILTER));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, gl.width(), gl.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                          gl.bits());
    }
}

void CubeGLWidget::initializeGL() {
    loadTextures();
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(s_clearColor[0], s_clearColor[1], s_clearColor[2], s_clearColor[3]);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat position1[] = {-5.0f, 5.0f, 5.0f, 1.0f};
    const GLfloat position2[] = {0.0f, 0.0f, -20.0f, 1.0f};
    for (GLenum light : {GL_LIGHT1, GL_LIGHT2}) {
        glLightfv(light, GL_SPECULAR, white);
        glLightfv(light, GL_AMBIENT, white);
        glLightfv(light, GL_DIFFUSE, white);
    }
    glLightfv(GL_LIGHT1, GL_POSITION, position1);
    glLightfv(GL_LIGHT2, GL_POSITION, position2);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHT2);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (m_lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    if (m_blending) {
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
}

void CubeGLWidget::resizeGL(int width, int height) {
    if (height == 0)
        height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<GLdouble>(width) / static_cast<GLdouble>(height), 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CubeGLWidget::paintGL() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(s_clearColor[0], s_clearColor[1], s_clearColor[2], s_clearColor[3]);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    // Floor, walls with ceiling, background, each linearly filtered.
    const Image sectorImages[] = {CEILING_IMAGE, WALL_IMAGE, BACKGROUND_IMAGE};
    for (std::size_t i = 0; i < m_sectors.size() && i < std::size(sectorImages); ++i)
        drawSector(m_sectors[i], texture(sectorImages[i], LINEAR_FILTER));
    drawCube();
}

void CubeGLWidget::drawSector(const Sector& sector, GLuint sectorTexture) {
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glTranslatef(0.0f, 0.0f, -24.0f);
    glScalef(14.0f, 8.0f, 20.0f);
    glBindTexture(GL_TEXTURE_2D, sectorTexture);
    for (const WorldTriangle& triangle : sector.triangles) {
        glBegin(GL_TRIANGLES);
        glNormal3f(0.0f, 0.0f, 1.0f);
        for (const WorldVertex& v : triangle.vertex) {
            glTexCoord2f(v.u, v.v);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    glPopMatrix();
}

void CubeGLWidget::drawCube() {
    glPushMatrix();
    if (translucent()) {
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, m_opacity);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glEnable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    glTranslatef(m_x, m_y, m_z);
    // The increments turn the cube a little more at every paint; the product
    // is normalised each time, or rounding drift over a long spin would push
    // |w| past 1 and the axis-angle turn (and the cube) would vanish.
    Quaternion orientation = Quaternion::fromEuler(m_rx, m_ry, m_rz);
    orientation.multiply(m_orientation);
    orientation.normalise();
    m_orientation = orientation;
    float ax = 0.0f, ay = 0.0f, az = 1.0f, angle = 0.0f;
    m_orientation.toAxisAngle(&ax, &ay, &az, &angle);
    glRotatef(static_cast<GLfloat>(angle * 180.0 / PI), ax, ay, az);

    glBindTexture(GL_TEXTURE_2D, texture(CUBE_IMAGE, m_filter));
    glBegin(GL_QUADS);
    for (const Face& face : CUBE_FACES) {
        glNormal3fv(face.normal);
        for (const GLfloat* corner : face.corners) {
            glTexCoord2f(corner[0], corner[1]);
            glVertex3f(corner[2], corner[3], corner[4]);
        }
    }
    glEnd();
    glPopMatrix();
}

} // namespace Zuvion
