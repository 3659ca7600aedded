#pragma once
// The frame around the Mentrix cube view (made with the pictures and world of
// MentrixResources) that runs the cube's motion: a 5 ms
// timer ticks the motion model with the time measured since the last tick
// (a busy GUI thread only lengthens the step) and hands the position, the
// spin increments and the opacity to the view, then asks it to repaint. The
// Mentrix tabs call setAction with each new state and resetCubePosition
// around training. The timer runs for the frame's whole life, shown or not.
//
// The frame takes keys when the application gives it focus (it sets no
// focus policy): Page Up/Down push and pull, the arrows lift, drop, left
// and right, Q E A D W S the six rotations (each press adds 5 to the power,
// a new action starts from 0), N neutral, R resets the view, B and L toggle
// blending and lighting, F cycles the texture filter. GUI thread only.

#include "controlpanel/suites/mentrix/core/CubeMotion.h"

#include <QFrame>

#include <cstdint>

class QTimer;

namespace Zuvion {

class CubeGLWidget;
class MillisecondClock;

// The slots' name for an action bit.
using Action = int;

class MentrixSuiteCubeFrame : public QFrame {
    Q_OBJECT
public:
    // On the process's monotonic clock.
    explicit MentrixSuiteCubeFrame(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // On the given clock, which must outlive the frame (tests drive one).
    MentrixSuiteCubeFrame(const MillisecondClock& clock, QWidget* parent,
                          Qt::WindowFlags flags = Qt::WindowFlags());

    CubeGLWidget* view() const { return m_view; }
    const CubeMotion& motion() const { return m_motion; }
    QTimer* tickTimer() const { return m_timer; }

public slots:
    // Stores action and power (0-100); nothing else changes.
    void setAction(Action actionType, double actionForce);
    // Velocities and spins to 0, then the view back to its start; action,
    // power and fade stay.
    void resetCubePosition();
    // One tick of the motion.
    void updateCubePosition();
    // The view's clear colour becomes (0, 0, 0, 0); the arguments are unused.
    void setCubeBackground(float red, float green, float blue, float alpha);
    void setCubeTranslateScale(double scale);
    void setCubeRotateScale(double scale);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const MillisecondClock& m_clock;
    CubeGLWidget* m_view = nullptr;
    QTimer* m_timer = nullptr;
    CubeMotion m_motion;
    int64_t m_lastTickMs = 0;
    int64_t m_bobStartMs = 0;
};

} // namespace Zuvion
