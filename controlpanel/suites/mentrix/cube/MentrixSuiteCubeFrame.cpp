#include "controlpanel/suites/mentrix/cube/MentrixSuiteCubeFrame.h"

#include "controlpanel/suites/mentrix/cube/CubeGLWidget.h"
#include "controlpanel/suites/mentrix/cube/MentrixResources.h"
#include "foundation/MillisecondClock.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QTimer>

namespace Zuvion {

MentrixSuiteCubeFrame::MentrixSuiteCubeFrame(QWidget* parent, Qt::WindowFlags flags)
    : MentrixSuiteCubeFrame(processClock(), parent, flags) {}

MentrixSuiteCubeFrame::MentrixSuiteCubeFrame(const MillisecondClock& clock, QWidget* parent,
                                             Qt::WindowFlags flags)
    : QFrame(parent, flags), m_clock(clock) {
    // The view's GL window makes this frame a native window too: what the
    // view leaves uncovered must be painted, or it keeps whatever the screen
    // showed there before (another page, after a tab change).
    setAutoFillBackground(true);
    using namespace MentrixResources;
    m_view = new CubeGLWidget(QString::fromLatin1(CUBE_IMAGE), QString::fromLatin1(CEILING_IMAGE),
                              QString::fromLatin1(WALL_IMAGE), QString::fromLatin1(BACKGROUND_IMAGE),
                              QString::fromLatin1(WORLD_FILE), this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 0, 0);
    setLayout(layout);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &MentrixSuiteCubeFrame::updateCubePosition);
    m_timer->start(CubeMotion::TICK_MS);
    m_lastTickMs = m_clock.nowMs();
    m_bobStartMs = m_lastTickMs;
}

void MentrixSuiteCubeFrame::setAction(Action actionType, double actionForce) {
    m_motion.setAction(actionType, actionForce);
}

void MentrixSuiteCubeFrame::resetCubePosition() {
    m_motion.stopMotion();
    m_view->resetView();
}

void MentrixSuiteCubeFrame::updateCubePosition() {
    const int64_t now = m_clock.nowMs();
    const int64_t dt = now - m_lastTickMs;
    m_lastTickMs = now;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    m_view->state(&x, &y, &z);
    const CubeStep step = m_motion.tick({x, y, z}, dt, now - m_bobStartMs);
    m_view->setState(static_cast<float>(step.position[0]), static_cast<float>(step.position[1]),
                     static_cast<float>(step.position[2]), static_cast<float>(step.increments[0]),
                     static_cast<float>(step.increments[1]), static_cast<float>(step.increments[2]));
    if (step.transparency)
        m_view->setTransparency(static_cast<float>(*step.transparency));
    m_view->animate();
}

void MentrixSuiteCubeFrame::setCubeBackground(float red, float green, float blue, float alpha) {
    CubeGLWidget::setClearColor(red, green, blue, alpha);
}

void MentrixSuiteCubeFrame::setCubeTranslateScale(double scale) {
    m_motion.setTranslateScale(scale);
}

void MentrixSuiteCubeFrame::setCubeRotateScale(double scale) {
    m_motion.setRotateScale(scale);
}

void MentrixSuiteCubeFrame::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
        m_motion.pressActionKey(MTX_PUSH);
        break;
    case Qt::Key_PageDown:
        m_motion.pressActionKey(MTX_PULL);
        break;
    case Qt::Key_Up:
        m_motion.pressActionKey(MTX_LIFT);
        break;
    case Qt::Key_Down:
        m_motion.pressActionKey(MTX_DROP);
        break;
    case Qt::Key_Left:
        m_motion.pressActionKey(MTX_LEFT);
        break;
    case Qt::Key_Right:
        m_motion.pressActionKey(MTX_RIGHT);
        break;
    case Qt::Key_Q:
        m_motion.pressActionKey(MTX_ROTATE_LEFT);
        break;
    case Qt::Key_E:
        m_motion.pressActionKey(MTX_ROTATE_RIGHT);
        break;
    case Qt::Key_A:
        m_motion.pressActionKey(MTX_ROTATE_CLOCKWISE);
        break;
    case Qt::Key_D:
        m_motion.pressActionKey(MTX_ROTATE_COUNTER_CLOCKWISE);
        break;
    case Qt::Key_W:
        m_motion.pressActionKey(MTX_ROTATE_FORWARDS);
        break;
    case Qt::Key_S:
        m_motion.pressActionKey(MTX_ROTATE_REVERSE);
        break;
    case Qt::Key_N:
        m_motion.setAction(MTX_NEUTRAL, 0.0);
        break;
    case Qt::Key_R:
        m_view->resetView();
        break;
    case Qt::Key_B:
        m_view->toggleBlending();
        break;
    case Qt::Key_L:
        m_view->toggleLighting();
        break;
    case Qt::Key_F:
        m_view->cycleFilter();
        break;
    default:
        QFrame::keyPressEvent(event);
        break;
    }
}

} // namespace Zuvion
