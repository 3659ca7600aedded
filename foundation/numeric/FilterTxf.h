#pragma once
// A recursive filter applied to every row of its input, each row with its
// own IIRFilter whose history carries over from one apply to the next. A
// change in the row count starts all rows afresh.

#include "foundation/numeric/IIRFilter.h"
#include "foundation/numeric/Transform.h"

#include <vector>

namespace Zuvion {

template <typename T> class FilterTxf;

template <> class FilterTxf<double> : public Transform<double> {
public:
    // Order n with n + 1 coefficients in each of b and a (a[0] taken as 1).
    FilterTxf(int order, const double* b, const double* a);

    // Filters each row and advances its history. Copies of a FilterTxf carry
    // their own histories.
    Matrix<double> apply(const Matrix<double>& in) override;

    // Starting histories for the next time the per-row filters are created
    // (the first apply, or one with another row count): when neither matrix
    // is empty, row r gives filter r its first n inputs and outputs, oldest
    // first. They must then have at least as many rows as the input and at
    // least n columns, else apply throws MatrixError kind 1.
    void setInitialHistory(const Matrix<double>& x, const Matrix<double>& y);
    Matrix<double>& initialInputHistory() { return m_initialInput; }
    Matrix<double>& initialOutputHistory() { return m_initialOutput; }

    int order() const { return m_order; }

private:
    void createFilters(unsigned int rows);

    int m_order;
    std::vector<double> m_b;
    std::vector<double> m_a;
    std::vector<IIRFilter> m_filters; // one per row of the last input
    unsigned int m_rows = 0;
    Matrix<double> m_initialInput;
    Matrix<double> m_initialOutput;
};

// The fixed filters of the board-0 signal-quality checks (coefficients for
// 128 samples per second). Each detection copies the prototypes it needs so
// that no two users ever share a filter history.
const FilterTxf<double>& sqLowPass1Hz();    // low-pass, -3 dB at 1 Hz
const FilterTxf<double>& sqDcHighPass();    // high-pass, -3 dB at 0.125 Hz
const FilterTxf<double>& sqMainsHighPass(); // high-pass, passes 45 Hz and up, -40 dB below 36 Hz
const FilterTxf<double>& sqLowPass5Hz();    // low-pass, -3 dB at 5 Hz
const FilterTxf<double>& sqDcHighPass2();   // as sqDcHighPass
const FilterTxf<double>& sqLowPass5Hz2();   // as sqLowPass5Hz, with more digits

} // namespace Zuvion
