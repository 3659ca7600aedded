#include "detection/facior/BlinkModel.h"

#include "detection/facior/BlinkWinkParameters.h"
#include "detection/facior/FaciorFeatures.h"
#include "model/state/ZuvState.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zuvion {

namespace {

const std::string OWNER = "blinkWinkG3Detection";

enum Channel : unsigned { AF3_ROW = 0, AF4_ROW = 1, F7_ROW = 2, F8_ROW = 3 };

double clamp(double x, double limit) {
    return std::max(-limit, std::min(limit, x));
}

// Real scalp EEG differs from head to head and from electrode to electrode
// in its high-frequency activity and its slow frontal swings, each far
// above a quiet recording's; these coefficients make the features measure
// both against the recording's own levels.
//
// Muscle activity is the lasting power above MUSCLE_OVER_REST times the
// channel's resting level, which follows the power down at once and up with
// a time constant of REST_RISE_SECONDS, so that only what stands out counts.
// The lasting power leaves out transients of one epoch: a blink's sharp
// start (and the ringing it leaves in a resampled recording) lifts the power
// of an epoch or so, a muscle keeps it up.
constexpr double MUSCLE_OVER_REST = 3.0;
constexpr double REST_RISE_SECONDS = 10.0;
// A swing counts in parts of the background's excursion (the
// EXCURSION_QUANTILE quantile of the four channels' deviations, tracked in
// log steps of EXCURSION_STEP) once that exceeds QUIET_EXCURSION
// microvolts, and at its size below.
constexpr double QUIET_EXCURSION = 45.0;
constexpr double EXCURSION_QUANTILE = 0.8;
constexpr double EXCURSION_STEP = 0.025;
// A lid's swing is the rise above the lower of the baseline and the
// channel's mean level over about SLOW_LEVEL_SECONDS: a slow wave climbing
// back from a trough rises far above the baseline, which followed it down,
// but not above its recent level.
constexpr double SLOW_LEVEL_SECONDS = 1.0;

// The classification's gates (eyelidGates): a lid counts as closed from
// about the common gate width on and as open below about the lid's own gate
// width, with the steepness of a power of GATE_STEEPNESS. A wink's side also
// needs muscle activity (power WINK_MUSCLE_RATIO times its resting level:
// the eye is squeezed shut), a swing larger above the eye than at its outer
// corner (a look's is larger there), and the one-sided closure WINK_EPOCHS
// epochs in a row: a look or a blink closing unevenly lifts one side only
// briefly or without the squeeze.
constexpr double GATE_STEEPNESS = 8.0;
constexpr double WINK_MUSCLE_RATIO = 2.0;

// The first columns of p: blink, left wink, right wink.
constexpr unsigned EYELID_CLASSES = 3;
// The features l and r (table of docs/blink-model.md).
constexpr unsigned LEFT_LID = 6, RIGHT_LID = 7;

// The eye code that the record's eyelids show.
int shownEyeCode(const ZuvState& state) {
    if (ZS_FaciorIsBlink(&state))
        return EYE_BLINK;
    if (ZS_FaciorIsLeftWink(&state))
        return EYE_LEFT_WINK;
    return ZS_FaciorIsRightWink(&state) ? EYE_RIGHT_WINK : EYES_OPEN;
}

// 0 while x <= 0, rising steeply through 1/2 at the width to 1. The power
// is taken by squaring, a tenth of the cost of std::pow.
static_assert(GATE_STEEPNESS == 8.0, "closure squares three times");
double closure(double x, double width) {
    double u = std::max(x, 0.0) / width;
    u *= u;
    u *= u;
    u *= u;
    return u / (1.0 + u);
}

// 1 while x <= 0, falling towards 0 as x grows past the width.
double openness(double x, double width) {
    const double closed = std::max(x, 0.0);
    return width * width / (width * width + closed * closed);
}

} // namespace

// ---------------------------------------------------------------- features

BlinkFeatures::BlinkFeatures(BlinkModelParameters& parameters) : m_parameters(parameters) {}

void BlinkFeatures::start(const Matrix<double>& epoch) {
    const BlinkModelCoefficients& c = m_parameters.coefficients;
    Matrix<double> history(BLINK_CHANNEL_COUNT, BLINK_FILTER_ORDER);
    for (unsigned ch = 0; ch < BLINK_CHANNEL_COUNT; ++ch) {
        const double first = epoch(ch, 0);
        for (unsigned k = 0; k < BLINK_FILTER_ORDER; ++k)
            history(ch, k) = c.flag != 0 ? first : c.workC[ch * BLINK_FILTER_ORDER + k];
        if (c.flag != 0) {
            m_baseline[ch] = m_previousMean[ch] = m_rawBeforeLast[ch] = m_rawLast[ch] = m_slow[ch] = first;
            m_power[ch] = m_rest[ch] = m_lasting[ch] = 0.0;
        } else {
            m_baseline[ch] = c.workB(0, ch);
            m_previousMean[ch] = c.workB(1, ch);
            m_power[ch] = c.workB(2, ch);
            m_rawBeforeLast[ch] = c.workB(3, ch);
            m_rawLast[ch] = c.workB(4, ch);
            m_rest[ch] = m_lasting[ch] = m_power[ch];
            m_slow[ch] = m_baseline[ch];
        }
        m_epochPower[ch][0] = m_epochPower[ch][1] = m_power[ch];
    }
    // At rest on the first level, the filter's inputs and outputs agree.
    m_parameters.filter->setInitialHistory(history, history);
    m_excursion = QUIET_EXCURSION;
    m_started = true;
}

bool BlinkFeatures::compute(const Matrix<double>& epoch, const BlinkFeatureSettings& s,
                            Matrix<double>& features) {
    if (epoch.rows() != BLINK_CHANNEL_COUNT || !allFinite(epoch))
        return false;
    if (!m_started)
        start(epoch);
    double deviation[BLINK_CHANNEL_COUNT], change[BLINK_CHANNEL_COUNT];
    track(epoch, s, deviation, change);
    ++m_epochs;
    if (m_epochs <= s.settleEpochs)
        return false;
    derive(deviation, change, s);
    const Matrix<double>& scale = m_parameters.coefficients.featureScale;
    if (features.rows() != 1 || features.cols() != BLINK_FEATURE_COUNT)
        features = Matrix<double>(1, BLINK_FEATURE_COUNT);
    for (unsigned j = 0; j < BLINK_FEATURE_COUNT; ++j)
        features[j] = m_raw[j] / scale[j];
    return true;
}

void BlinkFeatures::track(const Matrix<double>& epoch, const BlinkFeatureSettings& s, double* deviation,
                          double* change) {
    const unsigned n = epoch.cols();
    const Matrix<double> low = m_parameters.filter->apply(epoch);
    const int rate =
        m_parameters.coefficients.samplingRate > 0 ? m_parameters.coefficients.samplingRate : 128;
    const double powerWeight = s.powerTimeConstant > 0.0
                                   ? 1.0 - std::exp(-static_cast<double>(n) / (rate * s.powerTimeConstant))
                                   : 1.0;
    // Until the resting level has seen REST_RISE_SECONDS it is the mean of
    // the powers so far (their least when falling), so it starts at once.
    const double restSpan = REST_RISE_SECONDS * rate / n;
    const double restRise = 1.0 / std::min(static_cast<double>(m_epochs) + 1.0, restSpan);
    const double slowWeight = std::min(1.0, n / (rate * SLOW_LEVEL_SECONDS));
    for (unsigned ch = 0; ch < BLINK_CHANNEL_COUNT; ++ch) {
        double mean = 0.0, power = 0.0;
        for (unsigned i = 0; i < n; ++i) {
            mean += low(ch, i);
            const double x = epoch(ch, i);
            const double second = x - 2.0 * m_rawLast[ch] + m_rawBeforeLast[ch];
            power += second * second;
            m_rawBeforeLast[ch] = m_rawLast[ch];
            m_rawLast[ch] = x;
        }
        mean /= n;
        deviation[ch] = clamp(std::min(mean - m_baseline[ch], mean - m_slow[ch]), s.deviationLimit);
        m_slow[ch] += slowWeight * (mean - m_slow[ch]);
        change[ch] = clamp(mean - m_previousMean[ch], s.changeLimit);
        const double keep = mean < m_baseline[ch] ? s.fallingKeep : s.risingKeep;
        m_baseline[ch] += (1.0 - keep) * (mean - m_baseline[ch]);
        m_previousMean[ch] = mean;
        const double now = power / n;
        m_power[ch] += powerWeight * (now - m_power[ch]);
        // The lasting power follows the median of the last three epochs'
        // powers: a transient within one epoch is no muscle activity.
        const double last = m_epochPower[ch][0], beforeLast = m_epochPower[ch][1];
        const double median = std::max(std::min(now, last), std::min(std::max(now, last), beforeLast));
        m_lasting[ch] += powerWeight * (median - m_lasting[ch]);
        m_epochPower[ch][1] = last;
        m_epochPower[ch][0] = now;
        const double restKeep = m_power[ch] < m_rest[ch] ? s.fallingKeep : 1.0 - restRise;
        m_rest[ch] += (1.0 - restKeep) * (m_power[ch] - m_rest[ch]);
    }
    double above = 0.0;
    for (unsigned ch = 0; ch < BLINK_CHANNEL_COUNT; ++ch)
        above += std::fabs(deviation[ch]) > m_excursion ? 1.0 : 0.0;
    m_excursion *= std::exp(EXCURSION_STEP * (above / BLINK_CHANNEL_COUNT - (1.0 - EXCURSION_QUANTILE)));
    const double gain = std::min(1.0, QUIET_EXCURSION / m_excursion);
    for (unsigned ch = 0; ch < BLINK_CHANNEL_COUNT; ++ch) {
        deviation[ch] *= gain;
        change[ch] *= gain;
    }
}

void BlinkFeatures::derive(const double* d, const double* change, const BlinkFeatureSettings& s) {
    // Per channel the muscle power and the power relative to its resting level.
    double h[BLINK_CHANNEL_COUNT], q[BLINK_CHANNEL_COUNT];
    for (unsigned ch = 0; ch < BLINK_CHANNEL_COUNT; ++ch) {
        h[ch] = std::max(0.0, m_lasting[ch] - MUSCLE_OVER_REST * m_rest[ch]);
        q[ch] = m_rest[ch] > 0.0 ? m_power[ch] / m_rest[ch] : 0.0;
    }
    double movement = 0.0;
    for (unsigned ch = 0; ch < BLINK_CHANNEL_COUNT; ++ch)
        movement += change[ch] * change[ch];
    // Muscle activity near an electrode weakens what its swing says of the
    // eyelid: an eyebrow raise lifts AF3 and AF4 like a blink, under a burst.
    // The frontal swings are divided by 1 + (muscle power / scale^2)^2.
    const double muscle = m_parameters.coefficients.scaleValue * m_parameters.coefficients.scaleValue;
    const auto unmuscled = [muscle](double deviation, double power) {
        const double share = muscle > 0.0 ? power / muscle : 0.0;
        return deviation / (1.0 + share * share);
    };
    const double left = unmuscled(d[AF3_ROW], h[AF3_ROW]), right = unmuscled(d[AF4_ROW], h[AF4_ROW]);
    const double width = 0.5 * (s.leftGateWidth + s.rightGateWidth);
    double* f = m_raw;
    f[0] = std::min(left, right);
    f[1] = left * right;
    f[2] = openness(0.5 * (d[F7_ROW] + d[F8_ROW]), s.commonGateWidth);
    f[3] = openness(0.5 * (left + right), s.commonGateWidth);
    f[4] = openness(left, s.leftGateWidth);
    f[5] = openness(right, s.rightGateWidth);
    f[6] = left;
    f[7] = right;
    f[8] = std::log1p(movement);
    f[9] = d[F7_ROW];
    f[10] = d[F8_ROW];
    f[11] = (d[F7_ROW] - d[F8_ROW]) / (width + std::fabs(d[F7_ROW]) + std::fabs(d[F8_ROW]));
    f[12] = std::sqrt(std::max(left, 0.0) * std::max(d[F7_ROW], 0.0));
    f[13] = std::sqrt(std::max(right, 0.0) * std::max(d[F8_ROW], 0.0));
    f[14] = std::log1p(0.25 * (q[0] + q[1] + q[2] + q[3]));
    f[15] = std::log1p(q[AF3_ROW]);
    f[16] = std::log1p(q[AF4_ROW]);
    f[17] = std::log1p(q[F7_ROW]);
    f[18] = std::log1p(q[F8_ROW]);
}

// ---------------------------------------------------------------- classification

BlinkFeatureSettings readBlinkFeatureSettings(ZuvProfile* profile, ParameterReader& reader) {
    const DetectionParameter* m = blinkWinkParameters().modelParam;
    BlinkFeatureSettings s;
    s.leftGateWidth = reader.read(profile, m[0], OWNER);
    s.rightGateWidth = reader.read(profile, m[1], OWNER);
    s.commonGateWidth = reader.read(profile, m[2], OWNER);
    s.powerTimeConstant = reader.read(profile, m[3], OWNER);
    s.deviationLimit = reader.read(profile, m[4], OWNER);
    s.changeLimit = reader.read(profile, m[5], OWNER);
    s.fallingKeep = reader.read(profile, m[6], OWNER);
    s.risingKeep = reader.read(profile, m[7], OWNER);
    s.settleEpochs = reader.read(profile, m[9], OWNER);
    return s;
}

BlinkClassSet blinkClassSet(const BlinkModelCoefficients& c) {
    BlinkClassSet set;
    for (unsigned m = 0; m < BLINK_MIXTURE_COUNT; ++m) {
        set.weights.push_back(c.mixtureWeights[m]);
        set.means.push_back(transpose(c.mixtureMeans[m]));
        set.covariances.push_back(
            {subMatrix(c.mixtureCovariances[m], 0, 2, 0, 2), subMatrix(c.mixtureCovariances[m], 3, 5, 0, 2)});
    }
    set.weights.push_back(Matrix<double>(1, 1, &c.singleWeight, 1));
    set.means.push_back(transpose(c.singleMean));
    set.covariances.push_back({c.singleCovariance});
    return set;
}

namespace {
ClassMixtures classesOf(const BlinkModelCoefficients& c) {
    const BlinkClassSet set = blinkClassSet(c);
    return ClassMixtures(set.weights, set.means, set.covariances);
}
} // namespace

MixtureBlinkClassifier::MixtureBlinkClassifier(const BlinkModelCoefficients& c)
    : m_projection(c.projection), m_featureScale(c.featureScale), m_classes(classesOf(c)), m_y(1, 3) {}

void MixtureBlinkClassifier::project(const Matrix<double>& features, Matrix<double>& y) const {
    if (y.rows() != 1 || y.cols() != m_projection.rows())
        y = Matrix<double>(1, m_projection.rows());
    for (unsigned k = 0; k < m_projection.rows(); ++k) {
        double v = 0.0;
        for (unsigned j = 0; j < m_projection.cols(); ++j)
            v += m_projection(k, j) * features[j];
        y[k] = v;
    }
}

EyelidWidths readEyelidWidths(ZuvProfile* profile, ParameterReader& reader) {
    const DetectionParameter* m = blinkWinkParameters().modelParam;
    return {reader.read(profile, m[0], OWNER), reader.read(profile, m[1], OWNER),
            reader.read(profile, m[2], OWNER)};
}

EyelidGates eyelidGates(const Matrix<double>& features, const Matrix<double>& featureScale,
                        const EyelidWidths& w) {
    const auto raw = [&](unsigned j) { return features[j] * featureScale[j]; };
    const double left = raw(LEFT_LID), right = raw(RIGHT_LID);
    // Power over its resting level, from log(1 + that ratio).
    const double leftMuscle = std::expm1(raw(15)), rightMuscle = std::expm1(raw(16));
    EyelidGates g;
    g.blink = closure(raw(0), w.common);
    // A look turns the side looked at positive and the other negative, most
    // at the eyes' outer corners (F7, F8), while a lid swings most above the
    // eye: a one-sided swing whose F7 - F8 contrast reaches its AF3 - AF4
    // contrast is the eyes turning, not a wink.
    const double lateral = raw(9) - raw(10), frontal = left - right;
    const double notLookLeft = frontal > 0.0 ? 1.0 - closure(lateral, frontal) : 0.0;
    const double notLookRight = frontal < 0.0 ? 1.0 - closure(-lateral, -frontal) : 0.0;
    g.leftWink = closure(left, w.common) * (1.0 - closure(right, w.right)) *
                 closure(leftMuscle - 1.0, WINK_MUSCLE_RATIO - 1.0) * notLookLeft;
    g.rightWink = closure(right, w.common) * (1.0 - closure(left, w.left)) *
                  closure(rightMuscle - 1.0, WINK_MUSCLE_RATIO - 1.0) * notLookRight;
    return g;
}

void MixtureBlinkClassifier::classify(const Matrix<double>& features, ZuvProfile* profile,
                                      Matrix<double>& p) {
    project(features, m_y);
    m_classes.score(m_y, p, m_reader.read(profile, blinkWinkParameters().rejectScale, OWNER));
    const EyelidGates g = eyelidGates(features, m_featureScale, readEyelidWidths(profile, m_reader));
    // A wink's gate is the least of its last WINK_EPOCHS values.
    m_winkGates[m_nextWinkGate] = {g.leftWink, g.rightWink};
    m_nextWinkGate = (m_nextWinkGate + 1) % WINK_EPOCHS;
    double left = 1.0, right = 1.0;
    for (const auto& held : m_winkGates) {
        left = std::min(left, held[0]);
        right = std::min(right, held[1]);
    }
    p(0, 0) *= g.blink;
    p(0, 1) *= left;
    p(0, 2) *= right;
}

OneReportPerClosure::OneReportPerClosure(std::unique_ptr<BlinkClassifier> classifier,
                                         const Matrix<double>& featureScale)
    : m_classifier(std::move(classifier)), m_featureScale(featureScale) {}

bool OneReportPerClosure::lidsBack(ZuvProfile* profile) {
    const EyelidWidths widths = readEyelidWidths(profile, m_reader);
    return (m_reported == EYE_RIGHT_WINK || m_left < widths.left) &&
           (m_reported == EYE_LEFT_WINK || m_right < widths.right);
}

void OneReportPerClosure::classify(const Matrix<double>& features, ZuvProfile* profile, Matrix<double>& p) {
    m_classifier->classify(features, profile, p);
    m_left = features[LEFT_LID] * m_featureScale[LEFT_LID];
    m_right = features[RIGHT_LID] * m_featureScale[RIGHT_LID];
    if (m_shown != EYES_OPEN) {
        m_reported = m_shown; // the decision and the hold go on with it (see decided)
        return;
    }
    if (m_reported == EYES_OPEN)
        return;
    if (lidsBack(profile) && decideEye(p, readEyeDecisionWeights(profile, m_reader)) == EYES_OPEN) {
        m_reported = EYES_OPEN;
        return;
    }
    for (unsigned c = 0; c < std::min(EYELID_CLASSES, p.cols()); ++c)
        p(0, c) = 0.0;
}

void OneReportPerClosure::decided(int code, ZuvProfile* profile) {
    // While the record shows the closure the scores are the classification's own.
    if (m_shown != EYES_OPEN && code == EYES_OPEN && lidsBack(profile))
        m_reported = EYES_OPEN;
}

// ---------------------------------------------------------------- decision

EyeDecisionWeights readEyeDecisionWeights(ZuvProfile* profile, ParameterReader& reader) {
    const BlinkWinkParameters& t = blinkWinkParameters();
    EyeDecisionWeights w;
    w.blink = reader.read(profile, t.blinkSensitivity, OWNER) / 1000.0;
    w.leftWink = reader.read(profile, t.leftWinkSensitivity, OWNER) / 1000.0;
    w.rightWink = reader.read(profile, t.rightWinkSensitivity, OWNER) / 1000.0;
    w.open = reader.read(profile, t.openWeight, OWNER);
    w.reject = reader.read(profile, t.rejectScale, OWNER);
    return w;
}

int decideEye(const Matrix<double>& p, const EyeDecisionWeights& weights) {
    if (p.rows() < 2 || p.cols() < 4)
        return EYES_OPEN;
    const double w0 = weights.blink, w1 = weights.leftWink, w2 = weights.rightWink, q = weights.open;
    const double mW = std::min({q, w0, w1, w2});
    const double mP = std::min({p(1, 0), p(1, 1), p(1, 2), p(1, 3)});
    const double D = w0 * p(0, 0) + w1 * p(0, 1) + w2 * p(0, 2) + q * p(0, 3) + weights.reject * mP * mW;
    if (!(D > 0.0) || !std::isfinite(D))
        return EYES_OPEN;
    double P[5] = {w0 * p(0, 0) / D, w1 * p(0, 1) / D, w2 * p(0, 2) / D, q * p(0, 3) / D, 0.0};
    P[4] = 1.0 - (P[0] + P[1] + P[2] + P[3]);

    // A sensitivity below the open weight takes from its class; a lowered
    // blink sensitivity also leaves only the stronger wink standing.
    if (q > w1)
        P[1] -= q - w1;
    if (q > w2)
        P[2] -= q - w2;
    if (q > w0) {
        P[0] -= q - w0;
        if (P[2] < P[1]) {
            P[1] -= P[2];
            P[2] = 0.0;
        } else if (P[1] < P[2]) {
            P[2] -= P[1];
            P[1] = 0.0;
        }
    }

    const int i = static_cast<int>(std::max_element(P, P + 5) - P);
    if (P[i] > 0.55) {
        static const int CODES[5] = {EYE_BLINK, EYE_LEFT_WINK, EYE_RIGHT_WINK, EYES_OPEN, EYES_OPEN};
        return CODES[i];
    }
    if (P[0] + P[1] + P[2] > 0.6)
        return EYE_BLINK;
    return EYES_OPEN;
}

int decideEye(const Matrix<double>& p, ZuvProfile* profile) {
    ParameterReader reader;
    return decideEye(p, readEyeDecisionWeights(profile, reader));
}

// ---------------------------------------------------------------- model

BlinkModel::BlinkModel() : BlinkModel(nullptr) {}

BlinkModel::BlinkModel(std::unique_ptr<BlinkClassifier> classifier) {
    auto parameters = std::make_unique<BlinkModelParameters>();
    m_features = std::make_unique<BlinkFeatures>(*parameters);
    m_classifier = classifier ? std::move(classifier)
                              : std::make_unique<OneReportPerClosure>(
                                    std::make_unique<MixtureBlinkClassifier>(parameters->coefficients),
                                    parameters->coefficients.featureScale);
    m_parameters = std::move(parameters);
}

BlinkModel::~BlinkModel() = default;

int BlinkModel::step(const Matrix<double>& epoch, ZuvState* state, ZuvProfile* profile) {
    if (!m_features->compute(epoch, readBlinkFeatureSettings(profile, m_reader), m_row))
        return NO_CODE;
    m_classifier->recordShows(state ? shownEyeCode(*state) : EYES_OPEN);
    m_classifier->classify(m_row, profile, m_scores);
    const int code = decideEye(m_scores, readEyeDecisionWeights(profile, m_reader));
    m_classifier->decided(code, profile);
    if (state) {
        if (code == EYE_LEFT_WINK)
            ZS_FaciorSetLeftWink(state);
        else if (code == EYE_RIGHT_WINK)
            ZS_FaciorSetRightWink(state);
        else
            ZS_FaciorSetBothEyelids(state, code == EYE_BLINK ? 1.0f : 0.0f);
    }
    return code;
}

} // namespace Zuvion
