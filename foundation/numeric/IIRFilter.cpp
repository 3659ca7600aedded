#include "foundation/numeric/IIRFilter.h"

#include "foundation/numeric/CpuFeatures.h"
#include "foundation/numeric/Matrix.h"
#include "foundation/numeric/VectorLanes.h"

#include <algorithm>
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
        const V b0 = b[0] - V{};
        V u, w;
        load(u, z + i);
        load(w, z + i + LANES);
        V s = b0 * u;
        V t = b0 * w;
        for (int k = 1; k <= n; ++k) {
            const V c = b[k] - V{};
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
__attribute__((target("avx512f"), optimize("fp-contract=off"))) void
firAvx512(int n, const double* b, int count, const double* z, double* y) {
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

// The direct form over rows side by side: X and Y hold, for every sample
// from -n on, one value per lane (row); the outputs from sample 0 on are
// written into Y. Each lane adds its terms in the order filterDirect adds
// them.
template <typename V>
inline __attribute__((always_inline)) void directLanes(int n, const double* b, const double* a, int count,
                                                       const double* __restrict X, double* __restrict Y) {
    constexpr int LANES = sizeof(V) / sizeof(double);
    for (int i = 0; i < count; ++i) {
        V u;
        load(u, X + i * LANES);
        V acc = (b[0] - V{}) * u;
        for (int k = 1; k <= n; ++k) {
            load(u, X + (i - k) * LANES);
            acc += (b[k] - V{}) * u;
        }
        for (int m = 1; m <= n; ++m) {
            load(u, Y + (i - m) * LANES);
            acc -= (a[m] - V{}) * u;
        }
        store(Y + i * LANES, acc);
    }
}

void directLanesBaseline(int n, const double* b, const double* a, int count, const double* X, double* Y) {
    directLanes<V4>(n, b, a, count, X, Y);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void directLanesAvx(int n, const double* b, const double* a, int count,
                                                   const double* X, double* Y) {
    directLanes<V4>(n, b, a, count, X, Y);
}

__attribute__((target("avx512f"), optimize("fp-contract=off"))) void
directLanesAvx512(int n, const double* b, const double* a, int count, const double* X, double* Y) {
    directLanes<V8>(n, b, a, count, X, Y);
}
#else
void directLanesAvx(int n, const double* b, const double* a, int count, const double* X, double* Y) {
    directLanesBaseline(n, b, a, count, X, Y);
}

void directLanesAvx512(int n, const double* b, const double* a, int count, const double* X, double* Y) {
    directLanesBaseline(n, b, a, count, X, Y);
}
#endif

} // namespace

void IIRFilter::filterRows(std::vector<IIRFilter>& filters, int count, const double* x, double* y,
                           std::size_t stride) {
    const std::size_t rows = filters.size();
    if (count <= 0 || rows == 0)
        return;
    const IIRFilter& first = filters.front();
    const int n = first.m_order;
    bool alike = rows > 1 && n > 0 && !first.isFir();
    for (std::size_t r = 1; alike && r < rows; ++r)
        alike = filters[r].m_b == first.m_b && filters[r].m_a == first.m_a;
    if (!alike) {
        for (std::size_t r = 0; r < rows; ++r)
            filters[r].filter(count, x + r * stride, y + r * stride);
        return;
    }
    const bool wide = rows > 4 && cpuHasAvx512();
    const std::size_t lanes = wide ? 8 : 4;
    const std::size_t span = static_cast<std::size_t>(n) + static_cast<std::size_t>(count);
    thread_local std::vector<double> X, Y;
    X.resize(span * lanes);
    Y.resize(span * lanes);
    for (std::size_t r0 = 0; r0 < rows; r0 += lanes) {
        const std::size_t used = std::min(lanes, rows - r0);
        // Lanes without a row hold zeros, never a stale value that could be
        // slow to compute with (a subnormal).
        for (std::size_t t = 0; used < lanes && t < span; ++t)
            for (std::size_t l = used; l < lanes; ++l)
                X[t * lanes + l] = Y[t * lanes + l] = 0.0;
        for (std::size_t l = 0; l < used; ++l) {
            IIRFilter& f = filters[r0 + l];
            const double* xr = x + (r0 + l) * stride;
            f.prime(xr[0]);
            for (int t = 0; t < n; ++t) {
                X[static_cast<std::size_t>(t) * lanes + l] = f.m_inputHistory[t];
                Y[static_cast<std::size_t>(t) * lanes + l] = f.m_outputHistory[t];
            }
            for (int t = 0; t < count; ++t)
                X[static_cast<std::size_t>(n + t) * lanes + l] = xr[t];
        }
        const double* X0 = X.data() + static_cast<std::size_t>(n) * lanes;
        double* Y0 = Y.data() + static_cast<std::size_t>(n) * lanes;
        if (wide)
            directLanesAvx512(n, first.m_b.data(), first.m_a.data(), count, X0, Y0);
        else if (cpuHasAvx())
            directLanesAvx(n, first.m_b.data(), first.m_a.data(), count, X0, Y0);
        else
            directLanesBaseline(n, first.m_b.data(), first.m_a.data(), count, X0, Y0);
        for (std::size_t l = 0; l < used; ++l) {
            double* yr = y + (r0 + l) * stride;
            for (int t = 0; t < count; ++t)
                yr[t] = Y0[static_cast<std::size_t>(t) * lanes + l];
            filters[r0 + l].keepHistories(count, x + (r0 + l) * stride, yr);
        }
    }
}

void IIRFilter::prime(double first) {
    if (!m_primed) {
        m_inputHistory.assign(m_order, first);
        m_outputHistory.assign(m_order, first);
        m_primed = true;
    }
}

bool IIRFilter::isFir() const {
    return m_order > 1 && std::all_of(m_a.begin() + 1, m_a.end(), [](double v) { return v == 0.0; });
}

void IIRFilter::filter(int count, const double* x, double* y) {
    if (count <= 0)
        return;
    const int n = m_order;
    prime(x[0]);
    const double* b = m_b.data();
    // A FIR filter's zero feedback terms add nothing, and would turn one
    // infinite output into NaN for ever after. It is filtered over its input
    // history joined to the block: every output still adds its terms in the
    // order k = 0 .. n, so the bits are those of the direct form, but the
    // samples no longer wait for one another.
    if (isFir()) {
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
