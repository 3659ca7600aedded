#include "detection/MoodraGatedDetection.h"

#include "engine/session/UserSession.h"
#include "foundation/Log.h"
#include "foundation/numeric/ReshapingTransforms.h"
#include "model/state/ZuvState.h"

#include <cmath>
#include <limits>
#include <string>

namespace Zuvion {

namespace {

constexpr double FINITE_MAX = std::numeric_limits<double>::max();
constexpr double FINITE_MIN = -FINITE_MAX;
// Durations must cover a sample; the rate decides that at run time.
constexpr double SMALLEST_DURATION = std::numeric_limits<double>::min();
constexpr double LONGEST_DURATION = 60.0;
constexpr double MAX_MEDIAN_LENGTH = 256;

std::unique_ptr<FilterTxf<double>> newBandPass() {
    double b[MOODRA_BAND_PASS_ORDER + 1];
    double a[MOODRA_BAND_PASS_ORDER + 1] = {1.0};
    for (int i = 0; i <= MOODRA_BAND_PASS_ORDER; ++i)
        b[i] = MOODRA_BAND_PASS_HALF[i <= MOODRA_BAND_PASS_ORDER / 2 ? i : MOODRA_BAND_PASS_ORDER - i];
    return std::make_unique<FilterTxf<double>>(MOODRA_BAND_PASS_ORDER, b, a);
}

} // namespace

MoodraChainParameters::MoodraChainParameters(int medianLengthDefault, double smoothingDefault)
    : version("moodra-version", MoodraGatedDetection::PARAMETER_VERSION, FINITE_MIN, FINITE_MAX),
      segmentLength("moodra-segmentLength", 0.5, FINITE_MIN, FINITE_MAX),
      windowStep("moodra-windowStep", 0.5, SMALLEST_DURATION, LONGEST_DURATION),
      windowLength("moodra-windowLength", 2.0, SMALLEST_DURATION, LONGEST_DURATION),
      medianLength("moodra-medianLength", medianLengthDefault, 1, MAX_MEDIAN_LENGTH, ZuvVariant::Type::Int),
      smoothing("moodra-smoothing", smoothingDefault, 0, 1),
      minContactQuality("moodra-minContactQuality", 2, FINITE_MIN, FINITE_MAX, ZuvVariant::Type::Int),
      maxPeakToPeak("moodra-maxPeakToPeak", 120, FINITE_MIN, FINITE_MAX),
      recoveryPeakToPeak("moodra-recoveryPeakToPeak", 90, FINITE_MIN, FINITE_MAX),
      maxRmsChange("moodra-maxRmsChange", 50, FINITE_MIN, FINITE_MAX),
      recoveryRms("moodra-recoveryRms", 35, FINITE_MIN, FINITE_MAX) {}

std::vector<const DetectionParameter*> MoodraChainParameters::all() const {
    return {&version,           &segmentLength, &windowStep,         &windowLength, &medianLength, &smoothing,
            &minContactQuality, &maxPeakToPeak, &recoveryPeakToPeak, &maxRmsChange, &recoveryRms};
}

MoodraGatedDetection::MoodraGatedDetection(const Design& design)
    : MoodraDetection(design.identity), m_design(design) {
    setChannels(design.channels);
    for (const int channel : design.channels)
        m_qualityEntries.push_back(contactQualityEntry(channel));
}

int MoodraGatedDetection::init() {
    const MoodraChainParameters& p = parameters();
    const int started = initBase(p.version, true);
    if (started != 0)
        return started;

    const double windowLength = readSecondsParameter(p.windowLength);
    const double windowStep = readSecondsParameter(p.windowStep);
    m_windowBuffer = Matrix<double>();
    m_stream =
        std::make_unique<MatrixStream<double>>(&m_windowBuffer, samplingRate(), windowLength, windowStep);
    m_filter = newBandPass();
    m_normalizer = std::make_unique<MoodraScoreNormalizer>(m_design.normalizer);
    m_ring.assign(static_cast<size_t>(readIntParameter(p.medianLength)), 0.0);
    m_ringIndex = 0;
    m_smoothed = m_design.initialSmoothedScore;
    m_previousRms.clear();
    m_previousRejected = false;
    m_windowsScored = 0;
    return 0;
}

int MoodraGatedDetection::stop() {
    const int stopped = BufferedDetection::stop();
    if (stopped != 0)
        return stopped;
    m_windowBuffer = Matrix<double>();
    m_stream.reset();
    m_filter.reset();
    m_normalizer.reset();
    m_ring.clear();
    return 0;
}

int MoodraGatedDetection::detect(Matrix<double>& segment, int index) {
    if (index < 0 || !m_filter)
        return 0;
    Matrix<double> filtered = m_filter->apply(segment);
    const bool clean = gate(filtered);
    double raw = m_normalizer->mean();
    if (clean) {
        subtractColumnMedians(filtered);
        *m_stream << filtered;
        const Matrix<double> window = newestWindow();
        if (!window.isEmpty())
            raw = scoreOf(window);
    } else {
        m_stream->reset();
        m_previousRms.clear();
    }
    const double out = postProcess(raw, clean);
    if (ZuvState* st = state())
        publish(*st, clean, out);
    return 0;
}

bool MoodraGatedDetection::gate(const Matrix<double>& x) {
    const MoodraChainParameters& p = parameters();
    const int minLevel = readIntParameter(p.minContactQuality);
    const double maxPeakToPeak = readParameter(p.maxPeakToPeak);
    const double maxRmsChange = readParameter(p.maxRmsChange);
    const double recoveryPeakToPeak = readParameter(p.recoveryPeakToPeak);
    const double recoveryRms = readParameter(p.recoveryRms);
    const ZuvState* st = state();

    const unsigned int rows = x.rows(), cols = x.cols();
    std::vector<double> peakToPeak(rows), rms(rows);
    bool rejected = false;
    for (unsigned int r = 0; r < rows; ++r) {
        const double* v = &x(r, 0);
        double low = v[0], high = v[0], squares = 0;
        bool finite = true;
        for (unsigned int c = 0; c < cols; ++c) {
            finite = finite && std::isfinite(v[c]);
            low = std::min(low, v[c]);
            high = std::max(high, v[c]);
            squares += v[c] * v[c];
        }
        peakToPeak[r] = high - low;
        rms[r] = std::sqrt(squares / cols);
        bool flag = !finite || !std::isfinite(rms[r]);
        if (st && r < m_qualityEntries.size())
            flag = flag || st->signalQualityData[m_qualityEntries[r]] < minLevel;
        flag = flag || peakToPeak[r] > maxPeakToPeak;
        if (!m_previousRms.empty())
            flag = flag || std::fabs(rms[r] - m_previousRms[r]) > maxRmsChange;
        rejected = rejected || flag;
    }
    if (m_previousRejected && !rejected) {
        rejected = false;
        for (unsigned int r = 0; r < rows; ++r)
            rejected = rejected || peakToPeak[r] > recoveryPeakToPeak || rms[r] > recoveryRms;
    }
    m_previousRms = rms;
    m_previousRejected = rejected;
    return !rejected;
}

void MoodraGatedDetection::subtractColumnMedians(Matrix<double>& samples) {
    const Matrix<double> medians = AggregateTxf<double>(6, 0).apply(samples);
    for (unsigned int r = 0; r < samples.rows(); ++r)
        for (unsigned int c = 0; c < samples.cols(); ++c)
            samples(r, c) -= medians(0, c);
}

Matrix<double> MoodraGatedDetection::newestWindow() {
    // Every window the segment completed is taken, so that a step shorter
    // than the segment never lets the buffer grow; the newest is scored.
    Matrix<double> newest;
    for (Matrix<double> w = m_stream->nextAndConsume(); !w.isEmpty(); w = m_stream->nextAndConsume())
        newest.swap(w);
    return newest;
}

double MoodraGatedDetection::scoreOf(const Matrix<double>& window) {
    double raw = std::numeric_limits<double>::quiet_NaN();
    std::string why = "is not finite";
    try {
        raw = rawScoreOf(window);
    } catch (const MatrixError& e) {
        why = std::string("failed: ") + e.what();
    }
    if (!std::isfinite(raw)) {
        warnOnce("raw score", std::string("the raw score of a window ") + why +
                                  " (a flat or identical channel?); the normaliser's mean stands in");
        return m_normalizer->mean();
    }
    ++m_windowsScored;
    return raw;
}

double MoodraGatedDetection::postProcess(double raw, bool clean) {
    m_ring[m_ringIndex] = raw;
    m_ringIndex = (m_ringIndex + 1) % m_ring.size();
    const double median = arrayMedian(m_ring.data(), static_cast<unsigned int>(m_ring.size()));
    const double a = readParameter(parameters().smoothing);
    m_smoothed = (1 - a) * median + a * m_smoothed;
    const MoodraScoreNormalizer::Clipped c = m_normalizer->clip(m_smoothed);
    const double out =
        c.inside && clean ? m_normalizer->scale(m_normalizer->update(c.value)) : m_normalizer->scale(c.value);
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s %f %f %f", m_design.logTag, raw, m_smoothed, out);
    return out;
}

} // namespace Zuvion
