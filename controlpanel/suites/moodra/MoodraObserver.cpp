#include "controlpanel/suites/moodra/MoodraObserver.h"

#include "controlpanel/suites/charts/MultiPenChart.h"
#include "controlpanel/suites/moodra/MoodraSubject.h"

#include <QColor>

#include <algorithm>
#include <utility>

namespace Zuvion {

MoodraObserver::~MoodraObserver() = default;

void MoodraObserver::update(ZuvStateHandle) {}

void MoodraObserver::setPen(RealTimeChart* chart) {
    chart->setPenColor(0, Qt::black, 2);
}

void MoodraObserver::addTitle(MultiPenChart* chart) {
    chart->addPens({QStringLiteral("Default")}, 1);
}

ScoreObserver::ScoreObserver(MoodraSubject* subject, QString penName, Reader read)
    : m_subject(subject), m_penName(std::move(penName)), m_read(read) {}

void ScoreObserver::update(ZuvStateHandle state) {
    if (state)
        m_subject->values().append(m_read(state));
}

void ScoreObserver::addTitle(MultiPenChart* chart) {
    chart->addPens({m_penName}, 1);
}

MeanScoreObserver::MeanScoreObserver(MoodraSubject* subject, QString penName, Reader read, bool useMean,
                                     float startMean)
    : ScoreObserver(subject, std::move(penName), read), m_useMean(useMean), m_mean(startMean) {}

void MeanScoreObserver::update(ZuvStateHandle state) {
    m_count = std::min(m_count + 1, MEAN_CAP);
    if (!state)
        return;
    const float x = m_read(state);
    m_mean = static_cast<float>((x + (m_count - 1) * static_cast<double>(m_mean)) / m_count);
    m_subject->values().append(m_useMean ? m_mean : x);
}

ShortExciteObserver::ShortExciteObserver(MoodraSubject* subject)
    : ScoreObserver(subject, QStringLiteral("Instantaneous Excitement"),
                    ZS_MoodraGetExcitementShortTermScore) {}

LongExciteObserver::LongExciteObserver(MoodraSubject* subject)
    : ScoreObserver(subject, QStringLiteral("Long Term Excitement"), ZS_MoodraGetExcitementLongTermScore) {}

EngagementObserver::EngagementObserver(MoodraSubject* subject, bool useMean)
    : MeanScoreObserver(subject, QStringLiteral("Engagement/Boredom"), ZS_MoodraGetEngagementBoredomScore,
                        useMean, 0.5f) {}

MeditationObserver::MeditationObserver(MoodraSubject* subject, bool useMean)
    : MeanScoreObserver(subject, QStringLiteral("Meditation"), ZS_MoodraGetMeditationScore, useMean, 0.25f) {}

} // namespace Zuvion
