// The Moodra tab in the main window's form, fed with states of a scripted
// engine through the bridge: the plots and pens it sets up, whose states it
// charts, the 100 ms tick, the running means, the profile change, its
// monotonic time, and a screenshot of both charts scrolling.

#include "controlpanel/PanelFixture.h"

#include "controlpanel/suites/charts/ChartControlWidget.h"
#include "controlpanel/suites/charts/MultiPenChart.h"
#include "controlpanel/suites/moodra/MoodraObserver.h"
#include "controlpanel/suites/moodra/MoodraSubject.h"
#include "controlpanel/suites/moodra/MoodraSuiteWidget.h"
#include "support/ProfileFolder.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableWidget>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Zuvion;

namespace {

const QColor PEN_COLOURS[3] = {QColor(0xfd, 0x7f, 0x2b), QColor(0x66, 0x66, 0x66), QColor(0x63, 0xc0, 0xf4)};

struct Scores {
    float shortExcitement = 0, longExcitement = 0, engagement = 0, meditation = 0, frustration = 0;
};

class MoodraTabTest : public ZuvTest::PanelFixture {
protected:
    MoodraSuiteWidget& moodra() { return *window->moodraSuite(); }
    MultiPenChart& left() { return *moodra().leftSubject()->chart(); }
    MultiPenChart& right() { return *moodra().rightSubject()->chart(); }

    // A state with good signal and both Moodra detections on.
    static ZuvState stateOf(const Scores& s) {
        ZuvState state = ZuvTest::stateWith(1.0f, ZE_SIGNAL_GOOD);
        state.instScaledSwp = s.shortExcitement;
        state.longTermScaledSwp = s.longExcitement;
        state.engagementBoredomScore = s.engagement;
        state.meditationScore = s.meditation;
        state.frustrationScore2 = s.frustration;
        state.isExcitementActive = 1;
        state.isEngagementBoredomActive = 1;
        return state;
    }

    void plugInHeadset(unsigned user) {
        api.pushUserAdded(user);
        pump();
    }
    // Only the tests' own calls add samples.
    void stopTimer() { moodra().repaintTimer()->stop(); }
    void tick() { ASSERT_TRUE(QMetaObject::invokeMethod(&moodra(), "repaintMoodraPlot")); }

    // The newest sample of a chart, one value per pen.
    static QVector<double> newest(const MultiPenChart& chart) {
        QVector<double> values;
        for (int i = 0; i < chart.curveCount(); ++i)
            values.append(chart.values(i).last());
        return values;
    }
    static QImage canvasImage(QwtPlot* plot) {
        return plot->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int countPixels(const QImage& image, const QColor& colour) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == colour.rgb();
        return count;
    }
};

TEST_F(MoodraTabTest, SetsUpBothPlotsWithThreeFixedPensAndNoFrustration) {
    struct Expected {
        QwtPlot* plot;
        MultiPenChart* chart;
        ChartControlWidget* table;
        QColor background;
        double span;
        QStringList pens;
    } charts[] = {{ui().leftMoodraPlot,
                   &left(),
                   moodra().leftTable(),
                   QColor(243, 243, 243),
                   30.0,
                   {"Instantaneous Excitement", "Engagement/Boredom", "Meditation"}},
                  {ui().rightMoodraPlot,
                   &right(),
                   moodra().rightTable(),
                   QColor(228, 228, 228),
                   300.0,
                   {"Long Term Excitement", "Engagement/Boredom", "Meditation"}}};
    for (const Expected& e : charts) {
        SCOPED_TRACE(e.plot->objectName().toStdString());
        EXPECT_EQ(e.plot->size(), QSize(664, 95));
        EXPECT_EQ(e.chart->plot(), e.plot);
        EXPECT_EQ(e.plot->canvasBackground().color(), e.background);
        EXPECT_FALSE(e.plot->axisEnabled(QwtPlot::yLeft));
        EXPECT_FALSE(e.plot->axisEnabled(QwtPlot::xBottom));
        EXPECT_EQ(e.plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), -0.2);
        EXPECT_EQ(e.plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.2);
        EXPECT_EQ(e.plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), e.span);
        EXPECT_EQ(e.chart->timeSpan(), e.span);
        EXPECT_EQ(e.chart->penNames(), e.pens);
        EXPECT_EQ(e.table->table()->rowCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(e.chart->curve(i)->pen().color(), PEN_COLOURS[i]) << i;
            EXPECT_EQ(e.chart->curve(i)->pen().width(), 3) << i;
        }
        EXPECT_TRUE(e.chart->times().isEmpty());
    }
    EXPECT_TRUE(moodra().repaintTimer()->isActive());
    EXPECT_EQ(moodra().repaintTimer()->interval(), 100);
}

TEST_F(MoodraTabTest, ChartsOnlyTheSelectedUsersStates) {
    stopTimer();
    plugInHeadset(0);
    ASSERT_EQ(window->selectedHeadset(), 0);
    QSignalSpy moodraStates(&bridge(), &ZuvEngineWidget::MoodraZuvStateChanged);
    sendState(1, stateOf({0.9f, 0.8f, 0.7f, 0.6f}));
    ASSERT_EQ(moodraStates.count(), 1);
    EXPECT_TRUE(left().times().isEmpty());
    EXPECT_TRUE(right().times().isEmpty());
    EXPECT_EQ(moodra().lastZuvState().instScaledSwp, 0.0f);

    sendState(0, stateOf({0.4f, 0.3f, 0.2f, 0.1f}));
    ASSERT_EQ(moodraStates.count(), 2);
    ASSERT_EQ(left().times().size(), 1);
    EXPECT_EQ(newest(left()), QVector<double>({0.4f, 0.2f, 0.1f}));
    // The first sample of a mean is the sample itself.
    EXPECT_EQ(newest(right()), QVector<double>({0.3f, 0.2f, 0.1f}));
    EXPECT_EQ(moodra().lastZuvState().instScaledSwp, 0.4f);
}

// Nothing came from the engine, yet every 100 ms both charts take a sample
// of the zeroed state (the window is not shown, so every sample is kept).
TEST_F(MoodraTabTest, TheTimerChartsTheZeroedStateEvery100Milliseconds) {
    // Counted from a tick, so that a slow start-up (a tick already due when
    // the test begins) does not look like a fast timer.
    const int before = left().times().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return left().times().size() > before; }, 20000));
    const int first = left().times().size();
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return left().times().size() >= first + 5; }, 20000));
    const qint64 ms = elapsed.elapsed();
    // Five ticks after the one seen: the one seen may have been seen late on
    // a busy machine, while the next keeps its schedule, so the five span at
    // least four whole intervals, give or take the timer's 5 %.
    EXPECT_GE(ms, 380);
    for (MultiPenChart* chart : {&left(), &right()}) {
        EXPECT_GE(chart->times().size(), first + 5);
        EXPECT_LE(chart->times().size() - first, ms / 100 + 1);
        for (int i = 0; i < 3; ++i)
            for (double value : chart->values(i))
                EXPECT_EQ(value, 0.0);
    }
}

TEST_F(MoodraTabTest, TheRightChartsMeansAreExactForTheFirstThousandSamples) {
    stopTimer();
    plugInHeadset(0);
    double engagementSum = 0, meditationSum = 0;
    for (int k = 0; k < 1000; ++k) {
        clock.advanceMs(100);
        const Scores s{0.5f, 0.5f, static_cast<float>(0.5 + 0.45 * std::sin(k * 0.37)),
                       static_cast<float>((k % 17) / 16.0)};
        ZuvState state = stateOf(s);
        moodra().onMoodraZuvStateChanged(0, &state);
        engagementSum += s.engagement;
        meditationSum += s.meditation;
        const QVector<double> raw = newest(left()), means = newest(right());
        ASSERT_EQ(raw[1], s.engagement) << k;
        ASSERT_EQ(raw[2], s.meditation) << k;
        ASSERT_NEAR(means[1], engagementSum / (k + 1), 2e-6) << k;
        ASSERT_NEAR(means[2], meditationSum / (k + 1), 2e-6) << k;
    }
    // From then on a new sample weighs a thousandth.
    const double before = newest(right())[2];
    ZuvState state = stateOf({0.5f, 0.5f, 0.5f, 1.0f});
    clock.advanceMs(100);
    moodra().onMoodraZuvStateChanged(0, &state);
    EXPECT_NEAR(newest(right())[2], before + (1.0 - before) / 1000.0, 1e-6);
}

// Headset 0 works on Bob; choosing Cy in the profile box changes the
// profile, and with it both charts start afresh.
TEST_F(MoodraTabTest, AProfileChangeEmptiesBothChartsAndTheirHistories) {
    stopTimer();
    ZuvTest::ProfileFolder profiles(data.path());
    profiles.save("Bob", "bob-profile");
    profiles.save("Cy", "cy-profile");
    userDialogs.then(ZuvTest::UserDialogs::choose("Bob"));
    plugInHeadset(0);
    ASSERT_EQ(api.profiles[0], "bob-profile");
    for (int k = 0; k < 5; ++k) {
        clock.advanceMs(1000);
        sendState(0, stateOf({0.1f * k, 0.2f, 0.3f, 0.4f}));
    }
    ASSERT_EQ(left().historySize(), 5);
    ASSERT_EQ(right().historySize(), 5);

    QSignalSpy changed(window.get(), &ZuvionControlPanel::profileChanged);
    ui().profileSelect_ComboBox->setCurrentIndex(ui().profileSelect_ComboBox->findText("Cy"));
    ASSERT_EQ(api.profiles[0], "cy-profile");
    EXPECT_GE(changed.count(), 1);
    for (MultiPenChart* chart : {&left(), &right()}) {
        EXPECT_TRUE(chart->times().isEmpty());
        EXPECT_EQ(chart->historySize(), 0);
        EXPECT_TRUE(chart->historyValues().at(2).isEmpty());
        EXPECT_EQ(chart->curveCount(), 3);
    }
    clock.advanceMs(1000);
    tick(); // the charts go on, with the last state that the new profile zeroed
    ASSERT_EQ(left().times().size(), 1);
    EXPECT_EQ(newest(left()), QVector<double>({0.0, 0.0, 0.0}));
}

TEST_F(MoodraTabTest, FrustrationAloneChangesNoPen) {
    stopTimer();
    plugInHeadset(0);
    sendState(0, stateOf({0.25f, 0.5f, 0.75f, 1.0f}));
    clock.advanceMs(1000);
    sendState(0, stateOf({0.25f, 0.5f, 0.75f, 1.0f, 0.9f}));
    ASSERT_EQ(left().times().size(), 2);
    EXPECT_EQ(moodra().lastZuvState().frustrationScore2, 0.9f);
    EXPECT_EQ(newest(left()), QVector<double>({0.25f, 0.75f, 1.0f}));
    for (MultiPenChart* chart : {&left(), &right()})
        for (const QString& pen : chart->penNames())
            EXPECT_FALSE(pen.contains("rustration", Qt::CaseInsensitive));
}

TEST_F(MoodraTabTest, ResetLastZuvStateGoesOnWithAZeroedState) {
    stopTimer();
    plugInHeadset(0);
    sendState(0, stateOf({0.25f, 0.5f, 0.75f, 1.0f}));
    moodra().resetLastZuvState();
    ZuvState zeroed;
    ZS_Init(&zeroed);
    EXPECT_EQ(std::memcmp(&moodra().lastZuvState(), &zeroed, sizeof(ZuvState)), 0);
    clock.advanceMs(1000);
    tick();
    EXPECT_EQ(newest(left()), QVector<double>({0.0, 0.0, 0.0}));
}

// The tab marks no detection, yet it follows the engine's optimization
// state: the vital lists are read only while optimization is on.
TEST_F(MoodraTabTest, TheOverlaysReadTheVitalListsOnlyUnderOptimization) {
    const struct {
        bool enabled;
        std::vector<std::string> calls;
    } cases[] = {{false, {"optimizationIsEnabled 0"}},
                 {true, {"optimizationIsEnabled 0", "optimizationGetParam 0"}}};
    for (const auto& c : cases) {
        api.optimization.enabled = c.enabled;
        api.suiteCalls.clear();
        moodra().updateOptimizationOverlays();
        EXPECT_EQ(api.suiteCalls, c.calls) << c.enabled;
    }
}

TEST_F(MoodraTabTest, TheSubjectsKeepATitleAndAListOfActiveCharts) {
    MoodraSubject& subject = *moodra().leftSubject();
    EXPECT_EQ(subject.title(), "None");
    QString title = "Meditation";
    subject.activeChartUpdated(title);
    EXPECT_EQ(subject.title(), "Meditation");
    subject.activeChartListUpdated("a");
    subject.activeChartListUpdated("b");
    subject.activeChartListUpdated("a"); // present: removed
    EXPECT_EQ(subject.activeCharts(), QStringList({"b"}));
    subject.activeChartListRemove("c");
    subject.activeChartListRemove("b");
    EXPECT_TRUE(subject.activeCharts().isEmpty());
    subject.systemUpTimeUpdated(12.0f);
    EXPECT_EQ(subject.observerCount(), 3);
    EXPECT_TRUE(left().times().isEmpty());
}

// The charts' time is the window's monotonic clock since the tab was built:
// a day later it has grown by a day, not wrapped to the time of day.
TEST_F(MoodraTabTest, ChartTimeIsMonotonicSecondsSinceTheTabWasBuilt) {
    stopTimer();
    EXPECT_EQ(moodra().leftSubject()->elapsedSeconds(), 0.0);
    clock.advanceMs(2500);
    tick();
    EXPECT_EQ(left().times().last(), 2.5);
    clock.advanceMs(24 * 3600 * 1000);
    tick();
    EXPECT_EQ(left().times().last(), 2.5 + 24 * 3600);
    EXPECT_EQ(right().times().last(), 2.5 + 24 * 3600);
    EXPECT_EQ(left().historyTimes(), QVector<double>({2.5, 2.5 + 24 * 3600}));
}

// A minute of scripted states, eight a second, on the shown Moodra page:
// both charts scroll their three traces in the fixed colours over their own
// backgrounds.
TEST_F(MoodraTabTest, BothChartsScrollTheirThreeTracesOnTheShownTab) {
    plugInHeadset(0);
    showActive();
    sendState(0, stateOf({0.5f, 0.5f, 0.5f, 0.5f}));
    clock.advanceMs(2000);
    sendState(0, stateOf({0.5f, 0.5f, 0.5f, 0.25f}));
    ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::MOODRA_PAGE);
    QTest::qWait(50);
    for (int k = 0; k < 480; ++k) {
        clock.advanceMs(125);
        const double t = k * 0.125;
        sendState(0, stateOf({static_cast<float>(0.75 + 0.2 * std::sin(t * 1.3)),
                              static_cast<float>(0.8 + 0.1 * std::sin(t * 0.2)),
                              static_cast<float>(0.45 + 0.15 * std::sin(t * 0.5)),
                              static_cast<float>(0.15 + 0.1 * std::cos(t * 0.7))}));
    }
    QTest::qWait(150);
    ASSERT_TRUE(keepScreenshot("moodra_tab"));
    struct Shown {
        QwtPlot* plot;
        QColor background;
    } plots[] = {{ui().leftMoodraPlot, QColor(243, 243, 243)}, {ui().rightMoodraPlot, QColor(228, 228, 228)}};
    for (const Shown& shown : plots) {
        SCOPED_TRACE(shown.plot->objectName().toStdString());
        const QImage image = canvasImage(shown.plot);
        EXPECT_GT(countPixels(image, shown.background), image.width() * image.height() / 2);
        for (const QColor& colour : PEN_COLOURS)
            EXPECT_GT(countPixels(image, colour), 250) << colour.name().toStdString();
    }
    EXPECT_GE(left().times().size(), 200);
    EXPECT_NEAR(left().times().last() - left().times().first(), 30.0, 0.2);
}

// A minute of states, eight a second, while the Headset Setup page is up;
// the first visit to the Moodra page, by its tab, shows both charts over all
// of that minute: the left one across its whole 30-s width, the right one
// over the last fifth of its 5 minutes.
TEST_F(MoodraTabTest, TheFirstVisitAfterAMinuteShowsAllTheStoredData) {
    plugInHeadset(0);
    showActive();
    stopTimer();
    for (int k = 0; k < 480; ++k) {
        clock.advanceMs(125);
        const double t = k * 0.125;
        sendState(0, stateOf({static_cast<float>(0.75 + 0.2 * std::sin(t * 1.3)),
                              static_cast<float>(0.8 + 0.1 * std::sin(t * 0.2)),
                              static_cast<float>(0.45 + 0.15 * std::sin(t * 0.5)),
                              static_cast<float>(0.15 + 0.1 * std::cos(t * 0.7))}));
    }
    ASSERT_FALSE(ui().moodraTab->isVisible());
    QTabBar* bar = ui().algorithmTabWidget->findChild<QTabBar*>();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->tabRect(ZuvionControlPanel::MOODRA_PAGE).center());
    ASSERT_EQ(ui().algorithmTabWidget->currentIndex(), ZuvionControlPanel::MOODRA_PAGE);
    // The next state, once the page is up, as the charts' timer would.
    QTest::qWait(50);
    clock.advanceMs(125);
    sendState(0, stateOf({0.75f, 0.8f, 0.45f, 0.15f}));
    EXPECT_FALSE(left().needsFullRedraw() || right().needsFullRedraw());
    QTest::qWait(100);
    ASSERT_TRUE(keepScreenshot("moodra_first_visit"));

    struct Shown {
        QwtPlot* plot;
        double span;
    } plots[] = {{ui().leftMoodraPlot, 30.0}, {ui().rightMoodraPlot, 300.0}};
    for (const Shown& shown : plots) {
        SCOPED_TRACE(shown.plot->objectName().toStdString());
        const QImage image = canvasImage(shown.plot);
        const QwtScaleMap x = shown.plot->canvasMap(QwtPlot::xBottom);
        // The oldest shown sample, 60 s (or the whole span) before the newest.
        const double oldest = x.transform(std::max(0.0, shown.span - 60.0));
        for (const QColor& colour : PEN_COLOURS) {
            SCOPED_TRACE(colour.name().toStdString());
            int leftmost = -1;
            for (int column = 0; column < image.width() && leftmost < 0; ++column)
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixel(column, y) == colour.rgb()) {
                        leftmost = column;
                        break;
                    }
            ASSERT_GE(leftmost, 0);
            EXPECT_LE(leftmost, oldest + 8);
        }
    }
}

} // namespace
