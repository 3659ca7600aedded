// The gyroscope mouse on the main window's "Mouse Emulator" page, driven
// through its buttons and slider: pointer moves on the recording stand-in,
// the gauge dot, the idle recentring, the status texts from the pump's
// gyroscope poll, and (on the virtual X server of scripts/test) the real
// pointer of the X server.

#include <gtest/gtest.h>

#include <climits>
// Xlib's macros (None, Bool) come after the test framework's headers.
#include "PanelFixture.h"

#include "controlpanel/GyroControlWidget.h"
#include "platform/RecordingPointerDevice.h"
#include "platform/X11PointerDevice.h"
#include "support/XTestWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>

using namespace Zuvion;
using ZuvTest::stateWith;

namespace {

constexpr int MOUSE_PAGE = ZuvionControlPanel::MOUSE_PAGE;
// The selected user of the direct reports; the pump's polls of headset 0
// run meanwhile and must not count.
constexpr int USER = 1;

class GyroMouseTest : public ZuvTest::PanelFixture {
protected:
    void SetUp() override { openWith(pointer); }
    void TearDown() override { window.reset(); }

    void openWith(PointerDevice& device) { open(&device); }
    GyroControlWidget& mouse() { return *window->gyroMouse(); }
    QLabel* dot() { return mouse().gaugeDot(); }
    QLabel* message() { return ui().mouse_msgLabel; }
    QPoint dotAt() { return dot()->geometry().topLeft(); }
    bool showsMessage(const QString& text) {
        return !message()->isHidden() && message()->text() == text && dot()->isHidden();
    }
    static QPoint centre() { return {257 / 2 - 10, 260 / 2 - 11}; }

    // Headset 0 with good signal opens the pages; a click on the tab shows
    // the gauge.
    void openMousePage() {
        api.pushUserAdded(0);
        pump();
        sendState(0, stateWith(1.0f, ZE_SIGNAL_GOOD));
        QTabBar* bar = ui().algorithmTabWidget->findChild<QTabBar*>();
        ASSERT_TRUE(ui().algorithmTabWidget->isTabEnabled(MOUSE_PAGE));
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(MOUSE_PAGE).center());
        ASSERT_EQ(ui().algorithmTabWidget->currentIndex(), MOUSE_PAGE);
    }
    // A screenshot once the window has painted what the test just set.
    void shoot(const char* name) {
        window->repaint();
        ZuvTest::runEventsFor(50);
        EXPECT_TRUE(keepScreenshot(name)) << name;
    }
    void clickActivate() { QTest::mouseClick(ui().mouse_EnablePushButton, Qt::LeftButton); }
    // A movement report, one gauge pace after the last.
    void move(int dx, int dy) {
        clock.advanceMs(GyroControlWidget::GAUGE_PACE_MS + 1);
        mouse().onGyroDelta(USER, dx, dy);
    }

    RecordingPointerDevice pointer{{1280, 1024}, {400, 300}};
};

TEST_F(GyroMouseTest, StartsInactiveWithTheNoHeadsetMessage) {
    EXPECT_TRUE(ui().mouse_EnablePushButton->isCheckable());
    EXPECT_FALSE(ui().mouse_EnablePushButton->isChecked());
    EXPECT_EQ(ui().mouse_EnablePushButton->text(), "ACTIVATE");
    EXPECT_EQ(ui().mouse_recenterPushButton->text(), "RESET");
    EXPECT_TRUE(showsMessage("No headset is connected"));
    EXPECT_EQ(dot()->geometry(), QRect(128, 130, 22, 22)) << "the frame's middle, not the gauge centre";
    EXPECT_EQ(dot()->parentWidget(), ui().mouse_VectorFrame);
    EXPECT_FALSE(dot()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(mouse().isActive());
    EXPECT_TRUE(pointer.moves().empty());
}

TEST_F(GyroMouseTest, TheButtonsSwitchThePointerAndResetCentresItEvenWhileInactive) {
    openMousePage();
    clickActivate();
    EXPECT_TRUE(mouse().isActive());
    EXPECT_EQ(ui().mouse_EnablePushButton->text(), "DEACTIVATE");
    clickActivate();
    EXPECT_FALSE(mouse().isActive());
    EXPECT_EQ(ui().mouse_EnablePushButton->text(), "ACTIVATE");

    QTest::mouseClick(ui().mouse_recenterPushButton, Qt::LeftButton);
    EXPECT_EQ(pointer.moves(), (std::vector<PointerPosition>{{640, 512}}));
}

TEST_F(GyroMouseTest, ReportsOfAnotherUserChangeNothing) {
    openMousePage();
    clickActivate();
    mouse().setSelectedUser(USER);
    const QRect before = dot()->geometry();
    const QString text = message()->text();
    clock.advanceMs(5000);
    mouse().onGyroDelta(USER + 1, 40, 40);
    mouse().onGyroDelta(USER + 1, 0, 0);
    mouse().setStatus(USER + 1, GyroListener::STATUS_NOT_CALIBRATED);
    EXPECT_EQ(dot()->geometry(), before);
    EXPECT_EQ(message()->text(), text);
    EXPECT_TRUE(pointer.moves().empty());
}

TEST_F(GyroMouseTest, IdleReportsRecentreTheDotOnlyAfterASecondWithoutMovement) {
    openMousePage();
    mouse().setSelectedUser(USER);
    move(60, 0);
    const QPoint moved = dotAt();
    EXPECT_NE(moved, centre());
    EXPECT_TRUE(message()->isHidden());

    clock.advanceMs(GyroControlWidget::IDLE_MS);
    mouse().onGyroDelta(USER, 0, 0); // exactly 1000 ms after the movement
    EXPECT_EQ(dotAt(), moved);
    clock.advanceMs(1);
    mouse().onGyroDelta(USER, 0, 0);
    EXPECT_EQ(dotAt(), centre());
    EXPECT_EQ(dot()->size(), QSize(22, 22));

    // Every later idle report recentres again; a status in between shows
    // its text and hides the dot until the next report.
    mouse().setStatus(USER, GyroListener::STATUS_NO_DATA);
    EXPECT_TRUE(showsMessage("Cannot acquire data"));
    mouse().onGyroDelta(USER, 0, 0);
    EXPECT_TRUE(message()->isHidden());
    EXPECT_FALSE(dot()->isHidden());
    EXPECT_EQ(dotAt(), centre());
}

// The dot moves a quarter of the way to a target R pixels from the centre,
// R = 135 x min(1, |d| x s / 100), at most every 100 ms.
TEST_F(GyroMouseTest, TheDotFollowsAQuarterOfTheWayWithItsRadiusCapped) {
    openMousePage();
    mouse().setSelectedUser(USER);
    struct Case {
        int dx, dy, slider;
        QPoint expected; // from the centre (118, 119)
    };
    const Case cases[] = {
        {50, 0, 100, {(185 + 3 * 118) / 4, 119}},                  // R = 67.5
        {100, 0, 100, {(253 + 3 * 118) / 4, 119}},                 // R = 135
        {400, 0, 100, {(253 + 3 * 118) / 4, 119}},                 // capped
        {0, 30, 200, {118, (119 - 81 + 3 * 119) / 4}},             // up is up: R = 81
        {-3, -4, 100, {(113 + 3 * 118) / 4, (124 + 3 * 119) / 4}}, // R = 6.75, targets truncated
        {90, 90, 0, {118, 119}},                                   // slider 0: the centre
    };
    for (const Case& c : cases) {
        ui().mouse_sensitivityXSlider->setValue(c.slider);
        dot()->move(centre());
        move(c.dx, c.dy);
        EXPECT_EQ(dotAt(), c.expected) << c.dx << "," << c.dy << " at " << c.slider;
    }

    // At slider 0 a displaced dot drifts back to the centre.
    dot()->move(centre() + QPoint(80, -40));
    ui().mouse_sensitivityXSlider->setValue(0);
    for (int i = 0; i < 12; ++i)
        move(90, 90);
    // Truncation stops it a few pixels short.
    EXPECT_LE(std::abs(dotAt().x() - centre().x()), 3);
    EXPECT_LE(std::abs(dotAt().y() - centre().y()), 3);

    // Within 100 ms of the last update the dot stays put.
    ui().mouse_sensitivityXSlider->setValue(100);
    move(100, 0);
    const QPoint paced = dotAt();
    clock.advanceMs(GyroControlWidget::GAUGE_PACE_MS);
    mouse().onGyroDelta(USER, 100, 0);
    EXPECT_EQ(dotAt(), paced);
}

TEST_F(GyroMouseTest, ThePointerFollowsEveryReportScaledAndTruncatedWhileActive) {
    openMousePage();
    mouse().setSelectedUser(USER);
    struct Case {
        int dx, dy, slider;
        PointerPosition expected; // from (400, 300)
    };
    const Case cases[] = {
        {3, 0, 50, {401, 300}},  // 1.5 truncates to 1, not 2
        {-3, 0, 50, {399, 300}}, // toward zero
        {0, 4, 100, {400, 296}}, // a positive dy moves up
        {7, -5, 200, {414, 310}},
        {9, 9, 0, {400, 300}},
        // A remote engine may report any delta: the move saturates instead
        // of overflowing.
        {INT_MAX, INT_MIN, 200, {INT_MAX, INT_MAX}},
        {INT_MIN, INT_MAX, 200, {INT_MIN + 400, INT_MIN + 300}},
        {INT_MAX - 100, 0, 100, {INT_MAX, 300}},
    };
    mouse().onGyroDelta(USER, 10, 10);
    EXPECT_TRUE(pointer.moves().empty()) << "inactive: only the dot moves";
    clickActivate();
    for (const Case& c : cases) {
        pointer.place({400, 300});
        ui().mouse_sensitivityXSlider->setValue(c.slider);
        mouse().onGyroDelta(USER, c.dx, c.dy);
        EXPECT_EQ(pointer.position(), c.expected) << c.dx << "," << c.dy << " at " << c.slider;
    }

    // On another page the dot stays, the pointer still moves, at every
    // report whatever the gauge's pace.
    ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::HEADSET_SETUP_PAGE);
    const QPoint before = dotAt();
    const size_t moves = pointer.moves().size();
    ui().mouse_sensitivityXSlider->setValue(100);
    for (int i = 0; i < 3; ++i)
        move(30, 0);
    mouse().onGyroDelta(USER, 30, 0);
    EXPECT_EQ(dotAt(), before);
    EXPECT_EQ(pointer.moves().size(), moves + 4);
}

// The pump's poll reports the engine's gyroscope codes as status texts, and
// the last headset leaving says so too.
TEST_F(GyroMouseTest, ThePumpsPollShowsEachStatusAndMovesTheDot) {
    showActive();
    openMousePage();
    struct Case {
        int code;
        const char* text;
        const char* screenshot;
    };
    const Case cases[] = {
        {ZE_NO_GYRO_DATA, "Gyro is not calibrated. Please stay still.", "mouse_emulator_not_calibrated"},
        {ZE_GYRO_NOT_READY, "Cannot acquire data", "mouse_emulator_no_data"},
        {ZE_NO_SUCH_USER, "No headset is connected", "mouse_emulator_no_headset"},
    };
    for (const Case& c : cases) {
        api.gyroCode = c.code;
        ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return showsMessage(c.text); })) << c.text;
        shoot(c.screenshot);
    }

    // Movements of the selected headset bring the dot out toward them.
    clickActivate();
    api.gyroCode = ZE_SUCCESS;
    api.gyroDx = 40;
    api.gyroDy = 25;
    const PointerPosition start = pointer.position();
    const auto moved = [&] {
        return dotAt().x() > centre().x() && dotAt().y() < centre().y() && pointer.position().x > start.x &&
               pointer.position().y < start.y;
    };
    // A gauge pace before each stretch of polls; a busy machine may poll
    // less often, so it takes more stretches.
    QElapsedTimer waited;
    waited.start();
    for (int step = 0; step < 4 || (!moved() && waited.elapsed() < 20000); ++step) {
        clock.advanceMs(GyroControlWidget::GAUGE_PACE_MS + 1);
        ZuvTest::runEventsFor(30);
    }
    EXPECT_TRUE(message()->isHidden());
    EXPECT_GT(dotAt().x(), centre().x());
    EXPECT_LT(dotAt().y(), centre().y());
    EXPECT_GT(pointer.position().x, start.x);
    EXPECT_LT(pointer.position().y, start.y);
    shoot("mouse_emulator_moving");

    api.gyroDx = api.gyroDy = 0;
    api.pushUserRemoved(0);
    pump();
    EXPECT_TRUE(showsMessage("No headset is connected"));
}

// On the virtual X server of scripts/test the X backend moves the server's
// pointer by the amounts above, as another client reads it back.
TEST_F(GyroMouseTest, TheXBackendMovesTheServersPointer) {
    ZUV_SKIP_UNLESS_TEST_X_SERVER();
    window.reset();
    X11PointerDevice x11;
    ASSERT_TRUE(x11.isAvailable());
    openWith(x11);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const auto serverPointer = [other] {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(other, DefaultRootWindow(other), &root, &child, &x, &y, &wx, &wy, &mask);
        return PointerPosition{x, y};
    };
    const int width = DisplayWidth(other, DefaultScreen(other));
    const int height = DisplayHeight(other, DefaultScreen(other));

    openMousePage();
    mouse().setSelectedUser(USER);
    QTest::mouseClick(ui().mouse_recenterPushButton, Qt::LeftButton);
    EXPECT_EQ(serverPointer(), (PointerPosition{width / 2, height / 2}));

    clickActivate();
    ui().mouse_sensitivityXSlider->setValue(50);
    mouse().onGyroDelta(USER, 3, 0);
    EXPECT_EQ(serverPointer(), (PointerPosition{width / 2 + 1, height / 2}));
    ui().mouse_sensitivityXSlider->setValue(100);
    mouse().onGyroDelta(USER, -25, 12);
    EXPECT_EQ(serverPointer(), (PointerPosition{width / 2 - 24, height / 2 - 12}));
    XCloseDisplay(other);
    window.reset();
}

} // namespace
