#include "foundation/numeric/IIRFilter.h"

#include "foundation/numeric/CpuFeatures.h"
#include "foundation/numeric/Matrix.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <locale>
#include <string>

namespace Zuvion {

namespace {
constexpr std::size_t MAX_COEFFICIENT_PAIRS = 256;
}

IIRFilter::IIRFilter(int order, const double* b, const double* a) : m_order(order) {
    if (order < 0)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "filter order must not be negative");
    if (b == nullptr || a == nullptr)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "filter coefficients missing");
    m_b.assign(b, b + order + 1);
    m_a.assign(a, a + order + 1);
}

IIRFilter::IIRFilter(const char* path) : m_order(0) {
    const std::string name = path ? path : "";
    std::ifstream in(name);
    if (!in.is_open())
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "Open file " + name + " error.");
    // The file is data, not text for people: numbers always use a point.
    in.imbue(std::locale::classic());
    double b = 0, a = 0;
    while (m_b.size() <= MAX_COEFFICIENT_PAIRS && in >> b >> a) {
        m_b.push_back(b);
        m_a.push_back(a);
    }
    in.clear();
    in.close();
    if (in.fail())
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "Close file " + name + " error.");
    if (m_b.empty())
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "Filter file " + name + " holds no coefficient pair.");
    if (m_b.size() > MAX_COEFFICIENT_PAIRS)
        throw MatrixError(MATRIX_PARAMETERS_ERROR,
                          "Filter file " + name + " holds more than 256 coefficient pairs.");
    m_order = static_cast<int>(m_b.size()) - 1;
}

void IIRFilter::setHistory(const double* x, const double* y) {
    m_inputHistory.assign(x, x + m_order);
    m_outputHistory.assign(y, y + m_order);
    m_primed = true;
}

namespace {

// Four and eight doubles; without AVX the compiler carries a V4 in two SSE2
// registers. Loads and stores go through memcpy, which makes no claim on
// alignment.
typedef double V4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));

template <typename V>
inline __attribute__((always_inline)) void load(V& v, const double* p) {
    std::memcpy(&v, p, sizeof v);
}

template <typename V>
inline __attribute__((always_inline)) void store(double* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

// y[i] = b[0] z[i] + b[1] z[i - 1] + ... + b[n] z[i - n], the terms added in
// that order, as the direct form adds them. Two vectors of outputs at a time
// stay in registers over all the taps; vector lanes hold different outputs,
// so no sum is reordered. Returns how many outputs were done (a multiple of
// twice the lanes).
template <typename V>
inline __attribute__((always_inline)) int firVectors(int n, const double* b, int count,
                                                     const double* __restrict z, double* __restrict y) {
    constexpr int LANES = sizeof(V) / sizeof(double);
    int i = 0;
    for (; i + 2 * LANES <= count; i += 2 * LANES) {
        const V b0 = V{} + b[0];
        V u, w;
        load(u, z + i);
        load(w, z + i + LANES);
        V s = b0 * u;
        V t = b0 * w;
        for (int k = 1; k <= n; ++k) {
            const V c = V{} + b[k];
            load(u, z + i - k);
            load(w, z + i + LANES - k);
            s += c * u;
            t += c * w;
        }
        store(y + i, s);
        store(y + i + LANES, t);
    }
    return i;
}

// The outputs from i on, one at a time.
inline __attribute__((always_inline)) void firTail(int n, const double* b, int i, int count,
                                                   const double* __restrict z, double* __restrict y) {
    for (; i < count; ++i) {
        double acc = b[0] * z[i];
        for (int k = 1; k <= n; ++k)
            acc += b[k] * z[i - k];
        y[i] = acc;
    }
}

void firBaseline(int n, const double* b, int count, const double* z, double* y) {
    firTail(n, b, firVectors<V4>(n, b, count, z, y), count, z, y);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void firAvx(int n, const double* b, int count, const double* z, double* y) {
    firTail(n, b, firVectors<V4>(n, b, count, z, y), count, z, y);
}

// AVX-512 brings fused multiply-add, which would round each product and sum
// once instead of twice; the contraction is turned off to keep the bits.
__attribute__((target("avx512f"), optimize("fp-contract=off"))) void firAvx512(int n, const double* b, int count, const double* z,
                                                  double* y) {
    int i = firVectors<V8>(n, b, count, z, y);
    i += firVectors<V4>(n, b, count - i, z + i, y + i);
    firTail(n, b, i, count, z, y);
}

#else
void firAvx(int n, const double* b, int count, const double* z, double* y) {
    firBaseline(n, b, count, z, y);
}

void firAvx512(int n, const double* b, int count, const double* z, double* y) {
    firBaseline(n, b, count, z, y);
}
#endif

} // namespace

void IIRFilter::filter(int count, const double* x, double* y) {
    if (count <= 0)
        return;
    const int n = m_order;
    if (!m_primed) {
        m_inputHistory.assign(n, x[0]);
        m_outputHistory.assign(n, x[0]);
        m_primed = true;
    }
    const double* b = m_b.data();
    const double* a = m_a.data();
    // A FIR filter's zero feedback terms add nothing, and would turn one
    // infinite output into NaN for ever after. It is filtered over its input
    // history joined to the block: every output still adds its terms in the
    // order k = 0 .. n, so the bits are those of the direct form, but the
    // samples no longer wait for one another.
    if (n > 1 && std::all_of(a + 1, a + n + 1, [](double v) { return v == 0.0; })) {
        m_joined.resize(static_cast<std::size_t>(n) + static_cast<std::size_t>(count));
        std::copy(m_inputHistory.begin(), m_inputHistory.end(), m_joined.begin());
        std::copy(x, x + count, m_joined.begin() + n);
        const double* z = m_joined.data() + n;
        if (cpuHasAvx512())
            firAvx512(n, b, count, z, y);
        else if (cpuHasAvx())
            firAvx(n, b, count, z, y);
        else
            firBaseline(n, b, count, z, y);
    } else {
        filterDirect(count, x, y);
    }
    keepHistories(count, x, y);
}

void IIRFilter::filterDirect(int count, const double* x, double* y) const {
    const int n = m_order;
    const double* b = m_b.data();
    const double* a = m_a.data();
    const double* hx = m_inputHistory.data();
    const double* hy = m_outputHistory.data();
    // The first n samples reach back into the histories. The terms are summed
    // in one fixed order so that any cut into blocks gives the same bits.
    const int head = std::min(n, count);
    for (int i = 0; i < head; ++i) {
        double acc = b[0] * x[i];
        for (int k = 1; k <= n; ++k)
            acc += b[k] * (i >= k ? x[i - k] : hx[n + i - k]);
        for (int m = 1; m <= n; ++m)
            acc -= a[m] * (i >= m ? y[i - m] : hy[n + i - m]);
        y[i] = acc;
    }
    if (n == 1) {
        // Most of the system's filters are first order.
        const double b0 = b[0], b1 = b[1], a1 = a[1];
        for (int i = 1; i < count; ++i) {
            double acc = b0 * x[i];
            acc += b1 * x[i - 1];
            acc -= a1 * y[i - 1];
            y[i] = acc;
        }
    } else {
        for (int i = head; i < count; ++i) {
            double acc = b[0] * x[i];
            for (int k = 1; k <= n; ++k)
                acc += b[k] * x[i - k];
            for (int m = 1; m <= n; ++m)
                acc -= a[m] * y[i - m];
            y[i] = acc;
        }
    }
}

void IIRFilter::keepHistories(int count, const double* x, const double* y) {
    // Keep the last n inputs and outputs; a block shorter than the order
    // shifts the old histories by count.
    const int n = m_order;
    double* hx = m_inputHistory.data();
    double* hy = m_outputHistory.data();
    if (count >= n) {
        std::copy(x + count - n, x + count, hx);
        std::copy(y + count - n, y + count, hy);
    } else {
        std::copy(hx + count, hx + n, hx);
        std::copy(hy + count, hy + n, hy);
        std::copy(x, x + count, hx + n - count);
        std::copy(y, y + count, hy + n - count);
    }
}

} // namespace Zuvion
