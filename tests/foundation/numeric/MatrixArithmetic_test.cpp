#include "MatrixTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::elements;
using ZuvTest::isMatrix;
using ZuvTest::mat;
using ZuvTest::matrixError;

namespace {
const double INF = std::numeric_limits<double>::infinity();

struct ElementWiseCase {
    const char* name;
    std::function<Matrix<double>&(Matrix<double>&, const Matrix<double>&)> member;
    std::function<Matrix<double>(const Matrix<double>&, const Matrix<double>&)> free;
    std::function<double(double, double)> oracle;
    std::string errorText;
};
} // namespace

TEST(MatrixArithmetic, ElementWiseOperationsAgainstAPlainLoop) {
    const ElementWiseCase cases[] = {
        {"+", [](Matrix<double>& a, const Matrix<double>& b) -> Matrix<double>& { return a += b; },
         [](const Matrix<double>& a, const Matrix<double>& b) { return a + b; },
         [](double a, double b) { return a + b; }, "size different in (+) operation (2,3) # (3,2)"},
        {"-", [](Matrix<double>& a, const Matrix<double>& b) -> Matrix<double>& { return a -= b; },
         [](const Matrix<double>& a, const Matrix<double>& b) { return a - b; },
         [](double a, double b) { return a - b; }, "size different in (-) operation (2,3) # (3,2)"},
        {"%", [](Matrix<double>& a, const Matrix<double>& b) -> Matrix<double>& { return a %= b; },
         [](const Matrix<double>& a, const Matrix<double>& b) { return a % b; },
         [](double a, double b) { return a * b; }, "size different in (%) operation (2,3) # (3,2)"},
        {"/", [](Matrix<double>& a, const Matrix<double>& b) -> Matrix<double>& { return a /= b; },
         [](const Matrix<double>& a, const Matrix<double>& b) { return a / b; },
         [](double a, double b) { return a == 0 ? a : a / b; },
         "size different in (/) operation (2,3) # (3,2)"},
        {"max", [](Matrix<double>& a, const Matrix<double>& b) -> Matrix<double>& { return a.max(b); },
         [](const Matrix<double>& a, const Matrix<double>& b) { return max(a, b); },
         [](double a, double b) { return b > a ? b : a; }, "size different in max() operation (2,3) # (3,2)"},
        {"min", [](Matrix<double>& a, const Matrix<double>& b) -> Matrix<double>& { return a.min(b); },
         [](const Matrix<double>& a, const Matrix<double>& b) { return min(a, b); },
         [](double a, double b) { return a > b ? b : a; }, "size different in min() operation (2,3) # (3,2)"},
    };
    // Zeros on both sides, so that 0 / 0 and x / 0 are covered.
    const Matrix<double> a = mat(2, 3, {0.0, 2.0, -3.0, 4.5, 0.0, 6.0});
    const Matrix<double> b = mat(2, 3, {0.0, -1.0, 0.0, 2.0, 5.0, 6.0});
    for (const auto& c : cases) {
        std::vector<double> expected;
        for (unsigned int i = 0; i < a.size(); ++i)
            expected.push_back(c.oracle(a[i], b[i]));
        EXPECT_TRUE(isMatrix(c.free(a, b), 2, 3, expected)) << c.name;
        Matrix<double> m(a);
        EXPECT_EQ(&c.member(m, b), &m);
        EXPECT_TRUE(isMatrix(m, 2, 3, expected)) << c.name;

        Matrix<double> wrong = ones(3, 2);
        const MatrixError e = matrixError([&] { c.member(m, wrong); });
        EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
        EXPECT_EQ(e.message(), c.errorText);
        EXPECT_EQ(matrixError([&] { c.free(a, wrong); }).message(), c.errorText);
        EXPECT_TRUE(isMatrix(m, 2, 3, expected)) << c.name;
    }
    EXPECT_EQ((a / b)[2], -INF);
    EXPECT_EQ((a / b)[0], 0.0);
}

TEST(MatrixArithmetic, ProductAgainstATripleLoop) {
    // Shapes that cover full and partial register blocks of the kernel; the
    // sums run in the same order, so the results are bit for bit equal.
    const unsigned int shapes[][3] = {{3, 4, 2}, {1, 5, 4}, {2, 3, 5}, {5, 7, 9}, {4, 1, 8}, {14, 256, 14}};
    unsigned int seed = 1;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double(int(seed >> 16) % 2001 - 1000) / 64.0;
    };
    for (const auto& shape : shapes) {
        Matrix<double> a(shape[0], shape[1]), b(shape[1], shape[2]);
        for (unsigned int i = 0; i < a.size(); ++i)
            a[i] = next();
        for (unsigned int i = 0; i < b.size(); ++i)
            b[i] = next();
        std::vector<double> expected;
        for (unsigned int i = 0; i < shape[0]; ++i)
            for (unsigned int k = 0; k < shape[2]; ++k) {
                double s = 0.0;
                for (unsigned int j = 0; j < shape[1]; ++j)
                    s += a(i, j) * b(j, k);
                expected.push_back(s);
            }
        EXPECT_TRUE(isMatrix(a * b, shape[0], shape[2], expected))
            << shape[0] << "x" << shape[1] << "x" << shape[2];
        Matrix<double> m(a);
        m *= b;
        EXPECT_TRUE(isMatrix(m, shape[0], shape[2], expected));
    }

    const Matrix<double> a = mat(3, 4, {1.0, -2.0, 0.5, 3.0, 0.0, 1.0, 2.0, -1.0, 4.0, 0.25, -3.0, 2.0});
    Matrix<double> m = ones(3, 2);
    Matrix<double> sq = mat(2, 2, {1.0, 2.0, 3.0, 4.0});
    sq *= sq;
    EXPECT_TRUE(isMatrix(sq, 2, 2, {7.0, 10.0, 15.0, 22.0}));
    EXPECT_TRUE(isMatrix(mat(1, 3, {1.0, 2.0, 3.0}) * mat(3, 1, {4.0, 5.0, 6.0}), 1, 1, {32.0}));

    const MatrixError e = matrixError([&] { m = a * a; });
    EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(e.message(), "size different in (*) operation (3,4) # (3,4)");
    EXPECT_EQ(matrixError([&] { m *= a; }).message(), "size different in (*) operation (3,2) # (3,4)");
    EXPECT_TRUE(isMatrix(m, 3, 2, std::vector<double>(6, 1.0)));
}

TEST(MatrixArithmetic, ScalarOperations) {
    const Matrix<double> a = mat(1, 4, {0.0, 2.0, -4.0, 8.0});
    EXPECT_TRUE(isMatrix(a + 1.0, 1, 4, {1.0, 3.0, -3.0, 9.0}));
    EXPECT_TRUE(isMatrix(a - 1.0, 1, 4, {-1.0, 1.0, -5.0, 7.0}));
    EXPECT_TRUE(isMatrix(a * 0.5, 1, 4, {0.0, 1.0, -2.0, 4.0}));
    EXPECT_TRUE(isMatrix(0.5 * a, 1, 4, {0.0, 1.0, -2.0, 4.0}));
    EXPECT_TRUE(isMatrix(a / 2.0, 1, 4, {0.0, 1.0, -2.0, 4.0}));
    EXPECT_TRUE(isMatrix(a / 0.0, 1, 4, {0.0, INF, -INF, INF}));
    EXPECT_TRUE(isMatrix(10.0 - a, 1, 4, {10.0, 8.0, 14.0, 2.0}));
    EXPECT_TRUE(isMatrix(8.0 / a, 1, 4, {INF, 4.0, -2.0, 1.0}));
    EXPECT_TRUE(isMatrix(min(a, 1.0), 1, 4, {0.0, 1.0, -4.0, 1.0}));
    Matrix<double> m(a);
    EXPECT_EQ(&(m += 1.0), &m);
    EXPECT_EQ(&(m.min(0.0)), &m);
    EXPECT_TRUE(isMatrix(m, 1, 4, {0.0, 0.0, -3.0, 0.0}));
}

TEST(MatrixArithmetic, PowerAndElementFunctions) {
    const Matrix<double> a = mat(2, 2, {-2.0, 0.5, 3.0, 1.0});
    EXPECT_TRUE(isMatrix(pow(a, 1), 2, 2, elements(a)));
    EXPECT_TRUE(isMatrix(pow(a, 3), 2, 2, {-8.0, 0.125, 27.0, 1.0}));
    const MatrixError e = matrixError([&] { pow(a, 0); });
    EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
    EXPECT_EQ(e.message(), "Power must be equal to or greater than 1");

    EXPECT_TRUE(isMatrix(abs(a), 2, 2, {2.0, 0.5, 3.0, 1.0}));
    const Matrix<double> p = mat(1, 3, {4.0, 0.25, 2.0});
    EXPECT_TRUE(isMatrix(sqrt(p), 1, 3, {2.0, 0.5, std::sqrt(2.0)}));
    EXPECT_TRUE(isMatrix(exp(p), 1, 3, {std::exp(4.0), std::exp(0.25), std::exp(2.0)}));
    Matrix<double> l = mat(1, 3, {1.0, 0.0, -1.0});
    l.log();
    EXPECT_EQ(l[0], 0.0);
    EXPECT_EQ(l[1], -INF);
    EXPECT_TRUE(std::isnan(l[2]));
}

TEST(MatrixArithmetic, ReductionsByDimension) {
    const Matrix<double> a = mat(2, 3, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
    EXPECT_TRUE(isMatrix(sum(a, 1), 1, 3, {5.0, 7.0, 9.0}));
    EXPECT_TRUE(isMatrix(sum(a, 2), 2, 1, {6.0, 15.0}));
    EXPECT_TRUE(isMatrix(mean(a, 1), 1, 3, {2.5, 3.5, 4.5}));
    EXPECT_TRUE(isMatrix(mean(a, 2), 2, 1, {2.0, 5.0}));
    EXPECT_TRUE(isMatrix(cumSum(a, 1), 2, 3, {1.0, 2.0, 3.0, 5.0, 7.0, 9.0}));
    EXPECT_TRUE(isMatrix(cumSum(a, 2), 2, 3, {1.0, 3.0, 6.0, 4.0, 9.0, 15.0}));
    EXPECT_TRUE(isMatrix(cumProd(a, 1), 2, 3, {1.0, 2.0, 3.0, 4.0, 10.0, 18.0}));
    EXPECT_TRUE(isMatrix(cumProd(a, 2), 2, 3, {1.0, 2.0, 6.0, 4.0, 20.0, 120.0}));

    // A vector is reduced as a whole whatever the dimension.
    const Matrix<double> row = mat(1, 4, {1.0, 2.0, 3.0, 6.0});
    const Matrix<double> col = mat(4, 1, {1.0, 2.0, 3.0, 6.0});
    for (int d : {0, 1, 2, 7}) {
        EXPECT_TRUE(isMatrix(mean(row, d), 1, 1, {3.0}));
        EXPECT_TRUE(isMatrix(sum(col, d), 1, 1, {12.0}));
        EXPECT_TRUE(isMatrix(cumSum(row, d), 1, 4, {1.0, 3.0, 6.0, 12.0}));
        EXPECT_TRUE(isMatrix(cumProd(col, d), 4, 1, {1.0, 2.0, 6.0, 36.0}));
    }

    const struct {
        std::function<void(Matrix<double>&, int)> op;
        const char* text;
    } errors[] = {
        {[](Matrix<double>& m, int d) { m.mean(d); },
         "mean() - mean of matrix dimension > 2 is not supported"},
        {[](Matrix<double>& m, int d) { m.sum(d); }, "sum() - sum of matrix dimension > 2 is not supported"},
        {[](Matrix<double>& m, int d) { m.cumSum(d); },
         "cumSum() - cumulative sum of matrix dimension > 2 is not supported"},
        {[](Matrix<double>& m, int d) { m.cumProd(d); },
         "cumProd() - cumulative product of matrix dimension > 2 is not supported"},
    };
    for (const auto& c : errors)
        for (int d : {0, 3, -1}) {
            Matrix<double> m = mat(2, 2, {1.0, 2.0, 3.0, 4.0});
            const MatrixError e = matrixError([&] { c.op(m, d); });
            EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
            EXPECT_EQ(e.message(), c.text);
            EXPECT_TRUE(isMatrix(m, 2, 2, {1.0, 2.0, 3.0, 4.0}));
        }
}

TEST(MatrixArithmetic, MinimaAndMaximaPerRowAndColumn) {
    const Matrix<double> a = mat(3, 3, {2.0, 1.0, 1.0, -5.0, 7.0, 7.0, 3.0, 3.0, 0.0});
    EXPECT_TRUE(isMatrix(maxPerRow(a), 3, 1, {2.0, 7.0, 3.0}));
    std::vector<int> index{9, 9, 9, 9, 9};
    EXPECT_TRUE(isMatrix(minPerRow(a, &index), 3, 1, {1.0, -5.0, 0.0}));
    EXPECT_EQ(index, (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(isMatrix(minPerColumn(a, &index), 1, 3, {-5.0, 1.0, 0.0}));
    EXPECT_EQ(index, (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(isMatrix(minPerRow(a), 3, 1, {1.0, -5.0, 0.0}));
    EXPECT_EQ(a.minElement(), -5.0);

    // One column (or one row for minPerColumn) comes back unchanged, the list untouched.
    const Matrix<double> col = mat(3, 1, {4.0, -1.0, 2.0});
    std::vector<int> kept{7};
    EXPECT_TRUE(isMatrix(minPerRow(col, &kept), 3, 1, {4.0, -1.0, 2.0}));
    EXPECT_TRUE(isMatrix(maxPerRow(col), 3, 1, {4.0, -1.0, 2.0}));
    const Matrix<double> row = mat(1, 3, {4.0, -1.0, 2.0});
    EXPECT_TRUE(isMatrix(minPerColumn(row, &kept), 1, 3, {4.0, -1.0, 2.0}));
    EXPECT_EQ(kept, std::vector<int>{7});
    EXPECT_TRUE(isMatrix(maxPerRow(row), 1, 1, {4.0}));
}

TEST(MatrixArithmetic, DotProduct) {
    EXPECT_EQ(mat(3, 1, {1.0, 2.0, 3.0}).dot(mat(1, 3, {4.0, -5.0, 6.0})), 12.0);
    EXPECT_EQ(mat(1, 1, {3.0}).dot(mat(1, 1, {2.0})), 6.0);
    for (const auto& pair : {std::make_pair(mat(1, 3, {1.0, 2.0, 3.0}), mat(3, 1, {1.0, 2.0, 3.0})),
                             std::make_pair(mat(3, 1, {1.0, 2.0, 3.0}), mat(1, 2, {1.0, 2.0}))}) {
        const MatrixError e = matrixError([&] { pair.first.dot(pair.second); });
        EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
        EXPECT_EQ(e.message(), "dot product must be between row vector and column vector");
    }
}

TEST(MatrixArithmetic, WholeMatrixComparisons) {
    const Matrix<double> a = mat(1, 3, {1.0, 2.0, 3.0});
    const Matrix<double> big = mat(1, 3, {2.0, 3.0, 4.0});
    EXPECT_FALSE(a > a);
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(big > a);
    EXPECT_TRUE(a < big);
    EXPECT_FALSE(a > big);
    EXPECT_FALSE(mat(1, 3, {2.0, 3.0, 3.0}) > a);
    EXPECT_FALSE(mat(3, 1, {2.0, 3.0, 4.0}) > a);
    EXPECT_FALSE(mat(3, 1, {0.0, 0.0, 0.0}) < a);
    // A NaN does not fail the comparison.
    EXPECT_TRUE(mat(1, 3, {2.0, std::nan(""), 4.0}) > a);
    EXPECT_TRUE(mat(1, 3, {0.0, std::nan(""), 0.0}) < a);

    EXPECT_TRUE(allLessOrEqual(a, 3.0));
    EXPECT_FALSE(allLessOrEqual(a, 2.5));
}

TEST(MatrixArithmetic, EqualityIsBytewiseOverEqualShapes) {
    const double nan = std::nan("");
    const Matrix<double> a = mat(2, 2, {1.0, 0.0, nan, -3.5});
    EXPECT_TRUE(a == mat(2, 2, {1.0, 0.0, nan, -3.5}));
    EXPECT_FALSE(a == mat(2, 2, {1.0, 0.0, nan, -3.25}));
    // Bytewise: a negative zero is not a zero.
    EXPECT_FALSE(a == mat(2, 2, {1.0, -0.0, nan, -3.5}));
    EXPECT_TRUE(zeros(3, 3) == Matrix<double>(3, 3));

    const MatrixError e = matrixError([&] { (void)(a == mat(1, 4, {1.0, 0.0, nan, -3.5})); });
    EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
    EXPECT_EQ(e.message(), "size different in (==) operation (2,2) # (1,4)");
}

TEST(MatrixArithmetic, PlainArrayStatistics) {
    const double even[] = {3, 1, 2, 4};
    const double odd[] = {5, 1, 3};
    EXPECT_EQ(arrayMedian(even, 4), 2.5);
    EXPECT_EQ(arrayMedian(odd, 3), 3.0);
    EXPECT_EQ(even[0], 3.0);
    EXPECT_EQ(arrayMean(even, 4), 2.5);
    // Sample variance: squares 0.25 + 2.25 + 0.25 + 2.25 over 3.
    EXPECT_DOUBLE_EQ(arrayVariance(even, 4), 5.0 / 3.0);
    EXPECT_DOUBLE_EQ(arrayStd(even, 4), std::sqrt(5.0 / 3.0));
    EXPECT_EQ(arrayMedian(odd, 1), 5.0);
}

TEST(MatrixArithmetic, MediansAreTheMiddleOfTheSortedValuesForEveryCount) {
    // Counts across the small sets' network and the partition beyond it,
    // with ties and infinities.
    std::mt19937_64 random(9);
    std::normal_distribution<double> normal(0, 30);
    for (unsigned int n = 1; n <= 24; ++n)
        for (int round = 0; round < 20; ++round) {
            std::vector<double> v(n);
            for (unsigned int i = 0; i < n; ++i)
                v[i] = round % 4 == 0 ? std::floor(normal(random) / 30) : normal(random);
            if (round % 5 == 1)
                v[round % n] = round % 2 ? INF : -INF;
            std::vector<double> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            const double want = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
            EXPECT_EQ(arrayMedian(v.data(), n), want) << n << " values, round " << round;
            std::vector<double> scratch = v;
            EXPECT_EQ(medianInPlace(scratch.data(), n), want) << n << " values, round " << round;
        }
}

TEST(MatrixArithmetic, ColumnMediansAreEachColumnsMedianWhateverItsLanes) {
    // Columns are taken several at a time in vector lanes: every row count
    // and column count, with ties, infinities, signed zeros and NaN, gives
    // each column the bits medianInPlace gives a copy of it.
    std::mt19937_64 random(11);
    std::normal_distribution<double> normal(0, 30);
    for (unsigned int rows = 1; rows <= 18; ++rows)
        for (unsigned int cols = 1; cols <= 19; cols += 3)
            for (int round = 0; round < 4; ++round) {
                std::vector<double> values(std::size_t(rows) * cols);
                for (double& x : values)
                    x = round == 1 ? std::floor(normal(random) / 40) : normal(random);
                if (round == 2)
                    for (unsigned int c = 0; c < cols; ++c)
                        values[(c % rows) * cols + c] = c % 3 == 0 ? INF : c % 3 == 1 ? -0.0 : 0.0;
                if (round == 3)
                    values[((cols / 2) % rows) * cols + cols / 2] = std::nan("");
                std::vector<double> got(cols);
                columnMedians(values.data(), rows, cols, got.data());
                for (unsigned int c = 0; c < cols; ++c) {
                    std::vector<double> column(rows);
                    for (unsigned int r = 0; r < rows; ++r)
                        column[r] = values[std::size_t(r) * cols + c];
                    const double want = medianInPlace(column.data(), rows);
                    std::uint64_t a, b;
                    std::memcpy(&a, &want, sizeof a);
                    std::memcpy(&b, &got[c], sizeof b);
                    EXPECT_TRUE(a == b || (std::isnan(want) && std::isnan(got[c])))
                        << rows << " x " << cols << ", column " << c << ", round " << round << ": " << got[c]
                        << " for " << want;
                }
            }
}

TEST(MatrixArithmetic, OrderStatisticIsTheSortedValueAtEveryPosition) {
    // Sets that stress the bucketing: both signs, wide exponents, long runs
    // of equal values, values a few ulps apart, infinities, and signed zeros
    // (ordered -0 before +0 by their bits).
    std::mt19937_64 random(5);
    std::normal_distribution<double> normal(0, 30);
    std::vector<std::vector<double>> sets = {
        {7.0}, {2.0, -1.0}, {0.0, -0.0, 0.0, -0.0}, {3.0, 3.0, 3.0, 3.0, 3.0}};
    std::vector<double> wide, ties, close, mixed;
    for (int i = 0; i < 300; ++i) {
        wide.push_back(normal(random) * std::exp(normal(random) / 4));
        ties.push_back(std::floor(normal(random) / 20));
        close.push_back(std::nextafter(1.0, 2.0 + i % 7) + (i % 3) * 1e-15);
        mixed.push_back(i % 50 == 0 ? (i % 100 ? INF : -INF) : i % 17 == 0 ? -0.0 : normal(random));
    }
    for (auto* set : {&wide, &ties, &close, &mixed})
        sets.push_back(*set);
    std::vector<double> positive(256);
    for (double& x : positive)
        x = std::fabs(normal(random));
    sets.push_back(positive);

    auto bitsOf = [](double x) {
        std::uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (const auto& set : sets) {
        std::vector<double> sorted = set;
        std::sort(sorted.begin(), sorted.end(), [](double a, double b) {
            return a < b || (a == 0 && b == 0 && std::signbit(a) && !std::signbit(b));
        });
        for (unsigned int k = 0; k < set.size(); ++k)
            ASSERT_EQ(bitsOf(arrayOrderStatistic(set.data(), static_cast<unsigned int>(set.size()), k)),
                      bitsOf(sorted[k]))
                << "position " << k << " of " << set.size();
    }
}

TEST(MatrixArithmetic, NextPowerOfTwo) {
    const std::pair<int, int> cases[] = {{0, 0},
                                         {-5, 0},
                                         {1, 1},
                                         {2, 2},
                                         {3, 4},
                                         {5, 8},
                                         {64, 64},
                                         {65, 128},
                                         {1 << 29, 1 << 29},
                                         {(1 << 29) + 1, 1 << 30},
                                         {1 << 30, 1 << 30}};
    for (const auto& c : cases)
        EXPECT_EQ(nextPow2(c.first), c.second) << c.first;
    EXPECT_EQ(matrixError([] { nextPow2((1 << 30) + 1); }).kind(), MATRIX_PARAMETERS_ERROR);
    EXPECT_TRUE(inRange(3, 3, 5));
    EXPECT_TRUE(inRange(5, 3, 5));
    EXPECT_FALSE(inRange(6, 3, 5));
    EXPECT_FALSE(inRange(2, 3, 5));
}

TEST(MatrixArithmetic, PrintsRowsSeparatedByCommas) {
    std::ostringstream out;
    out << mat(2, 3, {1.0, -2.5, 3.0, 4.0, 0.0, 1e-7});
    EXPECT_EQ(out.str(), "1, -2.5, 3\n4, 0, 1e-07\n");
}
