#include "detection/mentrix/MentrixGaussianAlgebra.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Zuvion {

namespace {

// The element (i, j) of a pooled covariance: the same operations, in the
// same order, as the whole-matrix expression over pair counts (the smaller of
// two features' counts) and mean outer products, for one element at a time.
double pooledCovariance(double nA, double nB, double n, double covA, double covB, double outerA,
                        double outerB, double outerM) {
    double c = (nA - 1.0) * covA + nA * outerA;
    c = c + (nB - 1.0) * covB;
    c = c + nB * outerB;
    c = c - n * outerM;
    // A zero numerator stays as it is, as the element-wise division leaves it.
    return c != 0.0 ? c / (n - 1.0) : c;
}

} // namespace

bool MentrixGaussianAlgebra::GaussianData::isEmpty() const {
    return count.isEmpty() || count.maxElement() < 2.0;
}

unsigned int MentrixGaussianAlgebra::GaussianData::featureCount() const {
    const unsigned int d = count.cols();
    if (count.rows() != 1 || mean.rows() != 1 || mean.cols() != d || cov.rows() != d || cov.cols() != d)
        throw MatrixError(MATRIX_SIZE_ERROR,
                          "Gaussian summary with count (" + std::to_string(count.rows()) + "," +
                              std::to_string(d) + "), mean (" + std::to_string(mean.rows()) + "," +
                              std::to_string(mean.cols()) + ") and cov (" + std::to_string(cov.rows()) + "," +
                              std::to_string(cov.cols()) + ")");
    return d;
}

void MentrixGaussianAlgebra::GaussianData::merge(const GaussianData& a, const GaussianData& b,
                                                 GaussianData& r, bool keepLabel) {
    const bool aEmpty = a.isEmpty(), bEmpty = b.isEmpty();
    if (aEmpty || bEmpty) {
        if (aEmpty && bEmpty)
            r.reset();
        else
            r = aEmpty ? b : a;
        return;
    }
    const unsigned int d = a.featureCount();
    if (b.featureCount() != d)
        throw MatrixError(MATRIX_SIZE_ERROR, "Gaussian summaries of " + std::to_string(d) + " and " +
                                                 std::to_string(b.count.cols()) +
                                                 " features cannot be merged");

    GaussianData result = b.count.minElement() <= a.count.minElement() ? a : b;
    std::vector<unsigned int> q;
    for (unsigned int j = 0; j < d; ++j)
        if (a.count[j] > 1.0 && b.count[j] > 1.0)
            q.push_back(j);
    if (!q.empty()) {
        const Matrix<double> nA = select(a.count, {}, q), nB = select(b.count, {}, q);
        const Matrix<double> mA = select(a.mean, {}, q), mB = select(b.mean, {}, q);
        const Matrix<double> n = nA + nB;
        const Matrix<double> m = (mA % nA + mB % nB) / n;
        // Written element by element into the copy: a merge runs for every
        // record, and the whole-matrix form made a dozen q x q temporaries each time.
        const unsigned int size = static_cast<unsigned int>(q.size());
        for (unsigned int i = 0; i < size; ++i)
            for (unsigned int j = 0; j < size; ++j)
                result.cov(q[i], q[j]) = pooledCovariance(
                    std::min(nA[i], nA[j]), std::min(nB[i], nB[j]), std::min(n[i], n[j]), a.cov(q[i], q[j]),
                    b.cov(q[i], q[j]), 0.0 + mA[i] * mA[j], 0.0 + mB[i] * mB[j], 0.0 + m[i] * m[j]);
        result.mean.replace({}, q, m);
        result.count.replace({}, q, n);
    }
    // The midpoint of two trial time stamps, as the stored labels have always been combined.
    result.label =
        keepLabel ? a.label
                  : static_cast<int>(
                        (static_cast<std::uint32_t>(a.label) + static_cast<std::uint32_t>(b.label)) >> 1);
    r = std::move(result);
}

void MentrixGaussianAlgebra::appendRecords(const std::vector<GaussianData>& more) {
    m_records.insert(m_records.end(), more.begin(), more.end());
}

void MentrixGaussianAlgebra::eraseRecord(unsigned int i) {
    if (i < m_records.size())
        m_records.erase(m_records.begin() + i);
}

} // namespace Zuvion
