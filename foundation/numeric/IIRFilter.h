#pragma once
// One recursive filter in direct form I for one channel. The histories carry
// over from one block to the next, so a signal cut into blocks is filtered as
// if it were continuous.

#include <cstddef>
#include <vector>

namespace Zuvion {

class IIRFilter {
public:
    // Order n with n + 1 numerator coefficients b and n + 1 denominator
    // coefficients a; a[0] is not used and taken as 1 (nothing is normalised).
    IIRFilter(int order, const double* b, const double* a);

    // Reads pairs "b a" (white space between the numbers), one per line, until
    // the first line that does not hold two numbers; the order is the number
    // of pairs minus 1. A file that cannot be opened or closed, or that holds
    // no pair or more than 256, is a MatrixError.
    explicit IIRFilter(const char* path);

    int order() const { return m_order; }

    // Filters count samples of input into output; the two must not overlap.
    // The first call starts both histories at the block's first input, as if
    // the signal had always had that value.
    void filter(int count, const double* input, double* output);

    // Starts the histories at order() given inputs and outputs, oldest first.
    void setHistory(const double* x, const double* y);

    // filters[r].filter(count, x + r * stride, y + r * stride) for every r,
    // giving the same bits. Where the filters are copies of one recursive
    // filter, rows are filtered side by side in the lanes of a vector, which
    // a single row's chain of outputs, each waiting for the last, cannot use.
    static void filterRows(std::vector<IIRFilter>& filters, int count, const double* x, double* y,
                           std::size_t stride);

private:
    // The direct form, sample by sample.
    void filterDirect(int count, const double* x, double* y) const;
    void keepHistories(int count, const double* x, const double* y);
    // Both histories at the first input, before the first block.
    void prime(double first);
    bool isFir() const;

    int m_order;
    bool m_primed = false;
    std::vector<double> m_b;
    std::vector<double> m_a;
    std::vector<double> m_inputHistory;  // x[j - n] relative to the next block, oldest first
    std::vector<double> m_outputHistory; // y[j - n], oldest first
    std::vector<double> m_joined;        // scratch of a FIR filter: input history, then the block
};

} // namespace Zuvion
