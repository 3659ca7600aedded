#include "controlpanel/suites/moodra/MoodraSuiteWidget.h"

#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/VitalAlgorithmLists.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/charts/ChartControlWidget.h"
#include "controlpanel/suites/charts/MultiPenChart.h"
#include "controlpanel/suites/moodra/MoodraObserver.h"
#include "controlpanel/suites/moodra/MoodraSubject.h"

#include <QFrame>
#include <QTimer>
#include <QWidget>

#include <qwt_plot.h>

namespace Zuvion {

MoodraSuiteWidget::MoodraSuiteWidget(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* mainWindow,
                                     QObject* parent, const MillisecondClock& clock)
    : QObject(parent), m_form(form), m_mainWindow(mainWindow), m_clock(clock), m_lastState(ZS_Create()) {
    setupPlots();
    createCharts();
    setupSpans();
    connect(m_mainWindow, &ZuvionControlPanel::profileChanged, this, &MoodraSuiteWidget::clearCharts);
    m_repaintTimer = new QTimer(this);
    connect(m_repaintTimer, &QTimer::timeout, this, &MoodraSuiteWidget::repaintMoodraPlot);
    m_repaintTimer->start(REPAINT_INTERVAL_MS);
}

MoodraSuiteWidget::~MoodraSuiteWidget() = default;

void MoodraSuiteWidget::setupPlots() {
    struct PlotLook {
        QwtPlot* plot;
        QColor background;
    } looks[] = {{m_form->leftMoodraPlot, QColor(243, 243, 243)},
                 {m_form->rightMoodraPlot, QColor(228, 228, 228)}};
    for (const PlotLook& look : looks) {
        look.plot->setAxisScale(QwtPlot::yLeft, -0.2, 1.2);
        look.plot->enableAxis(QwtPlot::yLeft, false);
        look.plot->enableAxis(QwtPlot::xBottom, false);
        look.plot->setCanvasBackground(look.background);
        // The tab widget's style sheet makes every page widget transparent,
        // the canvases too; their own sheet keeps the colour they scroll on.
        look.plot->canvas()->setStyleSheet(
            QStringLiteral("background-color: %1;").arg(look.background.name()));
    }
    if (auto* canvas = qobject_cast<QFrame*>(m_form->leftMoodraPlot->canvas()))
        canvas->setLineWidth(3);
}

void MoodraSuiteWidget::createCharts() {
    m_leftSubject = new MoodraSubject(this, m_form->leftMoodraPlot, m_clock);
    m_leftTable = new ChartControlWidget(m_leftSubject->chart(), m_form->leftMoodra_groupBox, this);
    m_leftSubject->addObserver(new ShortExciteObserver(m_leftSubject));
    m_leftSubject->addObserver(new EngagementObserver(m_leftSubject, false));
    m_leftSubject->addObserver(new MeditationObserver(m_leftSubject, false));

    m_rightSubject = new MoodraSubject(this, m_form->rightMoodraPlot, m_clock);
    m_rightTable = new ChartControlWidget(m_rightSubject->chart(), m_form->leftMoodra_groupBox, this);
    m_rightSubject->addObserver(new LongExciteObserver(m_rightSubject));
    m_rightSubject->addObserver(new EngagementObserver(m_rightSubject, true));
    m_rightSubject->addObserver(new MeditationObserver(m_rightSubject, true));

    m_leftTable->setFixedChart();
    m_rightTable->setFixedChart();
}

void MoodraSuiteWidget::setupSpans() {
    const struct {
        MoodraSubject* subject;
        double span;
    } spans[] = {{m_leftSubject, SHORT_SPAN_SECONDS}, {m_rightSubject, LONG_SPAN_SECONDS}};
    for (const auto& s : spans) {
        s.subject->setTimeSpan(s.span);
        s.subject->repaint();
        s.subject->chart()->showAxis(QwtPlot::xBottom, false);
        s.subject->chart()->showAxis(QwtPlot::yLeft, false);
    }
}

void MoodraSuiteWidget::resetLastZuvState() {
    if (m_lastState)
        ZS_Init(m_lastState.get());
}

void MoodraSuiteWidget::refresh() {
    m_leftSubject->repaint();
    m_rightSubject->repaint();
    updateOptimizationOverlays();
}

void MoodraSuiteWidget::updateOptimizationOverlays() {
    bool enabled = false;
    if (!m_engineWidget || !m_engineWidget->isOptimizationEnabled(enabled) || !enabled) {
        for (QWidget* overlay : qAsConst(m_overlays))
            overlay->hide();
        return;
    }
    // Lists that cannot be read leave every detection marked off.
    VitalAlgorithmLists vital;
    m_engineWidget->getVitalAlgorithms(vital);
    for (QWidget* overlay : qAsConst(m_overlays))
        overlay->show();
    for (int bit : vital.list(VitalAlgorithmLists::MOODRA))
        for (QWidget* overlay : m_overlays.values(bit))
            overlay->hide();
}

void MoodraSuiteWidget::onMoodraZuvStateChanged(int headsetID, ZuvStateHandle state) {
    if (headsetID != m_mainWindow->selectedHeadset() || !state || !m_lastState)
        return;
    ZS_Copy(m_lastState.get(), state);
    for (MoodraSubject* subject : {m_leftSubject, m_rightSubject}) {
        subject->notify(m_lastState.get());
        subject->repaint();
    }
}

void MoodraSuiteWidget::repaintMoodraPlot() {
    onMoodraZuvStateChanged(m_mainWindow->selectedHeadset(), m_lastState.get());
}

void MoodraSuiteWidget::clearCharts() {
    for (ChartControlWidget* table : {m_leftTable, m_rightTable}) {
        const bool wasBlocked = table->blockSignals(true);
        table->clearChart();
        table->blockSignals(wasBlocked);
    }
}

} // namespace Zuvion
