#pragma once
// Synthetic Mentrix feature vectors whose truth is known: the 98 decibel
// features of the default feature set (14 channels x 7 bands, feature number
// = channel position x 7 + band), each drawn as
//   baseline + the class's offset on its named cells + correlated noise.
// The noise (about 1.5 dB per feature by default) is the sum of one value
// shared by all features, one per channel, one per band and one of the
// feature's own, so neighbouring features move together as real band powers
// do. Draws are seeded and repeatable.

#include "foundation/numeric/Matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZuvTest {

class MentrixFeatureGenerator {
public:
    static constexpr unsigned int CHANNELS = 14;
    static constexpr unsigned int BANDS = 7;
    static constexpr unsigned int FEATURES = CHANNELS * BANDS;

    // The channel list of the 14-channel headset, in position order.
    static const std::array<const char*, CHANNELS>& channelNames() {
        static const std::array<const char*, CHANNELS> names = {"AF3", "F7", "F3", "FC5", "T7", "P7", "O1",
                                                                "O2",  "P8", "T8", "FC6", "F4", "F8", "AF4"};
        return names;
    }

    // The band (0 .. 6) of the default edges 4-7, 8-12, 13-17, 18-22, 23-26,
    // 27-30, 31-57 Hz that holds hz.
    static unsigned int bandAt(double hz) {
        static const double upper[BANDS] = {7, 12, 17, 22, 26, 30, 57};
        for (unsigned int b = 0; b < BANDS; ++b)
            if (hz <= upper[b])
                return b;
        throw std::invalid_argument("no band holds " + std::to_string(hz) + " Hz");
    }

    // The feature number of a channel (by name) in the band that holds hz.
    static unsigned int feature(const std::string& channel, double hz) {
        const auto& names = channelNames();
        const auto at = std::find(names.begin(), names.end(), channel);
        if (at == names.end())
            throw std::invalid_argument("no channel " + channel);
        return static_cast<unsigned int>(at - names.begin()) * BANDS + bandAt(hz);
    }

    // The feature description table of the default set: one row (channel
    // position, band) per feature.
    static Zuvion::Matrix<int> featureTable() {
        Zuvion::Matrix<int> table;
        Zuvion::enumerateCellPairs(CHANNELS, BANDS, table, true);
        return table;
    }

    explicit MentrixFeatureGenerator(unsigned int seed, double noiseDb = 1.5)
        : m_random(seed), m_noiseDb(noiseDb) {}

    // Vectors of class code get offsetDb added on the given features.
    void setOffset(int code, const std::vector<unsigned int>& features, double offsetDb) {
        std::vector<double>& offsets = m_offsets[code];
        offsets.assign(FEATURES, 0.0);
        for (const unsigned int f : features)
            offsets.at(f) = offsetDb;
    }

    // The noiseless vector of a class: baseline plus its offsets.
    std::vector<double> centre(int code) const {
        std::vector<double> x(FEATURES);
        for (unsigned int f = 0; f < FEATURES; ++f)
            x[f] = baseline(f);
        const auto offsets = m_offsets.find(code);
        if (offsets != m_offsets.end())
            for (unsigned int f = 0; f < FEATURES; ++f)
                x[f] += offsets->second[f];
        return x;
    }

    // n vectors of class code, one per column (98 x n).
    Zuvion::Matrix<double> draw(int code, unsigned int n) {
        const std::vector<double> mid = centre(code);
        // Variance shares: a fifth each shared, per channel and per band, the rest the feature's own.
        const double shared = m_noiseDb * std::sqrt(0.2), own = m_noiseDb * std::sqrt(0.4);
        std::normal_distribution<double> normal(0.0, 1.0);
        Zuvion::Matrix<double> out(FEATURES, n);
        for (unsigned int e = 0; e < n; ++e) {
            const double all = shared * normal(m_random);
            double channel[CHANNELS], band[BANDS];
            for (double& c : channel)
                c = shared * normal(m_random);
            for (double& b : band)
                b = shared * normal(m_random);
            for (unsigned int f = 0; f < FEATURES; ++f)
                out(f, e) = mid[f] + all + channel[f / BANDS] + band[f % BANDS] + own * normal(m_random);
        }
        return out;
    }

    struct Labelled {
        Zuvion::Matrix<double> features; // 98 x n, one vector per column
        std::vector<int> labels;         // the class code of each column
    };

    // perClass vectors of every class, in shuffled order, with their labels.
    Labelled drawMixed(const std::vector<int>& codes, unsigned int perClass) {
        std::vector<int> labels;
        for (const int code : codes)
            labels.insert(labels.end(), perClass, code);
        std::shuffle(labels.begin(), labels.end(), m_random);
        Labelled out{Zuvion::Matrix<double>(FEATURES, static_cast<unsigned int>(labels.size())), labels};
        for (unsigned int e = 0; e < labels.size(); ++e) {
            const Zuvion::Matrix<double> one = draw(labels[e], 1);
            for (unsigned int f = 0; f < FEATURES; ++f)
                out.features(f, e) = one(f, 0);
        }
        return out;
    }

private:
    // Band powers fall with frequency and differ a little between channels.
    static double baseline(unsigned int f) {
        const unsigned int channel = f / BANDS, band = f % BANDS;
        return 18.0 - 2.5 * band + 0.3 * static_cast<double>(channel % 5);
    }

    std::mt19937 m_random;
    double m_noiseDb;
    std::map<int, std::vector<double>> m_offsets;
};

} // namespace ZuvTest
