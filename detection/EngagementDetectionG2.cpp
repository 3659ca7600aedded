#include "detection/EngagementDetectionG2.h"

#include "model/state/ZuvState.h"
#include "input/ChannelTypes.h"

#include <limits>

namespace Zuvion {

namespace {

constexpr MoodraIdentity IDENTITY = {"EngagementDetectionG2", "EngagementBoredom", MOODRA_ENGAGEMENT_BIT};
constexpr int DEFAULT_MEDIAN_LENGTH = 6;
constexpr double DEFAULT_SMOOTHING = 0.9;

// Channel number (from 1), band low and high edge in Hz, weight.
constexpr double FEATURES[EngagementDetectionG2::FEATURE_COUNT][4] = {
    {9, 6, 9, 0.010904816031311},    {14, 6, 9, -0.00683353276199},   {9, 8, 11, -0.025283734905002},
    {6, 10, 13, -0.029680098435111}, {7, 10, 13, 0.005926055648243},  {11, 10, 13, -0.007804099089512},
    {6, 12, 15, 0.005567883823678},  {8, 12, 15, -0.015123097112997}, {9, 12, 15, -0.011790739778347},
    {13, 12, 15, 0.030195682092135}, {11, 18, 21, 0.023602162975098}, {8, 20, 23, -0.02356230918754},
    {6, 32, 35, -0.007595150329075}, {9, 32, 35, -0.007995823319614}, {9, 34, 37, 0.022719671466454},
    {6, 36, 39, 0.015697580511602},  {8, 36, 39, 0.010642641991616},  {6, 38, 41, 0.010180512354163},
    {9, 38, 41, 0.011560211283081}};
// The fourth column of the table holds 2 and is not read.
constexpr double UNREAD_COLUMN = 2;

const MoodraGatedDetection::Design& design() {
    static const MoodraGatedDetection::Design d = {
        IDENTITY,
        {AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4},
        {43200, 1, 500, 3.7, 3.0, 4.2, 3.5, 0.0144, -0.7156, 0, -0.35, -1.16, -0.29, -1.22},
        -0.7156,
        &EngagementDetectionG2::chainParameters(),
        "Algo_EngagementG2"};
    return d;
}

} // namespace

const MoodraChainParameters& EngagementDetectionG2::chainParameters() {
    static const MoodraChainParameters p(DEFAULT_MEDIAN_LENGTH, DEFAULT_SMOOTHING);
    return p;
}

Matrix<double> EngagementDetectionG2::featureTable() {
    Matrix<double> table(FEATURE_COUNT, 4);
    for (unsigned int r = 0; r < FEATURE_COUNT; ++r) {
        for (unsigned int c = 0; c < 3; ++c)
            table(r, c) = FEATURES[r][c];
        table(r, 3) = UNREAD_COLUMN;
    }
    return table;
}

Matrix<double> EngagementDetectionG2::featureWeights() {
    Matrix<double> weights(FEATURE_COUNT, 1);
    for (unsigned int r = 0; r < FEATURE_COUNT; ++r)
        weights(r, 0) = FEATURES[r][3];
    return weights;
}

EngagementDetectionG2::EngagementDetectionG2()
    : MoodraGatedDetection(design()), m_weights(featureWeights()) {}

Detection* EngagementDetectionG2::clone() const {
    return new EngagementDetectionG2();
}

int EngagementDetectionG2::init() {
    const int started = MoodraGatedDetection::init();
    if (started != 0)
        return started;
    const Matrix<double> off;
    m_model = std::make_unique<MoodraFeatureModel>(off, off, off, featureTable());
    return 0;
}

int EngagementDetectionG2::stop() {
    const int stopped = MoodraGatedDetection::stop();
    m_model.reset();
    return stopped;
}

void EngagementDetectionG2::setDefaultParameters(ZuvProfile* profile) {
    writeDefaultParameters(profile, chainParameters().all());
}

double EngagementDetectionG2::rawScoreOf(const Matrix<double>& window) {
    if (!m_model)
        return std::numeric_limits<double>::quiet_NaN();
    const Matrix<double> features = m_model->evaluate(window);
    double raw = 0;
    for (unsigned int i = 0; i < FEATURE_COUNT; ++i)
        raw += features(0, i) * m_weights(i, 0);
    return raw;
}

void EngagementDetectionG2::publish(ZuvState& state, bool clean, double score) {
    state.isEngagementBoredomActive = clean ? 1 : 0;
    state.engagementBoredomScore = static_cast<float>(score);
}

} // namespace Zuvion
