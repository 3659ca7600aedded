// Free functions over matrices and plain arrays: the copying forms of the
// member operations, comparisons, stacking, index tables and printing.
#include "foundation/numeric/Matrix.h"

#include "foundation/numeric/CpuFeatures.h"
#include "foundation/numeric/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

namespace Zuvion {

Matrix<double> emptyMatrix() {
    return Matrix<double>();
}

Matrix<double> zeros(unsigned int rows, unsigned int cols) {
    return Matrix<double>(rows, cols);
}

Matrix<double> ones(unsigned int rows, unsigned int cols) {
    Matrix<double> m(rows, cols);
    for (unsigned int i = 0; i < m.size(); ++i)
        m[i] = 1.0;
    return m;
}

// ---------------------------------------------------------------- copying forms

namespace {
// A copy of a with the member operation applied, made once and returned
// without another copy.
template <typename Op> Matrix<double> copied(const Matrix<double>& a, Op op) {
    Matrix<double> result(a);
    op(result);
    return result;
}
} // namespace

Matrix<double> operator+(const Matrix<double>& a, const Matrix<double>& b) {
    return copied(a, [&](Matrix<double>& m) { m += b; });
}
Matrix<double> operator-(const Matrix<double>& a, const Matrix<double>& b) {
    return copied(a, [&](Matrix<double>& m) { m -= b; });
}
Matrix<double> operator%(const Matrix<double>& a, const Matrix<double>& b) {
    return copied(a, [&](Matrix<double>& m) { m %= b; });
}
Matrix<double> operator/(const Matrix<double>& a, const Matrix<double>& b) {
    return copied(a, [&](Matrix<double>& m) { m /= b; });
}
Matrix<double> operator*(const Matrix<double>& a, const Matrix<double>& b) {
    return copied(a, [&](Matrix<double>& m) { m *= b; });
}
Matrix<double> max(const Matrix<double>& a, const Matrix<double>& b) {
    return copied(a, [&](Matrix<double>& m) { m.max(b); });
}
Matrix<double> min(const Matrix<double>& a, const Matrix<double>& b) {
    return copied(a, [&](Matrix<double>& m) { m.min(b); });
}
Matrix<double> operator+(const Matrix<double>& a, double x) {
    return copied(a, [&](Matrix<double>& m) { m += x; });
}
Matrix<double> operator-(const Matrix<double>& a, double x) {
    return copied(a, [&](Matrix<double>& m) { m -= x; });
}
Matrix<double> operator*(const Matrix<double>& a, double x) {
    return copied(a, [&](Matrix<double>& m) { m *= x; });
}
Matrix<double> operator*(double x, const Matrix<double>& a) {
    return copied(a, [&](Matrix<double>& m) { m *= x; });
}
Matrix<double> operator/(const Matrix<double>& a, double x) {
    return copied(a, [&](Matrix<double>& m) { m /= x; });
}

Matrix<double> operator-(double x, const Matrix<double>& a) {
    Matrix<double> result(a);
    result *= -1.0;
    result += x;
    return result;
}

Matrix<double> operator/(double x, const Matrix<double>& a) {
    Matrix<double> result(a);
    for (unsigned int i = 0; i < result.size(); ++i)
        result[i] = x / result[i];
    return result;
}

Matrix<double> min(const Matrix<double>& a, double x) {
    return copied(a, [&](Matrix<double>& m) { m.min(x); });
}
Matrix<double> pow(const Matrix<double>& a, unsigned int n) {
    return copied(a, [&](Matrix<double>& m) { m.pow(n); });
}
Matrix<double> abs(const Matrix<double>& a) {
    return copied(a, [&](Matrix<double>& m) { m.abs(); });
}
Matrix<double> sqrt(const Matrix<double>& a) {
    return copied(a, [&](Matrix<double>& m) { m.sqrt(); });
}
Matrix<double> exp(const Matrix<double>& a) {
    return copied(a, [&](Matrix<double>& m) { m.exp(); });
}
Matrix<double> mean(const Matrix<double>& a, int d) {
    return copied(a, [&](Matrix<double>& m) { m.mean(d); });
}
Matrix<double> sum(const Matrix<double>& a, int d) {
    return copied(a, [&](Matrix<double>& m) { m.sum(d); });
}
Matrix<double> cumSum(const Matrix<double>& a, int d) {
    return copied(a, [&](Matrix<double>& m) { m.cumSum(d); });
}
Matrix<double> cumProd(const Matrix<double>& a, int d) {
    return copied(a, [&](Matrix<double>& m) { m.cumProd(d); });
}
Matrix<double> maxPerRow(const Matrix<double>& a) {
    return copied(a, [&](Matrix<double>& m) { m.maxPerRow(); });
}
Matrix<double> minPerRow(const Matrix<double>& a, std::vector<int>* index) {
    return copied(a, [&](Matrix<double>& m) { m.minPerRow(index); });
}
Matrix<double> minPerColumn(const Matrix<double>& a, std::vector<int>* index) {
    return copied(a, [&](Matrix<double>& m) { m.minPerColumn(index); });
}

Matrix<double> transpose(const Matrix<double>& a) {
    if (a.rows() == 1 || a.cols() == 1)
        return copied(a, [&](Matrix<double>& m) { m.transpose(); });
    Matrix<double> result = Matrix<double>::uninitialised(a.cols(), a.rows());
    for (unsigned int i = 0; i < a.rows(); ++i)
        for (unsigned int j = 0; j < a.cols(); ++j)
            result(j, i) = a(i, j);
    return result;
}
Matrix<double> subMatrix(const Matrix<double>& a, unsigned int r0, unsigned int r1, unsigned int c0,
                         unsigned int c1) {
    return a.block(r0, r1, c0, c1);
}
Matrix<double> concatByColumns(const Matrix<double>& a, const Matrix<double>& b) {
    return copied(a, [&](Matrix<double>& m) { m.concatByColumns(b, 2); });
}
Matrix<double> select(const Matrix<double>& a, const std::vector<unsigned int>& rowList,
                      const std::vector<unsigned int>& colList) {
    return copied(a, [&](Matrix<double>& m) { m.select(rowList, colList); });
}
Matrix<double> replace(const Matrix<double>& a, const std::vector<unsigned int>& rowList,
                       const std::vector<unsigned int>& colList, const Matrix<double>& src) {
    return copied(a, [&](Matrix<double>& m) { m.replace(rowList, colList, src); });
}
Matrix<double> replace(const Matrix<double>& a, const std::vector<unsigned int>& list,
                       const Matrix<double>& src) {
    return copied(a, [&](Matrix<double>& m) { m.replace(list, src); });
}
Matrix<double> flipud(const Matrix<double>& a) {
    return copied(a, [&](Matrix<double>& m) { m.flipud(); });
}

// ---------------------------------------------------------------- comparisons

bool operator>(const Matrix<double>& a, const Matrix<double>& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols())
        return false;
    for (unsigned int i = 0; i < a.size(); ++i)
        if (b[i] >= a[i])
            return false;
    return true;
}

bool operator<(const Matrix<double>& a, const Matrix<double>& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols())
        return false;
    for (unsigned int i = 0; i < a.size(); ++i)
        if (b[i] <= a[i])
            return false;
    return true;
}

bool allLessOrEqual(const Matrix<double>& a, double x) {
    for (unsigned int i = 0; i < a.size(); ++i)
        if (a[i] > x)
            return false;
    return true;
}

// ---------------------------------------------------------------- plain arrays

double arrayMean(const double* values, unsigned int n) {
    double total = 0.0;
    for (unsigned int i = 0; i < n; ++i)
        total += values[i];
    return total / n;
}

double arrayVariance(const double* values, unsigned int n) {
    const double mean = arrayMean(values, n);
    double total = 0.0;
    for (unsigned int i = 0; i < n; ++i)
        total += (values[i] - mean) * (values[i] - mean);
    return total / (double(n) - 1.0);
}

double arrayStd(const double* values, unsigned int n) {
    return std::sqrt(arrayVariance(values, n));
}

namespace {

// Puts the smaller of a and b into a, the larger into b, as std::min and
// std::max do (of two equal values, a's goes to both). For vectors, lane by
// lane.
template <typename T> inline __attribute__((always_inline)) void order(T& a, T& b) {
    const T x = a, y = b;
    a = y < x ? y : x;
    b = x < y ? y : x;
}

// Sorts 16 values without NaN ascending: Batcher's odd-even merge sort,
// which keeps the values in registers and takes no branch. For vectors, each
// lane is sorted with the same comparisons.
template <typename T> inline __attribute__((always_inline)) void sortSixteen(T (&v)[16]) {
    order(v[0], v[1]);
    order(v[2], v[3]);
    order(v[0], v[2]);
    order(v[1], v[3]);
    order(v[1], v[2]);
    order(v[4], v[5]);
    order(v[6], v[7]);
    order(v[4], v[6]);
    order(v[5], v[7]);
    order(v[5], v[6]);
    order(v[0], v[4]);
    order(v[2], v[6]);
    order(v[2], v[4]);
    order(v[1], v[5]);
    order(v[3], v[7]);
    order(v[3], v[5]);
    order(v[1], v[2]);
    order(v[3], v[4]);
    order(v[5], v[6]);
    order(v[8], v[9]);
    order(v[10], v[11]);
    order(v[8], v[10]);
    order(v[9], v[11]);
    order(v[9], v[10]);
    order(v[12], v[13]);
    order(v[14], v[15]);
    order(v[12], v[14]);
    order(v[13], v[15]);
    order(v[13], v[14]);
    order(v[8], v[12]);
    order(v[10], v[14]);
    order(v[10], v[12]);
    order(v[9], v[13]);
    order(v[11], v[15]);
    order(v[11], v[13]);
    order(v[9], v[10]);
    order(v[11], v[12]);
    order(v[13], v[14]);
    order(v[0], v[8]);
    order(v[4], v[12]);
    order(v[4], v[8]);
    order(v[2], v[10]);
    order(v[6], v[14]);
    order(v[6], v[10]);
    order(v[2], v[4]);
    order(v[6], v[8]);
    order(v[10], v[12]);
    order(v[1], v[9]);
    order(v[5], v[13]);
    order(v[5], v[9]);
    order(v[3], v[11]);
    order(v[7], v[15]);
    order(v[7], v[11]);
    order(v[3], v[5]);
    order(v[7], v[9]);
    order(v[11], v[13]);
    order(v[1], v[2]);
    order(v[3], v[4]);
    order(v[5], v[6]);
    order(v[7], v[8]);
    order(v[9], v[10]);
    order(v[11], v[12]);
    order(v[13], v[14]);
}

// The median of 2 .. 16 values without NaN (the column medians over a
// headset's channels): the same middle values a partition would give, by
// the sorting network above, padded with infinities; false for other counts.
bool smallMedian(const double* values, unsigned int n, double& median) {
    if (n < 2 || n > 16)
        return false;
    double v[16];
    for (unsigned int i = 0; i < 16; ++i) {
        if (i < n && std::isnan(values[i]))
            return false;
        v[i] = i < n ? values[i] : std::numeric_limits<double>::infinity();
    }
    sortSixteen(v);
    median = n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    return true;
}

// The median of column c, through a copy, as medianInPlace gives it.
double columnMedian(const double* values, unsigned int rows, unsigned int cols, unsigned int c) {
    double column[16];
    std::vector<double> longer;
    double* copy = column;
    if (rows > 16) {
        longer.resize(rows);
        copy = longer.data();
    }
    for (unsigned int r = 0; r < rows; ++r)
        copy[r] = values[std::size_t(r) * cols + c];
    return medianInPlace(copy, rows);
}

// The medians of whole groups of lanes of adjacent columns, 2 .. 16 rows;
// returns how many columns were done. A group holding a NaN goes column by
// column.
template <typename V>
inline __attribute__((always_inline)) unsigned int laneMedians(const double* values, unsigned int rows,
                                                               unsigned int cols, double* out) {
    constexpr unsigned int LANES = sizeof(V) / sizeof(double);
    const V infinity = std::numeric_limits<double>::infinity() - V{};
    unsigned int c = 0;
    for (; c + LANES <= cols; c += LANES) {
        V v[16];
        bool nan = false;
        for (unsigned int r = 0; r < 16; ++r) {
            if (r < rows) {
                load(v[r], values + std::size_t(r) * cols + c);
                const auto unordered = v[r] != v[r];
                for (unsigned int l = 0; l < LANES; ++l)
                    nan = nan || unordered[l] != 0;
            } else {
                v[r] = infinity;
            }
        }
        if (nan) {
            for (unsigned int l = 0; l < LANES; ++l)
                out[c + l] = columnMedian(values, rows, cols, c + l);
            continue;
        }
        sortSixteen(v);
        const V median = rows % 2 == 1 ? v[rows / 2] : (v[rows / 2 - 1] + v[rows / 2]) / 2.0;
        store(out + c, median);
    }
    return c;
}

unsigned int laneMediansBaseline(const double* values, unsigned int rows, unsigned int cols, double* out) {
    return laneMedians<V4>(values, rows, cols, out);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) unsigned int laneMediansAvx(const double* values, unsigned int rows,
                                                           unsigned int cols, double* out) {
    return laneMedians<V4>(values, rows, cols, out);
}

__attribute__((target("avx512f"))) unsigned int laneMediansAvx512(const double* values, unsigned int rows,
                                                                  unsigned int cols, double* out) {
    return laneMedians<V8>(values, rows, cols, out);
}
#else
unsigned int laneMediansAvx(const double* values, unsigned int rows, unsigned int cols, double* out) {
    return laneMediansBaseline(values, rows, cols, out);
}

unsigned int laneMediansAvx512(const double* values, unsigned int rows, unsigned int cols, double* out) {
    return laneMediansBaseline(values, rows, cols, out);
}
#endif

} // namespace

double arrayMedian(const double* values, unsigned int n) {
    double median;
    if (smallMedian(values, n, median))
        return median;
    std::vector<double> v(values, values + n);
    return medianInPlace(v.data(), n);
}

double medianInPlace(double* values, unsigned int n) {
    double median;
    if (smallMedian(values, n, median))
        return median;
    // Only the middle of the order is needed: the same one or two values a
    // whole sort would put there, in linear time.
    double* const middle = values + n / 2;
    std::nth_element(values, middle, values + n);
    if (n % 2 == 1)
        return *middle;
    return (*std::max_element(values, middle) + *middle) / 2.0;
}

void columnMedians(const double* values, unsigned int rows, unsigned int cols, double* out) {
    unsigned int c = 0;
    if (rows >= 2 && rows <= 16)
        c = cpuHasAvx512() ? laneMediansAvx512(values, rows, cols, out)
            : cpuHasAvx()  ? laneMediansAvx(values, rows, cols, out)
                           : laneMediansBaseline(values, rows, cols, out);
    for (; c < cols; ++c)
        out[c] = columnMedian(values, rows, cols, c);
}

namespace {

constexpr uint64_t SIGN_BIT = uint64_t(1) << 63;

// Unsigned keys in the order of the doubles: negative numbers have every bit
// flipped, the others only the sign bit.
uint64_t orderKey(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits ^ ((bits & SIGN_BIT) ? ~uint64_t(0) : SIGN_BIT);
}

double keyValue(uint64_t key) {
    const uint64_t bits = (key & SIGN_BIT) ? key ^ SIGN_BIT : ~key;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

double arrayOrderStatistic(const double* values, unsigned int n, unsigned int k) {
    // A few linear passes without the unpredictable branches of a partition:
    // each keeps only the keys of the bucket that holds position k, the
    // first of two buckets by sign where both occur, then of up to 256 of
    // equal width between the smallest and the largest key. Keys grow with
    // the exponent, so the buckets of one sign fit spread values as well.
    constexpr unsigned int SMALL = 16;
    // The keys of the usual few hundred values live on the stack.
    constexpr unsigned int STACK_KEYS = 512;
    uint64_t stackKeys[STACK_KEYS];
    std::vector<uint64_t> heapKeys(n > STACK_KEYS ? n : 0);
    uint64_t* const keys = n > STACK_KEYS ? heapKeys.data() : stackKeys;
    uint64_t low = ~uint64_t(0), high = 0;
    unsigned int negative = 0;
    for (unsigned int i = 0; i < n; ++i) {
        const uint64_t key = orderKey(values[i]);
        keys[i] = key;
        negative += key < SIGN_BIT;
        low = std::min(low, key);
        high = std::max(high, key);
    }
    unsigned int m = n;
    auto keepBucket = [&](auto bucketOf, unsigned int bucket) {
        unsigned int kept = 0;
        for (unsigned int i = 0; i < m; ++i) {
            const uint64_t key = keys[i];
            keys[kept] = key;
            kept += bucketOf(key) == bucket;
        }
        m = kept;
        low = ~uint64_t(0);
        high = 0;
        for (unsigned int i = 0; i < m; ++i) {
            low = std::min(low, keys[i]);
            high = std::max(high, keys[i]);
        }
    };
    auto isPositive = [](uint64_t key) { return static_cast<unsigned int>(key >> 63); };
    if (negative != 0 && negative != n) {
        if (k < negative) {
            keepBucket(isPositive, 0);
        } else {
            k -= negative;
            keepBucket(isPositive, 1);
        }
    }
    while (m > SMALL && low != high) {
        const uint64_t base = low;
        const int shift = std::max(64 - __builtin_clzll(high - low) - 8, 0);
        auto bucketOf = [base, shift](uint64_t key) {
            return static_cast<unsigned int>((key - base) >> shift);
        };
        unsigned int counts[256] = {};
        for (unsigned int i = 0; i < m; ++i)
            ++counts[bucketOf(keys[i])];
        unsigned int bucket = 0;
        while (k >= counts[bucket])
            k -= counts[bucket++];
        keepBucket(bucketOf, bucket);
    }
    if (low == high)
        return keyValue(low);
    std::nth_element(keys, keys + k, keys + m);
    return keyValue(keys[k]);
}

int nextPow2(int n) {
    // Exact integer search: the logarithm quotient rounds up at 2^29.
    if (n <= 0)
        return 0;
    if (n > (1 << 30))
        throw MatrixError(MATRIX_PARAMETERS_ERROR,
                          "nextPow2(): no power of two above " + std::to_string(n) + " fits in an int");
    int power = 1;
    while (power < n)
        power <<= 1;
    return power;
}

// ---------------------------------------------------------------- stacking and index tables

Matrix<double> repmat(const Matrix<double>& a, unsigned int m, unsigned int n) {
    const std::uint64_t rows = std::uint64_t(a.rows()) * m, cols = std::uint64_t(a.cols()) * n;
    if (rows > std::numeric_limits<unsigned int>::max() || cols > std::numeric_limits<unsigned int>::max())
        throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
    Matrix<double> result(static_cast<unsigned int>(rows), static_cast<unsigned int>(cols));
    for (unsigned int r = 0; r < result.rows(); ++r)
        for (unsigned int c = 0; c < result.cols(); ++c)
            result(r, c) = a(r % a.rows(), c % a.cols());
    return result;
}

Matrix<double> combineMatrix(const std::vector<Matrix<double>>& list, char method) {
    if (list.empty())
        return Matrix<double>();
    if (method != 'c' && method != 'r')
        throw MatrixError(MATRIX_PARAMETERS_ERROR,
                          "combineMatrix(): combine method should be either 'r' (row) or 'c' (column)");
    const bool byColumns = method == 'c';
    std::uint64_t total = 0;
    for (const Matrix<double>& m : list) {
        if (byColumns && m.rows() != list[0].rows())
            throw MatrixError(MATRIX_SIZE_ERROR,
                              "combineMatrix(): matrices do not have common number of rows");
        if (!byColumns && m.cols() != list[0].cols())
            throw MatrixError(MATRIX_SIZE_ERROR,
                              "combineMatrix(): matrices do not have common number of columns");
        total += byColumns ? m.cols() : m.rows();
    }
    if (total > std::numeric_limits<unsigned int>::max())
        throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
    const unsigned int rows = byColumns ? list[0].rows() : static_cast<unsigned int>(total);
    const unsigned int cols = byColumns ? static_cast<unsigned int>(total) : list[0].cols();
    Matrix<double> result(rows, cols);
    unsigned int at = 0;
    for (const Matrix<double>& m : list) {
        for (unsigned int r = 0; r < m.rows(); ++r)
            std::memcpy(byColumns ? &result(r, at) : &result(at + r, 0), &m(r, 0), sizeof(double) * m.cols());
        at += byColumns ? m.cols() : m.rows();
    }
    return result;
}

void pickRows(const Matrix<double>& src, Matrix<double>& out, const Matrix<int>& rowIndex) {
    if (src.isEmpty()) {
        out = Matrix<double>();
        return;
    }
    Matrix<double> result(rowIndex.rows(), src.cols());
    for (unsigned int i = 0; i < rowIndex.rows(); ++i) {
        assert(rowIndex[i] >= 0);
        std::memcpy(&result(i, 0), &src(static_cast<unsigned int>(rowIndex[i]), 0),
                    sizeof(double) * src.cols());
    }
    out.swap(result);
}

void enumerateCellPairs(unsigned int a, unsigned int b, Matrix<int>& out, bool cellsOnly) {
    if (a == 0 || b == 0) {
        out = Matrix<int>();
        return;
    }
    const std::uint64_t cells = std::uint64_t(a) * b;
    if (cellsOnly) {
        if (cells > std::numeric_limits<unsigned int>::max())
            throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
        Matrix<int> result(static_cast<unsigned int>(cells), 2);
        unsigned int k = 0;
        for (unsigned int i = 0; i < a; ++i)
            for (unsigned int j = 0; j < b; ++j, ++k) {
                result(k, 0) = int(i);
                result(k, 1) = int(j);
            }
        out.swap(result);
        return;
    }
    // Rectangles of the grid minus the single cells; a 1 x 1 grid has none,
    // which leaves the empty matrix.
    const std::uint64_t rectangles =
        (std::uint64_t(a) * (a + 1) / 2) * (std::uint64_t(b) * (b + 1) / 2) - cells;
    if (rectangles == 0) {
        out = Matrix<int>();
        return;
    }
    if (rectangles > std::numeric_limits<unsigned int>::max())
        throw MatrixError(MATRIX_MEMORY_ERROR, "out of memory");
    Matrix<int> result(static_cast<unsigned int>(rectangles), 4);
    unsigned int k = 0;
    for (unsigned int q = 0; q < a; ++q)
        for (unsigned int r = 0; r < b; ++r)
            for (unsigned int m = 0; m <= q; ++m)
                for (unsigned int n = 0; n <= r; ++n) {
                    if (m == q && n == r)
                        continue;
                    result(k, 0) = int(m);
                    result(k, 1) = int(n);
                    result(k, 2) = int(q);
                    result(k, 3) = int(r);
                    ++k;
                }
    out.swap(result);
}

// ---------------------------------------------------------------- Matrix<unsigned int>

Matrix<unsigned int> operator*(const Matrix<unsigned int>& a, unsigned int k) {
    Matrix<unsigned int> result(a);
    for (unsigned int i = 0; i < result.size(); ++i)
        result[i] *= k;
    return result;
}

Matrix<unsigned int> onesUInt(unsigned int n) {
    Matrix<unsigned int> result(1, n);
    for (unsigned int i = 0; i < n; ++i)
        result[i] = 1;
    return result;
}

Matrix<unsigned int> eyeUInt(unsigned int n) {
    return eyeUInt(n, n);
}

Matrix<unsigned int> eyeUInt(unsigned int rows, unsigned int cols) {
    Matrix<unsigned int> result(rows, cols);
    for (unsigned int i = 0; i < rows && i < cols; ++i)
        result(i, i) = 1;
    return result;
}

void toUIntMatrix(Matrix<unsigned int>& out, const Matrix<double>& in) {
    Matrix<unsigned int> result(in.rows(), in.cols());
    for (unsigned int i = 0; i < in.size(); ++i) {
        const double x = in[i];
        std::int64_t wide;
        if (std::isnan(x))
            wide = 0;
        else if (x >= 9223372036854775808.0)
            wide = std::numeric_limits<std::int64_t>::max();
        else if (x < -9223372036854775808.0)
            wide = std::numeric_limits<std::int64_t>::min();
        else
            wide = static_cast<std::int64_t>(x);
        result[i] = static_cast<unsigned int>(static_cast<std::uint64_t>(wide));
    }
    out.swap(result);
}

// ---------------------------------------------------------------- printing

std::ostream& operator<<(std::ostream& out, const Matrix<double>& a) {
    for (unsigned int r = 0; r < a.rows(); ++r) {
        for (unsigned int c = 0; c < a.cols(); ++c) {
            if (c > 0)
                out << ", ";
            out << a(r, c);
        }
        out << std::endl;
    }
    return out;
}

} // namespace Zuvion
