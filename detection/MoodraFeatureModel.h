#pragma once
// Features of one analysis window (rows = channels, columns = samples) for
// the frustration and engagement/boredom detections, in up to four groups,
// each configured by a numeric table that the detection fixes. A table equal
// to the empty matrix switches its group off. Numbers in the tables are read
// by truncation toward zero where they are counts; channel numbers count the
// window's rows from 1.
//
// Group 1, one run per block of consecutive rows that agree in every column
// but the percent level (lag k, channel, measure kind 1-3, percent level p,
// statistic type 0-5, an unread sixth column): the channel's shape measure
// with lag k over m = n - 2k - 1 positions (ChannelShapeTxf), sorted, then
// its statistic x 1000.
// Group 2 (channel, channel, p, type) and group 3 (channel, channel,
// channel, p, type): the sorted absolute differences of a channel pair, or
// the sum of the three pairwise ones of a triple (ChannelPairTxf), then the
// statistic x 1000. Runs as in group 1.
// Group 4 (channel, band low Hz, band high Hz, an unread fourth column): 10
// log10 of the channel's power in the band, from a Hamming-windowed packed
// spectrum at the constant rate of 128 samples a second. The band index of
// row i is the number of distinct bands among rows 0..i less one, taken in
// the ascending list of distinct bands; the tables list their bands in that
// order.
//
// Statistic types: 0 the value at position floor(p x m) - 1 of the sorted
// values (one feature per level of the run), 1 the low-half mean, 2 the
// high-half mean, 3 the mean, 4 and 5 the low and high half-mean over the
// mean (0 when the mean is exactly 0).
//
// Tables outside what the model supports (too few columns, an unknown kind
// or type, a negative lag, a channel below 1, a percent level or band edge
// that is not finite, a band edge at or above 64 Hz or a high edge below its
// low one) are a MatrixError kind 4 at construction; a window that a table
// does not fit (a channel beyond its rows, a lag too long, a percent level
// that names no position, a window of one sample for group 4) is a
// MatrixError kind 4 from evaluate.
//
// Threads: belongs to one detection of one user, on the engine main thread.

#include "foundation/numeric/Matrix.h"
#include "foundation/numeric/Transform.h"

#include <map>
#include <utility>
#include <vector>

namespace Zuvion {

// The statistic types of groups 1-3.
enum MoodraStatistic : int {
    STATISTIC_PERCENTILES = 0,
    STATISTIC_LOW_HALF_MEAN = 1,
    STATISTIC_HIGH_HALF_MEAN = 2,
    STATISTIC_MEAN = 3,
    STATISTIC_LOW_RATIO = 4,
    STATISTIC_HIGH_RATIO = 5,
};

// Group 1: the shape measure of one channel row (1 x n) with lag k, at
// positions i = 0 .. n - 2k - 2 with a = x[i], b = x[i + k], c = x[i + 2k]:
// kind 1 (max - min - ((a - b)/2 + (c - a)/2 + (c - b)/2)) x b, kind 2
// (a - b)/2, kind 3 2b - a - c. The halves of the sorted values are split at
// floor(m / 2).
class ChannelShapeTxf : public Transform<double> {
public:
    ChannelShapeTxf(int kind, std::vector<double> levels, int lag, int statistic);
    // 1 x (number of levels) for type 0, else 1 x 1.
    Matrix<double> apply(const Matrix<double>& row) override;

private:
    int m_kind;
    std::vector<double> m_levels;
    int m_lag;
    int m_statistic;
};

// Groups 2 and 3 over the whole window: mode 0 the pair's |x_r1 - x_r2|,
// mode 1 the triple's |xa - xb| + |xa - xc| + |xb - xc| (rows from 0). Both
// halves of the sorted values are divided by m / 2 as a real number.
class ChannelPairTxf : public Transform<double> {
public:
    ChannelPairTxf(std::map<int, int> pairs, std::vector<double> levels, int statistic);
    ChannelPairTxf(std::map<int, std::pair<int, int>> triples, std::vector<double> levels, int statistic);
    // One row of features per pair or triple held.
    Matrix<double> apply(const Matrix<double>& window) override;

private:
    std::map<int, int> m_pairs;
    std::map<int, std::pair<int, int>> m_triples;
    std::vector<double> m_levels;
    int m_statistic;
    int m_mode;
};

class MoodraFeatureModel {
public:
    static constexpr int SPECTRUM_RATE = 128;

    // Copies and checks the four tables (see above).
    MoodraFeatureModel(const Matrix<double>& group1, const Matrix<double>& group2,
                       const Matrix<double>& group3, const Matrix<double>& group4);

    // 1 x (feature count): groups 1, 2, 3, 4 in this order; the empty matrix
    // with every group off.
    Matrix<double> evaluate(const Matrix<double>& window) const;
    int featureCount() const { return m_featureCount; }

private:
    // One run of groups 1-3: the first row's columns and the run's levels.
    struct Run {
        std::vector<double> columns;
        std::vector<double> levels;
    };
    static std::vector<Run> runsOf(const Matrix<double>& table, unsigned int levelColumn);
    static int featuresOf(const std::vector<Run>& runs, unsigned int typeColumn);
    void checkShapeRuns() const;
    void checkPairRuns(const std::vector<Run>& runs, unsigned int channels, unsigned int typeColumn) const;
    void prepareBands();
    void appendShapeFeatures(const Matrix<double>& window, std::vector<double>& out) const;
    void appendPairFeatures(const Matrix<double>& window, const std::vector<Run>& runs, unsigned int channels,
                            std::vector<double>& out) const;
    void appendBandFeatures(const Matrix<double>& window, std::vector<double>& out) const;

    Matrix<double> m_group1, m_group2, m_group3, m_group4;
    std::vector<Run> m_shapeRuns, m_pairRuns, m_tripleRuns;
    // Group 4: the distinct bands' edges (ascending), the window rows whose
    // spectra are needed, and per table row its (needed-row index, band).
    std::vector<double> m_bandEdges;
    std::vector<unsigned int> m_spectrumRows;
    Matrix<int> m_bandIndex;
    unsigned int m_highestBandChannel = 0;
    int m_featureCount = 0;
};

} // namespace Zuvion
