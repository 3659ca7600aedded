#pragma once
// The per-user engine of the Mentrix detection. The detection owns one,
// gives it its channel list at construction and forwards init, stop and every
// 0.125-s epoch to it. This header holds the manager's members, the
// operations that set it up, build its classifier and run the training
// commands, and the per-epoch pipeline (process) built on them.
//
// Per-epoch pipeline: every epoch (16 samples at 128 Hz, or the empty
// matrix when the detection's buffer held no whole epoch) is high-pass
// filtered into a 1-s window stream and scored for signal quality; once a
// whole window is held (1 s after start) each epoch gives one feature vector:
// 10 log10 of the band power of every (channel, band) cell, 98 with the
// defaults. An epoch is valid when no channel is bad: a quality below 0.5 (in
// signal-quality mode 0 only), a feature outside -40 .. 35 dB (except on
// harnesses 2, 3 and 4) or a feature that is not finite (always). Valid
// features are normalised against their running mean (the plain mean of the
// first 480 valid epochs, then an exponential one of weight 1/480), handed to
// neutral sampling and training, and scored by the current classifier; the
// scores go to the scoring manager, which writes the user's state record.
//
// Classifier building: every classifier comes from train(), at set-up, on a
// signature rebuild, after an accepted training, after an erase or neutral
// sampling, and for error-set classifiers. It reads the stored Gaussian
// summaries of the current classes (neutral first, then the active action
// bits ascending), optionally adds one summary of the buffered epochs to the
// training action's summaries and saves them, and runs signature training.
// The signature cache keeps classifiers of other class lists, so that
// switching the active actions back needs no training.
//
// Training commands arrive as parameter writes (`trainingControl`,
// `trainingAction`, `autoSamplingNeutral`) and are acted on once per epoch,
// in this order inside the per-epoch pipeline:
//   1. handleNeutralSampling, then handleTrainingControl, each with the
//      epoch's normalised features (a column; the empty matrix when the epoch
//      was invalid or gave no feature window), its time stamp (1 x 1,
//      calendar seconds) and its validity;
//   2. each may note a Mentrix event code (ZE_MentrixEvent_t, 1 to 8) into
//      `code`; a later note replaces an earlier one, and the pipeline's own
//      code 9 (signature updated, noted before them) is replaced the same way;
//   3. the pipeline hands `code` to the scoring manager with this epoch's
//      scores, then posts it as one Mentrix engine event when it is not 0
//      (at most one event per user and epoch);
//   4. when handleTrainingControl set `resetAfterwards`, the pipeline calls
//      resetTraining after the scoring, so that the scoring still saw the
//      training in progress on the epoch that ended it.
// The handlers lock the keys that would change a running training or
// sampling in the profile (the engine answers 0x303 for a locked key);
// `trainingControl` is never locked and `autoSamplingNeutral` stays free
// while sampling, so both can always be stopped.
//
// Parameters are outside input (profile files, set-profile and
// set-parameter requests). Every read goes through one ParameterReader with
// the ranges of MentrixParameters.h: a missing, malformed or out-of-range
// value counts as its default and is reported once per key and init.
//
// Threads: engine main thread only, inside one user's session; no lock is
// taken. The manager is neither copied nor moved (its streams point into its
// own buffers).

#include "detection/DetectionParameters.h"
#include "detection/mentrix/MentrixBandFeatures.h"
#include "detection/mentrix/MentrixClassifierCaches.h"
#include "detection/mentrix/MentrixClassifierG2.h"
#include "detection/mentrix/MentrixGaussianDatabase.h"
#include "detection/mentrix/MentrixGaussianTraining.h"
#include "detection/mentrix/MentrixParameters.h"
#include "detection/mentrix/MentrixScoreDetector.h"
#include "detection/mentrix/MentrixScoringManagerG2.h"
#include "model/HardwareConfig.h"
#include "model/ZuvProfile.h"
#include "foundation/MillisecondClock.h"
#include "foundation/numeric/FilterTxf.h"
#include "foundation/numeric/Matrix.h"
#include "foundation/numeric/MatrixStream.h"
#include "foundation/numeric/SqGmmTxf.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace Zuvion {

class ZuvEngineInterface;

// The values of `trainingControl`.
enum MentrixTrainingControl : int {
    MTX_NONE = 0,
    MTX_START = 1,
    MTX_ACCEPT = 2,
    MTX_REJECT = 3,
    MTX_ERASE = 4,
    MTX_RESET = 5,
};

class MentrixDetectionManagerG2 {
public:
    // Wall-clock seconds a training may run beyond `trainingTimeInSec`.
    static constexpr double TRAINING_WALL_MARGIN_SECONDS = 1.5;
    // Most features a feature set may have: two summaries of the default
    // pair form (2,842 features, 64.6 MB each) would not fit in a profile file.
    static constexpr unsigned int MAX_FEATURES = 512;
    // Most vectors neutral sampling keeps (the newest), one hour of epochs.
    static constexpr unsigned int NEUTRAL_SAMPLING_LIMIT = MentrixParameters::MAX_BUFFERED_EPOCHS;
    // The feature bounds of the default feature set.
    static constexpr unsigned int FEATURE_BOUND_ROWS = 98;
    static constexpr double UPPER_FEATURE_BOUND = 35.0;
    static constexpr double LOWER_FEATURE_BOUND = -40.0;

    // Empty: no engine, rate 0, no channels, streams, transforms or
    // training, a reset classifier, empty caches and a reset scoring manager.
    // The harness and the signal-quality mode are those of the build unless
    // given; the clock times trainings (steady unless a test gives its own).
    explicit MentrixDetectionManagerG2(const HardwareConfig& hardware = hardwareConfig(),
                                       MillisecondClock& clock = processClock());
    ~MentrixDetectionManagerG2();
    MentrixDetectionManagerG2(const MentrixDetectionManagerG2&) = delete;
    MentrixDetectionManagerG2& operator=(const MentrixDetectionManagerG2&) = delete;

    // The detection's channel types, in order; the feature index counts
    // channels by their position in this list.
    void setChannels(const std::vector<int>& channels) { m_channels = channels; }
    const std::vector<int>& channels() const { return m_channels; }

    // Configures the signal pipeline from the profile, loads the stored
    // classifier, or rebuilds it from the training data when it is missing,
    // damaged or made for other classes or another feature set, and resets
    // training. Clears both classifier caches. Nothing fails: load, build and
    // save errors are logged and leave an untrained classifier.
    void init(ZuvProfile& profile, ZuvEngineInterface* engine, unsigned int samplingRate);
    // Resets the streams, the training state (unlocking its keys) and the
    // previous scores. The caches and the running mean survive.
    void stop(ZuvProfile& profile);

    // One epoch of the user (channels x samples in channel-list order, or the
    // empty matrix), in the order the comment at the top gives; at most one
    // Mentrix event is posted for the user. Errors of the matrix library and
    // of the streams (an epoch of another row count) are not caught: they
    // end the epoch and reach the engine thread's handler.
    void process(const Matrix<double>& epoch, ZuvProfile& profile, ZuvStateHandle state, int userId);

    // One weight per class of the class list, neutral first: 1 for neutral,
    // 10^((s - 5) / 2) for the i-th active action with s its sensitivity
    // `action<i>Threshold` (1 .. 10), 0 beyond the fourth action.
    void classWeights(ZuvProfile& profile, Matrix<double>& weights);
    // Whether the epoch is valid; badChannels gets the channel positions
    // found bad, ascending, each once. False with no bad channel for empty
    // features or an empty quality window.
    bool sanityCheck(const Matrix<double>& features, const Matrix<double>& qualityWindow,
                     std::vector<int>& badChannels);
    // True when every feature lies within the bounds (inclusive); channels
    // gets the channel positions of the features outside, ascending, each
    // once. False, marking nothing, for empty features or another row count
    // than the bounds'.
    bool checkFeatureBounds(const Matrix<double>& features, std::vector<int>& channels) const;
    // normalised = features - the running mean, after the features joined it.
    void normalizeFeatures(const Matrix<double>& features, Matrix<double>& normalised);
    // The class scores of normalised features with the current classifier;
    // the empty matrix when it is untrained or the features are empty.
    void detect(const Matrix<double>& features, ZuvProfile& profile, Matrix<double>& scores);
    // As detect, but a classifier that reads a bad channel is replaced by an
    // error-set classifier built without the bad channels (taken from, or
    // added to, the error-set cache). ok is false, with empty scores, when
    // there are more bad channels than `maxErrorSetChannels` or no such
    // classifier can be built; for an untrained classifier or empty
    // features it is the last detection's outcome.
    void runDetection(const Matrix<double>& features, ZuvProfile& profile, Matrix<double>& scores,
                      const std::vector<int>& badChannels, bool& ok);
    // Queues a Mentrix event (type 256) of the user with the code on the
    // engine's output queue; nothing without an engine.
    void postMentrixEvent(int userId, int code);
    // Calendar seconds since 1970, whole.
    static double currentTime();

    // Builds into classifier a classifier for the current classes and answers
    // whether one was built or taken from the signature cache; classifier is
    // unchanged otherwise. With new epochs, the buffered epochs become one
    // summary of `trainingAction` and that action's summaries are saved, even
    // when another class has no data yet. Refused (false, nothing saved):
    // new epochs with none buffered, buffers of different lengths, and new
    // epochs for a training action that is not one of the current classes.
    // With excluded channels (an error-set classifier) the signature cache is
    // neither searched nor filled, and no feature of those channels is used.
    // Failures of the stores or of the training are logged and count as not
    // built.
    bool train(ZuvProfile& profile, const std::vector<int>& excludedChannels, bool withNewEpochs,
               MentrixClassifierG2& classifier);
    // Stores under `trainedActions` the mask of the action codes (neutral
    // included) that have stored training data.
    void updateTrainedActions(ZuvProfile& profile);
    // Empties the three streams and their buffers (those that exist).
    void resetStreams();

    // Neutral sampling step: while `autoSamplingNeutral` is 1 (and no
    // training is started), collects the valid epochs' features (the newest
    // NEUTRAL_SAMPLING_LIMIT) with the sampling keys locked. On the first
    // epoch at 0 it trains neutral from them when there are at least the
    // minimum epochs, then unlocks, empties the buffers, notes code 8 and
    // stores 0 under `autoSamplingNeutral`.
    void handleNeutralSampling(const Matrix<double>& features, const Matrix<double>& timeStamp, bool valid,
                               ZuvProfile& profile, int& code);
    // Training step by `trainingControl`: START collects (codes 1, then 2 or
    // 3), ACCEPT trains (4, or 3 with too few epochs or a training action that
    // is not a current class), REJECT (6), RESET (7), ERASE (5). Sets
    // resetAfterwards when the training ends with this epoch.
    void handleTrainingControl(const Matrix<double>& features, const Matrix<double>& timeStamp, bool valid,
                               ZuvProfile& profile, bool& resetAfterwards, int& code);
    // Idle again: buffers emptied, no timer, counters and flags cleared,
    // every training and sampling key unlocked, and `autoSamplingNeutral` 0,
    // `trainingAction` 1 and `trainingControl` 0 stored in the profile.
    void resetTraining(ZuvProfile& profile);

    // The key sets: training keys (nine: trainingAction, autoSamplingNeutral,
    // activeActions, activationThreshold, action1..4Threshold,
    // rebuildSignature), all training keys (those and trainingControl),
    // sampling keys (the training keys without autoSamplingNeutral).
    void lockTrainingKeys(ZuvProfile& profile);
    void unlockTrainingControl(ZuvProfile& profile);
    void unlockTrainingKeys(ZuvProfile& profile);
    void lockSamplingKeys(ZuvProfile& profile);
    void unlockSamplingKeys(ZuvProfile& profile);

    // Inspection, for the pipeline and tests.
    ZuvEngineInterface* engine() const { return m_engine; }
    unsigned int samplingRate() const { return m_samplingRate; }
    int harness() const { return m_harness; }
    int signalQualityMode() const { return m_signalQualityMode; }
    const std::vector<double>& bandEdges() const { return m_bandEdges; }
    const Matrix<int>& featureIndex() const { return m_featureIndex; }
    // Rows of the feature index (0 for the empty index).
    unsigned int featureCount() const;
    bool cellFeatures() const { return m_cellFeatures; }
    const MatrixStream<double>* signalStream() const { return m_signalStream.get(); }
    const MatrixStream<double>* qualityInputStream() const { return m_qualityInputStream.get(); }
    const MatrixStream<double>* qualityStream() const { return m_qualityStream.get(); }
    unsigned int minimumEpochs() const { return m_minimumEpochs; }
    unsigned int maximumEpochs() const { return m_maximumEpochs; }
    std::size_t bufferedEpochs() const { return m_featureBuffer.size(); }
    const std::deque<Matrix<double>>& featureBuffer() const { return m_featureBuffer; }
    const std::deque<Matrix<double>>& timeStampBuffer() const { return m_timeStampBuffer; }
    bool isTrainingInProgress() const { return m_trainingInProgress; }
    bool isNeutralSampling() const { return m_neutralSampling; }
    const MentrixClassifierG2& classifier() const { return m_classifier; }
    const MentrixClassifierCache& signatureCache() const { return m_signatureCache; }
    const MentrixErrorSetCache& errorSetCache() const { return m_errorSetCache; }
    const MentrixGaussianDatabase& trainingData() const { return m_database; }
    const MentrixScoreDetector& scoreDetector() const { return m_scoreDetector; }
    const MentrixScoringManagerG2& scoringManager() const { return m_scoringManager; }
    const Matrix<double>& runningMean() const { return m_runningMean; }
    uint32_t meanCount() const { return m_meanCount; }
    const Matrix<double>& previousScores() const { return m_previousScores; }
    bool lastEpochValid() const { return m_lastEpochValid; }
    bool lastDetectionOk() const { return m_lastDetectionOk; }
    bool errorSetDetection() const { return m_errorSetDetection; }

private:
    // Values read through the checked reader.
    double read(ZuvProfile& profile, const DetectionParameter& parameter);
    int readInt(ZuvProfile& profile, const DetectionParameter& parameter);
    std::vector<int> classList(ZuvProfile& profile);
    // Stores an int straight into the profile (no parameter check).
    static void storeInt(ZuvProfile& profile, const DetectionParameter& parameter, int value);
    // One warning per key and init for a value the reader's range cannot judge.
    void warnDefault(const char* fullName, const char* why);
    // The set-up steps of init.
    void readCacheSettings(ZuvProfile& profile);
    void configureFeatures(ZuvProfile& profile);
    std::vector<double> readBandEdges(ZuvProfile& profile);
    void configureStreams(ZuvProfile& profile);
    void loadOrBuildClassifier(ZuvProfile& profile);
    void readScoringState(ZuvProfile& profile);
    // Whether a loaded classifier can serve the current classes and features.
    bool fitsSetUp(const MentrixClassifierG2& classifier, const std::vector<int>& classes) const;
    // train's steps after the cache: load, append, check, save, build.
    bool buildClassifier(ZuvProfile& profile, const std::vector<int>& classes, int action,
                         const std::vector<int>& excludedChannels, bool withNewEpochs, bool useCache,
                         MentrixClassifierG2& classifier);
    // False, with a level-3 log, when action is not one of classes.
    static bool isClassOf(int action, const std::vector<int>& classes);
    // A build into the current classifier after the training data changed:
    // saved when built, else reset and saved; the error-set cache is cleared.
    void rebuildAndSave(ZuvProfile& profile, bool withNewEpochs);

    // The training steps.
    void appendEpoch(const Matrix<double>& features, const Matrix<double>& timeStamp, std::size_t limit);
    void clearBuffers();
    void collectTraining(const Matrix<double>& features, const Matrix<double>& timeStamp, bool valid,
                         ZuvProfile& profile, bool& resetAfterwards, int& code);
    void acceptTraining(ZuvProfile& profile, bool& resetAfterwards, int& code);
    void endTraining(bool& resetAfterwards);
    void eraseTraining(ZuvProfile& profile, bool& resetAfterwards, int& code);
    void setKeys(ZuvProfile& profile, const std::vector<const DetectionParameter*>& keys, bool locked);

    // The pipeline's steps.
    void applyCacheSettings(ZuvProfile& profile);
    // The feature vector of the next feature window (empty while none), and
    // the next quality window.
    Matrix<double> nextFeatures(const Matrix<double>& epoch, Matrix<double>& qualityWindow);
    // The class weights cut or padded (0) to the classifier's class count,
    // handed to the score detector.
    void weighClasses(ZuvProfile& profile, const MentrixClassifierG2& classifier);
    // Starts the high-pass filter in the steady state of the epoch's first
    // sample.
    void primeHighPass(const Matrix<double>& epoch);
    // The channel position of a feature row (its column 0).
    void featureChannels(unsigned int row, std::vector<int>& out) const;

    // Members in the order of the manager's description.
    ZuvEngineInterface* m_engine = nullptr; // not owned
    unsigned int m_samplingRate = 0;
    std::vector<int> m_channels;
    std::vector<double> m_bandEdges;
    Matrix<int> m_featureIndex;
    bool m_cellFeatures = false;
    std::unique_ptr<MatrixStream<double>> m_signalStream; // over m_signalBuffer
    Matrix<double> m_signalBuffer;
    std::unique_ptr<SqGmmTxf<double>> m_qualityTransform;
    std::unique_ptr<MatrixStream<double>> m_qualityInputStream; // over m_qualityInputBuffer
    Matrix<double> m_qualityInputBuffer;
    std::unique_ptr<MatrixStream<double>> m_qualityStream; // over m_qualityBuffer
    Matrix<double> m_qualityBuffer;
    bool m_lastEpochValid = false;
    bool m_lastDetectionOk = false;
    bool m_errorSetDetection = false;
    Matrix<double> m_upperBounds;
    Matrix<double> m_lowerBounds;
    std::deque<Matrix<double>> m_featureBuffer;   // oldest first
    std::deque<Matrix<double>> m_timeStampBuffer; // one 1 x 1 per feature entry
    unsigned int m_minimumEpochs = 0;
    unsigned int m_maximumEpochs = 0;
    Matrix<double> m_previousScores;
    std::optional<int64_t> m_trainingStartMs; // the stopwatch: set while a training is timed
    uint32_t m_trainingSamples = 0;
    bool m_trainingInProgress = false;
    bool m_startReported = false;
    bool m_resultReported = false;
    bool m_neutralSampling = false;
    MentrixScoreDetector m_scoreDetector;
    MentrixGaussianTraining m_trainer;
    MentrixScoringManagerG2 m_scoringManager;
    MentrixClassifierG2 m_classifier;
    MentrixGaussianDatabase m_database;
    MentrixErrorSetCache m_errorSetCache;
    MentrixClassifierCache m_signatureCache;
    std::unique_ptr<FilterTxf<double>> m_highPass;
    bool m_highPassPrimed = false; // its history starts at the first sample it filters
    std::unique_ptr<MentrixBandFeatureExtractor> m_bandExtractor; // null without a sampling rate
    Matrix<double> m_runningMean;
    uint32_t m_meanCount = 0;

    int m_harness;
    int m_signalQualityMode;
    MillisecondClock& m_clock;
    ParameterReader m_parameters;
};

} // namespace Zuvion
