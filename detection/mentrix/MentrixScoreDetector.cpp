#include "detection/mentrix/MentrixScoreDetector.h"

#include "foundation/numeric/Statistics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zuvion {

namespace {

// The squared distance from the centre that a class mean shows by chance, in
// within-class variances per canonical coordinate: the canonical directions
// are fitted to the training epochs among many components, and on real EEG
// two 8-s trainings of each class put commands that do not differ at all
// about one deviation out.
constexpr double CHANCE_SEPARATION = 1.0;

// A usable non-negative factor: anything else counts as 0.
double nonNegative(double value) {
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

// The class mean moved toward the centre of the canonical space (the pooled
// mean of the training) so that its squared distance loses what chance
// alone gives: the trace of the class's covariance (weighted over its
// components) times CHANCE_SEPARATION. A class no farther out than that sits
// at the centre.
Matrix<double> meanBeyondChance(const GMM_WMV& mixture) {
    Matrix<double> mean = transpose(mixture.mean);
    double chance = 0.0, weights = 0.0;
    for (std::size_t i = 0; i < mixture.variance.size(); ++i) {
        const Matrix<double>& variance = mixture.variance[i];
        const double weight = nonNegative(mixture.weight[static_cast<unsigned int>(i)]);
        for (unsigned int j = 0; j < variance.rows() && j < variance.cols(); ++j)
            chance += weight * nonNegative(variance(j, j));
        weights += weight;
    }
    chance = weights > 0.0 ? CHANCE_SEPARATION * chance / weights : 0.0;
    double squared = 0.0;
    for (unsigned int j = 0; j < mean.cols(); ++j)
        squared += mean(0, j) * mean(0, j);
    const double keep = squared > chance ? std::sqrt(1.0 - chance / squared) : 0.0;
    for (unsigned int j = 0; j < mean.cols(); ++j)
        mean(0, j) *= keep;
    return mean;
}

// The mixture's density at y and at its own mean, both about the mean moved
// beyond chance.
void mixtureDensities(const GMM_WMV& mixture, const Matrix<double>& y, double& atY, double& atMean) {
    const unsigned int q = y.cols();
    if (mixture.mean.rows() != q || mixture.mean.cols() != 1 ||
        mixture.weight.size() != mixture.variance.size())
        throw MatrixError(MATRIX_SIZE_ERROR,
                          "class mixture does not fit " + std::to_string(q) + " canonical coordinates");
    for (const Matrix<double>& variance : mixture.variance)
        if (variance.rows() != q || variance.cols() != q)
            throw MatrixError(MATRIX_SIZE_ERROR, "class mixture variance does not fit " + std::to_string(q) +
                                                     " canonical coordinates");
    const Matrix<double> mean = meanBeyondChance(mixture);
    Matrix<double> points(2, q);
    for (unsigned int j = 0; j < q; ++j) {
        points(0, j) = y(0, j);
        points(1, j) = mean(0, j);
    }
    atY = atMean = 0.0;
    Matrix<double> density;
    for (std::size_t i = 0; i < mixture.variance.size(); ++i) {
        mvnpdf(points, mean, mixture.variance[i], density, true);
        const double weight = nonNegative(mixture.weight[static_cast<unsigned int>(i)]);
        atY += weight * nonNegative(density(0, 0));
        atMean += weight * nonNegative(density(1, 0));
    }
}

} // namespace

void MentrixScoreDetector::reset() {
    m_weights = Matrix<double>();
    m_parameter = DEFAULT_DETECTOR_PARAMETER;
}

void MentrixScoreDetector::run(const MentrixClassifierG2& classifier, const Matrix<double>& features,
                               Matrix<double>& scores) const {
    if (classifier.isEmpty() || features.isEmpty()) {
        scores = Matrix<double>();
        return;
    }
    const Matrix<unsigned int>& index = classifier.featureIndex();
    Matrix<double> x(1, index.size());
    for (unsigned int i = 0; i < index.size(); ++i) {
        if (index[i] >= features.size())
            throw MatrixError(MATRIX_BOUND_ERROR, "feature " + std::to_string(index[i]) +
                                                      " outside a column of " +
                                                      std::to_string(features.size()));
        x[i] = features[index[i]];
    }
    // The products are taken directly: the projection helpers read a 1 x 1
    // zero as "no data", but here it is a real coordinate.
    const Matrix<double> z = (x - classifier.PCMeans()) * classifier.Coeff();
    const Matrix<double> y = (z - classifier.mean_tot()) * classifier.eigenvec();

    const unsigned int C = classifier.numClasses();
    Matrix<double> out(C + 1, 1);
    double peak = 0.0;
    for (unsigned int k = 0; k < C; ++k) {
        double atY = 0.0, atMean = 0.0;
        mixtureDensities(classifier.WMVs()[k], y, atY, atMean);
        const double weight = k < m_weights.size() ? nonNegative(m_weights[k]) : 0.0;
        out[k] = weight * atY;
        peak = std::max(peak, atMean);
    }
    out[C] = nonNegative(m_parameter) * peak;

    double total = 0.0;
    for (unsigned int k = 0; k <= C; ++k)
        total += out[k];
    if (total > 0.0 && std::isfinite(total)) {
        out /= total;
    } else {
        out = Matrix<double>(C + 1, 1);
        out[C] = 1.0;
    }
    scores.swap(out);
}

} // namespace Zuvion
