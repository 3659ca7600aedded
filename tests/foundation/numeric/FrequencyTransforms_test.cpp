#include "foundation/numeric/FrequencyTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Zuvion;

namespace {
Matrix<double> rowMatrix(const std::vector<double>& v) {
    return Matrix<double>(1, static_cast<unsigned>(v.size()), v.data(), static_cast<unsigned>(v.size()));
}

std::vector<double> rowOf(const Matrix<double>& m, unsigned r = 0) {
    return std::vector<double>(&m(r, 0), &m(r, 0) + m.cols());
}

void expectRowNear(const Matrix<double>& m, const std::vector<double>& expected, double tolerance = 1e-12) {
    ASSERT_EQ(m.rows(), 1u);
    ASSERT_EQ(m.cols(), expected.size());
    for (unsigned i = 0; i < m.cols(); ++i)
        EXPECT_NEAR(m(0, i), expected[i], tolerance) << "column " << i;
}
} // namespace

TEST(FFT_Txf, ModesOfAUnitImpulse) {
    const Matrix<double> impulse = rowMatrix({1, 0, 0, 0});
    EXPECT_EQ(rowOf(FFT_Txf<double>(2).apply(impulse)), (std::vector<double>{0.25, 0.25, 0.25, 0}));
    EXPECT_EQ(rowOf(FFT_Txf<double>(1).apply(impulse)), (std::vector<double>{0.0625, 0.125}));
    EXPECT_EQ(rowOf(FFT_Txf<double>(0).apply(impulse)), (std::vector<double>{0.25, 0.5}));
}

TEST(FFT_Txf, UnknownModesAndBinlessInputsGiveTheEmptyMatrix) {
    const Matrix<double> row = rowMatrix({1, 2, 3, 4});
    EXPECT_TRUE(FFT_Txf<double>(3).apply(row).isEmpty());
    EXPECT_TRUE(FFT_Txf<double>(-1).apply(row).isEmpty());
    // One column: no bin for the amplitude and power spectra; the packed
    // spectrum of one value is the value itself.
    const Matrix<double> one = rowMatrix({5});
    EXPECT_TRUE(FFT_Txf<double>(0).apply(one).isEmpty());
    EXPECT_TRUE(FFT_Txf<double>(1).apply(one).isEmpty());
    EXPECT_EQ(rowOf(FFT_Txf<double>(2).apply(one)), (std::vector<double>{5}));
    // Two columns: one bin, the squared mean.
    EXPECT_EQ(rowOf(FFT_Txf<double>(1).apply(rowMatrix({3, 5}))), (std::vector<double>{16}));
}

TEST(FFT_Txf, ConstantRowHasOnlyTheZeroBin) {
    const Matrix<double> power = FFT_Txf<double>(1).apply(rowMatrix(std::vector<double>(64, 1.0)));
    ASSERT_EQ(power.cols(), 32u);
    EXPECT_DOUBLE_EQ(power(0, 0), 1.0);
    for (unsigned k = 1; k < 32; ++k)
        EXPECT_NEAR(power(0, k), 0.0, 1e-30) << k;
}

// Row r of a 14 x 256 window at 128 samples per second holds a sine of
// r + 1 Hz and amplitude r + 1: the amplitude spectrum shows r + 1 at bin
// 2 (r + 1) (0.5 Hz bins), the power spectrum half its square.
TEST(FFT_Txf, SinesShowTheirAmplitudeAndPowerInTheirOwnRow) {
    Matrix<double> window(14, 256);
    for (unsigned r = 0; r < 14; ++r)
        for (unsigned t = 0; t < 256; ++t)
            window(r, t) = (r + 1.0) * std::sin(2 * M_PI * (r + 1.0) * t / 128.0 + 0.3 * r);
    const Matrix<double> amplitude = FFT_Txf<double>(0).apply(window);
    const Matrix<double> power = FFT_Txf<double>(1).apply(window);
    ASSERT_EQ(amplitude.rows(), 14u);
    ASSERT_EQ(amplitude.cols(), 128u);
    for (unsigned r = 0; r < 14; ++r) {
        for (unsigned k = 0; k < 128; ++k) {
            const bool peak = (k == 2 * (r + 1));
            EXPECT_NEAR(amplitude(r, k), peak ? r + 1.0 : 0.0, 1e-11) << r << " " << k;
            EXPECT_NEAR(power(r, k), peak ? (r + 1.0) * (r + 1.0) / 2 : 0.0, 1e-10) << r << " " << k;
        }
    }
}

TEST(FFT_Txf, PadsOtherLengthsWithZerosToTheNextPowerOfTwo) {
    std::mt19937 gen(4);
    std::uniform_real_distribution<double> dist(-50, 50);
    std::vector<double> x(100), padded(128, 0.0);
    for (int i = 0; i < 100; ++i)
        padded[i] = x[i] = dist(gen);

    const Matrix<double> packed = FFT_Txf<double>(2).apply(rowMatrix(x));
    ASSERT_EQ(packed.cols(), 128u);
    // Plain DFT of the padded row with the positive exponent, divided by 128.
    for (int k = 0; k <= 64; ++k) {
        long double re = 0, im = 0;
        for (int t = 0; t < 128; ++t) {
            const long double angle = 2 * 3.141592653589793238462643383279502884L * ((k * t) % 128) / 128;
            re += padded[t] * std::cos(angle);
            im += padded[t] * std::sin(angle);
        }
        EXPECT_NEAR(packed(0, k), static_cast<double>(re / 128), 1e-12) << k;
        if (k > 0 && k < 64) {
            EXPECT_NEAR(packed(0, 64 + k), static_cast<double>(im / 128), 1e-12) << k;
        }
    }
    EXPECT_EQ(FFT_Txf<double>(0).apply(rowMatrix(x)).cols(), 64u);
    EXPECT_EQ(rowOf(FFT_Txf<double>(1).apply(rowMatrix(x))),
              rowOf(FFT_Txf<double>(1).apply(rowMatrix(padded))));
}

TEST(WindowingTxf, WindowShapes) {
    const std::vector<double> four(4, 1.0), five(5, 1.0), three(3, 1.0);
    expectRowNear(WindowingTxf<double>(3).apply(rowMatrix(four)), {0, 0.34, 1, 0.34});          // Blackman
    expectRowNear(WindowingTxf<double>(1).apply(rowMatrix(five)), {0.08, 0.54, 1, 0.54, 0.08}); // Hamming
    expectRowNear(WindowingTxf<double>(2).apply(rowMatrix(four)), {0, 0.5, 1, 0.5});            // Hann
    expectRowNear(WindowingTxf<double>(0).apply(rowMatrix(three)), {0.5, 1, 0.5}); // Hann over n + 1
}

TEST(WindowingTxf, MultipliesEveryRowAndKeepsUnknownTypes) {
    Matrix<double> in(2, 4);
    for (unsigned c = 0; c < 4; ++c) {
        in(0, c) = 2.0;
        in(1, c) = -3.0 * c;
    }
    const Matrix<double> out = WindowingTxf<double>(2).apply(in);
    const double hann[] = {0, 0.5, 1, 0.5};
    for (unsigned c = 0; c < 4; ++c) {
        EXPECT_NEAR(out(0, c), 2.0 * hann[c], 1e-15);
        EXPECT_NEAR(out(1, c), -3.0 * c * hann[c], 1e-15);
    }
    EXPECT_EQ(rowOf(WindowingTxf<double>(7).apply(in), 1), rowOf(in, 1));
}

TEST(WindowingTxf, OneColumnRows) {
    const Matrix<double> one = rowMatrix({6.0});
    EXPECT_TRUE(std::isnan(WindowingTxf<double>(1).apply(one)(0, 0))); // Hamming divides 0 by 0
    EXPECT_NEAR(WindowingTxf<double>(2).apply(one)(0, 0), 0.0, 1e-15);
    EXPECT_NEAR(WindowingTxf<double>(3).apply(one)(0, 0), 0.0, 1e-15);
    EXPECT_EQ(WindowingTxf<double>(0).apply(one)(0, 0), 6.0);
}

TEST(Complex2RealTxf, Modes) {
    const Matrix<double> packed = rowMatrix({-3, 4, 9, 2});
    EXPECT_EQ(rowOf(Complex2RealTxf<double>(0).apply(packed)), (std::vector<double>{9, 20}));
    EXPECT_EQ(rowOf(Complex2RealTxf<double>(1).apply(packed)), (std::vector<double>{3, std::sqrt(20.0)}));
    EXPECT_EQ(rowOf(Complex2RealTxf<double>(2).apply(packed)), (std::vector<double>{-3, 4}));
    EXPECT_EQ(rowOf(Complex2RealTxf<double>(5).apply(packed)), (std::vector<double>{0, 0}));
}
