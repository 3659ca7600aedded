#include "detection/facior/EyeblinkDetection.h"

#include "detection/facior/EyeblinkCore.h"
#include "detection/facior/FaciorClasses.h"
#include "model/state/ZuvState.h"
#include "foundation/Log.h"
#include "input/ChannelTypes.h"

namespace Zuvion {

namespace {

constexpr float EPOCH_SECONDS = 0.03125f;

// The column of the defaults table in which the two classes differ.
struct ClassDefaults {
    EyeThresholdDefaults eye;
    double noise;
};

constexpr ClassDefaults FRONTAL_DEFAULTS{{5.0, 50.0, 0.02, 3.0, 20.0, 30.0, 200.0, 0.12, 0.8, 880.0}, 30.0};
constexpr ClassDefaults CONSUMER_DEFAULTS{{22.0, 80.0, 0.4, 6.0, 40.0, 30.0, 140.0, 0.2, 0.7, 880.0}, 80.0};

} // namespace

struct EyeblinkParameters {
    explicit EyeblinkParameters(const ClassDefaults& d)
        : eye("blink", "grad_th", "ht_th", "corr_th", "blink_sensitivity", d.eye),
          noise(wideParameter("blink-noise_th", d.noise)) {}

    std::vector<const DetectionParameter*> all() const {
        return eyeDefaultsInOrder(version, epochLength, epochStep, eye, time, noise);
    }

    DetectionParameter version = wideParameter("blink-version", 1.0);
    DetectionParameter epochLength = wideParameter("blink-epoch_length", EPOCH_SECONDS);
    DetectionParameter epochStep = wideParameter("blink-epoch_step", EPOCH_SECONDS);
    EyeThresholdParameters eye;
    DetectionParameter time = wideParameter("blink-time_th", 0.1);
    DetectionParameter noise;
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
    const int buffered = initTable(m_table.version);
    if (buffered != 0)
        return buffered;

    m_core = newCore();
    m_remembered.forget();
    m_eyesClosed = m_publishedEyesClosed = 0;
    dropInterpolator();

    // Read once, so that a profile lacking them gets them now.
    const EyeblinkParameters& p = m_table;
    for (const DetectionParameter* read : {&p.noise, &p.time, &p.eye.gradientFull, &p.eye.gradientZero,
                                           &p.eye.correlationFull, &p.eye.correlationZero})
        readParameter(*read);
    if (readIntParameter(p.eye.sliderFlag) == 0)
        followHeight(p.eye, readFloatParameter(p.eye.height), m_remembered);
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

int EyeblinkDetection::detect(Matrix<double>& epoch, int index) {
    // No epoch in the block, or the disabled flush; and nothing to analyse
    // with between stop and init.
    if (index < 0 || !m_core)
        return 0;
    const Matrix<double>& upsampled = upsample(epoch);

    const EyeThresholds eye =
        eyeThresholdsForEpoch(m_table.eye, readIntParameter(m_table.eye.sliderFlag) == 1, m_remembered);
    EyeblinkThresholds t;
    t.gradient = eye.gradient;
    t.height = eye.height;
    t.correlation = eye.correlation;
    t.time = readFloatParameter(m_table.time);
    t.noise = readFloatParameter(m_table.noise);
    m_eyesClosed =
        m_core->step(&upsampled(0, 0), static_cast<int>(upsampled.cols()), t, 2.0 * samplingRate());
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s %d", "nEyeblink", m_eyesClosed);
    publish();
    return 0;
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

EyeblinkDetection_Consumer::EyeblinkDetection_Consumer() : EyeblinkDetection(consumerTable(), AF3, AF4) {}

EyeblinkDetection_Consumer::~EyeblinkDetection_Consumer() = default;

Detection* EyeblinkDetection_Consumer::clone() const {
    return new EyeblinkDetection_Consumer();
}

} // namespace Zuvion
