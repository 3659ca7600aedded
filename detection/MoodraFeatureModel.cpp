#include "detection/MoodraFeatureModel.h"

#include "foundation/numeric/BandTransforms.h"
#include "foundation/numeric/FrequencyTransforms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace Zuvion {

namespace {

constexpr double FEATURE_FACTOR = 1000.0;
constexpr int HAMMING = 1;
constexpr int PACKED_SPECTRUM = 2;
constexpr int POWER = 0;
constexpr int BAND_MEAN = 0;

[[noreturn]] void refuse(const std::string& why) {
    throw MatrixError(MATRIX_PARAMETERS_ERROR, "MoodraFeatureModel: " + why);
}

// A count or code of a table: finite and within the int range, truncated.
int wholeOf(double value, const char* what) {
    if (!(std::isfinite(value) && value > std::numeric_limits<int>::min() &&
          value < std::numeric_limits<int>::max()))
        refuse(std::string("a ") + what + " is no usable number");
    return static_cast<int>(value);
}

bool isTableOn(const Matrix<double>& table) {
    return !table.isEmpty();
}

// Puts into v[position] the value an ascending sort (NaN last) would put
// there, the smaller ones before it and the larger ones after it. Only the
// positions and half sums the statistics need are ordered: the same values,
// without the cost of a whole sort on every segment.
void selectPosition(std::vector<double>& v, size_t position, bool withNaN) {
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(position);
    if (withNaN)
        std::nth_element(v.begin(), at, v.end(),
                         [](double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); });
    else
        std::nth_element(v.begin(), at, v.end());
}

// The statistic of the values as sorted ascending, times 1000, appended to
// out. With real halves both half sums are divided by m / 2 as a real number
// (groups 2 and 3); otherwise the halves are split at floor(m / 2) and each
// divided by its own size (group 1).
void appendStatistic(std::vector<double>& v, const std::vector<double>& levels, int type, bool realHalves,
                     std::vector<double>& out) {
    const size_t m = v.size();
    const bool withNaN = std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); });
    if (type == STATISTIC_PERCENTILES) {
        std::vector<size_t> positions;
        for (const double p : levels) {
            const double position = std::floor(p * static_cast<double>(m));
            if (!(position >= 1 && position <= static_cast<double>(m)))
                refuse("a percent level names no position of the sorted values");
            positions.push_back(static_cast<size_t>(position) - 1);
        }
        // A value is the same whichever way it is selected, except that of
        // +0 and -0 the partition returns whichever it meets first: a zero,
        // like values with a NaN, is therefore taken by the partition as
        // before.
        std::vector<double> selected;
        for (const size_t at : positions) {
            if (withNaN)
                break;
            const double x =
                arrayOrderStatistic(v.data(), static_cast<unsigned int>(m), static_cast<unsigned int>(at));
            if (x == 0)
                break;
            selected.push_back(x * FEATURE_FACTOR);
        }
        if (selected.size() == positions.size()) {
            out.insert(out.end(), selected.begin(), selected.end());
            return;
        }
        for (const size_t at : positions) {
            selectPosition(v, at, withNaN);
            out.push_back(v[at] * FEATURE_FACTOR);
        }
        return;
    }
    if (type < STATISTIC_LOW_HALF_MEAN || type > STATISTIC_HIGH_RATIO)
        refuse("statistic type " + std::to_string(type) + " is not supported");
    // The halves: the floor(m / 2) smallest values and the rest.
    const size_t d = m / 2;
    if (d > 0 && d < m)
        selectPosition(v, d, withNaN);
    double low = 0, high = 0;
    for (size_t i = 0; i < d; ++i)
        low += v[i];
    for (size_t i = d; i < m; ++i)
        high += v[i];
    const double all = low + high;
    const double lowMean = realHalves ? low / (static_cast<double>(m) / 2.0)
                           : d        ? low / static_cast<double>(d)
                                      : 0.0;
    const double highMean =
        realHalves ? high / (static_cast<double>(m) / 2.0) : high / static_cast<double>(m - d);
    const double mean = all / static_cast<double>(m);
    switch (type) {
    case STATISTIC_LOW_HALF_MEAN:
        out.push_back(lowMean * FEATURE_FACTOR);
        return;
    case STATISTIC_HIGH_HALF_MEAN:
        out.push_back(highMean * FEATURE_FACTOR);
        return;
    case STATISTIC_MEAN:
        out.push_back(mean * FEATURE_FACTOR);
        return;
    case STATISTIC_LOW_RATIO:
        out.push_back(mean == 0 ? 0.0 : lowMean / mean * FEATURE_FACTOR);
        return;
    default:
        out.push_back(mean == 0 ? 0.0 : highMean / mean * FEATURE_FACTOR);
        return;
    }
}

Matrix<double> rowMatrix(const std::vector<double>& values) {
    return Matrix<double>(1, static_cast<unsigned int>(values.size()), values.data(),
                          static_cast<unsigned int>(values.size()));
}

} // namespace

// ---- ChannelShapeTxf ----

ChannelShapeTxf::ChannelShapeTxf(int kind, std::vector<double> levels, int lag, int statistic)
    : m_kind(kind), m_levels(std::move(levels)), m_lag(lag), m_statistic(statistic) {
    if (kind < 1 || kind > 3)
        refuse("measure kind " + std::to_string(kind) + " is not supported");
    if (lag < 0)
        refuse("a lag is negative");
}

Matrix<double> ChannelShapeTxf::apply(const Matrix<double>& row) {
    const long long n = row.cols();
    const long long k = m_lag;
    const long long m = n - 2 * k - 1;
    if (m < 1)
        refuse("the window is too short for lag " + std::to_string(m_lag));
    const double* x = &row(0, 0);
    std::vector<double> values(static_cast<size_t>(m));
    for (long long i = 0; i < m; ++i) {
        const double a = x[i], b = x[i + k], c = x[i + 2 * k];
        double v = 0;
        if (m_kind == 1) {
            const double top = std::max({a, b, c}), bottom = std::min({a, b, c});
            v = (top - bottom - ((a - b) / 2 + (c - a) / 2 + (c - b) / 2)) * b;
        } else if (m_kind == 2) {
            v = (a - b) / 2;
        } else {
            v = 2 * b - a - c;
        }
        values[static_cast<size_t>(i)] = v;
    }
    std::vector<double> out;
    appendStatistic(values, m_levels, m_statistic, false, out);
    return rowMatrix(out);
}

// ---- ChannelPairTxf ----

ChannelPairTxf::ChannelPairTxf(std::map<int, int> pairs, std::vector<double> levels, int statistic)
    : m_pairs(std::move(pairs)), m_levels(std::move(levels)), m_statistic(statistic), m_mode(0) {}

ChannelPairTxf::ChannelPairTxf(std::map<int, std::pair<int, int>> triples, std::vector<double> levels,
                               int statistic)
    : m_triples(std::move(triples)), m_levels(std::move(levels)), m_statistic(statistic), m_mode(1) {}

Matrix<double> ChannelPairTxf::apply(const Matrix<double>& window) {
    const unsigned int n = window.cols();
    auto rowOf = [&](int r) {
        if (r < 0 || static_cast<unsigned int>(r) >= window.rows())
            refuse("a channel lies beyond the window's rows");
        return &window(static_cast<unsigned int>(r), 0);
    };
    std::vector<std::vector<double>> rows;
    if (m_mode == 0) {
        for (const auto& [first, second] : m_pairs) {
            const double* a = rowOf(first);
            const double* b = rowOf(second);
            std::vector<double> v(n);
            for (unsigned int i = 0; i < n; ++i)
                v[i] = std::fabs(a[i] - b[i]);
            rows.push_back(std::move(v));
        }
    } else {
        for (const auto& [first, rest] : m_triples) {
            const double* a = rowOf(first);
            const double* b = rowOf(rest.first);
            const double* c = rowOf(rest.second);
            std::vector<double> v(n);
            for (unsigned int i = 0; i < n; ++i)
                v[i] = std::fabs(a[i] - b[i]) + std::fabs(a[i] - c[i]) + std::fabs(b[i] - c[i]);
            rows.push_back(std::move(v));
        }
    }
    if (rows.empty())
        return Matrix<double>();
    std::vector<double> features;
    for (auto& v : rows)
        appendStatistic(v, m_levels, m_statistic, true, features);
    const unsigned int perRow = static_cast<unsigned int>(features.size() / rows.size());
    return Matrix<double>(static_cast<unsigned int>(rows.size()), perRow, features.data(),
                          static_cast<unsigned int>(features.size()));
}

// ---- MoodraFeatureModel ----

MoodraFeatureModel::MoodraFeatureModel(const Matrix<double>& group1, const Matrix<double>& group2,
                                       const Matrix<double>& group3, const Matrix<double>& group4)
    : m_group1(group1), m_group2(group2), m_group3(group3), m_group4(group4) {
    if (isTableOn(m_group1)) {
        if (m_group1.cols() < 5)
            refuse("a group 1 table needs five columns");
        m_shapeRuns = runsOf(m_group1, 3);
        checkShapeRuns();
        m_featureCount += featuresOf(m_shapeRuns, 4);
    }
    if (isTableOn(m_group2)) {
        if (m_group2.cols() < 4)
            refuse("a group 2 table needs four columns");
        m_pairRuns = runsOf(m_group2, 2);
        checkPairRuns(m_pairRuns, 2, 3);
        m_featureCount += featuresOf(m_pairRuns, 3);
    }
    if (isTableOn(m_group3)) {
        if (m_group3.cols() < 5)
            refuse("a group 3 table needs five columns");
        m_tripleRuns = runsOf(m_group3, 3);
        checkPairRuns(m_tripleRuns, 3, 4);
        m_featureCount += featuresOf(m_tripleRuns, 4);
    }
    if (isTableOn(m_group4))
        prepareBands();
}

std::vector<MoodraFeatureModel::Run> MoodraFeatureModel::runsOf(const Matrix<double>& table,
                                                                unsigned int levelColumn) {
    std::vector<Run> runs;
    for (unsigned int r = 0; r < table.rows(); ++r) {
        std::vector<double> columns(&table(r, 0), &table(r, 0) + table.cols());
        const double level = columns[levelColumn];
        columns[levelColumn] = 0;
        if (!std::isfinite(level))
            refuse("a percent level is not finite");
        // Exact comparison: only rows that repeat every other number join.
        if (!runs.empty() && runs.back().columns == columns)
            runs.back().levels.push_back(level);
        else
            runs.push_back({columns, {level}});
    }
    return runs;
}

int MoodraFeatureModel::featuresOf(const std::vector<Run>& runs, unsigned int typeColumn) {
    int count = 0;
    for (const Run& run : runs)
        count += wholeOf(run.columns[typeColumn], "statistic type") == STATISTIC_PERCENTILES
                     ? static_cast<int>(run.levels.size())
                     : 1;
    return count;
}

void MoodraFeatureModel::checkShapeRuns() const {
    for (const Run& run : m_shapeRuns) {
        const int lag = wholeOf(run.columns[0], "lag");
        const int channel = wholeOf(run.columns[1], "channel number");
        const int kind = wholeOf(run.columns[2], "measure kind");
        const int type = wholeOf(run.columns[4], "statistic type");
        if (lag < 0)
            refuse("a lag is negative");
        if (channel < 1)
            refuse("a channel number is below 1");
        if (kind < 1 || kind > 3)
            refuse("measure kind " + std::to_string(kind) + " is not supported");
        if (type < STATISTIC_PERCENTILES || type > STATISTIC_HIGH_RATIO)
            refuse("statistic type " + std::to_string(type) + " is not supported");
    }
}

void MoodraFeatureModel::checkPairRuns(const std::vector<Run>& runs, unsigned int channels,
                                       unsigned int typeColumn) const {
    for (const Run& run : runs) {
        for (unsigned int c = 0; c < channels; ++c)
            if (wholeOf(run.columns[c], "channel number") < 1)
                refuse("a channel number is below 1");
        const int type = wholeOf(run.columns[typeColumn], "statistic type");
        if (type < STATISTIC_PERCENTILES || type > STATISTIC_HIGH_RATIO)
            refuse("statistic type " + std::to_string(type) + " is not supported");
    }
}

void MoodraFeatureModel::prepareBands() {
    const Matrix<double>& table = m_group4;
    if (table.cols() < 3)
        refuse("a group 4 table needs three columns");
    std::set<std::pair<double, double>> distinct;
    std::set<unsigned int> rows;
    for (unsigned int r = 0; r < table.rows(); ++r) {
        const int channel = wholeOf(table(r, 0), "channel number");
        const double low = table(r, 1), high = table(r, 2);
        if (channel < 1)
            refuse("a channel number is below 1");
        if (!(std::isfinite(low) && std::isfinite(high) && low >= 0 && high >= low &&
              high < SPECTRUM_RATE / 2.0))
            refuse("a band does not lie between 0 and half the sampling rate");
        distinct.insert({low, high});
        rows.insert(static_cast<unsigned int>(channel - 1));
        m_highestBandChannel = std::max(m_highestBandChannel, static_cast<unsigned int>(channel));
    }
    for (const auto& [low, high] : distinct) {
        m_bandEdges.push_back(low);
        m_bandEdges.push_back(high);
    }
    m_spectrumRows.assign(rows.begin(), rows.end());

    // Row i reads the band whose position in the ascending list is the number
    // of distinct bands seen in rows 0..i less one.
    m_bandIndex = Matrix<int>(table.rows(), 4);
    std::set<std::pair<double, double>> seen;
    for (unsigned int r = 0; r < table.rows(); ++r) {
        seen.insert({table(r, 1), table(r, 2)});
        const auto row = static_cast<unsigned int>(wholeOf(table(r, 0), "channel number") - 1);
        const int spectrumRow = static_cast<int>(
            std::lower_bound(m_spectrumRows.begin(), m_spectrumRows.end(), row) - m_spectrumRows.begin());
        const int band = static_cast<int>(seen.size()) - 1;
        m_bandIndex(r, 0) = spectrumRow;
        m_bandIndex(r, 1) = band;
        m_bandIndex(r, 2) = spectrumRow;
        m_bandIndex(r, 3) = band;
    }
    m_featureCount += static_cast<int>(table.rows());
}

Matrix<double> MoodraFeatureModel::evaluate(const Matrix<double>& window) const {
    std::vector<double> features;
    features.reserve(static_cast<size_t>(m_featureCount));
    if (isTableOn(m_group1))
        appendShapeFeatures(window, features);
    if (isTableOn(m_group2))
        appendPairFeatures(window, m_pairRuns, 2, features);
    if (isTableOn(m_group3))
        appendPairFeatures(window, m_tripleRuns, 3, features);
    if (isTableOn(m_group4))
        appendBandFeatures(window, features);
    if (features.empty())
        return Matrix<double>();
    return rowMatrix(features);
}

void MoodraFeatureModel::appendShapeFeatures(const Matrix<double>& window, std::vector<double>& out) const {
    for (const Run& run : m_shapeRuns) {
        const auto channel = static_cast<unsigned int>(wholeOf(run.columns[1], "channel number"));
        if (channel > window.rows())
            refuse("channel " + std::to_string(channel) + " lies beyond the window's rows");
        const Matrix<double> row(1, window.cols(), &window(channel - 1, 0), window.cols());
        ChannelShapeTxf shape(wholeOf(run.columns[2], "measure kind"), run.levels,
                              wholeOf(run.columns[0], "lag"), wholeOf(run.columns[4], "statistic type"));
        const Matrix<double> f = shape.apply(row);
        out.insert(out.end(), &f(0, 0), &f(0, 0) + f.cols());
    }
}

void MoodraFeatureModel::appendPairFeatures(const Matrix<double>& window, const std::vector<Run>& runs,
                                            unsigned int channels, std::vector<double>& out) const {
    for (const Run& run : runs) {
        int rows[3] = {};
        for (unsigned int c = 0; c < channels; ++c) {
            const int channel = wholeOf(run.columns[c], "channel number");
            if (static_cast<unsigned int>(channel) > window.rows())
                refuse("channel " + std::to_string(channel) + " lies beyond the window's rows");
            rows[c] = channel - 1;
        }
        const int type = wholeOf(run.columns[channels + 1], "statistic type");
        Matrix<double> f;
        if (channels == 2) {
            ChannelPairTxf pair(std::map<int, int>{{rows[0], rows[1]}}, run.levels, type);
            f = pair.apply(window);
        } else {
            ChannelPairTxf triple(std::map<int, std::pair<int, int>>{{rows[0], {rows[1], rows[2]}}},
                                  run.levels, type);
            f = triple.apply(window);
        }
        out.insert(out.end(), &f(0, 0), &f(0, 0) + f.cols());
    }
}

void MoodraFeatureModel::appendBandFeatures(const Matrix<double>& window, std::vector<double>& out) const {
    if (m_highestBandChannel > window.rows())
        refuse("channel " + std::to_string(m_highestBandChannel) + " lies beyond the window's rows");
    if (window.cols() < 2)
        refuse("a window of one sample has no spectrum");
    // Only the rows that the table reads are transformed.
    const unsigned int cols = window.cols();
    Matrix<double> rows =
        Matrix<double>::uninitialised(static_cast<unsigned int>(m_spectrumRows.size()), cols);
    for (unsigned int i = 0; i < m_spectrumRows.size(); ++i)
        std::copy(&window(m_spectrumRows[i], 0), &window(m_spectrumRows[i], 0) + cols, &rows(i, 0));

    Matrix<double> spectrum =
        FFT_Txf<double>(PACKED_SPECTRUM).apply(WindowingTxf<double>(HAMMING).apply(rows));
    spectrum *= 2.0;
    Matrix<double> power = BandPowerTxf<double>(SPECTRUM_RATE, m_bandEdges, BAND_MEAN)
                               .apply(Complex2RealTxf<double>(POWER).apply(spectrum));
    power *= 2.0;
    const Matrix<double> decibels = BandRatioTxf<double>(m_bandIndex, 0, SPECTRUM_RATE).bandPowerDb(power);
    out.insert(out.end(), &decibels(0, 0), &decibels(0, 0) + decibels.rows());
}

} // namespace Zuvion
