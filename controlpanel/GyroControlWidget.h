#pragma once
// The gyroscope mouse: turns the selected headset's head movements into
// moves of the system pointer while it is active, and shows each movement
// on the gauge of the "Mouse Emulator" page. A plain QObject: it drives the
// page's widgets in the main window's form and owns only the gauge dot.
//
// Gauge coordinates are the dot's top-left corner in mouse_VectorFrame; the
// gauge centre (W/2 - 10, H/2 - 11) puts the 22 x 22 dot in the middle of
// the W x H frame. The dot follows a movement a quarter of the way per
// update, at most every 100 ms and only while the page is shown; the
// pointer follows every report.
//
// Threads: GUI thread only (the bridge's pump, the window and the buttons).

#include "controlpanel/bridge/GyroListener.h"

#include <QObject>

#include <cstdint>
#include <optional>

class QLabel;
namespace Ui {
class ZuvionControlPanelClass;
}

namespace Zuvion {

class MillisecondClock;
class PointerDevice;

class GyroControlWidget : public QObject, public GyroListener {
    Q_OBJECT
public:
    static constexpr int DOT_SIZE = 22;
    // The gauge radius of a full movement, in pixels.
    static constexpr int GAUGE_RADIUS = 135;
    // The slider value that moves the pointer by the reported delta itself.
    static constexpr int UNIT_SENSITIVITY = 100;
    // Idle reports recentre the dot once the last movement is this old.
    static constexpr int64_t IDLE_MS = 1000;
    // The dot moves at most once in this time.
    static constexpr int64_t GAUGE_PACE_MS = 100;

    // `pointer` and `clock` must outlive the widget.
    GyroControlWidget(Ui::ZuvionControlPanelClass* form, PointerDevice& pointer,
                      const MillisecondClock& clock, QObject* parent = nullptr);

    bool isActive() const { return active; }
    int selectedHeadset() const { return selectedUser; }
    QLabel* gaugeDot() const { return dot; }

    void setActive(bool on);
    void setSelectedUser(int user);
    // Reports of users other than the selected one are ignored.
    void setStatus(int user, int code) override;
    void onGyroDelta(int user, int dx, int dy) override;

private slots:
    void on_enablePushButton_clicked();
    void on_recenterPushButton_clicked();

private:
    void moveDot(int dx, int dy, float sensitivity);
    void showDot();
    int gaugeCentreX() const;
    int gaugeCentreY() const;

    Ui::ZuvionControlPanelClass* form;
    PointerDevice& pointer;
    const MillisecondClock& clock;
    int selectedUser = 0;
    bool active = false;
    // Unset until the first movement (gauge update): counts as long ago.
    std::optional<int64_t> lastMotionTime;
    std::optional<int64_t> lastGaugeTime;
    QLabel* dot = nullptr;
};

} // namespace Zuvion
