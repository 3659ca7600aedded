#include "FaciorTestData.h"

#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuvion;
using FaciorTest::featureRows;

namespace {

constexpr double PI = 3.14159265358979323846;

// A 14 x 64 epoch of small independent noise-like values (no channel is
// flat), with a sine of the given amplitude and frequency on one channel.
Matrix<double> epochWithSine(unsigned channel, double amplitude, double hz) {
    Matrix<double> e(14, 64);
    for (unsigned r = 0; r < 14; ++r)
        for (unsigned i = 0; i < 64; ++i)
            e(r, i) = 0.3 * std::sin(1.7 * i * (r + 1) + r) + 0.2 * std::cos(0.37 * i * i + r);
    for (unsigned i = 0; i < 64; ++i)
        e(channel, i) += amplitude * std::sin(2 * PI * hz * i / 128.0);
    return e;
}

double columnMean(const Matrix<double>& rows, unsigned c) {
    double s = 0;
    for (unsigned r = 0; r < rows.rows(); ++r)
        s += rows(r, c);
    return s / rows.rows();
}

} // namespace

TEST(FaciorFeatures, SineShowsInItsChannelsBlockAtItsBin) {
    // AF3 is channel 0 and fills the last block; AF4, channel 13, the first.
    for (const unsigned channel : {0u, 4u, 13u}) {
        const Matrix<double> f = extractFeatures(epochWithSine(channel, 40, 20));
        ASSERT_EQ(f.rows(), 1u);
        ASSERT_EQ(f.cols(), 232u);
        const unsigned block = (13 - channel) * 15;
        unsigned loudest = 0;
        for (unsigned i = 1; i < 210; ++i)
            if (f[i] > f[loudest])
                loudest = i;
        EXPECT_EQ(loudest, block + 4) << channel;              // bins 4, 8, 12, 16, 20 Hz: the fifth
        EXPECT_GT(f[block + 4] - f[block + 12], 6) << channel; // 52 Hz holds little of it
        EXPECT_GT(f[210 + channel], 5) << channel;             // its variance towers over the others
    }
    // Power goes with the square of the amplitude: 3x the amplitude is ln 9 more.
    const double quiet = extractFeatures(epochWithSine(5, 20, 32))[(13 - 5) * 15 + 7];
    const double loud = extractFeatures(epochWithSine(5, 60, 32))[(13 - 5) * 15 + 7];
    EXPECT_NEAR(loud - quiet, std::log(9.0), 0.05);
}

TEST(FaciorFeatures, LastQuarterOfTheEpochReachesOnlyTheVariances) {
    const Matrix<double> base = epochWithSine(3, 30, 12);
    Matrix<double> changed = base;
    for (unsigned r = 0; r < 14; ++r)
        for (unsigned i = 48; i < 64; ++i)
            changed(r, i) += 25.0 * std::sin(0.9 * i + r * r);
    const Matrix<double> a = extractFeatures(base), b = extractFeatures(changed);
    for (unsigned i = 0; i < 210; ++i)
        ASSERT_EQ(a[i], b[i]) << i;
    bool varianceMoved = false;
    for (unsigned i = 210; i < 232; ++i)
        varianceMoved = varianceMoved || a[i] != b[i];
    EXPECT_TRUE(varianceMoved);

    // The same sample moved earlier does change the spectra.
    Matrix<double> early = base;
    early(3, 40) += 25;
    EXPECT_NE(extractFeatures(early)[(13 - 3) * 15], a[(13 - 3) * 15]);
}

TEST(FaciorFeatures, CommonSignalOfAllChannelsIsIgnored) {
    const Matrix<double> base = epochWithSine(7, 15, 8);
    Matrix<double> common = base;
    for (unsigned i = 0; i < 64; ++i)
        for (unsigned r = 0; r < 14; ++r)
            common(r, i) += 4200 + 80 * std::sin(2 * PI * 10 * i / 128.0); // offset and mains-like wave
    const Matrix<double> a = extractFeatures(base), b = extractFeatures(common);
    for (unsigned i = 0; i < 232; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6 * (1 + std::fabs(a[i]))) << i;
}

TEST(FaciorFeatures, RatiosFollowTheirChannels) {
    // Relative variances average 1; the ratios are the table's quotients.
    const Matrix<double> f = extractFeatures(epochWithSine(4, 30, 24)); // T7 loud
    double sum = 0;
    for (unsigned i = 210; i < 224; ++i)
        sum += f[i];
    EXPECT_NEAR(sum / 14, 1.0, 1e-12);
    const double af3 = f[210], t7 = f[214], p7 = f[215], o1 = f[216], o2 = f[217], p8 = f[218], t8 = f[219];
    const double fc5 = f[213], fc6 = f[220], af4 = f[223];
    const double expected[8] = {(af3 + af4 + t7 + t8) / (o1 + o2),
                                (t7 + t8) / (o1 + o2),
                                (af3 + af4) / (o1 + o2),
                                (t7 + t8) / (fc5 + fc6),
                                (o1 + o2) / (fc5 + fc6),
                                t7 / (o1 + o2),
                                t8 / (o1 + o2),
                                (o1 + o2) / (p7 + p8)};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(f[224 + i], expected[i]) << i;
    EXPECT_GT(f[225], 10 * f[226]); // a loud T7 is lower-face power, not upper
}

TEST(FaciorFeatures, PowerFeaturesRiseForTheirFaceHalf) {
    const Matrix<double> background = featureRows(FACIOR_NEUTRAL, 31);
    const double lower0 = columnMean(background, 225), upper0 = columnMean(background, 226);
    EXPECT_NEAR(lower0, 1.0, 0.5);
    EXPECT_NEAR(upper0, 1.0, 0.5);
    for (const int code :
         {FACIOR_CLENCH, FACIOR_SMILE, FACIOR_SMIRK_LEFT, FACIOR_SMIRK_RIGHT, FACIOR_LAUGH}) {
        const Matrix<double> rows = featureRows(code, 32);
        EXPECT_GT(columnMean(rows, 225), 2.2 * lower0) << code;
        EXPECT_GT(columnMean(rows, 225), columnMean(rows, 226)) << code;
    }
    for (const int code : {FACIOR_EYEBROW, FACIOR_FURROW}) {
        const Matrix<double> rows = featureRows(code, 33);
        EXPECT_GT(columnMean(rows, 226), 5 * upper0) << code;
        EXPECT_GT(columnMean(rows, 226), 3 * columnMean(rows, 225)) << code;
    }
}

TEST(FaciorFeatures, DegenerateEpochs) {
    EXPECT_TRUE(extractFeatures(emptyMatrix()).isEmpty());
    EXPECT_THROW(extractFeatures(Matrix<double>(13, 64)), MatrixError);

    // Channels that all carry the same signal have no power left after the
    // common average: -inf, which allFinite reports.
    Matrix<double> allEqual(14, 64);
    for (unsigned r = 0; r < 14; ++r)
        for (unsigned i = 0; i < 64; ++i)
            allEqual(r, i) = i; // sums and means stay exact
    const Matrix<double> f = extractFeatures(allEqual);
    EXPECT_TRUE(std::isinf(f[0]) && f[0] < 0);
    EXPECT_FALSE(allFinite(f));

    // O1 and O2 at the common average: the ratios divide by zero. Channels in
    // opposite pairs keep the average exactly 0.
    const Matrix<double> noisy = epochWithSine(0, 10, 20);
    Matrix<double> quietBack(14, 64);
    for (unsigned pair = 0; pair < 7; ++pair)
        for (unsigned i = 0; i < 64 && pair != 3; ++i) {
            quietBack(2 * pair, i) = noisy(2 * pair, i);
            quietBack(2 * pair + 1, i) = -noisy(2 * pair, i);
        }
    const Matrix<double> g = extractFeatures(quietBack);
    EXPECT_FALSE(std::isfinite(g[225]));
    EXPECT_FALSE(allFinite(g));
    EXPECT_TRUE(allFinite(extractFeatures(epochWithSine(0, 10, 20))));

    // Short epochs: 33 samples give one segment, 32 none.
    EXPECT_TRUE(allFinite(extractFeatures(subMatrix(epochWithSine(1, 10, 20), 0, 13, 0, 32))));
    EXPECT_FALSE(allFinite(extractFeatures(subMatrix(epochWithSine(1, 10, 20), 0, 13, 0, 31))));
}

TEST(FaciorFeatures, ChannelSpectrumOfOneRowMatchesItsBlock) {
    const Matrix<double> e = epochWithSine(9, 25, 44);
    const Matrix<double> referenced = commonAverageReference(e);
    const Matrix<double> spectrum = channelSpectrum(subMatrix(referenced, 9, 9, 0, 63));
    ASSERT_EQ(spectrum.cols(), 15u);
    const Matrix<double> f = extractFeatures(e);
    for (unsigned k = 0; k < 15; ++k)
        EXPECT_DOUBLE_EQ(std::log(spectrum[k]), f[(13 - 9) * 15 + k]) << k;
    EXPECT_EQ(epochRatios(e).cols(), 22u);
}

TEST(FaciorClasses, TablesMatchTheHeadsetAndTheStoredFormat) {
    EXPECT_EQ(std::vector<int>(FACIOR_CHANNELS.begin(), FACIOR_CHANNELS.end()),
              (std::vector<int>{AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4}));
    const struct {
        int code, index;
    } codes[] = {{FACIOR_NEUTRAL, 0},
                 {FACIOR_CLENCH, 1},
                 {FACIOR_SMILE, 2},
                 {FACIOR_SMIRK_LEFT, 4},
                 {FACIOR_SMIRK_RIGHT, 5},
                 {FACIOR_LAUGH, 6},
                 {FACIOR_EYEBROW, 13},
                 {FACIOR_FURROW, 14},
                 {FACIOR_BLINK, -1},
                 {0, -1},
                 {4096, -1}};
    for (const auto& c : codes)
        EXPECT_EQ(faciorClassIndexOf(c.code), c.index) << c.code;
    for (const int unnamed : {3, 7, 12, 15, 18, 19, -1})
        EXPECT_EQ(faciorClassCode(unnamed), FACIOR_NEUTRAL) << unnamed;
    EXPECT_EQ(faciorPowerFeature(0), 1);
    EXPECT_EQ(faciorPowerFeature(6), 225);
    EXPECT_EQ(faciorPowerFeature(14), 226);
    EXPECT_EQ(faciorParameterKey("trainingData_", 13), parameterKey("ntfacior-trainingData_13"));
}
