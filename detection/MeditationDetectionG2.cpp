#include "detection/MeditationDetectionG2.h"

#include "model/ZuvProfile.h"
#include "model/state/ZuvState.h"
#include "foundation/numeric/BandTransforms.h"
#include "foundation/numeric/FrequencyTransforms.h"
#include "foundation/numeric/ReshapingTransforms.h"
#include "input/ChannelTypes.h"

namespace Zuvion {

namespace {

constexpr MoodraIdentity IDENTITY = {"MeditationDetectionG2", "Meditation", MOODRA_MEDITATION_BIT};
constexpr int DEFAULT_MEDIAN_LENGTH = 4;
constexpr double DEFAULT_SMOOTHING = 0.95;

// Stored with the defaults under their plain names; nothing reads them.
constexpr const char* CHANNEL_SET_NAMES[] = {"nchanset1", "nchanset2"};
constexpr double CHANNEL_SET_DEFAULT = 4.0;

constexpr unsigned int FRONTAL_FIRST = 0, POSTERIOR_FIRST = 4, GROUP_ROWS = 4;
constexpr int HANN_OVER_N_PLUS_1 = 0;
constexpr int AMPLITUDE_SPECTRUM = 0;
constexpr int MEAN = 7;
// Bands 6-9 Hz and 10-13 Hz, and the weights of (frontal 6-9, frontal
// 10-13, posterior 6-9, posterior 10-13).
const std::vector<double> BAND_EDGES = {6, 9, 10, 13};
constexpr double WEIGHTS[4] = {0.1221, 0, 0, 0.071};

const MoodraGatedDetection::Design& design() {
    static const MoodraGatedDetection::Design d = {
        IDENTITY,
        {F3, F4, F7, F8, P7, P8, O1, O2, AF3, AF4, FC5, FC6, T7, T8},
        {3600, 1, 200, 1.0, 2.0, 1.0, 1.0, 0.04, 0.1, 0, 0.3, 0, 0.6, 0},
        0.1,
        &MeditationDetectionG2::chainParameters(),
        "Algo_MeditationG2"};
    return d;
}

// The mean over four rows of each band column.
Matrix<double> groupMean(const Matrix<double>& bands, unsigned int first) {
    return AggregateTxf<double>(MEAN, 0).apply(
        subMatrix(bands, first, first + GROUP_ROWS - 1, 0, bands.cols() - 1));
}

} // namespace

const MoodraChainParameters& MeditationDetectionG2::chainParameters() {
    static const MoodraChainParameters p(DEFAULT_MEDIAN_LENGTH, DEFAULT_SMOOTHING);
    return p;
}

MeditationDetectionG2::MeditationDetectionG2() : MoodraGatedDetection(design()) {}

Detection* MeditationDetectionG2::clone() const {
    return new MeditationDetectionG2();
}

void MeditationDetectionG2::setDefaultParameters(ZuvProfile* profile) {
    if (!profile)
        return;
    writeDefaultParameters(profile, chainParameters().all());
    for (const char* name : CHANNEL_SET_NAMES)
        profile->set(name, new ZuvVariant(CHANNEL_SET_DEFAULT));
}

double MeditationDetectionG2::rawScoreOf(const Matrix<double>& window) {
    const Matrix<double> rows =
        subMatrix(window, FRONTAL_FIRST, POSTERIOR_FIRST + GROUP_ROWS - 1, 0, window.cols() - 1);
    const Matrix<double> bands = BandPowerTxf<double>(samplingRate(), BAND_EDGES, 0)
                                     .apply(FFT_Txf<double>(AMPLITUDE_SPECTRUM)
                                                .apply(WindowingTxf<double>(HANN_OVER_N_PLUS_1).apply(rows)));
    const Matrix<double> frontal = groupMean(bands, FRONTAL_FIRST);
    const Matrix<double> posterior = groupMean(bands, POSTERIOR_FIRST);
    const double features[4] = {frontal(0, 0), frontal(0, 1), posterior(0, 0), posterior(0, 1)};
    double raw = 0;
    for (int i = 0; i < 4; ++i)
        raw += features[i] * WEIGHTS[i];
    return raw;
}

void MeditationDetectionG2::publish(ZuvState& state, bool clean, double score) {
    state.isMeditationActive = clean ? 1 : 0;
    state.meditationScore = static_cast<float>(score);
}

} // namespace Zuvion
