#pragma once
// A real-time chart that lets Qwt draw its samples and moves the x axis with
// the real time instead of scrolling a picture: the axis runs from
// newest - span to newest. It keeps samples of its own and uses none of its
// base's samples, snapshot or markers; its guide lines are horizontal-line
// markers attached to the plot, guide line i with z order i, all at level 0.
//
// The owner calls replot() after each append; the chart never replots by
// itself. GUI thread only.

#include "controlpanel/suites/charts/RealTimeChart.h"

namespace Zuvion {

class EnhancedRealTimeChart : public RealTimeChart {
    Q_OBJECT
public:
    // With `skipRepeats` a sample that repeats the newest one in every curve
    // is not stored.
    EnhancedRealTimeChart(QObject* parent, QwtPlot* plot, QString title, bool skipRepeats, int curveCount,
                          int guideLineCount, double span);

    // Empties the samples: no times, one empty value vector per curve.
    void resetData();
    // Sets curve `index`'s Qwt curve style (QwtPlotCurve::CurveStyle).
    void setCurveStyle(int index, int qwtCurveStyle);

    const QVector<double>& sampleTimes() const { return m_sampleTimes; }
    const QVector<double>& sampleValues(int index) const { return m_sampleValues.at(index); }
    int guideLineCount() const { return m_guideLines.size(); }

public slots:
    // As the base's, on the chart's own samples.
    void prune(double now) override;
    // Exactly one value per curve (the caller's duty). Stores the sample,
    // moves the x axis to end at t and hands every curve all its samples.
    void append(double t, QVector<double> values) override;
    // Hands every curve its samples again, over the window ending at the
    // newest, and replots.
    void redraw() override;

private:
    bool isRepeat(const QVector<double>& values) const;
    // The x axis ends at the newest sample; every curve gets all its samples.
    void setCurvesToSamples();

    bool m_skipRepeats;
    QVector<double> m_sampleTimes;
    QVector<QVector<double>> m_sampleValues;
    QVector<QwtPlotMarker*> m_guideLines; // attached: the plot deletes them
    QVector<double> m_guideLevels;
};

} // namespace Zuvion
