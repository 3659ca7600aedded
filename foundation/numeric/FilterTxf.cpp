#include "foundation/numeric/FilterTxf.h"

namespace Zuvion {

FilterTxf<double>::FilterTxf(int order, const double* b, const double* a) : m_order(order) {
    // Builds one filter to check the arguments before anything is kept.
    IIRFilter check(order, b, a);
    m_b.assign(b, b + order + 1);
    m_a.assign(a, a + order + 1);
}

void FilterTxf<double>::setInitialHistory(const Matrix<double>& x, const Matrix<double>& y) {
    m_initialInput = x;
    m_initialOutput = y;
}

void FilterTxf<double>::createFilters(unsigned int rows) {
    const bool preset = !m_initialInput.isEmpty() && !m_initialOutput.isEmpty();
    const unsigned int n = static_cast<unsigned int>(m_order);
    if (preset && (m_initialInput.rows() < rows || m_initialOutput.rows() < rows ||
                   m_initialInput.cols() < n || m_initialOutput.cols() < n))
        throw MatrixError(MATRIX_SIZE_ERROR, "initial filter histories do not cover every input row");
    std::vector<IIRFilter> filters;
    filters.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        filters.emplace_back(m_order, m_b.data(), m_a.data());
        if (preset)
            filters.back().setHistory(&m_initialInput(r, 0), &m_initialOutput(r, 0));
    }
    m_filters.swap(filters);
    m_rows = rows;
}

Matrix<double> FilterTxf<double>::apply(const Matrix<double>& in) {
    if (m_filters.empty() || in.rows() != m_rows)
        createFilters(in.rows());
    Matrix<double> out = Matrix<double>::uninitialised(in.rows(), in.cols());
    if (!in.isEmpty())
        IIRFilter::filterRows(m_filters, static_cast<int>(in.cols()), &in(0, 0), &out(0, 0), in.cols());
    return out;
}

namespace {
FilterTxf<double> firstOrder(double b0, double b1, double a1) {
    const double b[] = {b0, b1};
    const double a[] = {1.0, a1};
    return FilterTxf<double>(1, b, a);
}

FilterTxf<double> mainsHighPass() {
    const double b[] = {0.03815450677878, -0.03407093900811, 0.06434283147132, -0.03407093900811,
                        0.03815450677878};
    const double a[] = {1.0, 2.16946126783216, 2.39832478570241, 1.3446219287945, 0.33692393985341};
    return FilterTxf<double>(4, b, a);
}
} // namespace

const FilterTxf<double>& sqLowPass1Hz() {
    static const FilterTxf<double> prototype =
        firstOrder(0.02396042664954, 0.02396042664954, -0.95207914670093);
    return prototype;
}

const FilterTxf<double>& sqDcHighPass() {
    static const FilterTxf<double> prototype =
        firstOrder(0.99694141245708, -0.99694141245708, -0.99388282491415);
    return prototype;
}

const FilterTxf<double>& sqMainsHighPass() {
    static const FilterTxf<double> prototype = mainsHighPass();
    return prototype;
}

const FilterTxf<double>& sqLowPass5Hz() {
    static const FilterTxf<double> prototype =
        firstOrder(0.10979617017303, 0.10979617017303, -0.78040765965394);
    return prototype;
}

const FilterTxf<double>& sqDcHighPass2() {
    static const FilterTxf<double> prototype =
        firstOrder(0.99694141245708, -0.99694141245708, -0.99388282491415);
    return prototype;
}

const FilterTxf<double>& sqLowPass5Hz2() {
    static const FilterTxf<double> prototype =
        firstOrder(0.109796170173028, 0.109796170173028, -0.780407659653944);
    return prototype;
}

} // namespace Zuvion
