#include "detection/mentrix/MentrixGaussianAlgebra.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Zuvion {

namespace {

// m x m pair counts: element (i, j) is the smaller of n[i] and n[j].
Matrix<double> pairMinima(const Matrix<double>& n) {
    const unsigned int m = n.size();
    Matrix<double> out(m, m);
    for (unsigned int i = 0; i < m; ++i)
        for (unsigned int j = 0; j < m; ++j)
            out(i, j) = std::min(n[i], n[j]);
    return out;
}

Matrix<double> outer(const Matrix<double>& row) {
    return transpose(row) * row;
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
        const Matrix<double> NA = pairMinima(nA), NB = pairMinima(nB), N = pairMinima(n);
        const Matrix<double> C = ((NA - 1.0) % select(a.cov, q, q) + NA % outer(mA) +
                                  (NB - 1.0) % select(b.cov, q, q) + NB % outer(mB) - N % outer(m)) /
                                 (N - 1.0);
        result.cov.replace(q, q, C);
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
