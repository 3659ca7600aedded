#include "detection/FrustrationDetection.h"

#include "foundation/Log.h"
#include "foundation/SaturatingCast.h"
#include "input/ChannelTypes.h"
#include "model/state/ZuvState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace Zuvion {

namespace {

constexpr MoodraIdentity IDENTITY = {"FrustrationDetection", "frustration", MOODRA_FRUSTRATION_BIT};
constexpr double FINITE_MAX = std::numeric_limits<double>::max();
constexpr double FINITE_MIN = -FINITE_MAX;
constexpr double MAX_MEDIAN_LENGTH = 256;
// The normaliser's scores live in the hundreds. Its mean and bounds within
// +-1e9, its variance up to 1e18 (a deviation of 1e9) and its widths up to
// 1000 deviations keep every bound it derives, every difference of two
// scores and that difference's single-precision square finite.
constexpr double MAX_SCORE = 1e9;
constexpr double MAX_VARIANCE = 1e18;
constexpr double MAX_WIDTH = 1e3;

struct Parameters {
    DetectionParameter version{"frustration-version", 1, FINITE_MIN, FINITE_MAX};
    DetectionParameter sqThreshold{"frustration-sqThreshold", 9, FINITE_MIN, FINITE_MAX};
    DetectionParameter smoothing{"frustration-smoothing", 0.1, 0, 1};
    DetectionParameter windowLength{"frustration-windowLength", 2, std::numeric_limits<double>::min(), 60};
    DetectionParameter countLimit{"frustration-countLimit", 7200, 0, INT_MAX};
    DetectionParameter medianLength{"frustration-medianLength", 1, 1, MAX_MEDIAN_LENGTH};
    DetectionParameter priorCount{"frustration-priorCount", 5, 0, INT_MAX};
    DetectionParameter lowScaleWidth{"frustration-lowScaleWidth", 2, 0, MAX_WIDTH};
    DetectionParameter highScaleWidth{"frustration-highScaleWidth", 2, 0, MAX_WIDTH};
    DetectionParameter lowClipWidth{"frustration-lowClipWidth", 6, -MAX_WIDTH, MAX_WIDTH};
    DetectionParameter highClipWidth{"frustration-highClipWidth", 6, -MAX_WIDTH, MAX_WIDTH};
    DetectionParameter priorVariance{"frustration-priorVariance", 26, 0, MAX_VARIANCE};
    DetectionParameter priorMean{"frustration-priorMean", 0, -MAX_SCORE, MAX_SCORE};
    DetectionParameter oneSided{"frustration-oneSided", 0, FINITE_MIN, FINITE_MAX};
    DetectionParameter highScaleBound{"frustration-highScaleBound", 600, -MAX_SCORE, MAX_SCORE};
    DetectionParameter lowScaleBound{"frustration-lowScaleBound", 500, -MAX_SCORE, MAX_SCORE};
    DetectionParameter highClipBound{"frustration-highClipBound", 750, -MAX_SCORE, MAX_SCORE};
    DetectionParameter lowClipBound{"frustration-lowClipBound", -350, -MAX_SCORE, MAX_SCORE};

    std::vector<const DetectionParameter*> all() const {
        return {&version,    &sqThreshold,   &smoothing,      &windowLength,  &countLimit,    &medianLength,
                &priorCount, &lowScaleWidth, &highScaleWidth, &lowClipWidth,  &highClipWidth, &priorVariance,
                &priorMean,  &oneSided,      &highScaleBound, &lowScaleBound, &highClipBound, &lowClipBound};
    }
};

const Parameters& parameters() {
    static const Parameters p;
    return p;
}

// The signal-quality model: two classes of one component over three
// features.
constexpr double QUALITY_MODEL[9][4] = {{2, 1, 3, 0},
                                        {1, 0, 0, 0},
                                        {49.242508, 1005.937833, 473.698707, 45889.951851},
                                        {63.082717, 473.698707, 609.553605, 12058.713069},
                                        {1359.138738, 45889.951851, 12058.713069, 2485046.810214},
                                        {1, 0, 0, 0},
                                        {1317.304281, 2067244.499106, 2835602.29589, 78198728.394497},
                                        {1394.755399, 2835602.29589, 5273887.760705, 91921965.128755},
                                        {52535.442974, 78198728.394497, 91921965.128755, 3786233756.486612}};

constexpr int LOW_PASS_ORDER = 20;
// The first half of the symmetric low-pass, b[0] .. b[10]; b[i] = b[20 - i].
constexpr double LOW_PASS_HALF[LOW_PASS_ORDER / 2 + 1] = {
    -0.002384668664664, 0.016134131042522,  -0.01231942984021, -0.002765687966095,
    0.02953238491074,   -0.045988906555637, 0.02515518735633,  0.045749837343202,
    -0.149598115578807, 0.243128010181351,  0.719229283633222};
constexpr double HIGH_PASS_B[2] = {0.91033939541433, -0.91033939541433};
constexpr double HIGH_PASS_A[2] = {1, -0.82067879082866};

// Typical raw level of each of the 14 channels, in row order.
constexpr int LEVEL_COUNT = 14;
constexpr double CHANNEL_LEVELS[LEVEL_COUNT] = {3581.5, 3785.1, 3401.0, 3433.3, 3581.5, 3741.5, 4079.0,
                                                3971.8, 3967.7, 3814.4, 3581.0, 3841.5, 3396.9, 3372.3};

// Group tables, rows of the columns that MoodraFeatureModel reads.
const std::vector<std::vector<double>> GROUP_TABLES[4] = {
    {{2, 11, 3, 0.65, 0, 0},
     {3, 1, 1, 0.9, 0, 0},
     {4, 6, 2, 0.65, 0, 0},
     {6, 1, 2, 0.9, 0, 0},
     {7, 6, 2, 0.9, 0, 0},
     {15, 12, 1, 0.9, 2, 0}},
    {{1, 6, 0.7, 0}, {2, 6, 0.7, 0}, {2, 14, 0.7, 0}},
    {{3, 5, 6, 0.3, 0}, {4, 6, 13, 0.3, 0}, {6, 12, 14, -1, 1}},
    {{1, 6, 9, 2},   {4, 6, 9, 2},    {14, 8, 11, 2},  {8, 14, 17, 2},  {4, 16, 19, 2},
     {6, 16, 19, 2}, {10, 16, 19, 2}, {13, 18, 21, 2}, {1, 20, 23, 2},  {2, 20, 23, 2},
     {6, 20, 23, 2}, {11, 20, 23, 2}, {6, 34, 37, 2},  {14, 34, 37, 2}, {2, 36, 39, 2},
     {4, 36, 39, 2}, {5, 36, 39, 2},  {11, 40, 43, 2}, {1, 8, 16, 2},   {11, 8, 16, 2}}};

constexpr double WEIGHTS[FrustrationDetection::FEATURE_COUNT] = {
    -0.00010360084106024742, 0.00009454835147424021, 0.00012240385412584320, 0.00057454429190859535,
    -0.00000064637804841965, 0.00000065577599010895, 0.00002070906692165421, 0.00018001287753971349,
    -0.00021830048329117820, 0.00003486068625621159, 0.00014390883846728534, -0.00006751070795015471,
    0.13985845199072564,     0.026760459243389927,   0.047465640682404081,   -0.085365121410360456,
    0.015104467889285092,    0.048897736405970525,   0.015095978463154037,   0.037236986020747723,
    0.0054147695507924557,   0.010338031042001424,   0.088067560584064244,   0.013761193386872221,
    -0.04559733283252692,    0.021542144293028986,   -0.03429224528191855,   -0.0056047978812998767,
    -0.012921657148931185,   0.0033893257080097623,  -0.0065394345459724853, 0.047507161388364985};

Matrix<double> qualityModel() {
    return Matrix<double>(9, 4, &QUALITY_MODEL[0][0], 9 * 4);
}

// Each row's starting level; rows past the 14 given start at their mean.
std::vector<double> startLevels(unsigned int rows) {
    double sum = 0;
    for (const double level : CHANNEL_LEVELS)
        sum += level;
    std::vector<double> levels(rows, sum / LEVEL_COUNT);
    for (unsigned int r = 0; r < rows && r < LEVEL_COUNT; ++r)
        levels[r] = CHANNEL_LEVELS[r];
    return levels;
}

// A rows x columns matrix whose row r repeats levels[r].
Matrix<double> repeated(const std::vector<double>& levels, unsigned int columns) {
    Matrix<double> m(static_cast<unsigned int>(levels.size()), columns);
    for (unsigned int r = 0; r < m.rows(); ++r)
        for (unsigned int c = 0; c < columns; ++c)
            m(r, c) = levels[r];
    return m;
}

FilterTxf<double> lowPassFor(unsigned int rows) {
    double b[LOW_PASS_ORDER + 1];
    double a[LOW_PASS_ORDER + 1] = {1.0};
    for (int i = 0; i <= LOW_PASS_ORDER; ++i)
        b[i] = LOW_PASS_HALF[i <= LOW_PASS_ORDER / 2 ? i : LOW_PASS_ORDER - i];
    FilterTxf<double> filter(LOW_PASS_ORDER, b, a);
    const Matrix<double> history = repeated(startLevels(rows), LOW_PASS_ORDER);
    filter.setInitialHistory(history, history);
    return filter;
}

FilterTxf<double> highPassFor(unsigned int rows) {
    FilterTxf<double> filter(1, HIGH_PASS_B, HIGH_PASS_A);
    filter.setInitialHistory(repeated(startLevels(rows), 1), Matrix<double>(rows, 1));
    return filter;
}

const std::vector<int>& fullChannels() {
    static const std::vector<int> channels = {FP1, AF3, F7, F3,  FC5, T7, P7,  OZ,
                                              PO4, P8,  T8, FC6, F4,  F8, AF4, FP2};
    return channels;
}

} // namespace

Matrix<double> FrustrationDetection::featureTable(int group) {
    const auto& rows = GROUP_TABLES[group - 1];
    Matrix<double> table(static_cast<unsigned int>(rows.size()), static_cast<unsigned int>(rows[0].size()));
    for (unsigned int r = 0; r < table.rows(); ++r)
        for (unsigned int c = 0; c < table.cols(); ++c)
            table(r, c) = rows[r][c];
    return table;
}

Matrix<double> FrustrationDetection::featureWeights() {
    return Matrix<double>(FEATURE_COUNT, 1, WEIGHTS, FEATURE_COUNT);
}

FrustrationDetection::FrustrationDetection() : FrustrationDetection(fullChannels()) {}

FrustrationDetection::FrustrationDetection(const std::vector<int>& channels)
    : MoodraDetection(IDENTITY), m_quality(qualityModel()),
      m_lowPass(lowPassFor(static_cast<unsigned int>(channels.size()))),
      m_highPass(highPassFor(static_cast<unsigned int>(channels.size()))) {
    setChannels(channels);
}

Detection* FrustrationDetection::clone() const {
    return new FrustrationDetection();
}

void FrustrationDetection::setDefaultParameters(ZuvProfile* profile) {
    writeDefaultParameters(profile, parameters().all());
}

MoodraNormalizerSettings FrustrationDetection::normalizerSettings() {
    const Parameters& p = parameters();
    MoodraNormalizerSettings s{};
    s.countLimit = static_cast<unsigned int>(readIntParameter(p.countLimit));
    s.medianLength = static_cast<unsigned int>(readIntParameter(p.medianLength));
    s.priorCount = static_cast<unsigned int>(readIntParameter(p.priorCount));
    s.lowScaleWidth = readParameter(p.lowScaleWidth);
    s.highScaleWidth = readParameter(p.highScaleWidth);
    s.lowClipWidth = readParameter(p.lowClipWidth);
    s.highClipWidth = readParameter(p.highClipWidth);
    s.priorVariance = readParameter(p.priorVariance);
    s.priorMean = readParameter(p.priorMean);
    s.oneSided = readParameter(p.oneSided);
    s.highScaleBound = readParameter(p.highScaleBound);
    s.lowScaleBound = readParameter(p.lowScaleBound);
    s.highClipBound = readParameter(p.highClipBound);
    s.lowClipBound = readParameter(p.lowClipBound);
    // Pairs that only make sense together: zero widths would collapse the
    // scale onto the mean, equal or crossed bounds leave scale nothing to
    // divide by.
    if (!(s.lowScaleWidth + s.highScaleWidth > 0)) {
        warnOnce("scale widths", "the two scale widths add up to no positive width; their defaults are used");
        s.lowScaleWidth = p.lowScaleWidth.defaultValue();
        s.highScaleWidth = p.highScaleWidth.defaultValue();
    }
    if (!(s.highScaleBound > s.lowScaleBound)) {
        warnOnce("scale bounds",
                 "the high scale bound does not lie above the low one; their defaults are used");
        s.highScaleBound = p.highScaleBound.defaultValue();
        s.lowScaleBound = p.lowScaleBound.defaultValue();
    }
    return s;
}

int FrustrationDetection::init() {
    const int started = initBase(parameters().version);
    if (started != 0)
        return started;
    auto algorithm = std::make_unique<Algo_Frustration>();
    algorithm->model = std::make_unique<MoodraFeatureModel>(featureTable(1), featureTable(2), featureTable(3),
                                                            featureTable(4));
    algorithm->weights = featureWeights();
    algorithm->normalizer = std::make_unique<MoodraScoreNormalizer>(normalizerSettings());
    m_algorithm = std::move(algorithm);
    return 0;
}

int FrustrationDetection::stop() {
    m_algorithm.reset();
    return 0;
}

int FrustrationDetection::detect(Matrix<double>& segment, int index) {
    if (index < 0)
        return 0;
    const Matrix<double> scores = m_quality.apply(segment);
    double quality = 0;
    for (unsigned int r = 0; r < scores.rows(); ++r)
        quality += scores(r, 0);
    m_lastQuality = quality;
    const Matrix<double> filtered = m_highPass.apply(m_lowPass.apply(segment));

    const Parameters& p = parameters();
    const double windowSamples = readSecondsParameter(p.windowLength) * samplingRate();
    if (std::fmod(windowSamples, static_cast<double>(segment.cols())) != 0)
        warnOnce("window length",
                 "a window of " + std::to_string(windowSamples) +
                     " samples is no whole number of segments, so no raw score is ever computed");
    collect(filtered, quality, windowSamples);
    if (m_algorithm)
        score(windowSamples);
    return 0;
}

void FrustrationDetection::collect(const Matrix<double>& filtered, double quality, double windowSamples) {
    if (readParameter(parameters().sqThreshold) > quality) {
        m_window = Matrix<double>();
        return;
    }
    const unsigned int old = windowColumns();
    const unsigned int added = filtered.cols();
    if (windowSamples <= old && added <= old && filtered.rows() == m_window.rows()) {
        // A full window slides in place: what joining the segment and dropping
        // as many of the oldest columns would give, without two new matrices.
        for (unsigned int r = 0; r < m_window.rows(); ++r) {
            double* row = &m_window(r, 0);
            std::copy(row + added, row + old, row);
            std::copy(&filtered(r, 0), &filtered(r, 0) + added, row + old - added);
        }
        return;
    }
    m_window.concatByColumns(filtered, 2);
    if (windowSamples <= old)
        m_window.keepColumns(filtered.cols(), m_window.cols() - 1);
}

void FrustrationDetection::score(double windowSamples) {
    Algo_Frustration& algo = *m_algorithm;
    bool fresh = false;
    double firstFeature = 0;
    if (!m_window.isEmpty() && static_cast<double>(m_window.cols()) == windowSamples) {
        double raw = std::numeric_limits<double>::quiet_NaN();
        std::string why = "is not finite";
        try {
            const Matrix<double> features = algo.model->evaluate(m_window);
            raw = 0;
            for (unsigned int i = 0; i < features.cols() && i < algo.weights.rows(); ++i)
                raw += features(0, i) * algo.weights(i, 0);
            firstFeature = features(0, 0);
        } catch (const MatrixError& e) {
            why = std::string("failed: ") + e.what();
        }
        if (std::isfinite(raw)) {
            algo.raw = raw;
            fresh = true;
            ++algo.fresh;
        } else {
            warnOnce("raw score", std::string("the raw score of a window ") + why +
                                      " (a flat channel?); the previous one stands");
        }
    }
    const double a = readParameter(parameters().smoothing);
    const double x = (1 - a) * algo.smoothed + a * algo.raw;
    const MoodraScoreNormalizer::Clipped c = algo.normalizer->clip(x);
    algo.smoothed = c.value;
    if (fresh && c.inside)
        algo.normalizer->update(c.value);
    const double scaled = algo.normalizer->scale(c.value);
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s %f %f %f %f %f", "Algo_Frustration", algo.raw, x, c.value, scaled,
                   firstFeature);
    const float score1 = narrowToFloat(c.value);
    const float score2 = narrowToFloat(scaled);
    ZuvState* st = state();
    if (st && std::isfinite(score1) && std::isfinite(score2)) {
        st->frustrationScore1 = score1;
        st->frustrationScore2 = score2;
    } else if (st) {
        // The record goes to every client: it keeps the last finite scores.
        warnOnce("score", "a score that is not finite is not published; the previous one stands");
    }
    ++algo.count;
}

FrustrationDetection_Velcor::FrustrationDetection_Velcor()
    : FrustrationDetection({AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4}) {}

Detection* FrustrationDetection_Velcor::clone() const {
    return new FrustrationDetection_Velcor();
}

} // namespace Zuvion
