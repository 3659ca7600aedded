#include "detection/SignalQualityDetection.h"

#include "detection/SuiteActivity.h"
#include "model/state/ContactQualityLevel.h"
#include "model/state/ZuvState.h"
#include "foundation/Log.h"
#include "input/ChannelTypes.h"

#include <algorithm>
#include <cmath>

namespace Zuvion {

namespace {

constexpr double BIG = 1e9;
constexpr int GLOBAL = 0;
constexpr int SEGMENTS_PER_SECOND = 4;
constexpr int SEGMENT_SAMPLES = SignalQualityDetection::SUPPORTED_RATE / SEGMENTS_PER_SECOND;
constexpr int FIRST_ELECTRODE_ENTRY = 2;
constexpr int NO_SIGNAL_CODE = 1;
constexpr int LEVEL_CODE_BASE = 10;
constexpr int RANGE_CODE = 20;
constexpr int MAX_LEVEL = 10;
constexpr int PREVIOUS_AFTER_INIT = 255;
constexpr double RANGE_AFTER_INIT = 25.0;
constexpr int FLAT_MAJORITY = 10;
constexpr double DRIFT_STEP = 1.5;
// The correlation check above the mains high-pass passes only for channels
// that carry one and the same signal.
constexpr double HIGH_BAND_CORRELATION = 0.9995;

constexpr double DRIFT_FACTOR[SignalQualityDetection::CHANNELS] = {4, 2, 2, 1, 1, 1, 1, 1,
                                                                   1, 1, 1, 1, 1, 2, 2, 4};
// FP1-T8, AF3-PO4, F3-PO4, F7-P8, FC5-OZ, T7-FP2, F8-T7, F4-P7, AF4-P7,
// FP2-OZ, F4-OZ, F8-OZ, FC6-OZ, T8-OZ, P8-OZ, PO4-OZ.
constexpr int PAIRS[SignalQualityDetection::CHANNELS][2] = {
    {0, 10}, {1, 8},  {3, 8},  {2, 9},  {4, 7},  {5, 15}, {13, 5}, {12, 6},
    {14, 6}, {15, 7}, {12, 7}, {13, 7}, {11, 7}, {10, 7}, {9, 7},  {8, 7}};
const std::vector<double> MAINS_BAND_EDGES = {48, 52, 58, 62};

struct Parameters {
    DetectionParameter flatThreshold{"signalQuality-flatThreshold", 18, 0, BIG};
    DetectionParameter driftThreshold{"signalQuality-driftThreshold", 20, 0, BIG};
    DetectionParameter correlationThreshold{"signalQuality-correlationThreshold", 0.8, 0, 1};
    DetectionParameter mainsThreshold{"signalQuality-mainsThreshold", 1.7, 0, BIG};
    DetectionParameter driftAllLevel{"signalQuality-driftAllLevel", 2, 0, BIG};
    DetectionParameter mainsSecondThreshold{"signalQuality-mainsSecondThreshold", 0.375, -BIG, BIG};
    DetectionParameter rangeLimit{"signalQuality-rangeLimit", 320, 0, BIG};
    DetectionParameter version{"signalQuality-version", 2, -BIG, BIG};
    DetectionParameter spare{"signalQuality-spare", 7, -BIG, BIG};

    std::vector<const DetectionParameter*> all() const {
        return {&flatThreshold,  &driftThreshold, &correlationThreshold,
                &mainsThreshold, &driftAllLevel,  &mainsSecondThreshold,
                &rangeLimit,     &version,        &spare};
    }
};

const Parameters& parameters() {
    static const Parameters p;
    return p;
}

// The squared correlation of two rows, (sum xy)^2 / (sum x^2 sum y^2). A row
// without any movement correlates with nothing: 0 rather than 0 / 0.
double squaredCorrelation(const Matrix<double>& m, int a, int b) {
    double xy = 0, xx = 0, yy = 0;
    const double* x = &m(static_cast<unsigned int>(a), 0);
    const double* y = &m(static_cast<unsigned int>(b), 0);
    for (unsigned int c = 0; c < m.cols(); ++c) {
        xy += x[c] * y[c];
        xx += x[c] * x[c];
        yy += y[c] * y[c];
    }
    const double denominator = xx * yy;
    return denominator > 0 ? xy * xy / denominator : 0.0;
}

// The 16 pairs' squared correlations; true when every one reaches the limit.
bool pairsCorrelate(const Matrix<double>& m, double limit, double& mean) {
    bool all = true;
    double sum = 0;
    for (const auto& pair : PAIRS) {
        const double r2 = squaredCorrelation(m, pair[0], pair[1]);
        all = all && r2 >= limit;
        sum += r2;
    }
    mean = sum / SignalQualityDetection::CHANNELS;
    return all;
}

void subtractRowMeans(Matrix<double>& m) {
    for (unsigned int r = 0; r < m.rows(); ++r) {
        double* row = &m(r, 0);
        double sum = 0;
        for (unsigned int c = 0; c < m.cols(); ++c)
            sum += row[c];
        const double mean = sum / m.cols();
        for (unsigned int c = 0; c < m.cols(); ++c)
            row[c] -= mean;
    }
}

} // namespace

int SignalQualityDetection::driftLevel(double range, double threshold) {
    int level = 0;
    for (double t = threshold; level < MAX_LEVEL && t <= range; t *= DRIFT_STEP)
        ++level;
    return level;
}

int SignalQualityDetection::mainsLevel(double power, double threshold) {
    int level = 0;
    for (double t = threshold; level < MAX_LEVEL && t < power; t *= 2)
        ++level;
    return level;
}

// 4 for code 0, 0 for the no-signal code, else the level of 1 - (code - 10) /
// 11 on the 0..1 scale.
int SignalQualityDetection::levelOfCode(int code) {
    if (code == 0)
        return contactQualityLevel(1.0f);
    if (code == NO_SIGNAL_CODE)
        return contactQualityLevel(-1.0f);
    return contactQualityLevel(1.0f - static_cast<float>(code - LEVEL_CODE_BASE) / 11.0f);
}

SignalQualityDetection::SignalQualityDetection(const HardwareConfig& hardware)
    : BufferedDetection(0.25f, 0.25f), m_hardware(hardware), m_lowPass1Hz(sqLowPass1Hz()),
      m_dcHighPass(sqDcHighPass()), m_lowPass5Hz(sqLowPass5Hz()), m_mainsHighPass(sqMainsHighPass()),
      m_lowPass5Hz2(sqLowPass5Hz2()), m_dcHighPass2(sqDcHighPass2()), m_firstColumnRemoval(0, 1),
      m_blackman(3), m_powerSpectrum(1), m_mainsBands(SUPPORTED_RATE, MAINS_BAND_EDGES, 0) {
    setChannels({FP1, AF3, F7, F3, FC5, T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, FP2});
    m_previousFlags.fill(PREVIOUS_AFTER_INIT);
}

Detection* SignalQualityDetection::clone() const {
    return new SignalQualityDetection(m_hardware);
}

void SignalQualityDetection::setDefaultParameters(ZuvProfile* profile) {
    writeDefaultParameters(profile, parameters().all());
}

int SignalQualityDetection::init() {
    BufferedDetection::init();
    setDefaultParameters(profile());
    resetHistories();
    m_previousFlags.fill(PREVIOUS_AFTER_INIT);
    m_entries.fill(Entry{});
    m_codes.fill(0);
    m_rateRefused = false;
    return 0;
}

void SignalQualityDetection::resetHistories() {
    for (RangeHistory& h : m_ranges) {
        h = RangeHistory{};
        h.range = RANGE_AFTER_INIT;
    }
    m_drifts.fill(DriftHistory{});
}

int SignalQualityDetection::stop() {
    m_second.reset();
    return 0;
}

int SignalQualityDetection::detect(Matrix<double>& segment, int index) {
    if (index < 0)
        return 0;
    if (!session() || !profile()) {
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "User profile missing in call to SignalQualityDetection::detect().");
        return 0;
    }
    if (samplingRate() != SUPPORTED_RATE || segment.rows() != CHANNELS || segment.cols() != SEGMENT_SAMPLES) {
        if (!m_rateRefused) {
            m_rateRefused = true;
            logMessage(LOG_ERROR,
                       "SignalQualityDetection: %d samples per second (segments of %u samples) is not "
                       "supported; only %d; no contact quality is written",
                       samplingRate(), segment.cols(), SUPPORTED_RATE);
        }
        return 0;
    }
    const Settings s = readSettings();
    markSegmentRanges(segment, s.rangeLimit);
    addToSecond(segment, s);
    if (flagsToCodes())
        writeLevels();
    writeActivity();
    return 0;
}

SignalQualityDetection::Settings SignalQualityDetection::readSettings() {
    const Parameters& p = parameters();
    Settings s;
    s.flatThreshold = readParameter(p.flatThreshold);
    s.driftThreshold = readParameter(p.driftThreshold);
    s.correlationThreshold = readParameter(p.correlationThreshold);
    s.mainsThreshold = readParameter(p.mainsThreshold);
    s.driftAllLevel = readParameter(p.driftAllLevel);
    readParameter(p.mainsSecondThreshold); // read like the others, but it decides nothing
    s.rangeLimit = readParameter(p.rangeLimit);
    return s;
}

void SignalQualityDetection::markSegmentRanges(const Matrix<double>& segment, double rangeLimit) {
    for (int r = 0; r < CHANNELS; ++r) {
        const double* row = &segment(static_cast<unsigned int>(r), 0);
        const auto [low, high] = std::minmax_element(row, row + segment.cols());
        int& flags = m_entries[static_cast<size_t>(r + 1)].flags;
        if (std::fabs(*high - *low) > rangeLimit)
            flags |= RANGE;
        else
            flags &= ~RANGE;
    }
}

void SignalQualityDetection::addToSecond(const Matrix<double>& segment, const Settings& s) {
    if (!m_second)
        m_second = std::make_unique<Matrix<double>>(CHANNELS, SUPPORTED_RATE);
    const unsigned int first = static_cast<unsigned int>(SEGMENT_SAMPLES * m_segmentsInSecond);
    for (unsigned int r = 0; r < CHANNELS; ++r)
        std::copy(&segment(r, 0), &segment(r, 0) + SEGMENT_SAMPLES, &(*m_second)(r, first));
    if (++m_segmentsInSecond == SEGMENTS_PER_SECOND) {
        m_segmentsInSecond = 0;
        evaluateSecond(s);
    }
}

void SignalQualityDetection::evaluateSecond(const Settings& s) {
    for (Entry& e : m_entries)
        e.flags &= RANGE;
    const Matrix<double>& second = *m_second;
    flatCheck(second, s);
    driftCheck(second, s);
    mainsCheck(second, s);
    const auto flat = std::count_if(m_ranges.begin(), m_ranges.end(),
                                    [&](const RangeHistory& h) { return h.range <= s.flatThreshold; });
    if (flat >= FLAT_MAJORITY)
        return;
    correlationCheck(second, s);
}

void SignalQualityDetection::flatCheck(const Matrix<double>& second, const Settings& s) {
    const Matrix<double> filtered = m_dcHighPass2.apply(m_lowPass5Hz2.apply(second));
    for (int r = 0; r < CHANNELS; ++r) {
        const double* row = &filtered(static_cast<unsigned int>(r), 0);
        const auto [low, high] = std::minmax_element(row, row + filtered.cols());
        RangeHistory& h = m_ranges[static_cast<size_t>(r)];
        h.minima[static_cast<size_t>(h.position)] = *low;
        h.maxima[static_cast<size_t>(h.position)] = *high;
        h.position = (h.position + 1) % HISTORY_SLOTS;
        h.filled = std::min(h.filled + 1, HISTORY_SLOTS);
        h.range = *std::max_element(h.maxima.begin(), h.maxima.begin() + h.filled) -
                  *std::min_element(h.minima.begin(), h.minima.begin() + h.filled);
        if (s.flatThreshold >= h.range)
            m_entries[static_cast<size_t>(r + 1)].flags |= FLAT;
    }
}

void SignalQualityDetection::driftCheck(const Matrix<double>& second, const Settings& s) {
    const Matrix<double> filtered = m_dcHighPass.apply(m_lowPass1Hz.apply(second));
    int sum = 0;
    bool allAtGlobalLevel = true;
    for (int r = 0; r < CHANNELS; ++r) {
        const double* row = &filtered(static_cast<unsigned int>(r), 0);
        const auto [low, high] = std::minmax_element(row, row + filtered.cols());
        const double range = *high - *low;
        const int level = driftLevel(range, s.driftThreshold * DRIFT_FACTOR[r]);
        DriftHistory& h = m_drifts[static_cast<size_t>(r)];
        h.levels[static_cast<size_t>(h.position)] = level;
        h.position = (h.position + 1) % HISTORY_SLOTS;
        h.filled = std::min(h.filled + 1, HISTORY_SLOTS);
        Entry& e = m_entries[static_cast<size_t>(r + 1)];
        e.driftLevel = *std::min_element(h.levels.begin(), h.levels.begin() + h.filled);
        if (e.driftLevel > 0)
            e.flags |= DRIFT;
        sum += e.driftLevel;
        allAtGlobalLevel = allAtGlobalLevel && e.driftLevel >= s.driftAllLevel;
    }
    m_entries[GLOBAL].driftLevel = sum / CHANNELS;
    if (allAtGlobalLevel)
        m_entries[GLOBAL].flags |= DRIFT;
}

void SignalQualityDetection::mainsCheck(const Matrix<double>& second, const Settings& s) {
    const Matrix<double> power =
        m_mainsBands.apply(m_powerSpectrum.apply(m_blackman.apply(m_firstColumnRemoval.apply(second))));
    for (int r = 0; r < CHANNELS; ++r) {
        const double c =
            std::max(power(static_cast<unsigned int>(r), 0), power(static_cast<unsigned int>(r), 1));
        Entry& e = m_entries[static_cast<size_t>(r + 1)];
        e.mainsLevel = mainsLevel(c, s.mainsThreshold);
        if (s.mainsThreshold < c)
            e.flags |= MAINS;
    }
}

void SignalQualityDetection::correlationCheck(const Matrix<double>& second, const Settings& s) {
    Matrix<double> slow = m_lowPass5Hz.apply(second);
    subtractRowMeans(slow);
    double mean = 0;
    bool together = pairsCorrelate(slow, s.correlationThreshold, mean);
    if (!together)
        together = pairsCorrelate(m_mainsHighPass.apply(second), HIGH_BAND_CORRELATION, mean);

    Entry& global = m_entries[GLOBAL];
    global.correlationLevel = 0;
    const double increment = (1.0 - s.correlationThreshold) / MAX_LEVEL;
    for (double a = s.correlationThreshold; global.correlationLevel < MAX_LEVEL && mean >= a; a += increment)
        ++global.correlationLevel;
    if (together)
        global.flags |= CORRELATED;
}

bool SignalQualityDetection::flagsToCodes() {
    m_codes.fill(0);
    int& global = m_codes[GLOBAL];
    const Entry& g = m_entries[GLOBAL];
    auto channel = [this](int r) -> const Entry& { return m_entries[static_cast<size_t>(r + 1)]; };
    auto code = [this](int r) -> int& { return m_codes[static_cast<size_t>(r + 1)]; };

    bool allFlat = true;
    for (int r = 0; r < CHANNELS; ++r)
        allFlat = allFlat && (channel(r).flags & FLAT);
    if (allFlat) {
        global = NO_SIGNAL_CODE;
    } else {
        for (int r = 0; r < CHANNELS; ++r)
            if (channel(r).flags & FLAT)
                code(r) = NO_SIGNAL_CODE;
    }
    if (global != NO_SIGNAL_CODE) {
        if (g.flags & CORRELATED) {
            global = g.correlationLevel + LEVEL_CODE_BASE;
        } else {
            for (int r = 0; r < CHANNELS; ++r)
                if (channel(r).flags & MAINS)
                    code(r) = channel(r).mainsLevel + LEVEL_CODE_BASE;
        }
    }
    if (global != NO_SIGNAL_CODE) {
        if (g.flags & DRIFT) {
            global = std::max(global, g.driftLevel + LEVEL_CODE_BASE);
        } else {
            for (int r = 0; r < CHANNELS; ++r)
                if (channel(r).flags & DRIFT)
                    code(r) = std::max(code(r), channel(r).driftLevel + LEVEL_CODE_BASE);
        }
    }
    for (int r = 0; r < CHANNELS; ++r) {
        // The value left by init only forces the next write; it is no range flag.
        const int previous = m_previousFlags[static_cast<size_t>(r + 1)];
        if ((channel(r).flags & RANGE) || (previous != PREVIOUS_AFTER_INIT && (previous & RANGE)))
            code(r) = RANGE_CODE;
    }
    if (global != 0)
        for (int r = 0; r < CHANNELS; ++r)
            code(r) = NO_SIGNAL_CODE;

    bool changed = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        changed = changed || m_entries[i].flags != m_previousFlags[i];
        m_previousFlags[i] = m_entries[i].flags;
    }
    return changed;
}

void SignalQualityDetection::writeLevels() {
    ZuvState* st = state();
    if (!st)
        return;
    st->signalQualityData[0] = levelOfCode(m_codes[GLOBAL]);
    st->signalQualityData[1] = levelOfCode(m_codes[GLOBAL]);
    for (int r = 0; r < CHANNELS; ++r)
        st->signalQualityData[FIRST_ELECTRODE_ENTRY + r] = levelOfCode(m_codes[static_cast<size_t>(r + 1)]);
    st->signalQualityData[18] = 0;
    st->signalQualityData[19] = 0;
    st->signalQualityLen = ENTRY_COUNT;
}

void SignalQualityDetection::writeActivity() {
    ZuvState* st = state();
    if (!st)
        return;
    st->headsetOn = 1;
    markSuiteDetectionsActive(*st);
    if (m_hardware.sqMode == 0) {
        // Unsigned, so that whatever another writer left there cannot overflow.
        const uint32_t bits = static_cast<uint32_t>(st->signalQualityData[19]) * 256u +
                              static_cast<uint32_t>(st->signalQualityData[18]);
        st->isActive = bits == 0 ? 1 : 0;
    } else
        st->isActive = 1;
}

} // namespace Zuvion
