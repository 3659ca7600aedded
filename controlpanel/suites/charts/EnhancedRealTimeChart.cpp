#include "controlpanel/suites/charts/EnhancedRealTimeChart.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

#include <utility>

namespace Zuvion {

EnhancedRealTimeChart::EnhancedRealTimeChart(QObject* parent, QwtPlot* plot, QString title, bool skipRepeats,
                                             int curveCount, int guideLineCount, double span)
    : RealTimeChart(parent, plot, std::move(title), curveCount, guideLineCount, span),
      m_skipRepeats(skipRepeats) {
    for (int i = 0; i < guideLineCount; ++i) {
        auto* line = new QwtPlotMarker();
        line->setLineStyle(QwtPlotMarker::HLine);
        line->setZ(i);
        line->attach(m_plot);
        m_guideLines.append(line);
        m_guideLevels.append(0.0);
    }
    resetData();
}

void EnhancedRealTimeChart::resetData() {
    m_sampleTimes.clear();
    m_sampleValues = QVector<QVector<double>>(curveCount());
}

void EnhancedRealTimeChart::setCurveStyle(int index, int qwtCurveStyle) {
    if (QwtPlotCurve* c = curve(index))
        c->setStyle(static_cast<QwtPlotCurve::CurveStyle>(qwtCurveStyle));
}

bool EnhancedRealTimeChart::isRepeat(const QVector<double>& values) const {
    for (int i = 0; i < m_sampleValues.size(); ++i) {
        const QVector<double>& stored = m_sampleValues.at(i);
        if (stored.isEmpty() || i >= values.size() || stored.last() != values.at(i))
            return false;
    }
    return true;
}

void EnhancedRealTimeChart::prune(double now) {
    const double cut = now - m_span;
    if (!m_sampleTimes.isEmpty() && now < m_sampleTimes.first())
        resetData();
    int drop = 0;
    while (drop < m_sampleTimes.size() && m_sampleTimes.at(drop) < cut)
        ++drop;
    if (drop == 0)
        return;
    m_sampleTimes.remove(0, drop);
    for (QVector<double>& stored : m_sampleValues)
        stored.remove(0, qMin(drop, stored.size()));
}

void EnhancedRealTimeChart::append(double t, QVector<double> values) {
    if (m_skipRepeats && isRepeat(values))
        return;
    prune(t);
    m_sampleTimes.append(t);
    for (int i = 0; i < m_sampleValues.size(); ++i)
        m_sampleValues[i].append(i < values.size() ? values.at(i) : 0.0);
    setCurvesToSamples();
}

void EnhancedRealTimeChart::setCurvesToSamples() {
    if (m_sampleTimes.isEmpty())
        return;
    const double newest = m_sampleTimes.last();
    m_plot->setAxisScale(QwtPlot::xBottom, newest - m_span, newest);
    for (int i = 0; i < m_guideLines.size(); ++i)
        m_guideLines[i]->setYValue(m_guideLevels.at(i));
    for (int i = 0; i < m_sampleValues.size(); ++i)
        m_curves[i]->setSamples(m_sampleTimes, m_sampleValues.at(i));
}

void EnhancedRealTimeChart::redraw() {
    if (!m_sampleTimes.isEmpty())
        prune(m_sampleTimes.last());
    setCurvesToSamples();
    replot();
}

} // namespace Zuvion
