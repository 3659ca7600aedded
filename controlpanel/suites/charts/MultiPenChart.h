#pragma once
// A real-time chart with named pens that can be added while it runs and a
// long history behind its window, so that widening the span brings back
// what a narrower one had dropped.
//
// Layout: the visible samples (times(), values()) are always the newest
// entries of the history: the visible times are the last n history times.
// historyValues()[i] is pen i's history, parallel to historyTimes(); the
// history keeps at most HISTORY_CAPACITY samples. Every pen has a value for
// every stored time, visible and in the history: a pen added later holds 0
// for the times before it.
//
// GUI thread only, as its base.

#include "controlpanel/suites/charts/RealTimeChart.h"

#include <QStringList>

namespace Zuvion {

class MultiPenChart : public RealTimeChart {
    Q_OBJECT
public:
    static constexpr int HISTORY_CAPACITY = 23040;

    // Pen i is named names[i] when there is one, else "default". The
    // background colour is not used. A new chart holds no samples.
    MultiPenChart(QObject* parent, QwtPlot* plot, QString title, int curveCount, QStringList names,
                  int markerCount, double span, QColor background);

    // Adds `count` pens named by the first `count` names, drawn as steps,
    // and emits pensAdded() once. Each new pen holds 0 for every time already
    // stored, in the window and in the history.
    void addPens(QStringList names, int count);
    QStringList penNames() const { return m_penNames; }
    void setPen(int index, const QPen& pen);
    using RealTimeChart::setPenColor;

    // As the base, then redraw().
    void setTimeSpan(double seconds);
    // Shows or hides an axis; a shown left axis gets its major ticks only,
    // in a 6-point font.
    void showAxis(int axisId, bool on);
    // Moves the newest stored sample into the history when it is newer than
    // the history's newest, prunes to the window ending at `t` and trims the
    // history to its capacity.
    void recordHistory(double t);
    // Empties the history (the window keeps its samples).
    void clearHistory();

    int historySize() const { return m_historyTimes.size() - m_historyStart; }
    // Copies of the history, oldest first.
    QVector<double> historyTimes() const { return m_historyTimes.mid(m_historyStart); }
    QVector<QVector<double>> historyValues() const;

signals:
    void pensAdded();

public slots:
    void prune(double now) override;
    void append(double t, QVector<double> values) override;

private:
    // The history is the part of these vectors from m_historyStart on. A
    // full history drops its oldest sample by moving the start; the space
    // before it is given back once it is as large as the history, so keeping
    // the history at its capacity costs no copy of it per sample.
    QStringList m_penNames;
    QVector<double> m_historyTimes;
    QVector<QVector<double>> m_historyValues; // one per pen, each as long as m_historyTimes
    int m_historyStart = 0;
};

} // namespace Zuvion
