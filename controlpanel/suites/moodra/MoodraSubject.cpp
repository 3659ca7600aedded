#include "controlpanel/suites/moodra/MoodraSubject.h"

#include "controlpanel/suites/charts/MultiPenChart.h"
#include "controlpanel/suites/moodra/MoodraObserver.h"
#include "foundation/MillisecondClock.h"

#include <QColor>

namespace Zuvion {

MoodraSubject::MoodraSubject(QObject* parent, QwtPlot* plot, const MillisecondClock& clock)
    : QObject(parent), m_clock(clock), m_startMs(clock.nowMs()),
      m_chart(new MultiPenChart(this, plot, QString(), 0, QStringList(), 0, START_SPAN_SECONDS,
                                QColor(223, 219, 192))) {}

MoodraSubject::~MoodraSubject() {
    for (auto it = m_observers.rbegin(); it != m_observers.rend(); ++it)
        delete *it;
}

void MoodraSubject::addObserver(MoodraObserver* observer) {
    observer->addTitle(m_chart);
    m_observers.push_back(observer);
}

double MoodraSubject::elapsedSeconds() const {
    return static_cast<double>(m_clock.nowMs() - m_startMs) / 1000.0;
}

void MoodraSubject::notify(ZuvStateHandle state) {
    m_values.clear();
    const double t = elapsedSeconds();
    for (MoodraObserver* observer : m_observers)
        observer->update(state);
    m_chart->append(t, m_values);
}

void MoodraSubject::setTimeSpan(double seconds) {
    m_chart->setTimeSpan(seconds);
}

void MoodraSubject::repaint() {
    m_chart->repaint();
}

void MoodraSubject::activeChartUpdated(QString& title) {
    m_title = title;
}

void MoodraSubject::activeChartListUpdated(QString title) {
    if (!m_activeCharts.removeOne(title))
        m_activeCharts.append(title);
}

void MoodraSubject::activeChartListRemove(QString title) {
    m_activeCharts.removeOne(title);
}

void MoodraSubject::systemUpTimeUpdated(float) {}

} // namespace Zuvion
