#pragma once
// The blink model of the blink/wink detection: every epoch of 1/32 s (four
// samples of AF3, AF4, F7 and F8, in that row order, microvolts) goes through
//   1. the feature step (BlinkFeatures): the epoch is low-passed by the
//      model's filter and turned into 19 features of the eyelids' slow swing,
//      its left/right balance and the muscles' high-frequency power, each
//      divided by its featureScale entry;
//   2. the classification step (BlinkClassifier): the class-score matrix p,
//      3 x 4 with the columns blink, left wink, right wink, open;
//   3. decideEye: the eye code (121 blink, 101 left wink, 111 right wink,
//      0 eyes open) from p and the user's sensitivities;
// and the code is written to the eyelids of the state record.
// docs/blink-model.md describes the steps and the coefficients' roles.
//
// Threads: one model per user, on the engine main thread.

#include "detection/DetectionParameters.h"
#include "detection/facior/BlinkModelParameters.h"
#include "detection/facior/ClassMixtures.h"
#include "foundation/numeric/Matrix.h"

#include <array>
#include <memory>

struct ZuvState;

namespace Zuvion {

class ZuvProfile;

enum EyeCode : int {
    EYES_OPEN = 0,
    EYE_LEFT_WINK = 101,
    EYE_RIGHT_WINK = 111,
    EYE_BLINK = 121,
};

// What the feature step takes from the profile (the model parameters of
// BlinkWinkParameters.h, at their defaults here).
struct BlinkFeatureSettings {
    double leftGateWidth = 50.0;    // microvolts
    double rightGateWidth = 50.0;   // microvolts
    double commonGateWidth = 80.0;  // microvolts
    double powerTimeConstant = 0.1; // seconds
    double deviationLimit = 500.0;  // microvolts
    double changeLimit = 450.0;     // microvolts per epoch
    double fallingKeep = 0.8;       // the baseline's keep factor below it
    double risingKeep = 0.95;       // and above it
    double settleEpochs = 20.0;
};

// The feature step, with the trackers it carries from epoch to epoch: the
// filter's history (in the parameters object), and per channel a baseline
// that follows a falling signal quickly and a rising one slowly, the last
// epoch's mean, the smoothed power of the raw second difference, that
// power's resting level (which follows it down quickly and up over
// seconds), its lasting level (smoothed from the median of the last three
// epochs' powers, blind to one-epoch transients) and the last two raw
// samples.
class BlinkFeatures {
public:
    // Uses the parameters' filter (which must exist) and coefficients; both
    // must outlive this object.
    explicit BlinkFeatures(BlinkModelParameters& parameters);

    // The 1 x 19 scaled feature row of the epoch (4 x N, N >= 1). False, with
    // nothing advanced, for an epoch of another shape or with a sample that
    // is not finite; false too, with the trackers advanced, for the first
    // settleEpochs epochs.
    bool compute(const Matrix<double>& epoch, const BlinkFeatureSettings& settings, Matrix<double>& features);

    // The unscaled features of the last epoch that had valid features.
    const double* rawFeatures() const { return m_raw; }
    unsigned epochsSeen() const { return m_epochs; }
    // The background's excursion that the deviations are measured against.
    double excursion() const { return m_excursion; }

private:
    void start(const Matrix<double>& epoch);
    // Filters the epoch and advances the trackers; each channel's deviation
    // from its baseline and change since the last epoch, limited.
    void track(const Matrix<double>& epoch, const BlinkFeatureSettings& settings, double* deviation,
               double* change);
    // The unscaled features into m_raw.
    void derive(const double* deviation, const double* change, const BlinkFeatureSettings& settings);

    BlinkModelParameters& m_parameters;
    bool m_started = false;
    unsigned m_epochs = 0;
    double m_baseline[BLINK_CHANNEL_COUNT] = {};
    double m_previousMean[BLINK_CHANNEL_COUNT] = {};
    double m_power[BLINK_CHANNEL_COUNT] = {};
    double m_rest[BLINK_CHANNEL_COUNT] = {};          // the power's resting level
    double m_lasting[BLINK_CHANNEL_COUNT] = {};       // the power without one-epoch transients
    double m_epochPower[BLINK_CHANNEL_COUNT][2] = {}; // of the last epoch and the one before
    double m_slow[BLINK_CHANNEL_COUNT] = {};
    double m_excursion = 0.0; // of the deviations, microvolts
    double m_rawBeforeLast[BLINK_CHANNEL_COUNT] = {};
    double m_rawLast[BLINK_CHANNEL_COUNT] = {};
    double m_raw[BLINK_FEATURE_COUNT] = {};
};

// The model parameters of the profile that the steps read.
BlinkFeatureSettings readBlinkFeatureSettings(ZuvProfile* profile, ParameterReader& reader);

// The gate widths of the model parameters 1 to 3, microvolts.
struct EyelidWidths {
    double left = 50.0, right = 50.0, common = 80.0;
};
EyelidWidths readEyelidWidths(ZuvProfile* profile, ParameterReader& reader);

// How far a feature row (scaled, as the feature step gives it) looks like
// each eyelid class, 0 .. 1: for a blink both lids swung past the common
// width; for a wink its lid swung past the common width, with its muscles
// at twice their resting power, while the other lid stayed below its own
// width and the F7 - F8 contrast stayed below the AF3 - AF4 one (else the
// eyes turned).
struct EyelidGates {
    double blink = 0, leftWink = 0, rightWink = 0;
};
EyelidGates eyelidGates(const Matrix<double>& features, const Matrix<double>& featureScale,
                        const EyelidWidths& widths);

// Epochs in a row that a one-sided closure must last to count as a wink.
inline constexpr unsigned WINK_EPOCHS = 3;

// The classification step: p (3 x 4) from a feature row. Row 0 holds the
// class scores, row 1 a reference score per class (both non-negative).
class BlinkClassifier {
public:
    virtual ~BlinkClassifier() = default;
    virtual void classify(const Matrix<double>& features, ZuvProfile* profile, Matrix<double>& p) = 0;
    // Before each classification: the eye code that the state record shows,
    // the last epoch's as the detection's hold left it (EYES_OPEN without a
    // record).
    virtual void recordShows(int /*code*/) {}
    // After it: the eye code that the decision made of the scores.
    virtual void decided(int /*code*/, ZuvProfile* /*profile*/) {}
};

// The built-in classification: the feature row projected to three
// dimensions and scored by scoreClassMixtures against blink (mixture 1),
// left wink (mixture 2), right wink (mixture 3) and open eyes (the single
// Gaussian), with the profile's reject scale; each eyelid class's score is
// then weighed by its gate (eyelidGates), a wink's by the least of its gate's
// last WINK_EPOCHS values, so that only what the lids did can close them.
class MixtureBlinkClassifier : public BlinkClassifier {
public:
    explicit MixtureBlinkClassifier(const BlinkModelCoefficients& coefficients);
    void classify(const Matrix<double>& features, ZuvProfile* profile, Matrix<double>& p) override;
    // The projection of a feature row, 1 x 3.
    void project(const Matrix<double>& features, Matrix<double>& y) const;
    const ClassMixtures& classes() const { return m_classes; }

private:
    Matrix<double> m_projection; // 3 x 19
    Matrix<double> m_featureScale;
    ClassMixtures m_classes;
    ParameterReader m_reader;
    Matrix<double> m_y;
    // The wink gates (left, right) of the last WINK_EPOCHS epochs.
    std::array<std::array<double, 2>, WINK_EPOCHS> m_winkGates{};
    unsigned m_nextWinkGate = 0;
};

// One report per closure of the lids. A closure (a blink or a wink) is
// reported once the state record has shown it, and is over when the
// classification classifies an epoch as open eyes with the lids back: the
// decision on its own scores is open and each lid that closed (both for a
// blink) has a swing below its own gate width (EyelidWidths left and right).
// While the record shows the closure the scores are the classification's
// own. Once the record shows open eyes before the closure is over (the hold
// cut it, or a swing larger than any class fits turned the decision open for
// an epoch or two), every eyelid class scores 0 until it is over, so that
// its rest does not show as a second one. A closure that the hold opened
// before the record ever showed it is not held back: it shows from its next
// epoch on.
class OneReportPerClosure : public BlinkClassifier {
public:
    // The feature scale is the coefficients' featureScale (the lids are
    // measured on the unscaled features).
    OneReportPerClosure(std::unique_ptr<BlinkClassifier> classifier, const Matrix<double>& featureScale);
    void classify(const Matrix<double>& features, ZuvProfile* profile, Matrix<double>& p) override;
    void recordShows(int code) override { m_shown = code; }
    void decided(int code, ZuvProfile* profile) override;

private:
    // Whether the lids of the reported closure are back in the last
    // classified epoch.
    bool lidsBack(ZuvProfile* profile);

    std::unique_ptr<BlinkClassifier> m_classifier;
    Matrix<double> m_featureScale;
    ParameterReader m_reader;
    int m_shown = EYES_OPEN;            // what the record shows
    int m_reported = EYES_OPEN;         // the shown closure that is not over yet
    double m_left = 0.0, m_right = 0.0; // the lids' swings in the last classified epoch, microvolts
};

// The four classes of a coefficient set in the order of p's columns, as
// scoreClassMixtures takes them.
struct BlinkClassSet {
    std::vector<Matrix<double>> weights;
    std::vector<Matrix<double>> means;
    std::vector<std::vector<Matrix<double>>> covariances;
};
BlinkClassSet blinkClassSet(const BlinkModelCoefficients& coefficients);

// The sensitivities (/ 1000), the open weight and the reject scale.
struct EyeDecisionWeights {
    double blink = 0.5, leftWink = 0.5, rightWink = 0.5, open = 0.5, reject = 0.01;
};
EyeDecisionWeights readEyeDecisionWeights(ZuvProfile* profile, ParameterReader& reader);

// The eye code of class scores p (at least 2 x 4); 0 when no rule fires,
// when D is not positive and finite, or for a smaller p.
int decideEye(const Matrix<double>& p, const EyeDecisionWeights& weights);
int decideEye(const Matrix<double>& p, ZuvProfile* profile);

class BlinkModel {
public:
    static constexpr int NO_CODE = -1;

    // The built-in parameters and classification (the mixtures, one report
    // per closure).
    BlinkModel();
    // The built-in parameters with another classification step.
    explicit BlinkModel(std::unique_ptr<BlinkClassifier> classifier);
    ~BlinkModel();
    BlinkModel(const BlinkModel&) = delete;
    BlinkModel& operator=(const BlinkModel&) = delete;

    // Features, classification and decision of one epoch, then the eyelids
    // of the state record. Answers the eye code, or NO_CODE when the
    // features were invalid (the record is then untouched).
    int step(const Matrix<double>& epoch, ZuvState* state, ZuvProfile* profile);

    const BlinkFeatures& features() const { return *m_features; }
    // The class scores of the last classified epoch.
    const Matrix<double>& lastScores() const { return m_scores; }

private:
    std::unique_ptr<ModelParametersBase> m_parameters; // a BlinkModelParameters
    std::unique_ptr<BlinkFeatures> m_features;
    std::unique_ptr<BlinkClassifier> m_classifier;
    ParameterReader m_reader;
    Matrix<double> m_row;
    Matrix<double> m_scores;
};

} // namespace Zuvion
