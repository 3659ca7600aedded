#include "controlpanel/GyroControlWidget.h"

#include "controlpanel/ZuvionControlPanel.h"
#include "foundation/MillisecondClock.h"
#include "foundation/SaturatingCast.h"
#include "platform/PointerDevice.h"
#include "ui_ZuvionControlPanel.h"

#include <QLabel>
#include <QPixmap>

#include <cmath>

namespace Zuvion {

GyroControlWidget::GyroControlWidget(Ui::ZuvionControlPanelClass* form, PointerDevice& pointer,
                                     const MillisecondClock& clock, QObject* parent)
    : QObject(parent), form(form), pointer(pointer), clock(clock) {
    form->mouse_EnablePushButton->setCheckable(true);
    connect(form->mouse_EnablePushButton, &QPushButton::clicked, this,
            &GyroControlWidget::on_enablePushButton_clicked);
    connect(form->mouse_recenterPushButton, &QPushButton::clicked, this,
            &GyroControlWidget::on_recenterPushButton_clicked);

    QFrame* frame = form->mouse_VectorFrame;
    dot = new QLabel(frame);
    dot->setGeometry(frame->width() / 2, frame->height() / 2, DOT_SIZE, DOT_SIZE);
    dot->setPixmap(QPixmap(QStringLiteral(":/./Resources/mouse_dot.png")));

    setActive(form->mouse_EnablePushButton->isChecked());
    form->mouse_recenterPushButton->setText(tr("RESET"));
    form->mouse_msgLabel->setText(tr("No headset is connected"));
    form->mouse_msgLabel->show();
    dot->hide();
}

void GyroControlWidget::on_enablePushButton_clicked() {
    setActive(form->mouse_EnablePushButton->isChecked());
}

void GyroControlWidget::setActive(bool on) {
    active = on;
    form->mouse_EnablePushButton->setChecked(on);
    form->mouse_EnablePushButton->setText(on ? tr("DEACTIVATE") : tr("ACTIVATE"));
}

void GyroControlWidget::on_recenterPushButton_clicked() {
    const DesktopSize desktop = pointer.desktopSize();
    pointer.moveTo({desktop.width / 2, desktop.height / 2});
}

void GyroControlWidget::setSelectedUser(int user) {
    selectedUser = user;
}

void GyroControlWidget::setStatus(int user, int code) {
    if (user != selectedUser)
        return;
    QString text;
    switch (code) {
    case STATUS_NO_HEADSET:
        text = tr("No headset is connected");
        break;
    case STATUS_NOT_CALIBRATED:
        text = tr("Gyro is not calibrated. Please stay still.");
        break;
    case STATUS_NO_DATA:
        text = tr("Cannot acquire data");
        break;
    default:
        return;
    }
    form->mouse_msgLabel->setText(text);
    form->mouse_msgLabel->show();
    dot->hide();
}

int GyroControlWidget::gaugeCentreX() const {
    return form->mouse_VectorFrame->width() / 2 - 10;
}

int GyroControlWidget::gaugeCentreY() const {
    return form->mouse_VectorFrame->height() / 2 - 11;
}

void GyroControlWidget::showDot() {
    form->mouse_msgLabel->hide();
    dot->show();
}

void GyroControlWidget::onGyroDelta(int user, int dx, int dy) {
    if (user != selectedUser)
        return;
    if (dx == 0 && dy == 0) {
        // The last movement is not restamped: every idle report after the
        // pause recentres the dot again.
        if (!longerAgo(clock, lastMotionTime, IDLE_MS))
            return;
        dot->setGeometry(gaugeCentreX(), gaugeCentreY(), DOT_SIZE, DOT_SIZE);
        showDot();
        return;
    }
    showDot();
    lastMotionTime = clock.nowMs();

    const float sensitivity =
        static_cast<float>(form->mouse_sensitivityXSlider->value()) / static_cast<float>(UNIT_SENSITIVITY);
    if (form->algorithmTabWidget->currentIndex() == ZuvionControlPanel::MOUSE_PAGE &&
        longerAgo(clock, lastGaugeTime, GAUGE_PACE_MS)) {
        lastGaugeTime = clock.nowMs();
        moveDot(dx, dy, sensitivity);
    }
    if (active) {
        // Each axis truncates toward zero on its own: (3, 0) at half
        // sensitivity moves by (1, 0).
        // A remote engine may report any delta: the steps saturate.
        const PointerPosition at = pointer.position();
        pointer.moveTo({saturatingAdd(at.x, saturatingCast<int>(static_cast<float>(dx) * sensitivity)),
                        saturatingAdd(at.y, saturatingCast<int>(-static_cast<float>(dy) * sensitivity))});
    }
}

void GyroControlWidget::moveDot(int dx, int dy, float sensitivity) {
    const float length = std::sqrt(static_cast<float>(dx) * static_cast<float>(dx) +
                                   static_cast<float>(dy) * static_cast<float>(dy));
    const float share = std::min(length * sensitivity / static_cast<float>(UNIT_SENSITIVITY), 1.0f);
    const float radius = static_cast<float>(GAUGE_RADIUS) * share;
    // Screen y points down, a movement's y up.
    const int targetX =
        static_cast<int>(static_cast<float>(gaugeCentreX()) + radius * static_cast<float>(dx) / length);
    const int targetY =
        static_cast<int>(static_cast<float>(gaugeCentreY()) - radius * static_cast<float>(dy) / length);
    const QRect at = dot->geometry();
    dot->setGeometry((targetX + 3 * at.left()) / 4, (targetY + 3 * at.top()) / 4, DOT_SIZE, DOT_SIZE);
}

} // namespace Zuvion
