#include "detection/facior/HorizontalEyeDetection.h"

#include "detection/facior/EyeMovementCore.h"
#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorDetectorUtilities.h"
#include "model/ZuvProfile.h"
#include "model/state/ZuvState.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"
#include "foundation/SaturatingCast.h"
#include "input/ChannelTypes.h"

#include <climits>

namespace Zuvion {

namespace {

constexpr float EPOCH_SECONDS = 0.0625f;
// Seconds; the span in upsampled samples must stay an int.
constexpr double LONGEST_SPAN = 1e6;

// The thresholds, in which the two classes differ.
constexpr EyeThresholdDefaults BOARD_ZERO_DEFAULTS{4.0,  100.0, -0.3, 2.0,  6.0,
                                                   60.0, 140.0, -0.2, -0.3, 500.0};
constexpr EyeThresholdDefaults CONSUMER_DEFAULTS{8.5, 115.0, -0.2, 1.5, 16.0, 30.0, 200.0, -0.1, -0.3, 500.0};

const std::string& resetDetectionKey() {
    static const std::string key = parameterKey("he-resetDetection");
    return key;
}

} // namespace

struct HorizontalEyeParameters {
    explicit HorizontalEyeParameters(const EyeThresholdDefaults& d)
        : eye("he", "gradient_th", "height_th", "corr_th", "horieye_sensitivity", d) {}

    std::vector<const DetectionParameter*> all() const {
        std::vector<const DetectionParameter*> parameters =
            eyeDefaultsInOrder(version, epochLength, epochStep, eye, timeSpan, noise);
        parameters.push_back(&resetFromBlink);
        return parameters;
    }

    DetectionParameter version = wideParameter("he-version", 1.2);
    DetectionParameter epochLength = wideParameter("he-epoch_length", EPOCH_SECONDS);
    DetectionParameter epochStep = wideParameter("he-epoch_step", EPOCH_SECONDS);
    EyeThresholdParameters eye;
    DetectionParameter timeSpan{"he-time_th", 4.0, 0.0, LONGEST_SPAN};
    DetectionParameter noise = wideParameter("he-noise_th", 20.0);
    DetectionParameter resetFromBlink{"he-resetFromBlink", 0, INT_MIN, INT_MAX, ZuvVariant::Type::Int};
};

namespace {

const HorizontalEyeParameters& boardZeroTable() {
    static const HorizontalEyeParameters table(BOARD_ZERO_DEFAULTS);
    return table;
}

const HorizontalEyeParameters& consumerTable() {
    static const HorizontalEyeParameters table(CONSUMER_DEFAULTS);
    return table;
}

} // namespace

HorizontalEyeDetection::HorizontalEyeDetection() : HorizontalEyeDetection(boardZeroTable()) {}

HorizontalEyeDetection::HorizontalEyeDetection(const HorizontalEyeParameters& table)
    : FixedFaciorDetection(EPOCH_SECONDS, EPOCH_SECONDS), m_table(table) {
    setChannels({F7, F8});
}

HorizontalEyeDetection::~HorizontalEyeDetection() = default;

std::unique_ptr<EyeMovementCore> HorizontalEyeDetection::newCore() const {
    return std::make_unique<EogStepCore>();
}

Detection* HorizontalEyeDetection::clone() const {
    return new HorizontalEyeDetection();
}

void HorizontalEyeDetection::setDefaultParameters(ZuvProfile* profile) {
    writeDefaultParameters(profile, m_table.all());
}

int HorizontalEyeDetection::init() {
    const int buffered = initTable(m_table.version);
    if (buffered != 0)
        return buffered;

    m_core.reset();
    std::unique_ptr<EyeMovementCore> core = newCore();
    const double upsampledRate = 2.0 * samplingRate();
    core->setUp(upsampledRate, static_cast<int>(requestedChannels().size()),
                static_cast<int>(upsampledRate * segmentLength()));
    m_core = std::move(core);
    m_currentPosition = 0;
    m_publishedPosition = 0;
    m_remembered.forget();
    dropInterpolator();

    // Read once, so that a profile lacking them gets them now.
    const HorizontalEyeParameters& p = m_table;
    for (const DetectionParameter* read : {&p.eye.gradientFull, &p.eye.gradientZero, &p.eye.correlationFull,
                                           &p.eye.correlationZero, &p.noise, &p.timeSpan})
        readParameter(*read);
    if (readParameter(p.eye.sliderFlag) == 0.0)
        followHeight(p.eye, readFloatParameter(p.eye.height), m_remembered);
    return 0;
}

int HorizontalEyeDetection::stop() {
    m_core.reset();
    dropInterpolator();
    return 0;
}

void HorizontalEyeDetection::applyOptimization(OptimizationParam_s param) {
    followVitalBit(param, FACIOR_HORIZONTAL_EYE);
}

int HorizontalEyeDetection::parameterSanityCheck(const std::string& key, const ZuvVariant&) {
    const bool resetKey = key == resetDetectionKey();
    if (!isEnabled() && (resetKey || key == m_table.eye.sensitivity.key())) {
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR, "HorizontalEyeDetection:  parameterSanityCheck failed. Detection has been "
                                  "disabled due to optimization settings.");
        return CHECK_DISABLED_BY_OPTIMIZATION;
    }
    if (resetKey)
        return reset() != 0 ? CHECK_RESET_FAILED : CHECK_HANDLED;
    return CHECK_ACCEPTED;
}

int HorizontalEyeDetection::detect(Matrix<double>& epoch, int index) {
    // No epoch in the block, or the disabled flush; and nothing to analyse
    // with between stop and init.
    if (index < 0 || !m_core)
        return 0;
    if (readIntParameter(m_table.resetFromBlink) > 0) {
        recentreFromBlink();
        return 0;
    }

    const Matrix<double>& upsampled = upsample(epoch);

    const EyeThresholds t =
        eyeThresholdsForEpoch(m_table.eye, readParameter(m_table.eye.sliderFlag) == 1.0, m_remembered);
    const float noise = readFloatParameter(m_table.noise);
    const float span = readFloatParameter(m_table.timeSpan);
    const int spanSamples = saturatingCast<int>(static_cast<double>(span) * 2.0 * samplingRate());
    m_currentPosition = m_core->step(&upsampled(0, 0), static_cast<int>(upsampled.cols()), t.gradient,
                                     t.height, t.correlation, spanSamples, noise);
    publish();
    return 0;
}

void HorizontalEyeDetection::recentreFromBlink() {
    m_currentPosition = 0;
    m_publishedPosition = 0;
    m_remembered.forget();
    m_core->reset();
    storeInt(m_table.resetFromBlink, 0);
    if (ZuvState* st = state())
        ZS_FaciorSetLookingCenter(st);
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s %d", "Algo_HoriEye Center: Reset from Blink", 0);
}

void HorizontalEyeDetection::publish() {
    if (m_currentPosition == m_publishedPosition)
        return;
    ZuvState* st = state();
    const char* text = nullptr;
    switch (m_currentPosition) {
    case EyeMovementCore::LOOK_RIGHT:
        text = "Algo_HoriEye Right";
        if (st)
            ZS_FaciorSetLookingRight(st);
        break;
    case EyeMovementCore::LOOK_LEFT:
        text = "Algo_HoriEye Left";
        if (st)
            ZS_FaciorSetLookingLeft(st);
        break;
    case EyeMovementCore::CENTRE:
        text = "Algo_HoriEye Center";
        if (st)
            ZS_FaciorSetLookingCenter(st);
        break;
    default:
        // Not a position: nothing to show.
        return;
    }
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s %d", text, m_currentPosition);
    m_publishedPosition = m_currentPosition;
}

HorizontalEyeDetection_Consumer::HorizontalEyeDetection_Consumer()
    : HorizontalEyeDetection(consumerTable()) {}

HorizontalEyeDetection_Consumer::~HorizontalEyeDetection_Consumer() = default;

Detection* HorizontalEyeDetection_Consumer::clone() const {
    return new HorizontalEyeDetection_Consumer();
}

} // namespace Zuvion
