#include "detection/facior/ClassMixtures.h"

#include <string>

namespace Zuvion {

namespace {

// The smallest positive spread a component may have: a zero covariance
// becomes this times the identity.
constexpr double ZERO_SPREAD = 2.220446049250313e-16;

void requireShape(bool ok, unsigned c, const char* what) {
    if (!ok)
        throw MatrixError(MATRIX_SIZE_ERROR,
                          "scoreClassMixtures(): class " + std::to_string(c) + " has " + what);
}

} // namespace

ClassMixtures::ClassMixtures(const std::vector<Matrix<double>>& weights,
                             const std::vector<Matrix<double>>& means,
                             const std::vector<std::vector<Matrix<double>>>& covariances) {
    if (weights.empty() || means.empty() || covariances.empty())
        return;
    const unsigned K = static_cast<unsigned>(weights.size());
    requireShape(means.size() >= K && covariances.size() >= K, K, "no means or covariances");
    m_dimension = means[0].rows();
    const unsigned d = m_dimension;
    const Matrix<double> zero = zeros(d, d);
    m_reference = zeros(1, K);
    m_classes.resize(K);
    for (unsigned c = 0; c < K; ++c) {
        const unsigned M = weights[c].size();
        requireShape(means[c].rows() == d && means[c].cols() == M, c, "a mean matrix that is not d x M");
        requireShape(covariances[c].size() == M, c, "not one covariance per component");
        for (unsigned r = 0; r < M; ++r) {
            Matrix<double> S = covariances[c][r];
            if (S == zero)
                S = eye(d) * ZERO_SPREAD;
            Matrix<double> mu(1, d);
            for (unsigned j = 0; j < d; ++j)
                mu(0, j) = means[c](j, r);
            m_classes[c].push_back({weights[c][r], NormalDensity(mu, S, true)});
            m_reference(0, c) += weights[c][r] * m_classes[c].back().density.at(&mu(0, 0));
        }
    }
}

void ClassMixtures::score(const Matrix<double>& x, Matrix<double>& output, double rejectScale) const {
    const unsigned K = classCount();
    if (x.isEmpty() || K == 0) {
        output = emptyMatrix();
        return;
    }
    if (x.cols() != m_dimension)
        throw MatrixError(MATRIX_SIZE_ERROR, "scoreClassMixtures(): the sample has " +
                                                 std::to_string(x.cols()) + " values, the classes " +
                                                 std::to_string(m_dimension));
    if (output.rows() == 3 && output.cols() == K)
        output.allocate();
    else
        output = zeros(3, K);
    double total = 0.0;
    for (unsigned c = 0; c < K; ++c) {
        double likelihood = 0.0;
        for (const Component& component : m_classes[c])
            likelihood += component.weight * component.density.at(&x[0]);
        output(0, c) = likelihood;
        output(1, c) = m_reference(0, c);
        total += likelihood;
    }
    total += m_reference.minElement() * rejectScale;
    for (unsigned c = 0; c < K; ++c)
        output(2, c) = output(0, c) / total;
}

void scoreClassMixtures(const Matrix<double>& x, Matrix<double>& output,
                        const std::vector<Matrix<double>>& weights, const std::vector<Matrix<double>>& means,
                        const std::vector<std::vector<Matrix<double>>>& covariances, double rejectScale) {
    if (x.isEmpty() || weights.empty() || means.empty() || covariances.empty()) {
        output = emptyMatrix();
        return;
    }
    ClassMixtures(weights, means, covariances).score(x, output, rejectScale);
}

} // namespace Zuvion
