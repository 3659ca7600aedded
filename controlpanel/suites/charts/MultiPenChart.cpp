#include "controlpanel/suites/charts/MultiPenChart.h"

#include <QFont>
#include <QPen>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>

#include <utility>

namespace Zuvion {

namespace {

QList<double> zeros(int count) {
    QList<double> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(0.0);
    return list;
}

} // namespace

MultiPenChart::MultiPenChart(QObject* parent, QwtPlot* plot, QString title, int curveCount, QStringList names,
                             int markerCount, double span, QColor /*background*/)
    : RealTimeChart(parent, plot, std::move(title), curveCount, markerCount, span) {
    if (QwtPlotCanvas* c = canvas())
        c->setCursor(Qt::ArrowCursor);
    if (names.size() == curveCount) {
        m_penNames = names;
    } else {
        for (int i = 0; i < curveCount; ++i)
            m_penNames.append(i < names.size() ? names.at(i) : QStringLiteral("default"));
    }
    m_historyValues.resize(curveCount);
    clearData();
}

void MultiPenChart::addPens(QStringList names, int count) {
    for (int index = 0; index < count; ++index) {
        m_penNames.append(index < names.size() ? names.at(index) : QStringLiteral("default"));
        QwtPlotCurve* pen = attachCurve();
        pen->setStyle(QwtPlotCurve::Steps);
        m_curves.append(pen);
        // Parallel to the times already stored, so redraws and the history
        // stay in step for the new pen too.
        m_values.append(zeros(m_times.size()));
        m_historyValues.append(QVector<double>(m_historyTimes.size(), 0.0));
    }
    emit pensAdded();
}

void MultiPenChart::setPen(int index, const QPen& pen) {
    if (QwtPlotCurve* c = curve(index))
        c->setPen(pen);
}

void MultiPenChart::append(double t, QVector<double> values) {
    const bool fits = values.size() == curveCount();
    RealTimeChart::append(t, std::move(values));
    if (fits)
        recordHistory(t);
}

void MultiPenChart::recordHistory(double t) {
    if (historySize() == 0) {
        m_historyStart = 0;
        m_historyTimes = QVector<double>(m_times.begin(), m_times.end());
        for (int i = 0; i < m_values.size(); ++i)
            m_historyValues[i] = m_values.at(i).toVector();
    } else if (!m_times.isEmpty() && m_historyTimes.last() < m_times.last()) {
        m_historyTimes.append(m_times.last());
        for (int i = 0; i < m_values.size(); ++i)
            m_historyValues[i].append(m_values.at(i).last());
    }
    prune(t);
    const int excess = historySize() - HISTORY_CAPACITY;
    if (excess > 0)
        m_historyStart += excess;
    if (m_historyStart >= HISTORY_CAPACITY) {
        m_historyTimes.remove(0, m_historyStart);
        for (QVector<double>& history : m_historyValues)
            history.remove(0, m_historyStart);
        m_historyStart = 0;
    }
}

QVector<QVector<double>> MultiPenChart::historyValues() const {
    QVector<QVector<double>> copies;
    copies.reserve(m_historyValues.size());
    for (const QVector<double>& history : m_historyValues)
        copies.append(history.mid(m_historyStart));
    return copies;
}

void MultiPenChart::clearHistory() {
    m_historyStart = 0;
    m_historyTimes.clear();
    for (QVector<double>& history : m_historyValues)
        history.clear();
}

void MultiPenChart::prune(double now) {
    const double cut = now - m_span;
    if (!m_times.isEmpty() && now < m_times.first())
        clearSamples();
    while (!m_times.isEmpty()) {
        if (m_times.first() < cut) {
            removeOldestSample();
            continue;
        }
        // Take back from the history what the window shows again, up to and
        // including the first sample at or before its left edge.
        while (m_times.first() > cut) {
            const int h = historySize() - m_times.size() - 1;
            if (h < 0)
                return;
            m_times.prepend(m_historyTimes.at(m_historyStart + h));
            for (int i = 0; i < m_values.size(); ++i) {
                const int k = historySize() - m_values.at(i).size() - 1;
                m_values[i].prepend(k >= 0 ? m_historyValues.at(i).at(m_historyStart + k) : 0.0);
            }
        }
        return;
    }
}

void MultiPenChart::setTimeSpan(double seconds) {
    if (!(seconds > 0.0))
        return;
    RealTimeChart::setTimeSpan(seconds);
    redraw();
}

void MultiPenChart::showAxis(int axisId, bool on) {
    m_plot->enableAxis(axisId, on);
    if (axisId != QwtPlot::yLeft || !on)
        return;
    const QwtScaleDiv current = m_plot->axisScaleDiv(axisId);
    m_plot->setAxisScaleDiv(axisId, QwtScaleDiv(current.lowerBound(), current.upperBound(), QList<double>(),
                                                QList<double>(), current.ticks(QwtScaleDiv::MajorTick)));
    QFont font = m_plot->axisFont(axisId);
    font.setPointSize(6);
    m_plot->setAxisFont(axisId, font);
    if (QwtScaleDraw* draw = m_plot->axisScaleDraw(axisId)) {
        draw->enableComponent(QwtAbstractScaleDraw::Backbone, false);
        draw->setMinimumExtent(24);
    }
}

} // namespace Zuvion
