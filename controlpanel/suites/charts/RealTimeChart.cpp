#include "controlpanel/suites/charts/RealTimeChart.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QtGlobal>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <utility>

namespace Zuvion {

RealTimeChart::RealTimeChart(QObject* parent, QwtPlot* plot, QString title, int curveCount, int markerCount,
                             double span)
    : QObject(parent), m_plot(plot), m_title(std::move(title)) {
    for (int i = 0; i < markerCount; ++i) {
        auto marker = std::make_unique<QwtPlotMarker>();
        marker->setLineStyle(QwtPlotMarker::HLine);
        m_markers.push_back(std::move(marker));
    }
    m_times.append(0.0);
    for (int i = 0; i < curveCount; ++i) {
        m_curves.append(attachCurve());
        m_values.append(QList<double>{0.0});
    }
    if (QwtPlotCanvas* c = canvas()) {
        c->setFrameStyle(QFrame::Box | QFrame::Plain);
        c->setLineWidth(1);
    }
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (QwtScaleWidget* scale = m_plot->axisWidget(axis))
            scale->setMargin(0);
        if (QwtScaleDraw* draw = m_plot->axisScaleDraw(axis))
            draw->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }
    setTimeSpan(span);
    m_plot->installEventFilter(this);
}

// The curves belong to the plot they are attached to; the markers are ours.
RealTimeChart::~RealTimeChart() = default;

QwtPlotCurve* RealTimeChart::curve(int index) const {
    return index >= 0 && index < m_curves.size() ? m_curves.at(index) : nullptr;
}

QwtPlotCurve* RealTimeChart::attachCurve() {
    auto* curve = new QwtPlotCurve();
    curve->setCurveAttribute(QwtPlotCurve::Fitted, false);
    curve->attach(m_plot);
    return curve;
}

QwtPlotCanvas* RealTimeChart::canvas() const {
    return qobject_cast<QwtPlotCanvas*>(m_plot->canvas());
}

QPixmap* RealTimeChart::paintCache() const {
    QwtPlotCanvas* c = canvas();
    if (!c || !c->testPaintAttribute(QwtPlotCanvas::BackingStore))
        return nullptr;
    // The canvas keeps its backing store as a heap pixmap of its own and only
    // hands it out read-only; its paint event shows that pixmap as it stands
    // while the canvas keeps its size, which is what lets a scrolling append
    // reach the screen without a replot.
    return const_cast<QPixmap*>(c->backingStore());
}

QColor RealTimeChart::canvasBackground() const {
    return m_plot->canvasBackground().color();
}

void RealTimeChart::setTimeSpan(double seconds) {
    if (!(seconds > 0.0))
        return;
    seconds = std::min(seconds, MAX_SPAN_SECONDS);
    if (seconds == m_span)
        return;
    if (!m_times.isEmpty()) {
        prune(m_times.last());
        drawStoredSamples(seconds);
    }
    replotWindow(seconds);
    m_span = seconds;
}

void RealTimeChart::replotWindow(double span) {
    m_plot->setAxisScale(QwtPlot::xBottom, 0.0, span);
    m_plot->replot();
    if (!m_needsFullRedraw)
        takeSnapshotFromCanvas();
}

void RealTimeChart::drawStoredSamples(double span) {
    const double newest = m_times.isEmpty() ? 0.0 : m_times.last();
    QVector<double> x;
    x.reserve(m_times.size());
    for (double t : m_times)
        x.append(span - (newest - t));
    for (int i = 0; i < m_curves.size(); ++i)
        m_curves[i]->setSamples(x, m_values.at(i).toVector());
}

void RealTimeChart::takeSnapshotFromCanvas() {
    // A replot only schedules the canvas's paint and empties its backing
    // store; paint now so the snapshot holds the replotted curves.
    if (QwtPlotCanvas* c = canvas(); c && c->isVisible())
        c->repaint();
    const QPixmap* cache = paintCache();
    m_snapshot = std::make_unique<QPixmap>(cache ? cache->copy() : QPixmap());
}

void RealTimeChart::clearSamples() {
    m_times.clear();
    for (QList<double>& list : m_values)
        list.clear();
}

void RealTimeChart::removeOldestSample() {
    m_times.removeFirst();
    for (QList<double>& list : m_values)
        if (!list.isEmpty())
            list.removeFirst();
}

void RealTimeChart::clearData() {
    clearSamples();
    if (m_snapshot && !m_snapshot->isNull())
        m_snapshot->fill(canvasBackground());
}

void RealTimeChart::setPenColor(int index, const QColor& colour, int width) {
    if (QwtPlotCurve* c = curve(index))
        c->setPen(QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

void RealTimeChart::repaint() {
    m_plot->canvas()->repaint();
}

void RealTimeChart::replot() {
    m_plot->replot();
}

void RealTimeChart::redraw() {
    if (!m_times.isEmpty())
        prune(m_times.last());
    drawStoredSamples(m_span);
    replotWindow(m_span);
}

bool RealTimeChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_plot && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        m_resized = m_resized || event->type() == QEvent::Resize;
        // After the event: the plot lays out its canvas first.
        if (!m_drawQueued) {
            m_drawQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_drawQueued = false;
                drawStoredWindowIfDue();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void RealTimeChart::drawStoredWindowIfDue() {
    if (!m_plot->isVisible() || !(m_needsFullRedraw || m_resized))
        return;
    m_needsFullRedraw = false;
    m_resized = false;
    redraw();
}

void RealTimeChart::prune(double now) {
    const double cut = now - m_span;
    if (!m_times.isEmpty() && now < m_times.first())
        clearSamples();
    while (!m_times.isEmpty() && m_times.first() < cut)
        removeOldestSample();
}

void RealTimeChart::append(double t, QVector<double> values) {
    if (values.size() != m_curves.size()) {
        qDebug("RealTimeChart :: Size of value does not agree with number of plots.");
        return;
    }
    const bool wentBack = !m_times.isEmpty() && m_times.last() > t;
    if (wentBack)
        clearSamples();
    prune(t);
    if (m_needsFullRedraw) {
        m_times.append(t);
        for (int i = 0; i < values.size(); ++i)
            m_values[i].append(values.at(i));
        drawStoredWindowIfDue();
        return;
    }
    scroll(t, values, wentBack);
}

void RealTimeChart::scroll(double t, const QVector<double>& values, bool wentBack) {
    if (wentBack && m_snapshot && !m_snapshot->isNull())
        m_snapshot->fill(canvasBackground());
    if (m_times.isEmpty()) {
        m_times.append(t);
        for (int i = 0; i < values.size(); ++i)
            m_values[i].append(values.at(i));
    }
    QPixmap* cache = paintCache();
    if (!cache || cache->isNull())
        return;
    // The stored window was replotted before the canvas could paint it (the
    // window was not on the screen yet): go on from what the canvas shows.
    if (!m_snapshot || m_snapshot->isNull())
        m_snapshot = std::make_unique<QPixmap>(cache->copy());
    // Without a curve there are no scale maps to draw with; keep the time so
    // the window still moves.
    if (m_curves.isEmpty()) {
        if (m_times.last() < t)
            m_times.append(t);
        return;
    }

    const QwtScaleMap xMap = m_plot->canvasMap(m_curves.first()->xAxis());
    const QwtScaleMap yMap = m_plot->canvasMap(m_curves.first()->yAxis());
    const double newest = m_times.last();
    const double dt = t - newest;
    const qint64 shift = qRound64(xMap.transform(t)) - qRound64(xMap.transform(newest));
    if (shift <= 0)
        return; // closer than a pixel to the newest sample: it would not show

    // The snapshot scrolls in place: what the old picture shows moves left
    // by `shift` pixels and the strip that comes in on the right starts out
    // as background, as if the old picture were drawn shifted onto a blank
    // one, without a second picture per sample.
    QPixmap& picture = *m_snapshot;
    const int width = picture.width();
    const int moved = static_cast<int>(std::min<qint64>(shift, width));
    if (moved < width)
        picture.scroll(-moved, 0, picture.rect());
    const QRectF canvasRect = canvas()->contentsRect();
    QPainter painter(&picture);
    painter.fillRect(QRect(width - moved, 0, moved, picture.height()), canvasBackground());
    m_times.append(t);
    for (int i = 0; i < m_curves.size(); ++i) {
        QList<double>& stored = m_values[i];
        const double x[2] = {m_span, m_span - dt};
        const double y[2] = {values.at(i), stored.isEmpty() ? 0.0 : stored.last()};
        painter.setPen(m_curves[i]->pen());
        m_curves[i]->setSamples(x, y, 2);
        m_curves[i]->draw(&painter, xMap, yMap, canvasRect);
        stored.append(values.at(i));
    }
    painter.end();

    // Only the inside of the frame: the backing store holds the canvas's
    // border as well, and the picture has none. The picture replaces what
    // was there, so a see-through background erases too. The markers go on
    // top, into the backing store only.
    QPainter cachePainter(cache);
    cachePainter.setClipRect(canvas()->contentsRect());
    cachePainter.setCompositionMode(QPainter::CompositionMode_Source);
    cachePainter.drawPixmap(0, 0, picture);
    cachePainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const auto& marker : m_markers)
        marker->draw(&cachePainter, xMap, yMap, QRectF(picture.rect()));
}

} // namespace Zuvion
