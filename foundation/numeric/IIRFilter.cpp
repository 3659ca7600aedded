#include "foundation/numeric/IIRFilter.h"

#include "foundation/numeric/Matrix.h"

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
    double* hx = m_inputHistory.data();
    double* hy = m_outputHistory.data();

    // The first n samples reach back into the histories. The terms are summed
    // in one fixed order so that any cut into blocks gives the same bits.
    // A FIR filter's zero feedback terms add nothing, and would turn one
    // infinite output into NaN for ever after: they are skipped.
    const bool fir = std::all_of(a + 1, a + n + 1, [](double v) { return v == 0.0; });
    const int head = std::min(n, count);
    for (int i = 0; i < head; ++i) {
        double acc = b[0] * x[i];
        for (int k = 1; k <= n; ++k)
            acc += b[k] * (i >= k ? x[i - k] : hx[n + i - k]);
        for (int m = 1; m <= n && !fir; ++m)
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
    } else if (fir) {
        for (int i = head; i < count; ++i) {
            double acc = b[0] * x[i];
            for (int k = 1; k <= n; ++k)
                acc += b[k] * x[i - k];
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

    // Keep the last n inputs and outputs; a block shorter than the order
    // shifts the old histories by count.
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
