#include "foundation/numeric/FilterTxf.h"
#include "foundation/numeric/IIRFilter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {
// Direct form I over the whole signal, with the signal's first value before
// its start on both sides.
std::vector<double> referenceFilter(const std::vector<double>& b, const std::vector<double>& a,
                                    const std::vector<double>& x) {
    const int n = static_cast<int>(b.size()) - 1;
    std::vector<double> y(x.size());
    auto xs = [&](int i) { return i >= 0 ? x[i] : x[0]; };
    auto ys = [&](int i) { return i >= 0 ? y[i] : x[0]; };
    for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        double acc = b[0] * xs(i);
        for (int k = 1; k <= n; ++k)
            acc += b[k] * xs(i - k);
        for (int m = 1; m <= n; ++m)
            acc -= a[m] * ys(i - m);
        y[i] = acc;
    }
    return y;
}

std::vector<double> noise(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(4000.0, 50.0);
    std::vector<double> x(n);
    for (auto& v : x)
        v = dist(gen);
    return x;
}

const std::vector<double> MAINS_B = {0.03815450677878, -0.03407093900811, 0.06434283147132, -0.03407093900811,
                                     0.03815450677878};
const std::vector<double> MAINS_A = {1, 2.16946126783216, 2.39832478570241, 1.3446219287945,
                                     0.33692393985341};

Matrix<double> rowMatrix(const std::vector<double>& v) {
    return Matrix<double>(1, static_cast<unsigned>(v.size()), v.data(), static_cast<unsigned>(v.size()));
}

std::vector<double> rowOf(const Matrix<double>& m, unsigned r) {
    return std::vector<double>(&m(r, 0), &m(r, 0) + m.cols());
}

Matrix<double> columns(const Matrix<double>& m, unsigned c0, unsigned c1) {
    Matrix<double> out(m.rows(), c1 - c0 + 1);
    for (unsigned r = 0; r < m.rows(); ++r)
        for (unsigned c = c0; c <= c1; ++c)
            out(r, c - c0) = m(r, c);
    return out;
}

// Gain of a filter for a sine of the given frequency at 128 samples per
// second: the peak over the second half of at least four periods.
double gainAt(FilterTxf<double> filter, double hz) {
    const int n = static_cast<int>(128 * std::max(8.0, 4.0 / hz));
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(2 * M_PI * hz * i / 128.0);
    const Matrix<double> y = filter.apply(rowMatrix(x));
    double peak = 0;
    for (int i = n / 2; i < n; ++i)
        peak = std::max(peak, std::fabs(y(0, i)));
    return peak;
}
} // namespace

TEST(IIRFilter, StartsFromTheFirstSampleAndCarriesItsHistory) {
    const double b[] = {0.5, 0.5}, a[] = {1, 0};
    IIRFilter f(1, b, a);
    const double first[] = {2, 4, 6};
    double out[3];
    f.filter(3, first, out);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{2, 3, 5}));
    const double second[] = {8};
    f.filter(1, second, out);
    EXPECT_EQ(out[0], 7);
}

TEST(IIRFilter, AnyCutIntoBlocksGivesTheSameBitsAsTheWholeSignal) {
    const auto x = noise(300, 11);
    const auto expected = referenceFilter(MAINS_B, MAINS_A, x);

    // Blocks of one sample, and a mix of lengths shorter and longer than the
    // order (short blocks shift the histories).
    for (const std::vector<int>& blocks : {std::vector<int>(300, 1), std::vector<int>{2, 1, 3, 50, 1, 243}}) {
        IIRFilter f(4, MAINS_B.data(), MAINS_A.data());
        std::vector<double> y(x.size());
        int at = 0;
        for (int len : blocks) {
            f.filter(len, x.data() + at, y.data() + at);
            at += len;
        }
        ASSERT_EQ(at, 300);
        EXPECT_EQ(y, expected);
    }
}

TEST(IIRFilter, OrderZeroOnlyScales) {
    const double b[] = {2.5}, a[] = {1};
    IIRFilter f(0, b, a);
    const double x[] = {1, -2, 4};
    double y[3];
    f.filter(3, x, y);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{2.5, -5, 10}));
}

TEST(IIRFilter, RefusesANegativeOrderOrMissingCoefficients) {
    const double c[] = {1, 1};
    EXPECT_THROW(IIRFilter(-1, c, c), MatrixError);
    EXPECT_THROW(IIRFilter(1, nullptr, c), MatrixError);
    EXPECT_THROW(FilterTxf<double>(1, c, nullptr), MatrixError);
}

TEST(IIRFilter, ReadsCoefficientPairsFromAFile) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("mains.txt");
    std::string text;
    for (size_t i = 0; i < MAINS_B.size(); ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%.14f\t%.14f\n", MAINS_B[i], MAINS_A[i]);
        text += line;
    }
    ZuvTest::writeFile(path, text + "end of table\n1 2\n");
    IIRFilter fromFile(path.c_str());
    EXPECT_EQ(fromFile.order(), 4);

    const auto x = noise(64, 3);
    std::vector<double> y(x.size());
    fromFile.filter(64, x.data(), y.data());
    EXPECT_EQ(y, referenceFilter(MAINS_B, MAINS_A, x));
}

TEST(IIRFilter, RefusesMissingEmptyAndOverlongCoefficientFiles) {
    ZuvTest::TempDir dir;
    const std::string missing = dir.file("none.txt");
    try {
        IIRFilter f(missing.c_str());
        FAIL() << "a missing file was read";
    } catch (const MatrixError& e) {
        EXPECT_EQ(e.message(), "Open file " + missing + " error.");
    }

    const std::string empty = dir.file("empty.txt");
    ZuvTest::writeFile(empty, "no numbers here\n");
    EXPECT_THROW(IIRFilter(empty.c_str()), MatrixError);

    std::string pairs;
    for (int i = 0; i < 256; ++i)
        pairs += "0.5\t0.25\n";
    const std::string full = dir.file("full.txt");
    ZuvTest::writeFile(full, pairs);
    EXPECT_EQ(IIRFilter(full.c_str()).order(), 255);
    const std::string overlong = dir.file("overlong.txt");
    ZuvTest::writeFile(overlong, pairs + "0.5\t0.25\n");
    EXPECT_THROW(IIRFilter(overlong.c_str()), MatrixError);
}

// Rows are filtered side by side in vector lanes; whatever the row count
// (a part of a lane group, one group, more) and the cut into blocks, each row
// gets the bits of its own direct form over the whole signal.
TEST(FilterTxf, FiltersEachRowWithItsOwnHistory) {
    const std::vector<double> FIRST_B = {0.99694141245708, -0.99694141245708},
                              FIRST_A = {1, -0.99388282491415};
    const struct {
        const char* name;
        const std::vector<double>& b;
        const std::vector<double>& a;
    } filters[] = {{"mains high-pass", MAINS_B, MAINS_A}, {"first order", FIRST_B, FIRST_A}};
    constexpr unsigned COLS = 40;
    for (const auto& f : filters)
        for (const unsigned rows : {1u, 2u, 5u, 8u, 14u})
            for (const unsigned block : {1u, 7u, 20u}) {
                Matrix<double> in(rows, COLS);
                std::vector<std::vector<double>> signals;
                for (unsigned r = 0; r < rows; ++r) {
                    signals.push_back(noise(COLS, 10 + r));
                    for (unsigned c = 0; c < COLS; ++c)
                        in(r, c) = signals[r][c];
                }
                FilterTxf<double> txf(static_cast<int>(f.b.size()) - 1, f.b.data(), f.a.data());
                std::vector<std::vector<double>> out(rows);
                for (unsigned c0 = 0; c0 < COLS; c0 += block) {
                    const Matrix<double> part = txf.apply(columns(in, c0, std::min(COLS, c0 + block) - 1));
                    for (unsigned r = 0; r < rows; ++r) {
                        const auto row = rowOf(part, r);
                        out[r].insert(out[r].end(), row.begin(), row.end());
                    }
                }
                for (unsigned r = 0; r < rows; ++r)
                    EXPECT_EQ(out[r], referenceFilter(f.b, f.a, signals[r]))
                        << f.name << ", row " << r << " of " << rows << ", blocks of " << block;
            }
}

TEST(FilterTxf, AnotherRowCountStartsEveryRowAfresh) {
    const double b[] = {0.5, 0.5}, a[] = {1, 0};
    FilterTxf<double> txf(1, b, a);
    txf.apply(Matrix<double>(16, 4, std::vector<double>(64, 1000.0).data(), 64));

    Matrix<double> in(14, 2);
    for (unsigned r = 0; r < 14; ++r) {
        in(r, 0) = r;
        in(r, 1) = r + 2.0;
    }
    const Matrix<double> out = txf.apply(in);
    for (unsigned r = 0; r < 14; ++r) {
        EXPECT_EQ(out(r, 0), r) << r; // starts at its own first sample, not at 1000
        EXPECT_EQ(out(r, 1), r + 1.0) << r;
    }
}

TEST(FilterTxf, InitialHistoriesReplaceTheFirstSampleRule) {
    // Order 1 low-pass: a row that sits at its preset level stays there.
    FilterTxf<double> txf(sqLowPass1Hz());
    Matrix<double> levels(14, 1);
    Matrix<double> in(14, 8);
    for (unsigned r = 0; r < 14; ++r) {
        levels(r, 0) = 3500.0 + 20 * r;
        for (unsigned c = 0; c < 8; ++c)
            in(r, c) = (r == 3) ? 3500.0 + 20 * r + 100 : 3500.0 + 20 * r;
    }
    txf.setInitialHistory(levels, levels);
    const Matrix<double> out = txf.apply(in);
    for (unsigned r = 0; r < 14; ++r) {
        if (r == 3) {
            // A row above its level rises from the level, not from its first sample.
            EXPECT_LT(out(r, 0), levels(r, 0) + 10) << r;
            EXPECT_GT(out(r, 7), out(r, 0)) << r;
        } else {
            EXPECT_NEAR(out(r, 7), levels(r, 0), 1e-9) << r;
        }
    }

    // Histories that do not cover the input's rows are refused.
    FilterTxf<double> tooFew(sqLowPass1Hz());
    tooFew.setInitialHistory(levels, levels);
    try {
        tooFew.apply(Matrix<double>(16, 8));
        FAIL() << "16 rows were filtered with 14 preset histories";
    } catch (const MatrixError& e) {
        EXPECT_EQ(e.kind(), MATRIX_SIZE_ERROR);
    }
}

TEST(FilterTxf, FixedFiltersHaveTheirResponses) {
    struct Case {
        const FilterTxf<double>& prototype;
        double cornerHz;
        double passHz;
        double stopHz;
        double maxStopGain;
    };
    // -3 dB at the corner, close to 1 in the pass band, small in the stop band.
    const Case cases[] = {
        {sqLowPass1Hz(), 1, 0.1, 20, 0.05},       {sqLowPass5Hz(), 5, 0.1, 40, 0.09},
        {sqLowPass5Hz2(), 5, 0.1, 40, 0.09},      {sqDcHighPass(), 0.125, 30, 0.01, 0.09},
        {sqDcHighPass2(), 0.125, 30, 0.01, 0.09},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(gainAt(c.prototype, c.cornerHz), std::sqrt(0.5), 0.01) << c.cornerHz;
        EXPECT_NEAR(gainAt(c.prototype, c.passHz), 1.0, 0.01) << c.passHz;
        EXPECT_LT(gainAt(c.prototype, c.stopHz), c.maxStopGain) << c.stopHz;
    }
    // The mains high-pass: 40 dB down up to 36 Hz, within 0.5 dB from 45 Hz.
    EXPECT_EQ(sqMainsHighPass().order(), 4);
    for (double hz : {5.0, 20.0, 30.0, 36.0})
        EXPECT_LT(gainAt(sqMainsHighPass(), hz), 0.0101) << hz;
    for (double hz : {45.5, 50.0, 55.0, 60.0, 63.0})
        EXPECT_NEAR(20 * std::log10(gainAt(sqMainsHighPass(), hz)), 0.0, 0.5) << hz;
}

TEST(FilterTxf, FixedFiltersFollowTheirCoefficientsAndStartFlat) {
    struct Case {
        const FilterTxf<double>& prototype;
        std::vector<double> b, a;
    };
    const Case cases[] = {
        {sqLowPass1Hz(), {0.02396042664954, 0.02396042664954}, {1, -0.95207914670093}},
        {sqDcHighPass(), {0.99694141245708, -0.99694141245708}, {1, -0.99388282491415}},
        {sqMainsHighPass(), MAINS_B, MAINS_A},
        {sqLowPass5Hz(), {0.10979617017303, 0.10979617017303}, {1, -0.78040765965394}},
        {sqDcHighPass2(), {0.99694141245708, -0.99694141245708}, {1, -0.99388282491415}},
        {sqLowPass5Hz2(), {0.109796170173028, 0.109796170173028}, {1, -0.780407659653944}},
    };
    const auto x = noise(50, 8);
    for (const auto& c : cases) {
        FilterTxf<double> copy(c.prototype);
        EXPECT_EQ(rowOf(copy.apply(rowMatrix(x)), 0), referenceFilter(c.b, c.a, x));
    }
    // A constant first block passes the low-passes unchanged from its first
    // sample (b0 + b1 - a1 is 1 to the last digit).
    FilterTxf<double> lowPass(sqLowPass1Hz());
    const Matrix<double> flat = lowPass.apply(rowMatrix(std::vector<double>(32, 100.0)));
    for (unsigned c = 0; c < 32; ++c)
        EXPECT_NEAR(flat(0, c), 100.0, 1e-10);
}

TEST(FilterTxf, CopiesOfAPrototypeKeepSeparateHistories) {
    FilterTxf<double> userA(sqDcHighPass());
    FilterTxf<double> userB(sqDcHighPass());
    const auto a = noise(64, 21), b = noise(64, 22);
    userA.apply(rowMatrix(a));
    const auto outB = rowOf(userB.apply(rowMatrix(b)), 0);
    EXPECT_EQ(outB, referenceFilter({0.99694141245708, -0.99694141245708}, {1, -0.99388282491415}, b));
    // The prototype itself is untouched: a fresh copy starts afresh too.
    FilterTxf<double> userC(sqDcHighPass());
    EXPECT_EQ(rowOf(userC.apply(rowMatrix(b)), 0), outB);
}

TEST(IIRFilter, AFirFilterGivesTheBitsOfTheDirectFormInAnyBlocks) {
    std::vector<double> b(21), a(21, 0.0);
    for (size_t k = 0; k < b.size(); ++k)
        b[k] = std::sin(0.7 * static_cast<double>(k) + 0.2) / 10;
    a[0] = 1;
    const std::vector<double> x = noise(300, 9);
    const std::vector<double> expected = referenceFilter(b, a, x);
    for (const int block : {1, 7, 20, 21, 64, 300}) {
        IIRFilter filter(20, b.data(), a.data());
        std::vector<double> y(x.size());
        for (size_t i = 0; i < x.size(); i += static_cast<size_t>(block)) {
            const int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), x.size() - i));
            filter.filter(count, &x[i], &y[i]);
        }
        EXPECT_EQ(y, expected) << "blocks of " << block;
    }
}

TEST(IIRFilter, AFirFilterForgetsAnInfiniteInputOnceItHasPassed) {
    // Three taps without feedback: an infinite input reaches three outputs
    // and then no more, in whatever blocks the signal comes.
    const double b[] = {0.25, 0.5, 0.25};
    const double a[] = {1, 0, 0};
    for (const int block : {1, 2, 5}) {
        IIRFilter filter(2, b, a);
        std::vector<double> x(12, 1.0), y(12);
        x[4] = INFINITY;
        for (int i = 0; i < 12; i += block)
            filter.filter(std::min(block, 12 - i), &x[i], &y[i]);
        for (int i = 0; i < 12; ++i) {
            if (i >= 4 && i <= 6)
                EXPECT_TRUE(std::isinf(y[i])) << "sample " << i << " in blocks of " << block;
            else
                EXPECT_DOUBLE_EQ(y[i], 1.0) << "sample " << i << " in blocks of " << block;
        }
    }
}
