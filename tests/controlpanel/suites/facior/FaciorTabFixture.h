#pragma once
// The Facior tab in the main window's form against the scripted engine, with
// headset 0 plugged in and selected; helpers that make Facior states, take
// what the chart holds, drive the chart's timer by hand and keep pictures of
// widgets.

#include "controlpanel/PanelFixture.h"

#include "controlpanel/suites/charts/EnhancedRealTimeChart.h"
#include "controlpanel/suites/facior/FaciorStaticAnimation.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"

#include <QDir>
#include <QTimer>

namespace ZuvTest {

class FaciorTabFixture : public PanelFixture {
protected:
    using ZuvionPage = Zuvion::ZuvionControlPanel;

    void SetUp() override {
        PanelFixture::SetUp();
        plugInHeadset(0);
        ASSERT_EQ(window->selectedHeadset(), 0);
        // A good signal switches the suite tabs on.
        sendState(0, faciorState());
        ASSERT_TRUE(ui().algorithmTabWidget->isTabEnabled(ZuvionPage::FACIOR_PAGE));
        // Only the tests' own ticks add samples.
        facior().plotRefreshTimer()->stop();
        chart().resetData();
    }

    Zuvion::FaciorSuiteWidget& facior() { return *window->faciorSuite(); }
    Zuvion::EnhancedRealTimeChart& chart() { return *facior().expressionChart(); }
    Zuvion::FaciorStaticAnimation& face() { return *facior().face(); }

    void plugInHeadset(unsigned user) {
        api.pushUserAdded(user);
        pump();
    }
    void tick() { ASSERT_TRUE(QMetaObject::invokeMethod(&facior(), "repaintFaciorPlot")); }

    // A good-signal state of the headset; its time tells states apart, so
    // that the bridge passes on each one.
    static ZuvState faciorState() {
        static float time = 1.0f;
        time += 1.0f;
        return stateWith(time, ZE_SIGNAL_GOOD);
    }
    static ZuvState lowerFace(int action, float power) {
        ZuvState state = faciorState();
        ZS_FaciorSetLowerFaceAction(&state, action);
        ZS_FaciorSetLowerFaceActionPower(&state, power);
        return state;
    }
    static ZuvState upperFace(int action, float power) {
        ZuvState state = faciorState();
        state.upperFaceType = action;
        state.upperFacePower = power;
        return state;
    }

    // The newest sample of the chart, one value per trace.
    QVector<double> newestSample() {
        QVector<double> values;
        for (int i = 0; i < chart().curveCount(); ++i) {
            const QVector<double>& trace = chart().sampleValues(i);
            if (!trace.isEmpty())
                values.append(trace.last());
        }
        return values;
    }
    int sampleCount() { return chart().sampleTimes().size(); }

    // The window's error overlay, shown or not (the window itself may be).
    QString overlay() { return window->errorLabel()->isHidden() ? QString() : window->errorLabel()->text(); }

    // A picture of the widget alone, whole even where its parent cuts it
    // off, kept with the test program's screenshots; true when it
    // shows at least `colourCount` colours.
    static bool keepWidgetPicture(QWidget* widget, const QString& name, int colourCount = 16) {
        // On the window's own background, which a widget inside it does not
        // paint itself.
        QPixmap drawn(widget->size());
        drawn.fill(widget->window()->palette().window().color());
        widget->render(&drawn);
        const QImage picture = drawn.toImage();
        if (picture.isNull() || !picture.save(ZuvTest::screenshotPath(name)))
            return false;
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height() && colours.size() < colourCount; ++y)
            for (int x = 0; x < picture.width() && colours.size() < colourCount; ++x)
                colours.insert(picture.pixel(x, y));
        return colours.size() >= colourCount;
    }
};

} // namespace ZuvTest
