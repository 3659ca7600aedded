#pragma once
// The main window with the two Mentrix controllers against the scripted
// engine, user 0 plugged in and selected, and helpers to bring a second
// headset, read the tabs' rows, send states and training events, and count
// the engine calls.

#include "controlpanel/PanelFixture.h"
#include "controlpanel/StatusText.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/mentrix/core/MentrixActions.h"
#include "controlpanel/suites/mentrix/cube/MentrixSuiteCubeFrame.h"
#include "support/EventLoop.h"
#include "support/Screenshots.h"
#include "support/StateRecords.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <string>

namespace ZuvTest {

class MentrixTabFixture : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        api.pushUserAdded(0);
        pump();
        ASSERT_EQ(window->selectedHeadset(), 0);
        // Wireless signal: the suite tabs come alive.
        sendState(0, stateWith(1.0f, ZE_SIGNAL_GOOD));
        ASSERT_TRUE(ui().algorithmTabWidget->isTabEnabled(Zuvion::ZuvionControlPanel::MENTRIX_PAGE));
        api.mentrixTrainingTime = 8000;
    }

    // Headset 1 arrives and is selected; its user prompt is cancelled, so it
    // works on a temporary profile.
    void secondHeadsetArrives() {
        const size_t prompted = userDialogs.met().size();
        api.pushUserAdded(1);
        pump();
        secondHeadsetAskedFor(prompted);
    }
    // Headset 1, which came under another box, has had its turn: it is
    // selected and its user prompt (one more than `prompted`) answered.
    void secondHeadsetAskedFor(size_t prompted) {
        ASSERT_TRUE(ZuvTest::runEventsUntil(
            [&] { return window->selectedHeadset() == 1 && userDialogs.met().size() > prompted; }, 20000));
    }

    Zuvion::MentrixSuiteWidgetNew& trainer() { return *window->mentrixSuiteNew(); }
    Zuvion::MentrixSuiteWidget& classic() { return *window->mentrixSuite(); }

    // The engine's masks, then a refresh of both tabs as the window makes it.
    void engineHas(unsigned active, unsigned trained) {
        api.mentrixActiveActions = active;
        api.mentrixTrainedActions = trained;
        trainer().syn();
        classic().syn();
    }

    static QStringList entries(const QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    // A state of user 0 with the Mentrix action and power (0..1).
    static ZuvState mentrixState(int action, float power, bool active = true) {
        ZuvState state = stateWith(1.0f, ZE_SIGNAL_GOOD);
        ZS_MentrixSetCurrentAction(&state, action);
        ZS_MentrixSetCurrentActionPower(&state, power);
        ZS_MentrixSetActive(&state, active ? 1 : 0);
        return state;
    }

    // A training event of user 0, as the engine posts it; it reaches the
    // trainer tab only while a GUI operation left a marker.
    void trainingEvent(int code) {
        api.pushMentrix(0, code);
        pump();
    }

    // How often the engine saw the call, given as its name and inputs, for
    // example "mentrixSetTrainingControl 0 1".
    int engineCalls(const std::string& call) const {
        return static_cast<int>(std::count(api.suiteCalls.begin(), api.suiteCalls.end(), call));
    }

    // The text of the window's error overlay; clearOverlay() empties it
    // before the step under test.
    QString overlay() { return window->errorLabel()->text(); }
    void clearOverlay() { window->errorLabel()->clear(); }

    // The screen under a shown widget, GL views included, saved for a person
    // to look at.
    static QImage screenshotOf(QWidget* widget, const QString& name) {
        QTest::qWait(100); // let the cube paint a few times
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
                                .toImage();
        return saveScreenshot(shot, name);
    }

    static QString status(const char* text, QColor colour) {
        return Zuvion::formatStatusText(QString::fromLatin1(text), colour, 8.25f);
    }
};

} // namespace ZuvTest
