#pragma once
// One Moodra chart: a multi-pen chart on a plot of the form and the
// observers that fill its pens, pen i belonging to observer i. Each notify
// reads every observer's value of a state and appends them as one sample at
// the subject's own time: seconds since the subject was made, on a
// monotonic clock, so setting the wall clock or a day's running never sends
// the chart's time back.
//
// GUI thread only. The subject owns its observers; the chart is its Qt
// child and the plot belongs to the form.

#include "model/state/ZuvState.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

class QwtPlot;

namespace Zuvion {

class MillisecondClock;
class MoodraObserver;
class MultiPenChart;

class MoodraSubject : public QObject {
    Q_OBJECT
public:
    static constexpr double START_SPAN_SECONDS = 30.0;

    // A chart with no pens over START_SPAN_SECONDS on `plot`; the subject's
    // time starts now on `clock`, which must outlive it.
    MoodraSubject(QObject* parent, QwtPlot* plot, const MillisecondClock& clock);
    // Deletes the observers, last first.
    ~MoodraSubject() override;

    // Takes `observer`, which adds its pen to the chart.
    void addObserver(MoodraObserver* observer);
    // Appends one sample of `state` to the chart, one value per observer.
    void notify(ZuvStateHandle state);
    void setTimeSpan(double seconds);
    // Shows what the last appends drew.
    void repaint();

    MultiPenChart* chart() const { return m_chart; }
    // The scratch vector the observers fill on each notify.
    QVector<double>& values() { return m_values; }
    // Seconds since the subject was made.
    double elapsedSeconds() const;
    const QString& title() const { return m_title; }
    const QStringList& activeCharts() const { return m_activeCharts; }
    int observerCount() const { return static_cast<int>(m_observers.size()); }

public slots:
    void activeChartUpdated(QString& title);
    // Adds a title that is not in the active list, removes one that is.
    void activeChartListUpdated(QString title);
    void activeChartListRemove(QString title);
    void systemUpTimeUpdated(float uptime);

private:
    std::vector<MoodraObserver*> m_observers; // owned
    QString m_title = QStringLiteral("None");
    QStringList m_activeCharts;
    QVector<double> m_values;
    const MillisecondClock& m_clock;
    int64_t m_startMs;
    MultiPenChart* m_chart;
};

} // namespace Zuvion
