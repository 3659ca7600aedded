#pragma once
// All per-user work of the trained facial-expression detection: the choice
// of classifier (the built-in universal signature or the user's trained
// one), the per-epoch step that reports the upper- and lower-face expression
// into the state record, and the training runs a user starts through the
// engine API by writing "trainingControl".
//
// Per epoch (processEpoch; also once with the empty matrix for a block that
// gave no epoch): the active flags; the signature switch when
// "useUniversalSig" changed; the 232 features and a calendar time stamp;
// the training step; the classification; the four action fields; then the
// step's Facior event (type 512) and, when asked, the reset of the training
// state.
//
// A training run (trainingControl FCR_START) counts 16 samples of data per
// non-empty epoch. From 2.0 s of data it posts "started" once and starts
// the wall clock; from 2.625 s it collects each finite 0.5-s epoch's
// features (at most 60 in a run at 128 Hz). Above 10.0 s of data, or at
// 11.5 s on the wall clock, the run has ended: "succeeded" with at least 20
// rows (it then waits for FCR_ACCEPT or FCR_REJECT), "failed" and idle
// otherwise. Accepting stores the rows for the trained expression, retrains
// the model from every stored row and saves it; erasing clears one
// expression's rows and retrains without saving. While a run is active the
// training keys are locked (the engine refuses requests on them); every
// reset of the training state unlocks them.
//
// The wall clock is injected so that tests drive the 11.5-s limit; time
// stamps are calendar seconds.
//
// Threads: engine main thread only; nothing is locked. Events go to the
// engine's output queue, which locks itself.

#include "detection/DetectionParameters.h"
#include "detection/facior/NTFaciorClassifier.h"
#include "detection/facior/NTFaciorDatabase.h"
#include "foundation/MillisecondClock.h"
#include "foundation/numeric/Matrix.h"

#include <cstdint>
#include <optional>
#include <vector>

struct ZuvState;

namespace Zuvion {

class ZuvEngineInterface;
class ZuvProfile;

class NTFaciorDetectionManager {
public:
    // What one training step asks of the per-epoch step: an event to post
    // (ZE_FaciorEvent_t, 0 for none) and whether to reset the training state.
    struct TrainingOutcome {
        int event = 0;
        bool reset = false;
    };

    static constexpr double EPOCH_SECONDS = 0.5;
    static constexpr double STEP_SECONDS = 0.125;
    static constexpr unsigned MIN_EPOCHS = 20;
    static constexpr unsigned MAX_EPOCHS = 320;
    // Data time from which a run counts as started, after which it has
    // ended, and the wall-clock limit counted from its start.
    static constexpr double START_SECONDS = 2.0;
    static constexpr double END_SECONDS = 10.0;
    static constexpr double WALL_LIMIT_SECONDS = 11.5;

    // The clock must outlive the manager.
    explicit NTFaciorDetectionManager(MillisecondClock& clock = processClock());

    // The detection's channel list (its rows of every epoch).
    void setChannels(const std::vector<int>& channels) { m_channels = channels; }
    const std::vector<int>& channels() const { return m_channels; }

    // Chooses the classifier as the profile says (rebuilding and saving the
    // trained model when the trained signature is chosen, falling back to
    // the universal one when it cannot be built), clears the decision
    // history and resets the training state. The engine may be null (no
    // events are posted then).
    void setup(unsigned samplingRate, ZuvProfile& profile, ZuvEngineInterface* engine);

    // One epoch (14 x N, or the empty matrix), as described above.
    void processEpoch(const Matrix<double>& epoch, ZuvProfile& profile, ZuvState& state, int userId);

    // One step of the training state machine; posts nothing itself.
    TrainingOutcome trainingStep(const Matrix<double>& features, const Matrix<double>& timestamp,
                                 ZuvProfile& profile, double epochSeconds);

    // Ends any run without an event: drops the collected rows, stops the
    // wall clock, unlocks the training keys and writes "trainingExpression"
    // 1 (neutral) and "trainingControl" FCR_NONE.
    void resetTrainingState(ZuvProfile& profile);
    // "trainedActions" := the codes of the trainable classes with at least
    // 20 stored rows; "trainedSigEnabled" := 1 when neutral and another
    // class are among them, else 0.
    void updateTrainedActions(ZuvProfile& profile);
    // A Facior event (type 512) with the code for the user, on the engine's
    // output queue.
    void postEvent(int userId, int code);
    // The class's sensitivity / 1000.
    double sensitivity(ZuvProfile& profile, int classIndex);
    // The built-in universal signature becomes current.
    void useUniversal();

    void lockTrainingKeys(ZuvProfile& profile) const;
    void unlockTrainingKeys(ZuvProfile& profile) const;

    bool universalInUse() const { return m_universalInUse; }
    const NTFaciorClassifier& currentClassifier() const {
        return m_universalInUse ? m_universalClassifier : m_trainedClassifier;
    }
    // Rows collected by the running training run.
    std::size_t collectedRowCount() const { return m_trainingFeatures.size(); }
    // The last reported expressions.
    const FaciorExpressions& expressions() const { return m_expressions; }

private:
    int readInt(ZuvProfile& profile, const DetectionParameter& parameter);
    void writeInt(ZuvProfile& profile, const DetectionParameter& parameter, int value) const;
    // The signature switch of the per-epoch step.
    void followSignatureChoice(ZuvProfile& profile);
    TrainingOutcome startStep(const Matrix<double>& features, const Matrix<double>& timestamp,
                              ZuvProfile& profile, double epochSeconds);
    TrainingOutcome acceptStep(ZuvProfile& profile);
    TrainingOutcome eraseStep(ZuvProfile& profile);
    // Retrains the trained classifier from the stored rows (and the run's
    // rows when withNewData); false, the classifier unchanged, when it
    // cannot be trained.
    bool rebuildTrained(ZuvProfile& profile, bool withNewData);
    void saveTrained(ZuvProfile& profile) const;
    double wallSeconds() const;

    MillisecondClock* m_clock;
    ParameterReader m_reader;
    ZuvEngineInterface* m_engine = nullptr;
    unsigned m_samplingRate = 0;
    std::vector<int> m_channels;

    // The running training run.
    std::vector<Matrix<double>> m_trainingFeatures;   // 1 x 232 each
    std::vector<Matrix<double>> m_trainingTimestamps; // 1 x 1 each, same length
    std::optional<int64_t> m_runStartMs;              // the wall clock's start; none before 2.0 s of data
    uint32_t m_collectedSamples = 0;
    bool m_startedPosted = false;
    bool m_endedPosted = false;

    bool m_universalInUse = true; // the universal classifier is current, else the trained one
    FaciorExpressions m_expressions;
    FaciorDecisionState m_decision;
    NTFaciorDatabase m_database;
    NTFaciorClassifier m_universalClassifier;
    NTFaciorClassifier m_trainedClassifier;
};

} // namespace Zuvion
