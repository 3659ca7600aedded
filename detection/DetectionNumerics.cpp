#include "detection/DetectionNumerics.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zuvion {

namespace {

constexpr double SQRT_2PI = 2.5066282746310002;
// Samples outside this range come from an electrode without contact.
constexpr double CHECKED_HIGHEST = 7200;
constexpr double CHECKED_LOWEST = 20;
constexpr float CHECKED_FAILURE = 100.0f;

struct TrimRange {
    int low;
    int high;
};

// The sorted differences that count, from trims of m differences; kind 4
// for a trim outside 0..1 or a range without a difference.
TrimRange trimRange(int sampleCount, float upperTrim, float lowerTrim) {
    if (!(lowerTrim >= 0.0f && lowerTrim <= 1.0f && upperTrim >= 0.0f && upperTrim <= 1.0f))
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "trimmed mean: a trim lies outside 0 .. 1");
    if (sampleCount < 2)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "trimmed mean: a row needs two samples at least");
    const int m = sampleCount - 1;
    // In float, as the trims are floats: m x 0.1f truncates as the caller expects.
    const int low = static_cast<int>(static_cast<float>(m) * lowerTrim);
    const int high = static_cast<int>(static_cast<float>(m) * (1.0f - upperTrim));
    if (high <= low)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "trimmed mean: the trims leave no difference");
    return {low, high};
}

double sumOf(const std::vector<double>& d, TrimRange r) {
    double sum = 0.0;
    for (int j = r.low; j < r.high; ++j)
        sum += d[static_cast<size_t>(j)];
    return sum;
}

bool outsideCheckedRange(const double* row, int m) {
    for (int j = 0; j < m; ++j)
        if (row[j] > CHECKED_HIGHEST || row[j] < CHECKED_LOWEST)
            return true;
    return false;
}

// Shared road of the two trimmed means; checked tests the samples first.
void trimmedMeans(int sampleCount, int rowCount, const double* const* rows, float upperTrim, float lowerTrim,
                  float* out, bool checked) {
    const TrimRange range = trimRange(sampleCount, upperTrim, lowerTrim);
    const int m = sampleCount - 1;
    std::vector<double> d(static_cast<size_t>(m));
    for (int r = 0; r < rowCount; ++r) {
        const double* row = rows[r];
        if (checked && outsideCheckedRange(row, m)) {
            out[r] = CHECKED_FAILURE;
            continue;
        }
        for (int j = 0; j < m; ++j)
            d[static_cast<size_t>(j)] = std::fabs(row[j + 1] - row[j]);
        sortAscending(d.data(), m);
        out[r] = static_cast<float>(sumOf(d, range) / (range.high - range.low));
    }
}

std::vector<const double*> rowPointers(const Matrix<double>& samples) {
    std::vector<const double*> rows(samples.rows());
    for (unsigned int r = 0; r < samples.rows(); ++r)
        rows[r] = &samples(r, 0);
    return rows;
}

int sampleCountOf(const Matrix<double>& samples) {
    return static_cast<int>(std::min<unsigned int>(samples.cols(), static_cast<unsigned int>(INT32_MAX)));
}

// Rows of noisy samples defeat the branch predictor of a partitioning sort:
// short rows of doubles are merged without data-dependent branches instead,
// runs of four first by a network of min and max. Only -0 and +0, which
// compare equal, may come out in another order.
constexpr int MERGED_UP_TO = 512;

void mergeSortShort(double* values, int count) {
    int r = 0;
    for (; r + 4 <= count; r += 4) {
        double* x = values + r;
        const double a = std::min(x[0], x[1]), b = std::max(x[0], x[1]);
        const double c = std::min(x[2], x[3]), d = std::max(x[2], x[3]);
        const double inner = std::max(a, c), outer = std::min(b, d);
        x[0] = std::min(a, c);
        x[1] = std::min(inner, outer);
        x[2] = std::max(inner, outer);
        x[3] = std::max(b, d);
    }
    std::sort(values + r, values + count);
    double buffer[MERGED_UP_TO];
    double* from = values;
    double* to = buffer;
    for (int width = 4; width < count; width *= 2) {
        for (int start = 0; start < count; start += 2 * width) {
            const int leftEnd = std::min(start + width, count), rightEnd = std::min(start + 2 * width, count);
            int i = start, j = leftEnd, k = start;
            while (i < leftEnd && j < rightEnd) {
                const bool right = from[j] < from[i];
                to[k++] = right ? from[j] : from[i];
                j += right;
                i += !right;
            }
            k = std::copy(from + i, from + leftEnd, to + k) - to;
            std::copy(from + j, from + rightEnd, to + k);
        }
        std::swap(from, to);
    }
    if (from != values)
        std::copy(from, from + count, values);
}

void sortWithoutNan(double* values, int count) {
    if (count <= MERGED_UP_TO)
        mergeSortShort(values, count);
    else
        std::sort(values, values + count);
}

void sortWithoutNan(float* values, int count) {
    std::sort(values, values + count);
}

template <typename Real> void sortAscendingNanLast(Real* values, int count) {
    if (!values || count < 2)
        return;
    // Without NaN the order below is plain <: the same order without testing
    // every comparison for NaN.
    if (std::none_of(values, values + count, [](Real v) { return std::isnan(v); })) {
        sortWithoutNan(values, count);
        return;
    }
    // std::sort needs a strict weak order: NaN compares as the largest.
    std::sort(values, values + count, [](Real a, Real b) {
        if (std::isnan(a))
            return false;
        return std::isnan(b) || a < b;
    });
}

constexpr const char* NON_POSITIVE_SIGMA = "normpdf() : SIGMA must be positive definite.";

// The normal density; 0 for a sigma of at most 0.
double density(double x, double mu, double sigma) {
    if (sigma <= 0)
        return 0.0;
    const double z = (x - mu) / sigma;
    return std::exp(-0.5 * z * z) / (sigma * SQRT_2PI);
}

} // namespace

void ringArraysCreate(int& count, float**& arrays, int n) {
    count = 0;
    arrays = new float*[static_cast<size_t>(std::max(n, 0))]();
}

int ringArraysAppend(const float* values, int& count, float** arrays, int n) {
    if (!values || !arrays)
        return -1;
    if (count < RING_ARRAY_CAPACITY) {
        // Growing one element at a time is what callers see; the storage for
        // all of them is taken at the first value.
        if (count <= 0) {
            for (int k = 0; k < n; ++k) {
                delete[] arrays[k];
                arrays[k] = nullptr;
            }
            for (int k = 0; k < n; ++k)
                arrays[k] = new float[RING_ARRAY_CAPACITY]();
            count = 0;
        }
        for (int k = 0; k < n; ++k)
            arrays[k][count] = values[k];
        ++count;
        return 0;
    }
    const int position = count % RING_ARRAY_CAPACITY;
    for (int k = 0; k < n; ++k)
        arrays[k][position] = values[k];
    return 0;
}

void ringArraysFree(int& count, float**& arrays, int n) {
    if (arrays && count > 0)
        for (int k = 0; k < n; ++k)
            delete[] arrays[k];
    delete[] arrays;
    arrays = nullptr;
    count = 0;
}

void trimmedMeanAbsDiff(int sampleCount, int rowCount, const double* const* rows, float upperTrim,
                        float lowerTrim, float* out) {
    trimmedMeans(sampleCount, rowCount, rows, upperTrim, lowerTrim, out, false);
}

void trimmedMeanAbsDiffChecked(int sampleCount, int rowCount, const double* const* rows, float upperTrim,
                               float lowerTrim, float* out) {
    trimmedMeans(sampleCount, rowCount, rows, upperTrim, lowerTrim, out, true);
}

void trimmedDiffRatio(int sampleCount, int rowCount, const double* const* rows, float upperTrim,
                      float lowerTrim, float* out) {
    const TrimRange range = trimRange(sampleCount, upperTrim, lowerTrim);
    const int m = sampleCount - 1;
    std::vector<double> s(static_cast<size_t>(m)), d(static_cast<size_t>(m));
    for (int r = 0; r < rowCount; ++r) {
        const double* row = rows[r];
        for (int j = 0; j < m; ++j) {
            s[static_cast<size_t>(j)] = row[j + 1] - row[j];
            d[static_cast<size_t>(j)] = std::fabs(s[static_cast<size_t>(j)]);
        }
        sortAscending(s.data(), m);
        sortAscending(d.data(), m);
        out[r] = static_cast<float>(sumOf(d, range) / std::fabs(sumOf(s, range)));
    }
}

void trimmedMeanAbsDiff(const Matrix<double>& samples, float upperTrim, float lowerTrim, float* out) {
    const std::vector<const double*> rows = rowPointers(samples);
    trimmedMeanAbsDiff(sampleCountOf(samples), static_cast<int>(rows.size()), rows.data(), upperTrim,
                       lowerTrim, out);
}

void trimmedDiffRatio(const Matrix<double>& samples, float upperTrim, float lowerTrim, float* out) {
    const std::vector<const double*> rows = rowPointers(samples);
    trimmedDiffRatio(sampleCountOf(samples), static_cast<int>(rows.size()), rows.data(), upperTrim, lowerTrim,
                     out);
}

void sortAscending(double* values, int count) {
    sortAscendingNanLast(values, count);
}

void sortAscending(float* values, int count) {
    sortAscendingNanLast(values, count);
}

void normpdf(double x, double mu, double sigma, double& out) {
    out = density(x, mu, sigma);
    if (sigma <= 0)
        logMessage(LOG_WARNING, "%s", NON_POSITIVE_SIGMA);
}

void normpdf(const Matrix<double>& x, const Matrix<double>& mu, const Matrix<double>& sigma,
             Matrix<double>& out) {
    if (x.rows() != mu.rows() || x.cols() != mu.cols() || x.rows() != sigma.rows() ||
        x.cols() != sigma.cols()) {
        out = Matrix<double>();
        logMessage(LOG_WARNING, "normpdf() : wrong arguments, dimensions of inputs do not match.");
        return;
    }
    Matrix<double> result(x.rows(), x.cols());
    bool refused = false;
    for (unsigned int i = 0; i < x.size(); ++i) {
        result[i] = density(x[i], mu[i], sigma[i]);
        refused = refused || sigma[i] <= 0;
    }
    out.swap(result);
    // One line per call, not one per element.
    if (refused)
        logMessage(LOG_WARNING, "%s", NON_POSITIVE_SIGMA);
}

} // namespace Zuvion
