#include "foundation/numeric/MatrixStream.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Zuvion {

namespace {
// rate x seconds truncated toward zero; products outside int give 0.
int samplesOf(int rate, double seconds) {
    const double product = rate * seconds;
    if (!(product > std::numeric_limits<int>::min() && product < std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(product);
}
} // namespace

MatrixStream<double>::MatrixStream(Matrix<double>* buffer, int samplingRate, double windowSeconds,
                                   double stepSeconds, unsigned int startPosition)
    : m_rate(samplingRate), m_window(samplesOf(samplingRate, windowSeconds)),
      m_step(samplesOf(samplingRate, stepSeconds)), m_position(startPosition), m_buffer(buffer) {
    if (buffer == nullptr)
        throw MatrixStreamException("no buffer to cut windows from");
}

void MatrixStream<double>::reset() {
    *m_buffer = Matrix<double>();
    m_position = 0;
    m_skip = 0;
}

void MatrixStream<double>::dropSkippedColumns() {
    if (m_skip == 0 || m_buffer->isEmpty())
        return;
    const unsigned int cols = m_buffer->cols();
    try {
        if (cols <= m_skip) {
            *m_buffer = Matrix<double>();
            m_skip -= cols;
        } else {
            m_buffer->subMatrix(0, m_buffer->rows() - 1, m_skip, cols - 1);
            m_skip = 0;
        }
    } catch (const MatrixError&) {
        // Out of memory: the columns are dropped on a later call.
    }
}

// A step of zero would hand out the same window forever, so a stream needs
// at least one sample of window and of step.
bool MatrixStream<double>::cutWindow(Matrix<double>& window) {
    if (m_window <= 0 || m_step <= 0)
        return false;
    dropSkippedColumns();
    const Matrix<double>& buffer = *m_buffer;
    if (buffer.isEmpty() || std::uint64_t(m_position) + unsigned(m_window) > buffer.cols())
        return false;
    try {
        Matrix<double> cut =
            Matrix<double>::uninitialised(buffer.rows(), static_cast<unsigned int>(m_window));
        for (unsigned int r = 0; r < buffer.rows(); ++r)
            std::copy(&buffer(r, m_position), &buffer(r, m_position) + m_window, &cut(r, 0));
        window.swap(cut);
    } catch (const MatrixError&) {
        return false;
    }
    const std::uint64_t advanced = std::uint64_t(m_position) + unsigned(m_step);
    m_position = advanced > std::numeric_limits<unsigned int>::max()
                     ? std::numeric_limits<unsigned int>::max()
                     : static_cast<unsigned int>(advanced);
    return true;
}

Matrix<double> MatrixStream<double>::next() {
    Matrix<double> window;
    cutWindow(window);
    return window;
}

Matrix<double> MatrixStream<double>::nextAndRewind() {
    Matrix<double> window = next();
    m_position = 0;
    return window;
}

Matrix<double> MatrixStream<double>::nextAndConsume() {
    Matrix<double> window;
    if (!cutWindow(window))
        return window;
    const unsigned int cols = m_buffer->cols();
    if (m_position >= cols) {
        // Every column is used up; the ones up to the position have not
        // arrived yet.
        *m_buffer = Matrix<double>();
        m_skip = m_position - cols;
    } else {
        try {
            m_buffer->subMatrix(0, m_buffer->rows() - 1, m_position, cols - 1);
        } catch (const MatrixError&) {
            // Out of memory: the buffer stays whole and is cut next time.
            return window;
        }
    }
    m_position = 0;
    return window;
}

MatrixStream<double>& MatrixStream<double>::operator>>(Matrix<double>& out) {
    out = nextAndConsume();
    return *this;
}

MatrixStream<double>& MatrixStream<double>::operator<<(const Matrix<double>& block) {
    if (block.isEmpty())
        return *this;
    try {
        if (m_buffer->isEmpty())
            *m_buffer = block;
        else
            m_buffer->concatByColumns(block, 2);
    } catch (const MatrixError& e) {
        throw MatrixStreamException(e.what());
    }
    return *this;
}

} // namespace Zuvion
