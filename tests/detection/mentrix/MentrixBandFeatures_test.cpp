#include "detection/mentrix/MentrixBandFeatures.h"
#include "foundation/numeric/FilterTxf.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Zuvion;

namespace {

const std::vector<double> DEFAULT_EDGES = {4, 7, 8, 12, 13, 17, 18, 22, 23, 26, 27, 30, 31, 57};
// Bins of each default band in a 1-s window at 128 Hz, and a frequency in its middle on a bin.
const unsigned int BAND_BINS[7] = {4, 5, 5, 5, 4, 4, 27};
const double BAND_MIDDLE[7] = {6, 10, 15, 20, 25, 28, 44};
constexpr double PI = 3.14159265358979323846;
constexpr double LOWER_BOUND = -40.0, UPPER_BOUND = 35.0;

double decibels(double value) {
    return 10.0 * std::log10(value);
}

void addSine(Matrix<double>& window, unsigned int row, double amplitude, double hz, int rate) {
    for (unsigned int n = 0; n < window.cols(); ++n)
        window(row, n) += amplitude * std::sin(2.0 * PI * hz * n / rate + 0.7);
}

Matrix<double> whiteNoise(unsigned int rows, unsigned int cols, double sd, unsigned int seed) {
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal(0.0, sd);
    Matrix<double> m(rows, cols);
    for (unsigned int i = 0; i < m.size(); ++i)
        m[i] = normal(engine);
    return m;
}

// The 14 channels in the Mentrix detection's order, as the engine delivers
// them (microvolts with the headset's offset), through the detection's
// high-pass filter, and cut into 1-s feature windows every 0.125 s.
class FeatureRun {
public:
    static constexpr int CHANNELS[14] = {AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4};

    explicit FeatureRun(const Synthetic::Recording& recording) : m_extractor(128, DEFAULT_EDGES) {
        const auto samples = static_cast<unsigned int>(recording.samples.size());
        Matrix<double> signal(14, samples);
        for (unsigned int c = 0; c < 14; ++c) {
            const size_t slot = Synthetic::packetSlotOf(CHANNELS[c]);
            for (unsigned int i = 0; i < samples; ++i)
                signal(c, i) = recording.samples[i].values[slot] * RECEIVER_EEG_SCALE;
        }
        const double b[3] = {0.975544499928391, -1.951088816212707, 0.975544499928391};
        const double a[3] = {1.0, -1.950490655252359, 0.95168716081713};
        m_filtered = FilterTxf<double>(2, b, a).apply(signal);
    }

    // Features (channels x bands, dB) of the window that starts at t seconds.
    Matrix<double> features(double t) {
        const auto first = static_cast<unsigned int>(std::lround(t * 128));
        Matrix<double> window = m_filtered;
        window.keepColumns(first, first + 127);
        Matrix<double> values = m_extractor.apply(window);
        for (unsigned int i = 0; i < values.size(); ++i)
            values[i] = decibels(values[i]);
        return values;
    }

    // Mean features over the windows lying inside [from, to) with a margin,
    // so that no window touches a segment edge or its ramp.
    Matrix<double> meanFeatures(double from, double to, int& windows) {
        Matrix<double> sum(14, 7);
        for (double t = from + 0.25; t + 1.0 <= to - 0.25; t += 0.125, ++windows)
            sum += features(t);
        return sum;
    }

private:
    MentrixBandFeatureExtractor m_extractor;
    Matrix<double> m_filtered;
};

} // namespace

TEST(MentrixBandFeatures, SineInTheMiddleOfABandGivesItsPredictedValue) {
    // Sine power A^2 / 2 spread over the band's K bins: A^2 / (2 K). A 1.5-s
    // window is padded to 256 points, so its bins are 0.5 Hz apart and each
    // band holds about twice as many.
    const double amplitude = 20;
    for (const unsigned int length : {128u, 192u}) {
        MentrixBandFeatureExtractor extractor(128, DEFAULT_EDGES);
        for (unsigned int band = 0; band < 7; ++band) {
            const unsigned int row = (band * 3) % 14;
            Matrix<double> window(14, length);
            addSine(window, row, amplitude, BAND_MIDDLE[band], 128);
            const Matrix<double> values = extractor.apply(window);
            ASSERT_EQ(values.rows(), 14u);
            ASSERT_EQ(values.cols(), 7u);
            const double bins = length == 128 ? BAND_BINS[band] : 2 * BAND_BINS[band] - 1;
            EXPECT_NEAR(decibels(values(row, band)), decibels(amplitude * amplitude / (2 * bins)), 1.0)
                << "band " << band << " length " << length;
            for (unsigned int r = 0; r < 14; ++r)
                for (unsigned int b = 0; b < 7; ++b) {
                    if (r != row) {
                        EXPECT_EQ(values(r, b), MentrixBandFeatureExtractor::BAND_VALUE_FLOOR);
                    } else if (b != band) {
                        EXPECT_LT(decibels(values(r, b)), decibels(values(row, band)) - 30) << b;
                    }
                }
        }
    }
}

TEST(MentrixBandFeatures, SineRaisesOnlyItsOwnCellAboveABackground) {
    MentrixBandFeatureExtractor extractor(128, DEFAULT_EDGES);
    const Matrix<double> background = whiteNoise(14, 128, 3.0, 7);
    const Matrix<double> before = extractor.apply(background);
    for (unsigned int band = 0; band < 7; ++band) {
        Matrix<double> window = background;
        addSine(window, 6, 10.0, BAND_MIDDLE[band], 128);
        const Matrix<double> after = extractor.apply(window);
        for (unsigned int r = 0; r < 14; ++r)
            for (unsigned int b = 0; b < 7; ++b) {
                const double rise = decibels(after(r, b)) - decibels(before(r, b));
                if (r == 6 && b == band)
                    EXPECT_GT(rise, 10.0) << band;
                else
                    EXPECT_LT(std::fabs(rise), 1.0) << "sine in band " << band << ", cell " << r << "," << b;
            }
    }
}

TEST(MentrixBandFeatures, FlatOrBrokenChannelsReadAtTheFloor) {
    MentrixBandFeatureExtractor extractor(128, DEFAULT_EDGES);
    Matrix<double> window = whiteNoise(3, 128, 5.0, 3);
    for (unsigned int n = 0; n < 128; ++n) {
        window(0, n) = 0.0;
        window(1, n) = n == 40 ? std::nan("") : window(1, n);
    }
    const Matrix<double> values = extractor.apply(window);
    for (unsigned int b = 0; b < 7; ++b) {
        EXPECT_EQ(values(0, b), MentrixBandFeatureExtractor::BAND_VALUE_FLOOR);
        EXPECT_EQ(values(1, b), MentrixBandFeatureExtractor::BAND_VALUE_FLOOR);
        EXPECT_GT(values(2, b), 0.01);
        EXPECT_TRUE(std::isfinite(decibels(values(2, b))));
    }
}

TEST(MentrixBandFeatures, RefusesWindowsAndBandsItCannotMeasure) {
    MentrixBandFeatureExtractor extractor(128, DEFAULT_EDGES);
    EXPECT_EQ(extractor.bandCount(), 7u);
    try {
        extractor.apply(Matrix<double>(14, 1));
        FAIL() << "a one-sample window has no spectrum";
    } catch (const MatrixError& e) {
        EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
    }
    const std::vector<std::vector<double>> badEdges = {{}, {8, 4}, {-1, 4}, {4, std::nan("")}};
    for (const auto& edges : badEdges) {
        try {
            MentrixBandFeatureExtractor bad(128, edges);
            FAIL() << "edges accepted";
        } catch (const MatrixError& e) {
            EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
        }
    }
    EXPECT_THROW(MentrixBandFeatureExtractor(0, DEFAULT_EDGES), MatrixError);
}

TEST(MentrixBandFeatures, PushOffsetRaisesTheAlphaOfO1AndO2AndNothingElse) {
    using namespace Synthetic;
    const Plan plan = trainingSessionPlan({2}, 3, 99);
    FeatureRun run(generate(plan));
    Matrix<double> neutral(14, 7), push(14, 7);
    int neutralWindows = 0, pushWindows = 0;
    for (const MentalSegment& s : plan.mentalSegments) {
        if (s.start < 5)
            continue; // the high-pass filter settles on the headset's offset first
        (s.action == 2 ? push : neutral) +=
            run.meanFeatures(s.start, s.start + s.duration, s.action == 2 ? pushWindows : neutralWindows);
    }
    ASSERT_GT(neutralWindows, 100);
    ASSERT_GT(pushWindows, 100);
    neutral /= neutralWindows;
    push /= pushWindows;

    double otherSum = 0, otherAbsSum = 0;
    for (unsigned int c = 0; c < 14; ++c)
        for (unsigned int b = 0; b < 7; ++b) {
            const double rise = push(c, b) - neutral(c, b);
            if ((FeatureRun::CHANNELS[c] == O1 || FeatureRun::CHANNELS[c] == O2) && b == 1) {
                EXPECT_NEAR(rise, 6.0, 1.0) << "channel " << c;
            } else {
                otherSum += rise;
                otherAbsSum += std::fabs(rise);
                EXPECT_LT(std::fabs(rise), 2.5) << "channel " << c << " band " << b;
            }
        }
    EXPECT_LT(std::fabs(otherSum / 96), 0.5);
    EXPECT_LT(otherAbsSum / 96, 1.0);
}

TEST(MentrixBandFeatures, CleanBackgroundStaysInBoundsAndAFlatChannelFallsBelow) {
    using namespace Synthetic;
    Plan demo = demoPlan(20, 5);
    demo.events.clear();
    for (const Plan& plan : {demo, trainingSessionPlan({2, 4}, 1, 6)}) {
        Recording recording = generate(plan);
        const size_t flatSlot = packetSlotOf(T7);
        for (Sample& s : recording.samples)
            s.values[flatSlot] = ZERO_MICROVOLT_COUNT + 100;
        FeatureRun run(recording);
        for (double t = 5; t + 1 <= plan.seconds; t += 0.125) {
            const Matrix<double> f = run.features(t);
            for (unsigned int c = 0; c < 14; ++c)
                for (unsigned int b = 0; b < 7; ++b) {
                    if (FeatureRun::CHANNELS[c] == T7) {
                        ASSERT_LT(f(c, b), LOWER_BOUND) << t;
                    } else {
                        ASSERT_GE(f(c, b), LOWER_BOUND) << t << " " << c << " " << b;
                        ASSERT_LE(f(c, b), UPPER_BOUND) << t << " " << c << " " << b;
                    }
                }
        }
    }
}
