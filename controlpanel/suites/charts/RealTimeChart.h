#pragma once
// Suite scores against time in a Qwt plot that a form owns. The chart keeps
// the samples of a sliding window of `span` seconds and, once its plot has
// been seen, draws a new sample by scrolling a picture of what it drew so far
// instead of replotting: the picture (the snapshot) moves left by the pixels
// the new time advances, one two-point segment per curve is drawn at its
// right end, and the result goes into the canvas's backing store, which the
// canvas shows on its next paint. Samples that would not move the picture by
// a whole pixel are dropped. Samples that come while the plot is hidden are
// all stored: when the plot first shows (and whenever it is resized) the
// chart draws the whole stored window and scrolls on from that picture.
//
// Layout: times are seconds on the caller's monotonic clock, oldest first;
// values[i] holds curve i's value for each time, parallel to times. The x
// axis runs from 0 to span with the newest sample at x = span, so a sample
// taken at t is drawn at x = span - (newest - t).
//
// GUI thread only. The plot and the curves attached to it belong to the
// plot (the form); the chart owns its snapshot and its markers, which are
// drawn by the chart itself and never attached.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class QPen;
class QwtPlot;
class QwtPlotCanvas;
class QwtPlotCurve;
class QwtPlotMarker;

namespace Zuvion {

class RealTimeChart : public QObject {
    Q_OBJECT
public:
    // Longest window any chart keeps; wider spans are clamped to it.
    static constexpr double MAX_SPAN_SECONDS = 600.0;

    // Attaches `curveCount` new curves to `plot`, makes `markerCount`
    // horizontal-line markers, frames the canvas and strips the axes to their
    // ticks. The chart starts with one sample at time 0, value 0 per curve.
    RealTimeChart(QObject* parent, QwtPlot* plot, QString title, int curveCount, int markerCount,
                  double span);
    ~RealTimeChart() override;

    // Sets the visible window. A span of 0 or less is ignored; one above
    // MAX_SPAN_SECONDS is clamped. The stored samples are pruned with the old
    // span, redrawn in full and the plot replotted.
    void setTimeSpan(double seconds);
    double timeSpan() const { return m_span; }

    // Empties the samples and blanks the snapshot; the chart stays in the
    // state it was in (storing or scrolling).
    void clearData();

    // Curve `index` gets a solid pen of `colour` and `width` (square cap,
    // bevel join). An index without a curve is ignored.
    void setPenColor(int index, const QColor& colour, int width);

    // Repaints the canvas now, so it shows what the last appends drew.
    void repaint();
    // Asks the plot for a full replot from the curves' data.
    void replot();
    // Prunes to the window ending at the newest sample (through the virtual
    // prune), gives every curve the points of the stored samples, replots
    // and, once the chart scrolls, takes the replotted canvas as its new
    // snapshot.
    virtual void redraw();

    QString title() const { return m_title; }
    QwtPlot* plot() const { return m_plot; }
    int curveCount() const { return m_curves.size(); }
    QwtPlotCurve* curve(int index) const;
    const QList<double>& times() const { return m_times; }
    // Curve `index`'s stored values, parallel to times().
    const QList<double>& values(int index) const { return m_values.at(index); }
    // True until the first append that finds the plot visible.
    bool needsFullRedraw() const { return m_needsFullRedraw; }
    // The picture of the curves drawn so far; null before the plot was seen.
    const QPixmap* snapshot() const { return m_snapshot.get(); }

public slots:
    // Drops the samples that have left the window ending at `now`; a sample
    // exactly span seconds old stays. A `now` before the oldest sample
    // empties the window.
    virtual void prune(double now);
    // One value per curve, in curve order. A vector of another length is
    // refused with a debug line and changes nothing. A time before the newest
    // stored one empties the window first. The first append that finds the
    // plot visible draws the whole stored window.
    virtual void append(double t, QVector<double> values);

protected:
    // Watches the plot being shown and resized.
    bool eventFilter(QObject* watched, QEvent* event) override;

    QwtPlotCanvas* canvas() const;
    // The canvas's backing store, or null while the canvas has not painted
    // since it was made, resized or replotted.
    QPixmap* paintCache() const;
    QColor canvasBackground() const;
    // Gives every curve the points of the stored samples, the newest at x =
    // `span` (no points when nothing is stored).
    void drawStoredSamples(double span);
    // Sets the x axis to 0..span and replots; once scrolling, the snapshot
    // then starts again from the replotted canvas.
    void replotWindow(double span);
    // The snapshot becomes a copy of what the canvas shows now, painting the
    // canvas first so that a replot has reached its backing store.
    void takeSnapshotFromCanvas();
    // A new curve attached to the plot; its value list is added by the caller.
    QwtPlotCurve* attachCurve();
    void clearSamples();
    void removeOldestSample();

    QwtPlot* m_plot;
    QString m_title;
    QList<double> m_times;
    QVector<QList<double>> m_values;
    QVector<QwtPlotCurve*> m_curves;
    double m_span = 0.0;
    bool m_needsFullRedraw = true;
    std::unique_ptr<QPixmap> m_snapshot;

private:
    // The scrolling half of append, once the plot has been seen.
    void scroll(double t, const QVector<double>& values, bool wentBack);
    // Once the plot is visible: leaves the storing state, or retakes the
    // picture after a resize, by drawing the stored window.
    void drawStoredWindowIfDue();

    // A resize since the picture was taken: the canvas's backing store no
    // longer matches it.
    bool m_resized = false;
    bool m_drawQueued = false;

    std::vector<std::unique_ptr<QwtPlotMarker>> m_markers;
};

} // namespace Zuvion
