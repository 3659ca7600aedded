#pragma once
// The readers of the Moodra charts: one observer per pen, each reading one
// score from a state and appending one value to its subject's scratch vector
// on every notify. Engagement/boredom and meditation can chart the running
// mean of their score instead: the exact mean of the first MEAN_CAP
// samples, after that an average in which each new sample weighs
// 1/MEAN_CAP.
//
// GUI thread only. The subject owns its observers.

#include "model/state/ZuvState.h"

#include <QString>

namespace Zuvion {

class MoodraSubject;
class MultiPenChart;
class RealTimeChart;

class MoodraObserver {
public:
    MoodraObserver() = default;
    virtual ~MoodraObserver();
    MoodraObserver(const MoodraObserver&) = delete;
    MoodraObserver& operator=(const MoodraObserver&) = delete;

    // Appends this observer's value of `state` to the subject's values; the
    // base reads nothing.
    virtual void update(ZuvStateHandle state);
    // Pen 0 of the chart black at width 2.
    virtual void setPen(RealTimeChart* chart);
    // Adds this observer's pen to the chart; the base adds "Default".
    virtual void addTitle(MultiPenChart* chart);
};

// An observer of one score, charted under one pen name.
class ScoreObserver : public MoodraObserver {
public:
    using Reader = float (*)(const ZuvState*);

    void update(ZuvStateHandle state) override;
    void addTitle(MultiPenChart* chart) override;

    const QString& penName() const { return m_penName; }

protected:
    ScoreObserver(MoodraSubject* subject, QString penName, Reader read);

    MoodraSubject* m_subject;
    QString m_penName;
    Reader m_read;
};

// A score charted raw or as its running mean.
class MeanScoreObserver : public ScoreObserver {
public:
    static constexpr int MEAN_CAP = 1000;

    // Counts every notify, also one without a state; a state's score then
    // moves the mean, and the pen shows the mean or the raw score.
    void update(ZuvStateHandle state) override;

    bool usesMean() const { return m_useMean; }
    int sampleCount() const { return m_count; }
    float mean() const { return m_mean; }

protected:
    MeanScoreObserver(MoodraSubject* subject, QString penName, Reader read, bool useMean, float startMean);

private:
    bool m_useMean;
    int m_count = 0;
    float m_mean;
};

class ShortExciteObserver : public ScoreObserver {
public:
    explicit ShortExciteObserver(MoodraSubject* subject);
};

class LongExciteObserver : public ScoreObserver {
public:
    explicit LongExciteObserver(MoodraSubject* subject);
};

class EngagementObserver : public MeanScoreObserver {
public:
    EngagementObserver(MoodraSubject* subject, bool useMean);
};

class MeditationObserver : public MeanScoreObserver {
public:
    MeditationObserver(MoodraSubject* subject, bool useMean);
};

} // namespace Zuvion
