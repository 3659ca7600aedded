#include "foundation/numeric/RealFFT.h"

#include "foundation/numeric/CpuFeatures.h"
#include "foundation/numeric/Matrix.h"

#include <atomic>
#include <cmath>
#include <string>

#define ZUV_ALWAYS_INLINE inline __attribute__((always_inline))

namespace Zuvion {

namespace {

constexpr long double PI_L = 3.141592653589793238462643383279502884L;

// Two complex numbers, interleaved re, im, re, im. Without AVX the compiler
// carries one in two SSE2 registers. The helpers are macros: a function
// taking or returning such a vector would fall under two calling
// conventions.
typedef double V4 __attribute__((vector_size(32)));
typedef double V4Unaligned __attribute__((vector_size(32), aligned(8), may_alias));

#define LOAD4(p) (*reinterpret_cast<const V4Unaligned*>(p))
#define STORE4(p, v) (*reinterpret_cast<V4Unaligned*>(p) = (v))
#define SWAP_PAIRS(a) __builtin_shufflevector((a), (a), 1, 0, 3, 2)
// a times w, given wr = (re w, re w) and wi = (-im w, im w) per complex lane.
#define CMUL(a, wr, wi) ((a) * (wr) + SWAP_PAIRS(a) * (wi))
#define TIMES_I(a) (SWAP_PAIRS(a) * V4{-1.0, 1.0, -1.0, 1.0})
#define BROADCAST_RE(re) (V4{(re), (re), (re), (re)})
#define BROADCAST_IM(im) (V4{-(im), (im), -(im), (im)})

// First radix-4 level of a 4-point complex FFT (no twiddles), scalar.
ZUV_ALWAYS_INLINE void fourPoint(double* out, const double* z) {
    const double apcR = z[0] + z[4], apcI = z[1] + z[5];
    const double amcR = z[0] - z[4], amcI = z[1] - z[5];
    const double bpdR = z[2] + z[6], bpdI = z[3] + z[7];
    const double bmdR = z[2] - z[6], bmdI = z[3] - z[7];
    out[0] = apcR + bpdR;
    out[1] = apcI + bpdI;
    out[2] = amcR - bmdI; // (a - c) + i (b - d)
    out[3] = amcI + bmdR;
    out[4] = apcR - bpdR;
    out[5] = apcI - bpdI;
    out[6] = amcR + bmdI; // (a - c) - i (b - d)
    out[7] = amcI - bmdR;
}

// Radix-4 Stockham FFT with the positive exponent of the t.half complex
// values at z (interleaved); returns the buffer that holds the spectrum in
// natural order. Needs t.half >= 4.
ZUV_ALWAYS_INLINE const double* complexPasses(RealFFT::Tables& t, const double* z) {
    const int m = t.half;
    double* in = t.buffer0.data();
    double* out = t.buffer1.data();
    const double* tw = t.levels.data();

    int n1 = m / 4;
    if (n1 == 1) {
        fourPoint(in, z);
    } else {
        // Stride 1: two values of p per vector, so each result vector holds
        // entries 4p + r and 4p + 4 + r, regrouped before they are stored.
        const double* ft = t.first.data();
        for (int p = 0; p < n1; p += 2, ft += 24) {
            const V4 a = LOAD4(z + 2 * p);
            const V4 b = LOAD4(z + 2 * (p + n1));
            const V4 c = LOAD4(z + 2 * (p + 2 * n1));
            const V4 d = LOAD4(z + 2 * (p + 3 * n1));
            const V4 apc = a + c, amc = a - c, bpd = b + d, jbmd = TIMES_I(b - d);
            const V4 r0 = apc + bpd;
            const V4 r1 = CMUL(amc + jbmd, LOAD4(ft), LOAD4(ft + 4));
            const V4 r2 = CMUL(apc - bpd, LOAD4(ft + 8), LOAD4(ft + 12));
            const V4 r3 = CMUL(amc - jbmd, LOAD4(ft + 16), LOAD4(ft + 20));
            double* o = in + 8 * p;
            STORE4(o, __builtin_shufflevector(r0, r1, 0, 1, 4, 5));
            STORE4(o + 4, __builtin_shufflevector(r2, r3, 0, 1, 4, 5));
            STORE4(o + 8, __builtin_shufflevector(r0, r1, 2, 3, 6, 7));
            STORE4(o + 12, __builtin_shufflevector(r2, r3, 2, 3, 6, 7));
        }
    }
    tw += 6 * n1;

    int n = m / 4;
    int s = 4;
    for (; n >= 4; n /= 4, s *= 4) {
        n1 = n / 4;
        for (int p = 0; p < n1; ++p, tw += 6) {
            const V4 w1r = BROADCAST_RE(tw[0]), w1i = BROADCAST_IM(tw[1]);
            const V4 w2r = BROADCAST_RE(tw[2]), w2i = BROADCAST_IM(tw[3]);
            const V4 w3r = BROADCAST_RE(tw[4]), w3i = BROADCAST_IM(tw[5]);
            const double* src = in + 2 * s * p;
            double* dst = out + 8 * s * p;
            const int quarter = 2 * s * n1;
            for (int q = 0; q < 2 * s; q += 4) {
                const V4 a = LOAD4(src + q);
                const V4 b = LOAD4(src + q + quarter);
                const V4 c = LOAD4(src + q + 2 * quarter);
                const V4 d = LOAD4(src + q + 3 * quarter);
                const V4 apc = a + c, amc = a - c, bpd = b + d, jbmd = TIMES_I(b - d);
                STORE4(dst + q, apc + bpd);
                STORE4(dst + q + 2 * s, CMUL(amc + jbmd, w1r, w1i));
                STORE4(dst + q + 4 * s, CMUL(apc - bpd, w2r, w2i));
                STORE4(dst + q + 6 * s, CMUL(amc - jbmd, w3r, w3i));
            }
        }
        double* swap = in;
        in = out;
        out = swap;
    }
    if (n == 2) {
        for (int q = 0; q < 2 * s; q += 4) {
            const V4 a = LOAD4(in + q);
            const V4 b = LOAD4(in + q + 2 * s);
            STORE4(out + q, a + b);
            STORE4(out + q + 2 * s, a - b);
        }
        in = out;
    }
    return in;
}

// Turns the complex spectrum Z of the even/odd pairs into the packed real
// spectrum: X[k] = E[k] + W^k O[k], X[m - k] = conj(E[k] - W^k O[k]), two
// values of k at a time.
ZUV_ALWAYS_INLINE void splitSpectrum(const RealFFT::Tables& t, const double* z, double* f) {
    const int m = t.half;
    const int n = t.n;
    const double re0 = z[0], im0 = z[1];
    const V4 conjugate = {1.0, -1.0, 1.0, -1.0};
    const V4 half = {0.5, 0.5, 0.5, 0.5};
    const double* v = t.split.data();
    for (int k = 1; k <= m / 2; k += 2, v += 8) {
        const V4 a = LOAD4(z + 2 * k);
        const V4 mirrored = LOAD4(z + 2 * (m - k - 1));
        const V4 b = __builtin_shufflevector(mirrored, mirrored, 2, 3, 0, 1) * conjugate;
        const V4 e = (a + b) * half;
        const V4 o = CMUL(a - b, LOAD4(v), LOAD4(v + 4));
        const V4 xk = e + o;
        const V4 xm = e - o;
        f[k] = xk[0];
        f[k + 1] = xk[2];
        f[m + k] = xk[1];
        f[m + k + 1] = xk[3];
        f[m - k] = xm[0];
        f[m - k - 1] = xm[2];
        f[n - k] = -xm[1];
        f[n - k - 1] = -xm[3];
    }
    f[0] = re0 + im0;
    f[m] = re0 - im0;
}

void forwardBaseline(RealFFT::Tables& t, double* f, const double* x) {
    splitSpectrum(t, complexPasses(t, x), f);
}

const double* passesBaseline(RealFFT::Tables& t, const double* z) {
    return complexPasses(t, z);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void forwardAvx(RealFFT::Tables& t, double* f, const double* x) {
    splitSpectrum(t, complexPasses(t, x), f);
}

__attribute__((target("avx"))) const double* passesAvx(RealFFT::Tables& t, const double* z) {
    return complexPasses(t, z);
}

#else
void forwardAvx(RealFFT::Tables& t, double* f, const double* x) {
    forwardBaseline(t, f, x);
}
const double* passesAvx(RealFFT::Tables& t, const double* z) {
    return passesBaseline(t, z);
}
#endif

std::atomic<bool> forceBaseline{false};

bool useAvx() {
    return cpuHasAvx() && !forceBaseline.load(std::memory_order_relaxed);
}

void appendTwiddle(std::vector<double>& table, long double angle) {
    table.push_back(static_cast<double>(std::cos(angle)));
    table.push_back(static_cast<double>(std::sin(angle)));
}

void buildTables(RealFFT::Tables& t, int n) {
    t.n = n;
    t.half = n / 2;
    const int m = t.half;
    if (m < 4)
        return;
    for (int len = m; len >= 4; len /= 4)
        for (int p = 0; p < len / 4; ++p)
            for (int r = 1; r <= 3; ++r)
                appendTwiddle(t.levels, 2 * PI_L * (p * r) / len);
    if (m / 4 >= 2) {
        for (int p = 0; p < m / 4; p += 2) {
            for (int r = 1; r <= 3; ++r) {
                const long double a0 = 2 * PI_L * (p * r) / m;
                const long double a1 = 2 * PI_L * ((p + 1) * r) / m;
                const double c0 = static_cast<double>(std::cos(a0)), s0 = static_cast<double>(std::sin(a0));
                const double c1 = static_cast<double>(std::cos(a1)), s1 = static_cast<double>(std::sin(a1));
                t.first.insert(t.first.end(), {c0, c0, c1, c1, -s0, s0, -s1, s1});
            }
        }
    }
    // -i W^k / 2 = (sin / 2, -cos / 2); the factor 1/2 is exact.
    for (int k = 1; k <= m / 2; k += 2) {
        const long double a0 = 2 * PI_L * k / n;
        const long double a1 = 2 * PI_L * (k + 1) / n;
        const double r0 = static_cast<double>(std::sin(a0)) / 2, i0 = -static_cast<double>(std::cos(a0)) / 2;
        const double r1 = static_cast<double>(std::sin(a1)) / 2, i1 = -static_cast<double>(std::cos(a1)) / 2;
        t.split.insert(t.split.end(), {r0, r0, r1, r1, -i0, i0, -i1, i1});
    }
    t.buffer0.assign(n, 0.0);
    t.buffer1.assign(n, 0.0);
}

} // namespace

namespace detail {
void forceBaselineFFT(bool baseline) {
    forceBaseline.store(baseline, std::memory_order_relaxed);
}
} // namespace detail

RealFFT::RealFFT(int n) : m_n(n) {
    if (n < 1 || n > (1 << 30) || (n & (n - 1)) != 0)
        throw MatrixError(MATRIX_PARAMETERS_ERROR,
                          "RealFFT length must be a power of two, not " + std::to_string(n));
    buildTables(m_tables, n);
}

RealFFT::~RealFFT() = default;

void RealFFT::transform(double* f, const double* x) {
    switch (m_n) {
    case 1:
        f[0] = x[0];
        return;
    case 2: {
        const double x0 = x[0], x1 = x[1];
        f[0] = x0 + x1;
        f[1] = x0 - x1;
        return;
    }
    case 4: {
        const double s0 = x[0] + x[2], s1 = x[1] + x[3];
        const double d0 = x[0] - x[2], d1 = x[1] - x[3];
        f[0] = s0 + s1;
        f[1] = d0;
        f[2] = s0 - s1;
        f[3] = d1;
        return;
    }
    default:
        break;
    }
    // The source is read completely before the destination is written.
    if (useAvx())
        forwardAvx(m_tables, f, x);
    else
        forwardBaseline(m_tables, f, x);
}

void RealFFT::inverseTransform(double* x, const double* f) {
    switch (m_n) {
    case 1:
        x[0] = f[0];
        return;
    case 2: {
        const double f0 = f[0], f1 = f[1];
        x[0] = f0 + f1;
        x[1] = f0 - f1;
        return;
    }
    case 4: {
        const double s = f[0] + f[2], d = f[0] - f[2];
        const double f1 = f[1], f3 = f[3];
        x[0] = s + 2.0 * f1;
        x[2] = s - 2.0 * f1;
        x[1] = d + 2.0 * f3;
        x[3] = d - 2.0 * f3;
        return;
    }
    default:
        break;
    }
    // 2 Z[k] = (X[k] + conj X[m-k]) + i W^-k (X[k] - conj X[m-k]) is twice the
    // spectrum of the even/odd pairs; the inverse of an m-point transform,
    // conj(forward(conj)), then gives n times the signal.
    const int m = m_n / 2;
    m_work.resize(m_n);
    for (int k = 0; k < m; ++k) {
        const double aRe = f[k], aIm = (k == 0) ? 0.0 : f[m + k];
        const double bRe = f[m - k], bIm = (k == 0) ? 0.0 : -f[2 * m - k];
        const double sRe = aRe + bRe, sIm = aIm + bIm;
        const double dRe = aRe - bRe, dIm = aIm - bIm;
        const long double angle = 2 * PI_L * k / m_n;
        const double c = static_cast<double>(std::cos(angle)), s = static_cast<double>(std::sin(angle));
        // i W^-k d = i (c - i s) d = (s + i c) d
        const double tRe = s * dRe - c * dIm, tIm = s * dIm + c * dRe;
        m_work[2 * k] = sRe + tRe;
        m_work[2 * k + 1] = -(sIm + tIm);
    }
    const double* y = useAvx() ? passesAvx(m_tables, m_work.data()) : passesBaseline(m_tables, m_work.data());
    for (int i = 0; i < m; ++i) {
        x[2 * i] = y[2 * i];
        x[2 * i + 1] = -y[2 * i + 1];
    }
}

void RealFFT::scale(double* values) const {
    const double factor = 1.0 / m_n;
    for (int i = 0; i < m_n; ++i)
        values[i] *= factor;
}

} // namespace Zuvion
