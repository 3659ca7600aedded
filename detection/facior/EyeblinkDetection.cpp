#include "detection/facior/EyeblinkDetection.h"

#include "detection/facior/EyeblinkCore.h"
#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorDetectorUtilities.h"
#include "engine/state/ZuvState.h"
#include "foundation/Log.h"
#include "input/ChannelTypes.h"

namespace Zuvion {

namespace {

constexpr float EPOCH_SECONDS = 0.03125f;
// Thresholds and ranges may be anything finite; the reader refuses the rest.
constexpr double WIDE = 1e9;

// The column of the defaults table in which the two classes differ.
struct ClassDefaults {
    double gradient, height, correlation, noise;
    double gradientFull, gradientZero, heightFull, heightZero, correlationFull, correlationZero;
};

constexpr ClassDefaults FRONTAL_DEFAULTS{5.0, 50.0, 0.02, 30.0, 3.0, 20.0, 30.0, 200.0, 0.12, 0.8};
constexpr ClassDefaults CONSUMER_DEFAULTS{22.0, 80.0, 0.4, 80.0, 6.0, 40.0, 30.0, 140.0, 0.2, 0.7};

DetectionParameter wide(const char* name, double value) {
    return DetectionParameter(name, value, -WIDE, WIDE);
}

} // namespace

struct EyeblinkParameters {
    explicit EyeblinkParameters(const ClassDefaults& d)
        : gradient(wide("blink-grad_th", d.gradient)), height(wide("blink-ht_th", d.height)),
          correlation(wide("blink-corr_th", d.correlation)), noise(wide("blink-noise_th", d.noise)),
          gradientFull(wide("blink-grad_th_full", d.gradientFull)),
          gradientZero(wide("blink-grad_th_zero", d.gradientZero)),
          heightFull(wide("blink-ht_th_full", d.heightFull)),
          heightZero(wide("blink-ht_th_zero", d.heightZero)),
          correlationFull(wide("blink-corr_th_full", d.correlationFull)),
          correlationZero(wide("blink-corr_th_zero", d.correlationZero)) {}

    std::vector<const DetectionParameter*> all() const {
        return {&version,         &epochLength,     &epochStep,   &gradient,
                &height,          &correlation,     &time,        &noise,
                &gradientFull,    &gradientZero,    &heightFull,  &heightZero,
                &correlationFull, &correlationZero, &sensitivity, &sliderFlag};
    }

    DetectionParameter version = wide("blink-version", 1.0);
    DetectionParameter epochLength = wide("blink-epoch_length", EPOCH_SECONDS);
    DetectionParameter epochStep = wide("blink-epoch_step", EPOCH_SECONDS);
    DetectionParameter gradient, height, correlation;
    DetectionParameter time = wide("blink-time_th", 0.1);
    DetectionParameter noise;
    DetectionParameter gradientFull, gradientZero, heightFull, heightZero, correlationFull, correlationZero;
    // Beyond 0..1000 is clamped where it is applied.
    DetectionParameter sensitivity = wide("blink-blink_sensitivity", 880.0);
    DetectionParameter sliderFlag = wide("blink-slider_flag", 0.0);
};

namespace {

const EyeblinkParameters& frontalTable() {
    static const EyeblinkParameters table(FRONTAL_DEFAULTS);
    return table;
}

const EyeblinkParameters& consumerTable() {
    static const EyeblinkParameters table(CONSUMER_DEFAULTS);
    return table;
}

} // namespace

EyeblinkDetection::EyeblinkDetection() : EyeblinkDetection(frontalTable(), FP1, FP2) {}

EyeblinkDetection::EyeblinkDetection(const EyeblinkParameters& table, int first, int second)
    : FixedFaciorDetection(EPOCH_SECONDS, EPOCH_SECONDS), m_table(table) {
    setChannels({first, second});
}

EyeblinkDetection::~EyeblinkDetection() = default;

std::unique_ptr<EyeblinkCore> EyeblinkDetection::newCore() const {
    return std::make_unique<EogBlinkCore>();
}

Detection* EyeblinkDetection::clone() const {
    return new EyeblinkDetection();
}

void EyeblinkDetection::setDefaultParameters(ZuvProfile* profile) {
    writeDefaultParameters(profile, m_table.all());
}

int EyeblinkDetection::init() {
    const int buffered = BufferedDetection::init();
    if (buffered != 0)
        return buffered;
    if (!m_table.version.heldAtDefault(profile()))
        setDefaultParameters(profile());

    m_core = newCore();
    forgetRemembered();
    m_eyesClosed = m_publishedEyesClosed = 0;
    dropInterpolator();

    // Read once, so that a profile lacking them gets them now.
    const EyeblinkParameters& p = m_table;
    for (const DetectionParameter* read :
         {&p.noise, &p.time, &p.gradientFull, &p.gradientZero, &p.correlationFull, &p.correlationZero})
        readParameter(*read);
    const float heightFull = readFloatParameter(p.heightFull), heightZero = readFloatParameter(p.heightZero);
    if (readIntParameter(p.sliderFlag) == 0)
        followThresholds(readFloatParameter(p.height), heightFull, heightZero);
    return 0;
}

int EyeblinkDetection::stop() {
    m_core.reset();
    dropInterpolator();
    return 0;
}

void EyeblinkDetection::applyOptimization(OptimizationParam_s param) {
    followVitalBit(param, FACIOR_BLINK);
}

void EyeblinkDetection::clearOptimization() {
    enable();
}

int EyeblinkDetection::detect(Matrix<double>& epoch, int index) {
    // No epoch in the block, or the disabled flush; and nothing to analyse
    // with between stop and init.
    if (index < 0 || !m_core)
        return 0;
    const Matrix<double>& upsampled = upsample(epoch);

    EyeblinkThresholds t;
    t.noise = readFloatParameter(m_table.noise);
    t.time = readFloatParameter(m_table.time);
    thresholdsForEpoch(t.gradient, t.height, t.correlation);
    m_eyesClosed =
        m_core->step(&upsampled(0, 0), static_cast<int>(upsampled.cols()), t, 2.0 * samplingRate());
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s %d", "nEyeblink", m_eyesClosed);
    publish();
    return 0;
}

void EyeblinkDetection::thresholdsForEpoch(float& gradient, float& height, float& correlation) {
    const EyeblinkParameters& p = m_table;
    const float gradientFull = readFloatParameter(p.gradientFull),
                gradientZero = readFloatParameter(p.gradientZero);
    const float heightFull = readFloatParameter(p.heightFull), heightZero = readFloatParameter(p.heightZero);
    const float correlationFull = readFloatParameter(p.correlationFull);
    const float correlationZero = readFloatParameter(p.correlationZero);

    if (readIntParameter(p.sliderFlag) == 1) {
        // A profile without the sensitivity gets the table's.
        const float sensitivity = readFloatParameter(p.sensitivity);
        sensitivityToThreshold(gradient, sensitivity, gradientFull, gradientZero);
        sensitivityToThreshold(height, sensitivity, heightFull, heightZero);
        sensitivityToThreshold(correlation, sensitivity, correlationFull, correlationZero);
        writeIfChanged(m_lastGradient, gradient, p.gradient);
        writeIfChanged(m_lastHeight, height, p.height);
        writeIfChanged(m_lastCorrelation, correlation, p.correlation);
        // Applied once per setting.
        storeInt(p.sliderFlag, 0);
        return;
    }
    gradient = readFloatParameter(p.gradient);
    height = readFloatParameter(p.height);
    correlation = readFloatParameter(p.correlation);
    followThresholds(height, heightFull, heightZero);
}

void EyeblinkDetection::followThresholds(float height, float heightFull, float heightZero) {
    float derived = 0;
    thresholdToSensitivity(height, derived, heightFull, heightZero);
    writeIfChanged(m_lastDerivedSensitivity, derived, m_table.sensitivity);
}

void EyeblinkDetection::publish() {
    ZuvState* st = state();
    const bool changed = m_eyesClosed != m_publishedEyesClosed;
    // A wink is the blink/wink detection's to show: the eyelids stay as it
    // wrote them, and the answer waits for the wink to end.
    if (st && ZS_FaciorIsLeftWink(st)) {
        if (changed && logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "Left wink overrides blink");
        return;
    }
    if (st && ZS_FaciorIsRightWink(st)) {
        if (changed && logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "Right wink overrides blink");
        return;
    }
    if (!changed)
        return;
    if (m_eyesClosed == EyeblinkCore::CLOSED) {
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s %d", "Algo_Eyeblink Closed", 1);
        if (st) {
            ZS_FaciorSetBothEyelids(st, 1.0f);
            ZS_FaciorSetLookingCenter(st);
        }
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "Algo_HoriEye Center 0");
    } else if (m_eyesClosed == EyeblinkCore::OPEN) {
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s %d", "Algo_Eyeblink Open ", 0);
        if (st)
            ZS_FaciorSetBothEyelids(st, 0.0f);
    }
    m_publishedEyesClosed = m_eyesClosed;
}

void EyeblinkDetection::forgetRemembered() {
    m_lastDerivedSensitivity.reset();
    m_lastGradient.reset();
    m_lastHeight.reset();
    m_lastCorrelation.reset();
}

EyeblinkDetection_Consumer::EyeblinkDetection_Consumer() : EyeblinkDetection(consumerTable(), AF3, AF4) {}

EyeblinkDetection_Consumer::~EyeblinkDetection_Consumer() = default;

Detection* EyeblinkDetection_Consumer::clone() const {
    return new EyeblinkDetection_Consumer();
}

} // namespace Zuvion
