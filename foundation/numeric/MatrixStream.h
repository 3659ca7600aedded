#pragma once
// Fixed-length, overlapping analysis windows over a caller-owned buffer
// whose rows are channels and whose columns are samples. Windows of
// rate x window-seconds columns start rate x step-seconds columns apart; the
// columns no later window needs are dropped from the buffer.

#include "foundation/numeric/Matrix.h"

#include <exception>
#include <string>

namespace Zuvion {

class MatrixStreamException : public std::exception {
public:
    explicit MatrixStreamException(const std::string& message)
        : m_message(message), m_text("MatrixStreamException -> " + message) {}
    const char* what() const noexcept override { return m_text.c_str(); }
    const std::string& message() const { return m_message; }

private:
    std::string m_message;
    std::string m_text;
};

template <typename T> class MatrixStream;

template <> class MatrixStream<double> {
public:
    // Window length and step are rate x seconds truncated toward zero (128 x
    // 0.3 gives 38). A window or step below one sample yields no window. The
    // buffer stays the caller's and must outlive the stream.
    MatrixStream(Matrix<double>* buffer, int samplingRate, double windowSeconds, double stepSeconds,
                 unsigned int startPosition = 0);
    virtual ~MatrixStream() = default;

    virtual int samplingRate() const { return m_rate; }
    virtual int windowLength() const { return m_window; }
    virtual int stepLength() const { return m_step; }

    // Empties the buffer and starts again at column 0.
    virtual void reset();

    // The window at the current position, which then advances by the step;
    // the empty matrix when the buffer does not hold a whole window yet.
    virtual Matrix<double> next();
    // next(), then back to column 0.
    virtual Matrix<double> nextAndRewind();
    // next(), then the buffer keeps only the columns from the advanced
    // position on and the position returns to 0. When the advanced position
    // lies beyond the buffer (a step longer than the window, or earlier calls
    // of next), the missing columns are dropped as they arrive, so no window
    // is ever returned twice.
    virtual Matrix<double> nextAndConsume();
    // out = nextAndConsume().
    virtual MatrixStream& operator>>(Matrix<double>& out);
    // Appends the block's columns to the buffer; the empty matrix is no data.
    // A block with another row count raises MatrixStreamException and leaves
    // the buffer unchanged.
    virtual MatrixStream& operator<<(const Matrix<double>& block);

    unsigned int position() const { return m_position; }

private:
    bool cutWindow(Matrix<double>& window);
    void dropSkippedColumns();

    int m_rate;
    int m_window;
    int m_step;
    unsigned int m_position;
    Matrix<double>* m_buffer;
    unsigned int m_skip = 0; // columns still to drop from the front as they arrive
};

} // namespace Zuvion
