#include "foundation/numeric/RealFFT.h"

#include "foundation/numeric/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Zuvion;

namespace {
// The plain DFT with the same positive-exponent kernel, in long double,
// packed like the fast transform.
std::vector<double> packedDft(const std::vector<double>& x) {
    const int n = static_cast<int>(x.size());
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<double> f(n);
    for (int k = 0; k <= n / 2; ++k) {
        long double re = 0, im = 0;
        for (int t = 0; t < n; ++t) {
            // Reduce k t modulo n so that the angle stays small and exact.
            const long double angle = 2 * pi * ((static_cast<long long>(k) * t) % n) / n;
            re += x[t] * std::cos(angle);
            im += x[t] * std::sin(angle);
        }
        f[k] = static_cast<double>(re);
        if (k > 0 && k < n / 2)
            f[n / 2 + k] = static_cast<double>(im);
    }
    return f;
}

std::vector<double> randomSignal(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
    std::vector<double> x(n);
    for (auto& v : x)
        v = dist(gen);
    return x;
}

double sumOfMagnitudes(const std::vector<double>& x) {
    double s = 0;
    for (double v : x)
        s += std::fabs(v);
    return s;
}
} // namespace

TEST(RealFFT, MatchesThePlainDftForEveryPowerOfTwoUpTo1024) {
    for (int n = 1; n <= 1024; n *= 2) {
        const auto x = randomSignal(n, 17u + n);
        const auto expected = packedDft(x);
        RealFFT fft(n);
        std::vector<double> f(n, -7.0);
        fft.transform(f.data(), x.data());
        // Rounding grows with log n; the bound is far below any wrong bin.
        const double tolerance = 1e-15 * sumOfMagnitudes(x) * (1 + std::log2(n));
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(f[k], expected[k], tolerance) << "n " << n << " position " << k;
    }
}

// Both compiled kernels (SSE2 and, where the processor has it, AVX) must
// give the same bits.
TEST(RealFFT, BaselineKernelGivesTheSameBits) {
    for (int n = 8; n <= 1024; n *= 2) {
        const auto x = randomSignal(n, 3u + n);
        RealFFT fft(n);
        std::vector<double> chosen(n), baseline(n), back(n), backBaseline(n);
        fft.transform(chosen.data(), x.data());
        fft.inverseTransform(back.data(), chosen.data());
        detail::forceBaselineFFT(true);
        fft.transform(baseline.data(), x.data());
        fft.inverseTransform(backBaseline.data(), chosen.data());
        detail::forceBaselineFFT(false);
        EXPECT_EQ(chosen, baseline) << n;
        EXPECT_EQ(back, backBaseline) << n;
    }
}

TEST(RealFFT, SmallLengthsFollowTheirClosedForms) {
    RealFFT one(1);
    double x1[] = {3.5}, f1[1];
    one.transform(f1, x1);
    EXPECT_EQ(f1[0], 3.5);

    RealFFT two(2);
    double x2[] = {3, 5}, f2[2];
    two.transform(f2, x2);
    EXPECT_EQ(f2[0], 8);
    EXPECT_EQ(f2[1], -2);

    RealFFT four(4);
    double x4[] = {1, 2, 4, 8}, f4[4];
    four.transform(f4, x4);
    EXPECT_EQ(f4[0], 15); // (1 + 4) + (2 + 8)
    EXPECT_EQ(f4[1], -3); // 1 - 4
    EXPECT_EQ(f4[2], -5); // (1 + 4) - (2 + 8)
    EXPECT_EQ(f4[3], -6); // 2 - 8
}

TEST(RealFFT, ImaginaryPartsCarryThePositiveExponentSign) {
    // sin(2 pi n / 8) has, with exp(+i...), the imaginary part +4 at bin 1
    // (the usual negative-exponent transform gives -4).
    const int n = 8;
    std::vector<double> x(n);
    for (int t = 0; t < n; ++t)
        x[t] = std::sin(2 * M_PI * t / n);
    RealFFT fft(n);
    std::vector<double> f(n);
    fft.transform(f.data(), x.data());
    EXPECT_NEAR(f[n / 2 + 1], 4.0, 1e-12);
    for (int k = 0; k < n; ++k) {
        if (k != n / 2 + 1) {
            EXPECT_NEAR(f[k], 0.0, 1e-12) << k;
        }
    }
}

TEST(RealFFT, InverseReturnsNTimesTheSignalAndScaleUndoesIt) {
    for (int n = 1; n <= 1024; n *= 2) {
        const auto x = randomSignal(n, 99u + n);
        RealFFT fft(n);
        std::vector<double> f(n), back(n);
        fft.transform(f.data(), x.data());
        fft.inverseTransform(back.data(), f.data());
        fft.scale(back.data());
        for (int t = 0; t < n; ++t)
            ASSERT_NEAR(back[t], x[t], 1e-13 * 1000 * (1 + std::log2(n))) << "n " << n << " sample " << t;
    }
}

TEST(RealFFT, SourceMayBeTheDestination) {
    for (int n : {4, 8, 64}) {
        const auto x = randomSignal(n, 5u);
        RealFFT fft(n);
        std::vector<double> separate(n), inPlace = x;
        fft.transform(separate.data(), x.data());
        fft.transform(inPlace.data(), inPlace.data());
        EXPECT_EQ(inPlace, separate) << n;
        fft.inverseTransform(inPlace.data(), inPlace.data());
        std::vector<double> back(n);
        fft.inverseTransform(back.data(), separate.data());
        EXPECT_EQ(inPlace, back) << n;
    }
}

TEST(RealFFT, RefusesLengthsThatAreNoPowerOfTwo) {
    for (int n : {0, -4, 3, 100, 1000})
        EXPECT_THROW(RealFFT{n}, MatrixError) << n;
}
