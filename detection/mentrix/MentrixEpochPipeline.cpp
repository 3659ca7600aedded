// The per-epoch pipeline of MentrixDetectionManagerG2: from an epoch of
// samples to a feature vector, its validity and normalisation, the training
// steps, the class scores and the scoring, with one Mentrix event at most.

#include "detection/mentrix/MentrixClassList.h"
#include "detection/mentrix/MentrixDetectionManagerG2.h"
#include "detection/mentrix/MentrixFeatureUtils.h"
#include "model/EngineEventTypes.h"
#include "model/ZuvEngineEvent.h"
#include "engine/session/ZuvEngineInterface.h"
#include "foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

namespace Zuvion {

namespace {

// The running mean becomes an exponential average after this many epochs.
constexpr uint32_t MEAN_HORIZON = 480;
// Scores of an epoch that could not be scored fade from the last ones.
constexpr double SCORE_DECAY = 0.92;
// Below this quality (signal-quality mode 0) a channel is bad.
constexpr double QUALITY_THRESHOLD = 0.5;
// The sensitivity that gives an action the weight of neutral.
constexpr int NEUTRAL_SENSITIVITY = 5;
// Actions with a sensitivity of their own; further ones weigh 0.
constexpr unsigned int WEIGHTED_ACTIONS = 4;

void note(int level, const char* text) {
    if (logThreshold <= level)
        logMessage(level, "%s", text);
}

void sortUnique(std::vector<int>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

} // namespace

double MentrixDetectionManagerG2::currentTime() {
    return static_cast<double>(std::time(nullptr));
}

void MentrixDetectionManagerG2::process(const Matrix<double>& epoch, ZuvProfile& profile,
                                        ZuvStateHandle state, int userId) {
    const MentrixParameters& p = mentrixParameters();
    int code = ZE_MENTRIX_NO_EVENT;

    // 1. A pending signature rebuild.
    if (readInt(profile, p.rebuildSignature) != 0) {
        rebuildAndSave(profile, false);
        storeInt(profile, p.rebuildSignature, 0);
        code = ZE_MENTRIX_SIGNATURE_UPDATED;
    }
    // 2. Cache settings.
    applyCacheSettings(profile);

    // 3 to 6. Streams, feature window and feature vector.
    Matrix<double> qualityWindow;
    const Matrix<double> features = nextFeatures(epoch, qualityWindow);
    Matrix<double> timeStamp(1, 1);
    timeStamp[0] = currentTime();

    // 7. Validity.
    std::vector<int> badChannels;
    const bool valid =
        qualityWindow.isEmpty() ? m_lastEpochValid : sanityCheck(features, qualityWindow, badChannels);
    // 8. Normalisation of valid features only.
    Matrix<double> normalised;
    if (!features.isEmpty() && valid)
        normalizeFeatures(features, normalised);

    // 9, 10. Neutral sampling and training.
    handleNeutralSampling(normalised, timeStamp, valid, profile, code);
    bool resetAfterwards = false;
    handleTrainingControl(normalised, timeStamp, valid, profile, resetAfterwards, code);

    // 11. Detection.
    bool ok = valid;
    Matrix<double> scores;
    if (m_errorSetDetection)
        runDetection(normalised, profile, scores, badChannels, ok);
    else if (valid)
        detect(normalised, profile, scores);

    // 12, 13. Validity seen by the scoring.
    const bool trained = !m_classifier.isEmpty();
    const bool scoringValid = m_neutralSampling || m_trainingInProgress || !trained ? valid : ok;
    m_lastEpochValid = valid;
    m_lastDetectionOk = ok;

    // 14. An error-set detection that gave nothing: the last scores fade.
    if (!normalised.isEmpty() && !ok)
        scores = m_previousScores.isEmpty() ? Matrix<double>() : m_previousScores * SCORE_DECAY;
    // 15. While neutral is sampled the user is taken to think neutral.
    if (m_neutralSampling && !scores.isEmpty()) {
        scores = Matrix<double>(scores.rows(), scores.cols());
        scores[0] = 1.0;
    }

    // 16 to 19. Scoring, the event, and the end of a training.
    m_scoringManager.update(scores, scoringValid, trained, profile, state, code);
    m_previousScores = scores;
    if (code != ZE_MENTRIX_NO_EVENT)
        postMentrixEvent(userId, code);
    if (resetAfterwards)
        resetTraining(profile);
}

void MentrixDetectionManagerG2::applyCacheSettings(ZuvProfile& profile) {
    const MentrixParameters& p = mentrixParameters();
    const bool enabled = readInt(profile, p.enableCachedClassifiers) != 0;
    const int limit = readInt(profile, p.maxCachedClassifiers);
    if (enabled != m_signatureCache.isEnabled())
        m_signatureCache.setEnabled(enabled);
    if (limit != m_signatureCache.limit())
        m_signatureCache.setLimit(limit);
}

Matrix<double> MentrixDetectionManagerG2::nextFeatures(const Matrix<double>& epoch,
                                                       Matrix<double>& qualityWindow) {
    // Without init there is nothing to run the epoch through.
    if (!m_signalStream || !m_qualityInputStream || !m_qualityStream || !m_highPass || !m_qualityTransform)
        return Matrix<double>();
    if (!epoch.isEmpty()) {
        if (!m_highPassPrimed)
            primeHighPass(epoch);
        *m_signalStream << m_highPass->apply(epoch);
    }
    *m_qualityInputStream << epoch;
    const Matrix<double> qualityInput = m_qualityInputStream->nextAndConsume();
    if (!qualityInput.isEmpty())
        *m_qualityStream << m_qualityTransform->apply(qualityInput);

    const Matrix<double> window = m_signalStream->nextAndConsume();
    qualityWindow = m_qualityStream->nextAndConsume();
    if (window.isEmpty() || !m_bandExtractor)
        return Matrix<double>();
    const Matrix<double> bandValues = m_bandExtractor->apply(window);
    Matrix<double> features;
    if (m_cellFeatures)
        bandPowerFeatures(bandValues, features, static_cast<int>(m_samplingRate), m_featureIndex);
    else
        bandRatioFeatures(bandValues, features, static_cast<int>(m_samplingRate), m_featureIndex);
    return features;
}

void MentrixDetectionManagerG2::primeHighPass(const Matrix<double>& epoch) {
    // The samples sit on the electrodes' DC level (some 4,200 uV); a filter
    // starting from rest would turn that step into a transient that fills
    // the first feature windows and, through the running mean, offsets the
    // features of the first minutes. Starting as if the first sample had
    // always been there (the filter passes no DC) avoids it.
    const unsigned int order = static_cast<unsigned int>(m_highPass->order());
    Matrix<double> inputs(epoch.rows(), order);
    for (unsigned int r = 0; r < epoch.rows(); ++r)
        for (unsigned int k = 0; k < order; ++k)
            inputs(r, k) = epoch(r, 0);
    m_highPass->setInitialHistory(inputs, Matrix<double>(epoch.rows(), order));
    m_highPassPrimed = true;
}

void MentrixDetectionManagerG2::featureChannels(unsigned int row, std::vector<int>& out) const {
    if (!m_featureIndex.isEmpty() && row < m_featureIndex.rows())
        out.push_back(m_featureIndex(row, 0));
}

bool MentrixDetectionManagerG2::checkFeatureBounds(const Matrix<double>& features,
                                                   std::vector<int>& channels) const {
    channels.clear();
    if (features.isEmpty() || features.rows() != m_upperBounds.rows() ||
        features.rows() != m_lowerBounds.rows())
        return false;
    for (unsigned int r = 0; r < features.rows(); ++r) {
        const double value = features(r, 0);
        if (m_lowerBounds[r] > value || m_upperBounds[r] < value)
            featureChannels(r, channels);
    }
    sortUnique(channels);
    return channels.empty();
}

bool MentrixDetectionManagerG2::sanityCheck(const Matrix<double>& features,
                                            const Matrix<double>& qualityWindow,
                                            std::vector<int>& badChannels) {
    badChannels.clear();
    if (qualityWindow.isEmpty() || features.isEmpty())
        return false;
    if (m_signalQualityMode == 0)
        for (unsigned int c = 0; c < qualityWindow.rows(); ++c) {
            double lowest = qualityWindow(c, 0);
            for (unsigned int k = 1; k < qualityWindow.cols(); ++k)
                lowest = std::min(lowest, qualityWindow(c, k));
            if (lowest < QUALITY_THRESHOLD)
                badChannels.push_back(static_cast<int>(c));
        }
    bool withinBounds = true;
    if (m_harness != 2 && m_harness != 3 && m_harness != 4) {
        std::vector<int> outside;
        withinBounds = checkFeatureBounds(features, outside);
        badChannels.insert(badChannels.end(), outside.begin(), outside.end());
    }
    // A feature that is not finite passes any bounds test; it must never
    // reach the running mean or the training data, whatever the harness.
    for (unsigned int r = 0; r < features.rows(); ++r)
        if (!std::isfinite(features(r, 0)))
            featureChannels(r, badChannels);
    sortUnique(badChannels);
    if (!withinBounds)
        note(LOG_DEBUG, "MentrixDetectionManagerG2::sanityCheck : feature values out of bound");
    return badChannels.empty();
}

void MentrixDetectionManagerG2::normalizeFeatures(const Matrix<double>& features,
                                                  Matrix<double>& normalised) {
    if (m_runningMean.isEmpty()) {
        m_runningMean = features;
        m_meanCount = 0;
    }
    m_meanCount = std::min(m_meanCount + 1, MEAN_HORIZON);
    const double n = static_cast<double>(m_meanCount);
    m_runningMean = (m_runningMean * (n - 1.0) + features) / n;
    normalised = features - m_runningMean;
}

void MentrixDetectionManagerG2::classWeights(ZuvProfile& profile, Matrix<double>& weights) {
    const MentrixParameters& p = mentrixParameters();
    const unsigned int n = static_cast<unsigned int>(classList(profile).size()) - 1;
    weights = Matrix<double>(n + 1, 1);
    weights[0] = 1.0;
    for (unsigned int i = 1; i <= n && i <= WEIGHTED_ACTIONS; ++i) {
        const int sensitivity = readInt(profile, p.actionThreshold[i - 1]);
        weights[i] = std::pow(10.0, (sensitivity - NEUTRAL_SENSITIVITY) / 2.0);
    }
}

void MentrixDetectionManagerG2::weighClasses(ZuvProfile& profile, const MentrixClassifierG2& classifier) {
    Matrix<double> weights;
    classWeights(profile, weights);
    // Classes beyond the class list (the active actions changed without a
    // rebuild) have no sensitivity: they weigh 0.
    Matrix<double> fitted(classifier.numClasses(), 1);
    for (unsigned int i = 0; i < fitted.rows() && i < weights.rows(); ++i)
        fitted[i] = weights[i];
    m_scoreDetector.setClassWeights(fitted);
}

void MentrixDetectionManagerG2::detect(const Matrix<double>& features, ZuvProfile& profile,
                                       Matrix<double>& scores) {
    scores = Matrix<double>();
    if (m_classifier.isEmpty() || features.isEmpty())
        return;
    weighClasses(profile, m_classifier);
    m_scoreDetector.run(m_classifier, features, scores);
}

void MentrixDetectionManagerG2::runDetection(const Matrix<double>& features, ZuvProfile& profile,
                                             Matrix<double>& scores, const std::vector<int>& badChannels,
                                             bool& ok) {
    ok = true;
    scores = Matrix<double>();
    if (m_classifier.isEmpty() || features.isEmpty()) {
        ok = m_lastDetectionOk;
        return;
    }
    weighClasses(profile, m_classifier);

    const Matrix<unsigned int>& inUse = m_classifier.channelInUse();
    bool readsBadChannel = false;
    for (unsigned int i = 0; !inUse.isEmpty() && i < inUse.size() && !readsBadChannel; ++i)
        readsBadChannel = std::find(badChannels.begin(), badChannels.end(), static_cast<int>(inUse[i])) !=
                          badChannels.end();
    if (!readsBadChannel) {
        m_scoreDetector.run(m_classifier, features, scores);
        return;
    }

    const std::vector<int> classes = classList(profile);
    if (MentrixClassifierG2* cached = m_errorSetCache.find(classes, badChannels)) {
        note(LOG_DEBUG, "MentrixDetectionManagerG2::runDetection : detect using error set classifier...");
        m_scoreDetector.run(*cached, features, scores);
        cached->setUseCount(cached->useCount() + 1);
        return;
    }
    if (readInt(profile, mentrixParameters().maxErrorSetChannels) < static_cast<int>(badChannels.size())) {
        note(LOG_DEBUG, "MentrixDetectionManagerG2::runDetection : signal is too noisy!");
        ok = false;
        return;
    }

    auto copy = std::make_unique<MentrixClassifierG2>(m_classifier);
    note(LOG_DEBUG, "MentrixDetectionManagerG2::runDetection : building new error set classifier...");
    if (!train(profile, badChannels, false, *copy)) {
        note(LOG_DEBUG, "MentrixDetectionManagerG2::runDetection : error set classifier CANNOT BE BUILT!!");
        ok = false;
        return;
    }
    note(LOG_DEBUG, "MentrixDetectionManagerG2::runDetection : new error set classifier built ");
    m_errorSetCache.store(classes, badChannels, std::move(copy));
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s%d",
                   "MentrixDetectionManagerG2::runDetection : current number of error set classifiers = ",
                   static_cast<int>(m_errorSetCache.size()));
    if (MentrixClassifierG2* built = m_errorSetCache.find(classes, badChannels)) {
        m_scoreDetector.run(*built, features, scores);
        built->setUseCount(built->useCount() + 1);
    }
}

void MentrixDetectionManagerG2::postMentrixEvent(int userId, int code) {
    if (!m_engine)
        return;
    auto event = std::make_unique<ZuvEngineEvent>();
    event->setMentrixEvent(static_cast<unsigned int>(userId), code);
    m_engine->pushOutputEvent(event.release());
}

} // namespace Zuvion
