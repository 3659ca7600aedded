#include "detection/facior/SmileClenchDetection.h"

#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorDetectorUtilities.h"
#include "detection/facior/SmileClenchCore.h"
#include "model/state/ZuvState.h"
#include "foundation/numeric/FrequencyTransforms.h"
#include "input/ChannelTypes.h"

#include <algorithm>

namespace Zuvion {

namespace {

constexpr float EPOCH_SECONDS = 0.125f;
// The calibration time at which the core's thresholds are adopted.
constexpr float CALIBRATION_SECONDS = 30.0f;
// Rows of FC5 and FC6 in an epoch, and the spectrum bin of the FFT value.
constexpr unsigned ROW_FC5 = 1, ROW_FC6 = 6;
constexpr unsigned FFT_BIN = 7;

} // namespace

struct SmileClenchParameters {
    std::vector<const DetectionParameter*> all() const {
        return {&version,         &epochLength,       &epochStep,   &smile,           &smileMax,
                &clench,          &clenchMax,         &fft,         &smileFull,       &smileZero,
                &smileFactor0,    &smileFactor100,    &clenchFull,  &clenchZero,      &clenchFactor0,
                &clenchFactor100, &fftFull,           &fftZero,     &calibrationFlag, &smileSensitivity,
                &smileRatio,      &clenchSensitivity, &clenchRatio, &fftSensitivity,  &sliderFlag};
    }

    DetectionParameter version = wideParameter("smile-version", 1.1);
    // Stored only: the detection cuts 0.125-s epochs.
    DetectionParameter epochLength = wideParameter("smile-epoch_length", 0.25);
    DetectionParameter epochStep = wideParameter("smile-epoch_step", 0.25);
    DetectionParameter smile = wideParameter("smile-smile_th", 0.0);
    DetectionParameter smileMax = wideParameter("smile-max_smile", 0.0);
    DetectionParameter clench = wideParameter("smile-clench_th", 0.0);
    DetectionParameter clenchMax = wideParameter("smile-max_clench", 0.0);
    DetectionParameter fft = wideParameter("smile-clench_fft_th", 0.0);
    DetectionParameter smileFull = wideParameter("smile-smile_th_full", 0.5);
    DetectionParameter smileZero = wideParameter("smile-smile_th_zero", 3.0);
    DetectionParameter smileFactor0 = wideParameter("smile-smile_factor_0", 1.1);
    DetectionParameter smileFactor100 = wideParameter("smile-smile_factor_100", 2.9);
    DetectionParameter clenchFull = wideParameter("smile-clench_th_full", 5.0);
    DetectionParameter clenchZero = wideParameter("smile-clench_th_zero", 100.0);
    DetectionParameter clenchFactor0 = wideParameter("smile-clench_factor_0", 1.0);
    DetectionParameter clenchFactor100 = wideParameter("smile-clench_factor_100", 3.0);
    DetectionParameter fftFull = wideParameter("smile-fft_th_full", 0.0);
    DetectionParameter fftZero = wideParameter("smile-fft_th_zero", 0.0);
    DetectionParameter calibrationFlag = wideParameter("smile-calibration_flag", 0.0);
    // Beyond 0..1000 and 0..100 is clamped where they are applied.
    DetectionParameter smileSensitivity = wideParameter("smile-smile_sensitivity", 500.0);
    DetectionParameter smileRatio = wideParameter("smile-smile_range", 50.0);
    DetectionParameter clenchSensitivity = wideParameter("smile-clench_sensitivity", 500.0);
    DetectionParameter clenchRatio = wideParameter("smile-clench_range", 50.0);
    DetectionParameter fftSensitivity = wideParameter("smile-fft_sensitivity", 500.0);
    DetectionParameter sliderFlag = wideParameter("smile-slider_flag", 1.0);
};

namespace {

const SmileClenchParameters& table() {
    static const SmileClenchParameters parameters;
    return parameters;
}

} // namespace

struct SmileClenchDetection::Ranges {
    float smileFull, smileZero, smileFactor0, smileFactor100;
    float clenchFull, clenchZero, clenchFactor0, clenchFactor100;
    float fftFull, fftZero;
};

SmileClenchDetection::SmileClenchDetection() : FixedFaciorDetection(EPOCH_SECONDS, EPOCH_SECONDS) {
    setChannels({F3, FC5, T7, O1, O2, T8, FC6, F4});
}

SmileClenchDetection::~SmileClenchDetection() {
    SmileClenchDetection::stop();
}

std::unique_ptr<SmileClenchCore> SmileClenchDetection::newCore() const {
    return std::make_unique<EmgPatternCore>();
}

Detection* SmileClenchDetection::clone() const {
    return new SmileClenchDetection();
}

void SmileClenchDetection::setDefaultParameters(ZuvProfile* profile) {
    writeDefaultParameters(profile, table().all());
}

int SmileClenchDetection::init() {
    const SmileClenchParameters& p = table();
    const int buffered = initTable(p.version);
    if (buffered != 0)
        return buffered;

    // The previous core finishes before the new one is made.
    SmileClenchDetection::stop();
    std::unique_ptr<SmileClenchCore> core = newCore();
    // At least one sample, whatever rate the device reports.
    core->setUp(static_cast<int>(requestedChannels().size()),
                std::max(1, static_cast<int>(2.0 * samplingRate() * static_cast<double>(segmentLength()))));
    m_core = std::move(core);
    forgetRemembered();
    m_level = m_publishedLevel = -1;
    m_calibrationTime = -1.0f;

    const Ranges r = readRanges();
    if (readIntParameter(p.sliderFlag) == 0)
        followThresholds(storedThresholds(), r);
    return 0;
}

int SmileClenchDetection::stop() {
    if (m_core)
        m_core->finish();
    m_core.reset();
    dropInterpolator();
    return 0;
}

void SmileClenchDetection::applyOptimization(OptimizationParam_s param) {
    // The clench bit is not consulted: the detection stands or falls with smiles.
    followVitalBit(param, FACIOR_SMILE);
}

int SmileClenchDetection::detect(Matrix<double>& epoch, int index) {
    // No epoch in the block, or the disabled flush; and nothing to analyse
    // with between stop and init.
    if (index < 0 || !m_core)
        return 0;
    const Matrix<double>& upsampled = upsample(epoch);

    const SmileClenchParameters& p = table();
    const Ranges r = readRanges();
    const int calibrating = readIntParameter(p.calibrationFlag);
    const Thresholds t = thresholdsForEpoch(r);
    float record[SmileClenchCore::RECORD_LENGTH] = {t.smile,     t.smileMax, t.clench,
                                                    t.clenchMax, t.fft,      static_cast<float>(calibrating)};

    // The mean amplitude of FC5 and FC6 in the highest bin of the epoch as
    // received (the last bin there is when the rate gives fewer).
    double fftValue = 0;
    const Matrix<double> spectrum = FFT_Txf<double>(0).apply(epoch);
    if (!spectrum.isEmpty() && spectrum.rows() > ROW_FC6) {
        const unsigned bin = std::min(FFT_BIN, spectrum.cols() - 1);
        fftValue = (spectrum(ROW_FC5, bin) + spectrum(ROW_FC6, bin)) / 2;
    }

    m_level = m_core->step(&upsampled(0, 0), fftValue, record, SmileClenchCore::RECORD_LENGTH,
                           static_cast<int>(upsampled.rows()), static_cast<int>(upsampled.cols()));
    if (calibrating > 0 && samplingRate() > 0)
        m_calibrationTime += static_cast<float>(upsampled.cols()) / static_cast<float>(samplingRate());
    if (m_calibrationTime >= CALIBRATION_SECONDS)
        recalibrate(record, r);
    publish();
    return 0;
}

SmileClenchDetection::Ranges SmileClenchDetection::readRanges() {
    const SmileClenchParameters& p = table();
    return {readFloatParameter(p.smileFull),     readFloatParameter(p.smileZero),
            readFloatParameter(p.smileFactor0),  readFloatParameter(p.smileFactor100),
            readFloatParameter(p.clenchFull),    readFloatParameter(p.clenchZero),
            readFloatParameter(p.clenchFactor0), readFloatParameter(p.clenchFactor100),
            readFloatParameter(p.fftFull),       readFloatParameter(p.fftZero)};
}

SmileClenchDetection::Thresholds SmileClenchDetection::storedThresholds() {
    const SmileClenchParameters& p = table();
    return {readFloatParameter(p.smile), readFloatParameter(p.smileMax), readFloatParameter(p.clench),
            readFloatParameter(p.clenchMax), readFloatParameter(p.fft)};
}

SmileClenchDetection::Thresholds SmileClenchDetection::thresholdsForEpoch(const Ranges& r) {
    const SmileClenchParameters& p = table();
    Thresholds t{};
    if (readIntParameter(p.sliderFlag) == 1) {
        sensitivityToThresholdPair(t.smile, t.smileMax, readFloatParameter(p.smileSensitivity),
                                   readFloatParameter(p.smileRatio), r.smileFull, r.smileZero, r.smileFactor0,
                                   r.smileFactor100);
        sensitivityToThresholdPair(t.clench, t.clenchMax, readFloatParameter(p.clenchSensitivity),
                                   readFloatParameter(p.clenchRatio), r.clenchFull, r.clenchZero,
                                   r.clenchFactor0, r.clenchFactor100);
        sensitivityToThreshold(t.fft, readFloatParameter(p.fftSensitivity), r.fftFull, r.fftZero);
        writeThresholds(t);
        // Applied once per setting.
        storeInt(p.sliderFlag, 0);
        return t;
    }
    t = storedThresholds();
    followThresholds(t, r);
    return t;
}

void SmileClenchDetection::followThresholds(const Thresholds& t, const Ranges& r) {
    const SmileClenchParameters& p = table();
    float smileSensitivity = 0, smileRatio = 0, clenchSensitivity = 0, clenchRatio = 0, fftSensitivity = 0;
    thresholdPairToSensitivity(t.smile, t.smileMax, smileSensitivity, smileRatio, r.smileFull, r.smileZero,
                               r.smileFactor0, r.smileFactor100);
    thresholdPairToSensitivity(t.clench, t.clenchMax, clenchSensitivity, clenchRatio, r.clenchFull,
                               r.clenchZero, r.clenchFactor0, r.clenchFactor100);
    thresholdToSensitivity(t.fft, fftSensitivity, r.fftFull, r.fftZero);
    writeIfChanged(m_smileSensitivity, smileSensitivity, p.smileSensitivity);
    writeIfChanged(m_smileRatio, smileRatio, p.smileRatio);
    writeIfChanged(m_clenchSensitivity, clenchSensitivity, p.clenchSensitivity);
    writeIfChanged(m_clenchRatio, clenchRatio, p.clenchRatio);
    writeIfChanged(m_fftSensitivity, fftSensitivity, p.fftSensitivity);
}

void SmileClenchDetection::recalibrate(const float* record, const Ranges& r) {
    const SmileClenchParameters& p = table();
    auto clampInto = [](float value, float a, float b) {
        return std::clamp(value, std::min(a, b), std::max(a, b));
    };
    Thresholds t{};
    t.smile = clampInto(record[SmileClenchCore::SMILE_THRESHOLD], r.smileFull, r.smileZero);
    t.clench = clampInto(record[SmileClenchCore::CLENCH_THRESHOLD], r.clenchFull, r.clenchZero);
    t.fft = (r.fftFull + r.fftZero) / 2;

    float smileSensitivity = 0, clenchSensitivity = 0, fftSensitivity = 0;
    thresholdToSensitivity(t.smile, smileSensitivity, r.smileFull, r.smileZero);
    thresholdToSensitivity(t.clench, clenchSensitivity, r.clenchFull, r.clenchZero);
    thresholdToSensitivity(t.fft, fftSensitivity, r.fftFull, r.fftZero);
    // The ratios in force: derived or set, whichever the profile now holds.
    sensitivityToThresholdPair(t.smile, t.smileMax, smileSensitivity, readFloatParameter(p.smileRatio),
                               r.smileFull, r.smileZero, r.smileFactor0, r.smileFactor100);
    sensitivityToThresholdPair(t.clench, t.clenchMax, clenchSensitivity, readFloatParameter(p.clenchRatio),
                               r.clenchFull, r.clenchZero, r.clenchFactor0, r.clenchFactor100);

    writeIfChanged(m_smileSensitivity, smileSensitivity, p.smileSensitivity);
    writeIfChanged(m_fftSensitivity, fftSensitivity, p.fftSensitivity);
    writeIfChanged(m_clenchSensitivity, clenchSensitivity, p.clenchSensitivity);
    writeThresholds(t);
    storeInt(p.calibrationFlag, 0);
    m_calibrationTime = 0.0f;
}

void SmileClenchDetection::writeThresholds(const Thresholds& t) {
    const SmileClenchParameters& p = table();
    writeIfChanged(m_smileThreshold, t.smile, p.smile);
    writeIfChanged(m_smileMaximum, t.smileMax, p.smileMax);
    writeIfChanged(m_clenchThreshold, t.clench, p.clench);
    writeIfChanged(m_clenchMaximum, t.clenchMax, p.clenchMax);
    writeIfChanged(m_fftThreshold, t.fft, p.fft);
}

void SmileClenchDetection::publish() {
    if (m_level == m_publishedLevel)
        return;
    if (ZuvState* st = state()) {
        if (m_level > 0) {
            ZS_FaciorSetLowerFaceAction(st, FACIOR_SMILE);
            ZS_FaciorSetLowerFaceActionPower(st, static_cast<float>(m_level) / 100.0f);
        } else if (m_level < 0) {
            ZS_FaciorSetLowerFaceAction(st, FACIOR_CLENCH);
            ZS_FaciorSetLowerFaceActionPower(st, static_cast<float>(-m_level) / 100.0f);
        } else {
            ZS_FaciorSetLowerFaceAction(st, FACIOR_NEUTRAL);
            ZS_FaciorSetLowerFaceActionPower(st, 0.0f);
        }
    }
    m_publishedLevel = m_level;
}

void SmileClenchDetection::forgetRemembered() {
    for (std::optional<float>* remembered :
         {&m_smileSensitivity, &m_smileRatio, &m_smileThreshold, &m_smileMaximum, &m_clenchSensitivity,
          &m_clenchRatio, &m_clenchThreshold, &m_clenchMaximum, &m_fftThreshold, &m_fftSensitivity})
        remembered->reset();
}

SmileClenchDetection_Consumer::SmileClenchDetection_Consumer() = default;

SmileClenchDetection_Consumer::~SmileClenchDetection_Consumer() = default;

Detection* SmileClenchDetection_Consumer::clone() const {
    return new SmileClenchDetection_Consumer();
}

} // namespace Zuvion
