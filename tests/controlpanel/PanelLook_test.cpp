// What the main window shows on the X server, judged as a user reads it: the
// user list's current entry, the status lines and the user's name whole, the
// set-up guide when scrolled, and a status-bar line after the commands that
// show nothing else (SAVE USER, RESET CALIBRATION). Pictures are measured
// with tolerance, never compared pixel for pixel.

#include "PanelFixture.h"

#include "support/AppLook.h"
#include "support/ProfileFolder.h"
#include "support/StateRecords.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

using namespace Zuvion;
using ZuvTest::stateWith;
using ZuvTest::textContrast;

namespace {

// Text a user must read: the WCAG ratio for normal text, and for the
// user list's large bold one.
constexpr double READABLE = 4.5;
constexpr double READABLE_BOLD = 3.0;

class PanelLook : public ZuvTest::PanelFixture {
protected:
    ZuvTest::ProfileFolder profileFiles{data.path()};

    void show() {
        window->move(0, 0);
        showActive();
        QTest::qWait(200);
    }
    // Headset 0 arrives and Bob, saved beside Cy, is chosen for it.
    void startOnBob() { PanelFixture::startOnBob(profileFiles); }
    // Whether the current user shows on the closed list and in the open one
    // (it was white on white there).
    static void expectCurrentEntryReads(QComboBox* users) {
        EXPECT_GE(textContrast(ZuvTest::currentTextOnScreen(users)), READABLE_BOLD);
        users->showPopup();
        // The list's window is painted once the X server has shown it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(users->view()->window(), 20000));
        QTest::qWait(200);
        ASSERT_TRUE(users->view()->isVisible());
        EXPECT_GE(textContrast(ZuvTest::currentEntryOnScreen(users)), READABLE_BOLD);
        users->hidePopup();
    }
    static bool fits(QWidget* widget) { return widget->sizeHint().width() <= widget->width(); }
};

TEST_F(PanelLook, TheUserListShowsItsCurrentUserWhole) {
    api.pushUserAdded(0); // the dialog is cancelled: a temporary user
    pump();
    show();
    QComboBox* users = ui().profileSelect_ComboBox;
    ASSERT_EQ(users->currentText(), "<temporary user 0>");
    EXPECT_TRUE(fits(users)) << "the name is cut";
    {
        SCOPED_TRACE("temporary user");
        expectCurrentEntryReads(users);
    }
    window.reset();
    open();
    startOnBob();
    show();
    SCOPED_TRACE("Bob");
    expectCurrentEntryReads(ui().profileSelect_ComboBox);
}

// The longest status, weak wireless signal, fits the status line of each
// page that shows one.
TEST_F(PanelLook, TheWeakSignalStatusFitsEveryPage) {
    api.pushUserAdded(0);
    pump();
    clock.setMs(200000);
    sendState(0, stateWith(200.0f, ZE_SIGNAL_GOOD));
    ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
    clock.setMs(201000);
    sendState(0, stateWith(201.0f, ZE_SIGNAL_WEAK));
    for (QLabel* line : {ui().algorithmDetectionStatus_display, ui().algorithmDetectionStatus_display_2,
                         ui().algorithmDetectionStatus_display_4}) {
        SCOPED_TRACE(line->objectName().toStdString());
        ASSERT_TRUE(line->text().contains("All algorithms are deactivated."));
        EXPECT_TRUE(fits(line)) << line->sizeHint().width() << " > " << line->width();
    }
}

// Every text of the engine status line shows whole, a failed connection's
// among them ("Cannot connect to ZuvComp" was all of it).
TEST_F(PanelLook, EveryEngineStatusFitsItsLine) {
    QLabel* status = ui().ZuvEngineStatusDisplay_label;
    const struct {
        const char* shown;
        std::function<void()> reach;
    } cases[] = {
        {"Cannot start up Zuvion Engine",
         [&] {
             window.reset();
             api.connectCode = ZE_FAILURE;
             open();
         }},
        {"Zuvion Engine is ready",
         [&] {
             api.connectCode = ZE_SUCCESS;
             window->on_actionConnectToZuvEngine_triggered();
         }},
        {"Cannot connect to ZuvComposer",
         [&] {
             api.remoteConnectCode = ZE_REMOTE_CONNECT_FAILED;
             window->zuvComposerConnect("127.0.0.1", 1726);
         }},
        {"ZuvComposer connected",
         [&] {
             api.remoteConnectCode = ZE_SUCCESS;
             window->zuvComposerConnect("127.0.0.1", 1726);
         }},
        {"Disconnected", [&] { window->zuvEngineDisconnect(); }},
        {"Poor Signal Strength",
         [&] {
             window->on_actionConnectToZuvEngine_triggered();
             api.pushUserAdded(0);
             pump();
             sendState(0, stateWith(1.0f, ZE_SIGNAL_WEAK));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        c.reach();
        status = ui().ZuvEngineStatusDisplay_label;
        ASSERT_TRUE(status->text().contains(c.shown)) << status->text().toStdString();
        EXPECT_TRUE(fits(status)) << status->sizeHint().width() << " > " << status->width();
        if (std::string(c.shown) == "Cannot connect to ZuvComposer") {
            show();
            keepScreenshot("status_after_a_failed_connection");
        }
    }
    // The captions beside the values stay whole too.
    for (QLabel* caption : {ui().ZuvEngineStatus_label, ui().ZuvEngineUpTime_label, ui().wirelessSignal_label,
                            ui().batteryMeter_text})
        EXPECT_TRUE(fits(caption)) << caption->objectName().toStdString();
}

// On a first start the user prompt comes while the window is being shown
// (and placed, where a window manager runs): it opens centred over the
// window, not over its top left.
TEST_F(PanelLook, TheFirstUserPromptOpensCentredOverTheWindow) {
    int offCentre = -1;
    userDialogs.then([&](QDialog* prompt) {
        const auto off = [&] {
            return (prompt->frameGeometry().center() - window->frameGeometry().center()).manhattanLength();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return off() <= 2; }, 20000));
        offCentre = off();
        QTest::qWait(100);
        keepScreenshot("add_user_prompt_on_first_start");
        prompt->reject();
    });
    window->show();
    api.pushUserAdded(0);
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return userDialogs.met().size() == 1; }, 10000));
    EXPECT_LE(offCentre, 2);
}

// Scrolled, the guide's background stays put (its orange rule once tiled
// across the colour legend), and every colour name of the legend reads on
// its own background.
TEST_F(PanelLook, TheSetupGuideReadsWhenScrolled) {
    show();
    QTextBrowser* guide = ui().textBrowser;
    QScrollBar* scroll = guide->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    const QImage background(":/./Resources/headsetGuideBackground.png");
    const QColor rule = background.pixelColor(background.width() / 2, 1);
    for (int value : {scroll->maximum() / 2, scroll->maximum()}) {
        SCOPED_TRACE(value);
        scroll->setValue(value);
        QTest::qWait(100);
        const QImage shown = ZuvTest::screenOf(guide->viewport());
        // No row below the picture's own rule is the rule again.
        for (int y = 4; y < shown.height(); ++y) {
            int ruleLike = 0;
            for (int x = 0; x < shown.width(); ++x)
                ruleLike += ZuvTest::contrastRatio(shown.pixelColor(x, y), rule) < 1.05 ? 1 : 0;
            ASSERT_LT(ruleLike, shown.width() / 2) << "row " << y;
        }
    }
    const QStringList names = {"Black", "Red", "Orange", "Yellow", "Green"};
    int found = 0;
    for (QTextBlock block = guide->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QString text = fragment.fragment().text().trimmed();
            if (!names.contains(text))
                continue;
            ++found;
            const QTextCharFormat format = fragment.fragment().charFormat();
            const QColor behind =
                format.background().style() == Qt::NoBrush ? QColor("#f1ede6") : format.background().color();
            EXPECT_GE(ZuvTest::contrastRatio(format.foreground().color(), behind), READABLE)
                << text.toStdString();
        }
    }
    EXPECT_EQ(found, names.size());
}

TEST_F(PanelLook, SaveUserAndResetCalibrationSayWhatTheyDid) {
    startOnBob();
    sendState(0, stateWith(1.0f, ZE_SIGNAL_GOOD));
    QStatusBar* status = window->statusBar();
    status->clearMessage();
    api.profiles[0] = "bob-now";
    ui().saveProfileButton->click();
    EXPECT_EQ(profileFiles.contents("Bob"), "bob-now");
    EXPECT_EQ(status->currentMessage(), "User profile Bob saved.");

    status->clearMessage();
    ui().moodraRecalibrateButton->click();
    EXPECT_EQ(status->currentMessage(), "Moodra calibration reset: the detections start afresh.");
    // A refused reset says so in its box and leaves no success line.
    status->clearMessage();
    api.suiteCodes["resetDetection"] = ZE_NO_SUCH_USER;
    ui().moodraRecalibrateButton->click();
    EXPECT_TRUE(status->currentMessage().isEmpty());
    EXPECT_FALSE(prompts.boxes.empty());
}

// On the simulator a profile lives in memory for the connection only: SAVE
// USER says so, whole on the status bar, and writes no file.
TEST_F(PanelLook, SaveUserOnTheSimulatorSaysTheProfileIsKeptForTheConnectionOnly) {
    window->zuvComposerConnect("127.0.0.1", 1726);
    ASSERT_TRUE(window->isZuvComposerConnected());
    userDialogs.then([](QDialog* prompt) {
        QTest::keyClicks(prompt->findChild<QLineEdit*>("newUserLineEdit"), "carol");
        QTest::mouseClick(prompt->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    api.pushUserAdded(0);
    pump();
    ASSERT_TRUE(
        ZuvTest::runEventsUntil([&] { return ui().profileSelect_ComboBox->currentText() == "carol"; }));
    show();
    QStatusBar* status = window->statusBar();
    status->clearMessage();
    ui().saveProfileButton->click();
    const QString said = status->currentMessage();
    EXPECT_EQ(said, "User profile carol is kept for this connection only: it is not written to disk.");
    EXPECT_LE(status->fontMetrics().horizontalAdvance(said), status->width());
    EXPECT_FALSE(profileFiles.has("carol"));
    EXPECT_TRUE(ui().saveProfileButton->isEnabled());
    QTest::qWait(100);
    EXPECT_TRUE(keepScreenshot("save_user_on_the_simulator"));
}

} // namespace
