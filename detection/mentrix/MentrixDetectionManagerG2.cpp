#include "detection/mentrix/MentrixDetectionManagerG2.h"

#include "detection/mentrix/MentrixClassList.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace Zuvion {

namespace {

constexpr const char* OWNER = "MentrixDetectionManagerG2";
// The owner as the reader takes it, made once: parameters are read at every block.
const std::string& ownerName() {
    static const std::string name = OWNER;
    return name;
}

// The high-pass filter of every epoch (order 2, 128 samples a second).
constexpr double HIGH_PASS_B[3] = {0.975544499928391, -1.951088816212707, 0.975544499928391};
constexpr double HIGH_PASS_A[3] = {1.0, -1.950490655252359, 0.95168716081713};

// The signal-quality model, in the layout SqGmmTxf reads.
// clang-format off
constexpr double QUALITY_MODEL[9 * 4] = {
    2,            1,              3,              0,
    1,            0,              0,              0,
    43.121634,    897.886089,     281.121576,     23082.045682,
    49.346375,    281.121576,     369.188379,     3791.377211,
    679.214727,   23082.045682,   3791.377211,    660731.546651,
    1,            0,              0,              0,
    1135.666047,  1717425.878113, 1862489.257681, 38490381.715724,
    906.199186,   1862489.257681, 3471722.143527, 32404661.469671,
    26308.098831, 38490381.715724, 32404661.469671, 1015454033.490745,
};
// clang-format on

constexpr double QUALITY_WINDOW_SECONDS = 0.25;
constexpr double QUALITY_STEP_SECONDS = 0.125;

void note(int level, const char* text) {
    if (logThreshold <= level)
        logMessage(level, "%s", text);
}

// Rows of the feature index that enumerateCellPairs would build, counted
// before anything is allocated.
uint64_t featureRows(uint64_t channels, uint64_t bands, bool cellsOnly) {
    const uint64_t cells = channels * bands;
    if (cellsOnly)
        return cells;
    return (channels * (channels + 1) / 2) * (bands * (bands + 1) / 2) - cells;
}

// Whether windows of w seconds every s seconds give the feature stream at
// least two samples and the quality stream (rate 1 / s) whole columns, both
// with a step of at least one. Measured by the streams themselves.
bool windowFits(unsigned int rate, double w, double s) {
    if (!(s > 0.0 && s <= 1.0 && s <= w))
        return false;
    Matrix<double> unused;
    const MatrixStream<double> signal(&unused, static_cast<int>(rate), w, s);
    if (signal.windowLength() < 2 || signal.stepLength() < 1)
        return false;
    const MatrixStream<double> quality(&unused, static_cast<int>(1.0 / s), w, s);
    return quality.windowLength() >= 1 && quality.stepLength() >= 1;
}

const std::vector<int>& allActionCodes() {
    static const std::vector<int> codes = [] {
        std::vector<int> c;
        for (int bit = 0; bit < MENTRIX_ACTION_CODES; ++bit)
            c.push_back(1 << bit);
        return c;
    }();
    return codes;
}

} // namespace

MentrixDetectionManagerG2::MentrixDetectionManagerG2(const HardwareConfig& hardware, MillisecondClock& clock)
    : m_harness(hardware.harness), m_signalQualityMode(hardware.sqMode), m_clock(clock) {}

MentrixDetectionManagerG2::~MentrixDetectionManagerG2() = default;

void MentrixDetectionManagerG2::storeInt(ZuvProfile& profile, const DetectionParameter& parameter,
                                         int value) {
    auto variant = std::make_unique<ZuvVariant>(value);
    profile.set(parameter.key(), variant.release());
}

unsigned int MentrixDetectionManagerG2::featureCount() const {
    return m_featureIndex.isEmpty() ? 0 : m_featureIndex.rows();
}

double MentrixDetectionManagerG2::read(ZuvProfile& profile, const DetectionParameter& parameter) {
    return m_parameters.read(&profile, parameter, ownerName());
}

int MentrixDetectionManagerG2::readInt(ZuvProfile& profile, const DetectionParameter& parameter) {
    return m_parameters.readInt(&profile, parameter, ownerName());
}

std::vector<int> MentrixDetectionManagerG2::classList(ZuvProfile& profile) {
    return activeClassList(readInt(profile, mentrixParameters().activeActions));
}

void MentrixDetectionManagerG2::warnDefault(const char* fullName, const char* why) {
    if (m_parameters.firstWarning(parameterKey(fullName)) && logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING, "%s: the stored %s %s; the default is used", OWNER, fullName, why);
}

void MentrixDetectionManagerG2::init(ZuvProfile& profile, ZuvEngineInterface* engine,
                                     unsigned int samplingRate) {
    const MentrixParameters& p = mentrixParameters();
    m_parameters.forgetWarnings();
    m_engine = engine;
    m_highPass = std::make_unique<FilterTxf<double>>(2, HIGH_PASS_B, HIGH_PASS_A);
    m_highPassPrimed = false;
    m_errorSetDetection = readInt(profile, p.enableErrorSetClassifiers) != 0;

    m_scoreDetector.reset();
    m_scoringManager.reset();
    m_classifier.reset();
    m_database.resetMaxRecords();
    readCacheSettings(profile);

    m_samplingRate = samplingRate;
    configureFeatures(profile);
    configureStreams(profile);
    m_bandExtractor.reset();
    if (samplingRate > 0)
        m_bandExtractor =
            std::make_unique<MentrixBandFeatureExtractor>(static_cast<int>(samplingRate), m_bandEdges);

    m_minimumEpochs = static_cast<unsigned int>(readInt(profile, p.minTrainingEpochs));
    m_maximumEpochs = static_cast<unsigned int>(readInt(profile, p.maxTrainingEpochs));
    m_previousScores = Matrix<double>();
    m_upperBounds = ones(FEATURE_BOUND_ROWS, 1) * UPPER_FEATURE_BOUND;
    m_lowerBounds = ones(FEATURE_BOUND_ROWS, 1) * LOWER_FEATURE_BOUND;
    m_lastEpochValid = true;
    m_lastDetectionOk = true;
    m_database.setMaxRecords(readInt(profile, p.maxTrainingRecords));

    loadOrBuildClassifier(profile);
    updateTrainedActions(profile);
    readScoringState(profile);
    m_runningMean = Matrix<double>();
    m_meanCount = 0;
    resetTraining(profile);
}

void MentrixDetectionManagerG2::readCacheSettings(ZuvProfile& profile) {
    const MentrixParameters& p = mentrixParameters();
    m_errorSetCache.setLimit(readInt(profile, p.maxErrorSetClassifiers));
    m_signatureCache.setEnabled(readInt(profile, p.enableCachedClassifiers) != 0);
    m_signatureCache.setLimit(readInt(profile, p.maxCachedClassifiers));
}

std::vector<double> MentrixDetectionManagerG2::readBandEdges(ZuvProfile& profile) {
    const std::string key = parameterKey(MENTRIX_BAND_EDGES);
    const Matrix<double> defaults = defaultBandEdges();
    const ZuvVariant* value = profile.get(key);
    if (!value) {
        auto variant = std::make_unique<ZuvVariant>(defaults);
        profile.set(key, variant.release());
        return std::vector<double>(&defaults[0], &defaults[0] + defaults.size());
    }
    const Matrix<double>* edges = value->toMatrix();
    bool fits = edges && edges->rows() == 1 && edges->cols() % 2 == 0 && edges->cols() / 2 <= MAX_FEATURES;
    const double nyquist = m_samplingRate / 2.0;
    for (unsigned int i = 0; fits && i < edges->cols(); i += 2) {
        const double low = (*edges)[i], high = (*edges)[i + 1];
        fits = std::isfinite(low) && std::isfinite(high) && low >= 0.0 && low <= high && high <= nyquist;
    }
    if (!fits) {
        warnDefault(MENTRIX_BAND_EDGES, "is not a row of (low, high) pairs within 0 .. rate / 2");
        return std::vector<double>(&defaults[0], &defaults[0] + defaults.size());
    }
    return std::vector<double>(&(*edges)[0], &(*edges)[0] + edges->size());
}

void MentrixDetectionManagerG2::configureFeatures(ZuvProfile& profile) {
    const MentrixParameters& p = mentrixParameters();
    m_bandEdges = readBandEdges(profile);
    m_cellFeatures = readInt(profile, p.cellFeatures) == 1;
    const uint64_t rows = featureRows(m_channels.size(), m_bandEdges.size() / 2, m_cellFeatures);
    if (rows > MAX_FEATURES || (rows == 0 && !m_channels.empty())) {
        const char* why = "gives no feature or more than 512 with the other";
        warnDefault(MENTRIX_BAND_EDGES, why);
        warnDefault(p.cellFeatures.name().c_str(), why);
        const Matrix<double> defaults = defaultBandEdges();
        m_bandEdges.assign(&defaults[0], &defaults[0] + defaults.size());
        m_cellFeatures = p.cellFeatures.defaultValue() == 1;
    }
    enumerateCellPairs(static_cast<unsigned int>(m_channels.size()),
                       static_cast<unsigned int>(m_bandEdges.size() / 2), m_featureIndex, m_cellFeatures);
}

void MentrixDetectionManagerG2::configureStreams(ZuvProfile& profile) {
    const MentrixParameters& p = mentrixParameters();
    double window = read(profile, p.featureWindowInSec);
    double step = read(profile, p.featureStepInSec);
    if (!windowFits(m_samplingRate, window, step)) {
        // Keep whichever of the two fits with the other's default.
        const double defaultWindow = p.featureWindowInSec.defaultValue();
        const double defaultStep = p.featureStepInSec.defaultValue();
        const char* why = "does not give whole windows and steps at this rate with the other";
        if (windowFits(m_samplingRate, window, defaultStep)) {
            warnDefault(p.featureStepInSec.name().c_str(), why);
            step = defaultStep;
        } else if (windowFits(m_samplingRate, defaultWindow, step)) {
            warnDefault(p.featureWindowInSec.name().c_str(), why);
            window = defaultWindow;
        } else {
            if (window != defaultWindow)
                warnDefault(p.featureWindowInSec.name().c_str(), why);
            if (step != defaultStep)
                warnDefault(p.featureStepInSec.name().c_str(), why);
            window = defaultWindow;
            step = defaultStep;
        }
    }
    const int rate = static_cast<int>(m_samplingRate);
    m_signalStream = std::make_unique<MatrixStream<double>>(&m_signalBuffer, rate, window, step, 0);
    resetStreams();
    m_qualityTransform = std::make_unique<SqGmmTxf<double>>(Matrix<double>(9, 4, QUALITY_MODEL, 9 * 4));
    m_qualityInputStream = std::make_unique<MatrixStream<double>>(
        &m_qualityInputBuffer, rate, QUALITY_WINDOW_SECONDS, QUALITY_STEP_SECONDS, 0);
    // One quality value per channel arrives every step.
    m_qualityStream = std::make_unique<MatrixStream<double>>(&m_qualityBuffer, static_cast<int>(1.0 / step),
                                                             window, step, 0);
}

bool MentrixDetectionManagerG2::fitsSetUp(const MentrixClassifierG2& classifier,
                                          const std::vector<int>& classes) const {
    if (classifier.isEmpty() || classifier.classIds() != classes)
        return false;
    const Matrix<unsigned int>& index = classifier.featureIndex();
    for (unsigned int i = 0; i < index.size(); ++i)
        if (index[i] >= featureCount())
            return false;
    const Matrix<unsigned int>& inUse = classifier.channelInUse();
    for (unsigned int i = 0; i < inUse.size(); ++i)
        if (inUse[i] >= m_channels.size())
            return false;
    return true;
}

void MentrixDetectionManagerG2::loadOrBuildClassifier(ZuvProfile& profile) {
    note(LOG_INFO, "MentrixDetectionManagerG2 : Loading classifier...");
    bool loaded = m_classifier.loadClassifier(&profile);
    const std::vector<int> classes = classList(profile);
    // No classifier, an untrained one (a fresh profile's, or the one saved
    // after a training that could not build one yet) or one of other
    // actions is where every user starts: only a stored classifier that
    // cannot be read or does not fit this pipeline is an error.
    bool untrained = !loaded && !MentrixClassifierG2::isStoredIn(profile);
    if (loaded && !fitsSetUp(m_classifier, classes)) {
        untrained = m_classifier.isEmpty() || m_classifier.classIds() != classes;
        loaded = false;
        m_classifier.reset();
    }
    if (loaded) {
        note(LOG_INFO, "MentrixDetectionManagerG2 : classifier loaded.");
        auto copy = std::make_unique<MentrixClassifierG2>(m_classifier);
        m_signatureCache.store(classes, copy); // a refused copy is freed here
        return;
    }
    if (untrained)
        note(LOG_INFO, "MentrixDetectionManagerG2 : No trained classifier of the active actions yet.");
    else
        note(LOG_ERROR, "MentrixDetectionManagerG2 : Error in loading classifier!");
    note(LOG_INFO, "MentrixDetectionManagerG2 : Building classifier...");
    if (train(profile, {}, false, m_classifier)) {
        note(LOG_INFO, "MentrixDetectionManagerG2 : Classifier built.");
        if (!m_classifier.saveClassifier(&profile))
            note(LOG_ERROR, "MentrixDetectionManagerG2 : Error in saving classifier!");
    } else {
        m_classifier.reset();
        note(LOG_INFO, "MentrixDetectionManagerG2 : Classifier cannot be built.");
    }
}

void MentrixDetectionManagerG2::readScoringState(ZuvProfile& profile) {
    // The scoring's setters refuse (and report) anything but matrices of
    // their shapes, so a missing or other value is handed on as empty.
    const auto matrixAt = [&profile](const char* name) {
        const Matrix<double>* matrix = storedMatrix(profile, parameterKey(name));
        return matrix ? *matrix : Matrix<double>();
    };
    m_scoringManager.setSkillHistory(matrixAt(MENTRIX_SKILL_HISTORY));
    m_scoringManager.setSkillCounters(matrixAt(MENTRIX_SKILL_COUNTERS));
    m_scoreDetector.setDetectorParameter(read(profile, mentrixParameters().detectorParameter));
}

void MentrixDetectionManagerG2::stop(ZuvProfile& profile) {
    resetStreams();
    resetTraining(profile);
    m_previousScores = Matrix<double>();
}

void MentrixDetectionManagerG2::resetStreams() {
    for (MatrixStream<double>* stream :
         {m_signalStream.get(), m_qualityInputStream.get(), m_qualityStream.get()})
        if (stream)
            stream->reset();
}

bool MentrixDetectionManagerG2::isClassOf(int action, const std::vector<int>& classes) {
    if (std::find(classes.begin(), classes.end(), action) != classes.end())
        return true;
    if (logThreshold <= LOG_ERROR)
        logMessage(LOG_ERROR,
                   "MentrixDetectionManagerG2 : training action %d is not one of the active classes", action);
    return false;
}

bool MentrixDetectionManagerG2::train(ZuvProfile& profile, const std::vector<int>& excludedChannels,
                                      bool withNewEpochs, MentrixClassifierG2& classifier) {
    if (withNewEpochs && m_featureBuffer.empty())
        return false;
    if (m_featureBuffer.size() != m_timeStampBuffer.size())
        return false;
    const int action = readInt(profile, mentrixParameters().trainingAction);
    const std::vector<int> classes = classList(profile);
    // New epochs of an action without a class would have no summaries to join.
    if (!isClassOf(action, classes) && withNewEpochs)
        return false;

    const bool useCache = m_signatureCache.isEnabled() && excludedChannels.empty();
    if (useCache) {
        if (withNewEpochs) {
            note(LOG_DEBUG, "MentrixDetectionManagerG2 : Clearing dirty classifier...");
            m_signatureCache.removeClass(action);
        }
        note(LOG_INFO, "MentrixDetectionManagerG2 : Searching cached classifier...");
        if (MentrixClassifierG2* cached = m_signatureCache.find(classes)) {
            note(LOG_INFO, "MentrixDetectionManagerG2 : Target classifier found in cache.");
            cached->setUseCount(cached->useCount() + 1);
            classifier = *cached;
            return true;
        }
        note(LOG_INFO, "MentrixDetectionManagerG2 : Target classifier not found in cache.");
    }
    try {
        return buildClassifier(profile, classes, action, excludedChannels, withNewEpochs, useCache,
                               classifier);
    } catch (const std::exception& e) {
        // Stored summaries of another feature set, for one: the command that
        // asked for the build still ends normally.
        logException(e, "MentrixDetectionManagerG2::train");
        return false;
    }
}

bool MentrixDetectionManagerG2::buildClassifier(ZuvProfile& profile, const std::vector<int>& classes,
                                                int action, const std::vector<int>& excludedChannels,
                                                bool withNewEpochs, bool useCache,
                                                MentrixClassifierG2& classifier) {
    note(LOG_INFO, "MentrixDetectionManagerG2 : Loading existing training data...");
    std::vector<MentrixGaussianAlgebra> algebras;
    m_database.loadClassesData(profile, classes, algebras);
    note(LOG_INFO, "MentrixDetectionManagerG2 : Existing training data loaded.");

    const std::size_t position =
        static_cast<std::size_t>(std::find(classes.begin(), classes.end(), action) - classes.begin());
    if (withNewEpochs) {
        note(LOG_INFO, "MentrixDetectionManagerG2 : Appending new training data...");
        const std::vector<Matrix<double>> features(m_featureBuffer.begin(), m_featureBuffer.end());
        const std::vector<Matrix<double>> stamps(m_timeStampBuffer.begin(), m_timeStampBuffer.end());
        m_trainer.addTrialData(action, combineMatrix(features, 'c'), combineMatrix(stamps, 'c'), algebras);
        note(LOG_INFO, "MentrixDetectionManagerG2 : New training data appeneded.");
    }

    bool haveData = true;
    for (std::size_t i = 0; i < algebras.size() && haveData; ++i)
        if (algebras[i].isEmpty()) {
            if (logThreshold <= LOG_INFO)
                logMessage(LOG_INFO, "%s %d %s\n", "MentrixDetectionManagerG2 : Error in training: type",
                           classes[i], "has no training data, aborting training...");
            haveData = false;
        }

    if (withNewEpochs) {
        note(LOG_INFO, "MentrixDetectionManagerG2 : Saving training data...");
        m_database.saveClassesData(profile, {action}, {algebras[position]}, false);
        note(LOG_INFO, "MentrixDetectionManagerG2 : Training data saved.");
    }
    if (!haveData)
        return false;

    note(LOG_INFO, "MentrixDetectionManagerG2 : Start training...");
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s %d %s %d %s\n", "MentrixDetectionManagerG2 : Start training on type",
                   action, "with", static_cast<int>(m_featureBuffer.size()), "new epochs");
    const int64_t started = m_clock.nowMs();
    auto copy = std::make_unique<MentrixClassifierG2>(classifier);
    bool built = false;
    m_trainer.run(algebras, m_featureIndex, excludedChannels, *copy, built);
    if (built) {
        copy->classIds() = classes;
        copy->setUseCount(0);
        classifier = *copy;
        if (useCache)
            m_signatureCache.store(classes, copy); // a refused copy is freed here
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s%s%lf%s", "MentrixDetectionManagerG2 : New classifier built ",
                       "(time elapsed = ", static_cast<double>(m_clock.nowMs() - started) / 1000.0, " sec)");
        note(LOG_INFO, "MentrixDetectionManagerG2 : New classifier cached.");
    } else {
        note(LOG_DEBUG, "MentrixDetectionManagerG2 : Classifier CANNOT BE BUILT!!");
    }
    note(LOG_INFO, "MentrixDetectionManagerG2 : Training finished.");
    return built;
}

void MentrixDetectionManagerG2::updateTrainedActions(ZuvProfile& profile) {
    const std::vector<int>& codes = allActionCodes();
    std::vector<bool> present;
    m_database.isClassesDataExist(profile, codes, present);
    int mask = 0;
    for (std::size_t i = 0; i < codes.size() && i < present.size(); ++i)
        if (present[i])
            mask |= codes[i];
    storeInt(profile, mentrixParameters().trainedActions, mask);
}

} // namespace Zuvion
