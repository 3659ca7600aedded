// The Moodra detections on real EEG (tests/data/real-eeg), held against a
// replay written out by hand from their definitions: the band-pass filter,
// the artefact gate, the common median reference, the 2 s windows and their
// raw scores (a plain DFT), the median ring, the smoothing and the adaptive
// normaliser of the meditation and engagement/boredom detections, and the
// smoothing and normaliser of the frustration detection from its raw scores.
// Each real segment must come out of the detections as the replay says, with
// the gate's defaults (which refuse most of these runs) and with a gate wide
// enough to let the windows through.

#include "MoodraTestSupport.h"
#include "detection/EngagementDetectionG2.h"
#include "detection/FrustrationDetection.h"
#include "detection/MeditationDetectionG2.h"
#include "detection/MoodraGatedDetection.h"
#include "foundation/ParameterKey.h"
#include "input/ChannelTypes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int RATE = 128;
constexpr int WINDOW = 256; // 2 s
constexpr int STEP = 64;

std::string realRun(const char* run) {
    return std::string(ZUV_TEST_DATA_DIR) + "/real-eeg/" + run + ".csv";
}

// Every sample of the run, one series per channel type.
std::map<int, std::vector<double>> seriesOf(const Synthetic::SampleBlocks& data) {
    std::map<int, std::vector<double>> series;
    for (const auto& block : data.blocks)
        for (unsigned int r = 0; r < block.rows(); ++r)
            for (unsigned int c = 0; c < block.cols(); ++c)
                series[data.channels[r]].push_back(block(r, c));
    return series;
}

double readDouble(HashTableProfile& profile, const char* name) {
    const ZuvVariant* v = profile.get(parameterKey(name));
    return v ? v->toDouble() : std::nan("");
}

// The 65-tap band-pass, b[i] = b[64 - i], starting as if each row had always
// held its first sample.
class BandPass {
public:
    explicit BandPass(size_t rows) : m_history(rows) {}
    std::vector<double> apply(size_t row, const std::vector<double>& x) {
        std::vector<double>& h = m_history[row];
        if (h.empty())
            h.assign(64, x.front());
        std::vector<double> y;
        for (const double v : x) {
            h.push_back(v);
            double sum = 0;
            for (int i = 0; i <= 64; ++i) {
                sum += h[h.size() - 1 - static_cast<size_t>(i)] * MOODRA_BAND_PASS_HALF[i <= 32 ? i : 64 - i];
            }
            y.push_back(sum);
        }
        if (h.size() > 64)
            h.erase(h.begin(), h.end() - 64);
        return y;
    }

private:
    std::vector<std::vector<double>> m_history;
};

// The adaptive normaliser with a median of one value.
struct Normaliser {
    unsigned int count, limit;
    double mean, variance;
    double lowScaleWidth, highScaleWidth, lowClipWidth, highClipWidth;
    double highScale, lowScale, highClip, lowClip;

    bool inside(double x) const { return x < highClip && x > lowClip; }
    double clip(double x) const { return x >= highClip ? highClip : x <= lowClip ? lowClip : x; }
    void update(double x) {
        const unsigned int n = count;
        if (n > 0) {
            const float d = static_cast<float>(x - mean);
            const float d2 = d * d;
            variance = d2 / (n + 1.0) + (n - 1.0) / n * variance;
        }
        variance = std::max(variance, 1e-6);
        mean = (n * mean + x) / (n + 1.0);
        count = std::min(n + 1, limit);
        const double s = std::sqrt(variance);
        highScale = mean + highScaleWidth * s;
        lowScale = mean - lowScaleWidth * s;
        highClip = mean + highClipWidth * s;
        lowClip = mean - lowClipWidth * s;
    }
    double scale(double x) const {
        return (std::min(std::max(x, lowScale), highScale) - lowScale) / (highScale - lowScale);
    }
};

// X[k] of a row at one bin, unscaled (the sign of the imaginary part does not
// matter for a magnitude).
void dft(const std::vector<double>& x, int k, double& re, double& im) {
    re = im = 0;
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        const double angle =
            2 * PI * static_cast<double>(k) * static_cast<double>(i) / static_cast<double>(n);
        re += x[i] * std::cos(angle);
        im += x[i] * std::sin(angle);
    }
}

// Bins of a band at 0.5 Hz a bin: ceil(low / 0.5) .. ceil(high / 0.5).
int firstBin(double low) {
    return static_cast<int>(std::ceil(low / 0.5));
}

// Meditation: Hann over n + 1 points, amplitude spectrum, mean amplitude of
// 6-9 Hz over F3, F4, F7, F8 and of 10-13 Hz over P7, P8, O1, O2.
double meditationRaw(const std::vector<std::vector<double>>& window) {
    auto bandAmplitude = [&](size_t row, double low, double high) {
        std::vector<double> x = window[row];
        const size_t n = x.size();
        for (size_t i = 0; i < n; ++i)
            x[i] *= 0.5 * (1 - std::cos(2 * PI * (i + 1.0) / (n + 1.0)));
        double sum = 0;
        for (int k = firstBin(low); k <= firstBin(high); ++k) {
            double re, im;
            dft(x, k, re, im);
            sum += 2 * std::sqrt(re * re + im * im) / n;
        }
        return sum / (firstBin(high) - firstBin(low) + 1);
    };
    double frontal = 0, posterior = 0;
    for (size_t r = 0; r < 4; ++r) {
        frontal += bandAmplitude(r, 6, 9) / 4;
        posterior += bandAmplitude(r + 4, 10, 13) / 4;
    }
    return 0.1221 * frontal + 0.071 * posterior;
}

// Engagement/boredom: Hamming window, power of the doubled spectrum divided
// by N, mean over the band's bins, doubled, in decibels, times the weights.
double engagementRaw(const std::vector<std::vector<double>>& window) {
    struct Feature {
        size_t row; // channel number - 1
        double low, high, weight;
    };
    static const Feature FEATURES[] = {
        {8, 6, 9, 0.010904816031311},    {13, 6, 9, -0.00683353276199},   {8, 8, 11, -0.025283734905002},
        {5, 10, 13, -0.029680098435111}, {6, 10, 13, 0.005926055648243},  {10, 10, 13, -0.007804099089512},
        {5, 12, 15, 0.005567883823678},  {7, 12, 15, -0.015123097112997}, {8, 12, 15, -0.011790739778347},
        {12, 12, 15, 0.030195682092135}, {10, 18, 21, 0.023602162975098}, {7, 20, 23, -0.02356230918754},
        {5, 32, 35, -0.007595150329075}, {8, 32, 35, -0.007995823319614}, {8, 34, 37, 0.022719671466454},
        {5, 36, 39, 0.015697580511602},  {7, 36, 39, 0.010642641991616},  {5, 38, 41, 0.010180512354163},
        {8, 38, 41, 0.011560211283081}};
    double raw = 0;
    for (const Feature& f : FEATURES) {
        std::vector<double> x = window[f.row];
        const size_t n = x.size();
        for (size_t i = 0; i < n; ++i)
            x[i] *= 0.54 - 0.46 * std::cos(2 * PI * static_cast<double>(i) / (n - 1.0));
        double sum = 0;
        for (int k = firstBin(f.low); k <= firstBin(f.high); ++k) {
            double re, im;
            dft(x, k, re, im);
            sum += std::pow(2 * re / n, 2) + std::pow(2 * im / n, 2);
        }
        raw += f.weight * 10 * std::log10(2 * sum / (firstBin(f.high) - firstBin(f.low) + 1));
    }
    return raw;
}

double ringMedian(std::vector<double> ring) {
    std::sort(ring.begin(), ring.end());
    const size_t n = ring.size();
    return n % 2 ? ring[n / 2] : (ring[n / 2 - 1] + ring[n / 2]) / 2;
}

// One gated detection replayed: channels in its row order, its raw score,
// its normaliser at construction and its first smoothed score.
struct GatedReplay {
    std::vector<int> channels;
    double (*rawOf)(const std::vector<std::vector<double>>&);
    Normaliser normaliser;
    double smoothed;

    struct Segment {
        bool clean;
        double score;
        double worstPeakToPeak;
    };

    std::vector<Segment> run(const std::map<int, std::vector<double>>& series, size_t segments,
                             const std::vector<ZuvState>& states, HashTableProfile& profile) {
        const size_t rows = channels.size();
        const size_t ringLength = static_cast<size_t>(readDouble(profile, "moodra-medianLength"));
        const double a = readDouble(profile, "moodra-smoothing");
        const double minLevel = readDouble(profile, "moodra-minContactQuality");
        const double maxPeakToPeak = readDouble(profile, "moodra-maxPeakToPeak");
        const double recoveryPeakToPeak = readDouble(profile, "moodra-recoveryPeakToPeak");
        const double maxRmsChange = readDouble(profile, "moodra-maxRmsChange");
        const double recoveryRms = readDouble(profile, "moodra-recoveryRms");
        BandPass filter(rows);
        std::vector<std::vector<double>> buffer(rows);
        std::vector<double> previousRms, ring(ringLength, 0.0);
        size_t ringIndex = 0;
        bool previousRejected = false;
        std::vector<Segment> out;
        for (size_t s = 0; s < segments; ++s) {
            std::vector<std::vector<double>> x(rows);
            std::vector<double> ptp(rows), rms(rows);
            bool rejected = false;
            for (size_t r = 0; r < rows; ++r) {
                const std::vector<double>& all = series.at(channels[r]);
                x[r] = filter.apply(r, std::vector<double>(all.begin() + static_cast<long>(s * STEP),
                                                           all.begin() + static_cast<long>((s + 1) * STEP)));
                const auto [low, high] = std::minmax_element(x[r].begin(), x[r].end());
                ptp[r] = *high - *low;
                double squares = 0;
                for (const double v : x[r])
                    squares += v * v;
                rms[r] = std::sqrt(squares / STEP);
                const int entry = channels[r] == O1 ? 9 : channels[r] == O2 ? 10 : channels[r] + 2;
                rejected = rejected || states[s].signalQualityData[entry] < minLevel ||
                           ptp[r] > maxPeakToPeak ||
                           (!previousRms.empty() && std::fabs(rms[r] - previousRms[r]) > maxRmsChange);
            }
            if (previousRejected && !rejected)
                for (size_t r = 0; r < rows; ++r)
                    rejected = rejected || ptp[r] > recoveryPeakToPeak || rms[r] > recoveryRms;
            previousRms = rms;
            previousRejected = rejected;

            double raw = normaliser.mean;
            if (!rejected) {
                for (size_t c = 0; c < STEP; ++c) {
                    std::vector<double> column(rows);
                    for (size_t r = 0; r < rows; ++r)
                        column[r] = x[r][c];
                    const double median = ringMedian(column);
                    for (size_t r = 0; r < rows; ++r)
                        buffer[r].push_back(x[r][c] - median);
                }
                if (buffer[0].size() >= WINDOW) {
                    std::vector<std::vector<double>> window(rows);
                    for (size_t r = 0; r < rows; ++r) {
                        window[r].assign(buffer[r].begin(), buffer[r].begin() + WINDOW);
                        buffer[r].erase(buffer[r].begin(), buffer[r].begin() + STEP);
                    }
                    raw = rawOf(window);
                }
            } else {
                for (auto& row : buffer)
                    row.clear();
                previousRms.clear();
            }
            ring[ringIndex] = raw;
            ringIndex = (ringIndex + 1) % ringLength;
            smoothed = (1 - a) * ringMedian(ring) + a * smoothed;
            const double c = normaliser.clip(smoothed);
            if (normaliser.inside(smoothed) && !rejected)
                normaliser.update(c);
            out.push_back({!rejected, normaliser.scale(c), *std::max_element(ptp.begin(), ptp.end())});
        }
        return out;
    }
};

GatedReplay meditationReplay() {
    return {{F3, F4, F7, F8, P7, P8, O1, O2, AF3, AF4, FC5, FC6, T7, T8},
            meditationRaw,
            {200, 3600, 0.1, 0.04, 1.0, 2.0, 1.0, 1.0, 0.3, 0, 0.6, 0},
            0.1};
}

GatedReplay engagementReplay() {
    return {{AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4},
            engagementRaw,
            {500, 43200, -0.7156, 0.0144, 3.7, 3.0, 4.2, 3.5, -0.35, -1.16, -0.29, -1.22},
            -0.7156};
}

class MoodraRealEeg : public ::testing::TestWithParam<const char*> {
protected:
    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
};

// The engine's order: engagement/boredom, then meditation, after the quality
// detection. With wide, the gate's limits are raised past every real segment
// (after init, so both detections read them from their next segment).
void expectGatedChainAsReplayed(const char* run, bool wide) {
    const Synthetic::SampleBlocks data = dataFileBlocks(realRun(run));
    ASSERT_FALSE(data.blocks.empty());
    DetectionHarness h;
    h.start(
        afterQuality(std::make_unique<EngagementDetectionG2>(), std::make_unique<MeditationDetectionG2>()),
        data.channels, data.deviceInfo);
    if (wide) {
        for (const char* name : {"moodra-maxPeakToPeak", "moodra-recoveryPeakToPeak", "moodra-maxRmsChange",
                                 "moodra-recoveryRms"})
            h.profile().set(parameterKey(name), new ZuvVariant(1e9));
    }
    std::vector<ZuvState> states;
    for (const SegmentState& s : feedSegments(h, data))
        states.push_back(s.state);
    ASSERT_GT(states.size(), 240u);

    const auto series = seriesOf(data);
    GatedReplay meditation = meditationReplay(), engagement = engagementReplay();
    const auto m = meditation.run(series, states.size(), states, h.profile());
    const auto e = engagement.run(series, states.size(), states, h.profile());

    int clean = 0;
    std::vector<double> worst;
    for (size_t s = 0; s < states.size(); ++s) {
        ASSERT_EQ(states[s].isMeditationActive, m[s].clean ? 1 : 0) << run << " segment " << s;
        ASSERT_EQ(states[s].isEngagementBoredomActive, e[s].clean ? 1 : 0) << run << " segment " << s;
        ASSERT_NEAR(states[s].meditationScore, m[s].score, 1e-5) << run << " segment " << s;
        ASSERT_NEAR(states[s].engagementBoredomScore, e[s].score, 1e-5) << run << " segment " << s;
        clean += m[s].clean ? 1 : 0;
        worst.push_back(m[s].worstPeakToPeak);
    }
    std::sort(worst.begin(), worst.end());
    std::printf("%s, gate %s: %d of %zu segments pass, median worst-channel peak-to-peak %.0f uV\n", run,
                wide ? "wide" : "at its defaults", clean, states.size(), worst[worst.size() / 2]);
    if (wide) {
        EXPECT_EQ(clean, static_cast<int>(states.size())) << "every window is scored";
    }
}

} // namespace

TEST_P(MoodraRealEeg, TheGatedChainDoesWhatItsDefinitionSaysOnEverySegment) {
    expectGatedChainAsReplayed(GetParam(), false);
    expectGatedChainAsReplayed(GetParam(), true);
}

TEST_P(MoodraRealEeg, TheFrustrationNormaliserDoesWhatItsDefinitionSaysOnEverySegment) {
    const Synthetic::SampleBlocks data = dataFileBlocks(realRun(GetParam()));
    DetectionHarness h;
    auto* chain = h.start(afterQuality(std::make_unique<FrustrationDetection_Velcor>()), data.channels,
                          data.deviceInfo);
    const FrustrationDetection& frustration = chain->member<FrustrationDetection_Velcor>(1);
    Normaliser n{5, 7200, 0, 26, 2, 2, 6, 6, 600, 500, 750, -350};
    double smoothed = 0;
    int fresh = 0, segments = 0, updates = 0;
    double lowestRaw = INFINITY, highestRaw = -INFINITY;
    feedSegments(h, data, [&](const SegmentState& s) {
        const bool newRaw = frustration.rawScoresComputed() > fresh;
        fresh = frustration.rawScoresComputed();
        const double x = 0.9 * smoothed + 0.1 * frustration.rawScore();
        smoothed = n.clip(x);
        if (newRaw) {
            lowestRaw = std::min(lowestRaw, frustration.rawScore());
            highestRaw = std::max(highestRaw, frustration.rawScore());
        }
        if (newRaw && n.inside(x)) {
            n.update(smoothed);
            ++updates;
        }
        ASSERT_NEAR(s.state.frustrationScore1, smoothed, 1e-3 * std::max(1.0, std::fabs(smoothed))) << s.end;
        ASSERT_NEAR(s.state.frustrationScore2, n.scale(smoothed), 1e-5) << s.end;
        ++segments;
    });
    std::printf("%s: %d segments, %d new raw scores (%.0f .. %.0f), %d normaliser updates; last bounds: "
                "scale %.1f .. %.1f, clip %.1f .. %.1f\n",
                GetParam(), segments, fresh, lowestRaw, highestRaw, updates, n.lowScale, n.highScale,
                n.lowClip, n.highClip);
    EXPECT_GT(fresh, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, MoodraRealEeg, ::testing::Values("S001R03", "S001R04"));
