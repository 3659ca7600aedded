#include "detection/mentrix/MentrixEpochTraining.h"

#include "foundation/numeric/ReshapingTransforms.h"
#include "foundation/numeric/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <string>

namespace Zuvion {

namespace {

const double EPSILON = 2.2204e-16;

// Reduces every feature (row) over the epochs: 7 mean, 8 sample standard
// deviation, 9 sample variance.
Matrix<double> perFeature(const Matrix<double>& data, unsigned int mode) {
    return AggregateTxf<double>(mode, 1).apply(data);
}

double normalDensity(double x, double mean, double sd) {
    double density = 0.0;
    mvnpdf(x, mean, sd * sd, &density);
    return density;
}

bool isColumnOf(const Matrix<double>& m, unsigned int rows) {
    return m.rows() == rows && m.cols() == 1;
}

// Feature sums of one log-likelihood matrix: a 1 x E row.
Matrix<double> sumOverFeatures(const Matrix<double>& logLikelihood) {
    Matrix<double> row(1, logLikelihood.cols());
    for (unsigned int f = 0; f < logLikelihood.rows(); ++f)
        for (unsigned int e = 0; e < logLikelihood.cols(); ++e)
            row[e] += logLikelihood(f, e);
    return row;
}

// Per class the summed log-likelihood row, or false when a model does not fit.
template <class LogLikelihood>
bool classEvidence(const Matrix<double>& data, const std::vector<Matrix<double>>& means,
                   const std::vector<Matrix<double>>& deviations, LogLikelihood logLikelihood,
                   std::vector<Matrix<double>>& evidence) {
    evidence.clear();
    if (data.isEmpty() || means.size() != deviations.size())
        return false;
    for (std::size_t c = 0; c < means.size(); ++c) {
        if (!isColumnOf(means[c], data.rows()) || !isColumnOf(deviations[c], data.rows()))
            return false;
        Matrix<double> perEpoch;
        logLikelihood(data, means[c], deviations[c], perEpoch);
        evidence.push_back(sumOverFeatures(perEpoch));
    }
    return true;
}

} // namespace

void extractSelectedFeatures(const std::vector<Matrix<double>>& classData, Matrix<double>& out,
                             const Matrix<unsigned int>& featureIndex) {
    if (classData.empty() || featureIndex.isEmpty()) {
        out = Matrix<double>();
        return;
    }
    std::vector<unsigned int> rows;
    featureIndex.toVector(rows);
    out = select(combineMatrix(classData, 'c'), rows, {});
}

void selectTopFeatures(const std::vector<Matrix<double>>& separations, std::vector<Matrix<unsigned int>>& out,
                       unsigned int n) {
    out.clear();
    if (separations.empty() || n == 0)
        return;
    const unsigned int features = separations.front().rows();
    const unsigned int k = std::min(n, features);
    std::vector<Matrix<unsigned int>> selected;
    for (const Matrix<double>& column : separations) {
        if (column.rows() != features)
            throw MatrixError(MATRIX_SIZE_ERROR, "separation columns of " + std::to_string(column.rows()) +
                                                     " and " + std::to_string(features) + " features");
        std::vector<unsigned int> order(features);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&column](unsigned int a, unsigned int b) { return column(a, 0) > column(b, 0); });
        Matrix<unsigned int> top(k, 1);
        for (unsigned int i = 0; i < k; ++i)
            top[i] = order[i];
        selected.push_back(top);
    }
    out.swap(selected);
}

void uniqueFeatureIndex(const std::vector<Matrix<unsigned int>>& indices, Matrix<unsigned int>& out) {
    std::set<unsigned int> all;
    for (const Matrix<unsigned int>& index : indices)
        if (!index.isEmpty())
            for (unsigned int i = 0; i < index.size(); ++i)
                all.insert(index[i]);
    if (all.empty()) {
        out = Matrix<unsigned int>();
        return;
    }
    Matrix<unsigned int> column(static_cast<unsigned int>(all.size()), 1);
    unsigned int i = 0;
    for (const unsigned int f : all)
        column[i++] = f;
    out.swap(column);
}

void classSeparations(const std::vector<Matrix<double>>& classData, std::vector<Matrix<double>>& out) {
    out.clear();
    if (classData.size() < 2)
        return;
    const unsigned int features = classData.front().rows();
    std::vector<Matrix<double>> means, deviations;
    for (const Matrix<double>& data : classData) {
        if (data.rows() != features)
            throw MatrixError(MATRIX_SIZE_ERROR, "class data of " + std::to_string(data.rows()) + " and " +
                                                     std::to_string(features) + " features");
        means.push_back(perFeature(data, 7));
        deviations.push_back(perFeature(data, 8));
    }
    std::vector<Matrix<double>> separations;
    for (std::size_t j = 0; j < classData.size(); ++j) {
        Matrix<double> nearest(features, 1);
        for (unsigned int f = 0; f < features; ++f) {
            double smallest = std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k < classData.size(); ++k) {
                if (k == j)
                    continue;
                const double distance = std::fabs(means[j][f] - means[k][f]);
                smallest = std::min(smallest, distance == 0.0 ? 0.0 : distance / deviations[j][f]);
            }
            nearest[f] = smallest;
        }
        separations.push_back(nearest);
    }
    out.swap(separations);
}

void splitEpochs(const Matrix<double>& data, Matrix<double>& first, Matrix<double>& rest, double fraction) {
    if (data.isEmpty()) {
        first = Matrix<double>();
        rest = Matrix<double>();
        return;
    }
    const unsigned int epochs = data.cols();
    const double k = std::ceil(epochs * fraction);
    if (!(k > 0.0)) {
        first = Matrix<double>();
        rest = data;
    } else if (k >= epochs) {
        first = data;
        rest = Matrix<double>();
    } else {
        const unsigned int split = static_cast<unsigned int>(k);
        first = subMatrix(data, 0, data.rows() - 1, 0, split - 1);
        rest = subMatrix(data, 0, data.rows() - 1, split, epochs - 1);
    }
}

void singleGaussianModel(const Matrix<double>& data, Matrix<double>& weights, Matrix<double>& means,
                         Matrix<double>& variances) {
    if (data.isEmpty()) {
        weights = means = variances = Matrix<double>();
        return;
    }
    weights = ones(data.rows(), 1);
    means = perFeature(data, 7);
    variances = perFeature(data, 9);
}

void meanStd(const Matrix<double>& data, Matrix<double>& means, Matrix<double>& deviations) {
    if (data.isEmpty()) {
        means = deviations = Matrix<double>();
        return;
    }
    means = perFeature(data, 7);
    deviations = perFeature(data, 8);
}

void removeOutlierEpochs(const Matrix<double>& data, Matrix<double>& out) {
    if (data.isEmpty()) {
        out = Matrix<double>();
        return;
    }
    Matrix<double> means, deviations;
    meanStd(data, means, deviations);
    std::vector<unsigned int> kept;
    for (unsigned int e = 0; e < data.cols(); ++e) {
        bool inside = true;
        for (unsigned int f = 0; f < data.rows() && inside; ++f) {
            const double reach = 4.0 * deviations[f];
            inside = data(f, e) > means[f] - reach && data(f, e) < means[f] + reach;
        }
        if (inside)
            kept.push_back(e);
    }
    out = kept.empty() ? Matrix<double>() : select(data, {}, kept);
}

void cumulativeLogLikelihood(const Matrix<double>& data, const Matrix<double>& means,
                             const Matrix<double>& deviations, Matrix<double>& out) {
    if (data.isEmpty() || !isColumnOf(means, data.rows()) || !isColumnOf(deviations, data.rows())) {
        out = Matrix<double>();
        return;
    }
    Matrix<double> sums(data.rows(), data.cols());
    for (unsigned int f = 0; f < data.rows(); ++f) {
        double running = std::log(0.25);
        for (unsigned int e = 0; e < data.cols(); ++e) {
            running += std::log(normalDensity(data(f, e), means[f], deviations[f]) + EPSILON);
            sums(f, e) = running;
        }
    }
    out.swap(sums);
}

void componentLogLikelihood(const Matrix<double>& data, Matrix<double>& out, const Matrix<double>& weights,
                            const Matrix<double>& means, const Matrix<double>& deviations, bool cumulative) {
    const unsigned int components = weights.cols();
    const auto fits = [&data, components](const Matrix<double>& m) {
        return m.rows() == data.rows() && m.cols() == components;
    };
    if (data.isEmpty() || weights.isEmpty() || !fits(weights) || !fits(means) || !fits(deviations)) {
        out = Matrix<double>();
        return;
    }
    Matrix<double> logs(data.rows(), data.cols());
    for (unsigned int k = 0; k < components; ++k) {
        for (unsigned int f = 0; f < data.rows(); ++f) {
            double running = 0.0;
            for (unsigned int e = 0; e < data.cols(); ++e) {
                const double term = weights(f, k) * normalDensity(data(f, e), means(f, k), deviations(f, k));
                if (!cumulative)
                    logs(f, e) = std::log(term);
                else
                    logs(f, e) = running = e == 0 ? std::log(0.5 * term) : running + std::log(term);
            }
        }
    }
    out.swap(logs);
}

int cleanEpochPosteriors(const Matrix<double>& data, const std::vector<Matrix<double>>& means,
                         const std::vector<Matrix<double>>& deviations, std::vector<Matrix<double>>& out) {
    std::vector<Matrix<double>> evidence;
    if (!classEvidence(data, means, deviations, cumulativeLogLikelihood, evidence)) {
        out = matrixList(static_cast<unsigned int>(means.size()));
        return 0;
    }
    const std::size_t classes = evidence.size();
    std::vector<Matrix<double>> posteriors(classes, Matrix<double>(1, data.cols()));
    for (unsigned int e = 0; e < data.cols(); ++e) {
        // Normalised in the log domain, so that long runs of epochs do not overflow.
        double largest = -std::numeric_limits<double>::infinity();
        for (const Matrix<double>& row : evidence)
            largest = std::max(largest, 0.005 * row[e]);
        double total = 0.0;
        for (const Matrix<double>& row : evidence)
            total += std::exp(0.005 * row[e] - largest);
        for (std::size_t c = 0; c < classes; ++c)
            posteriors[c][e] = std::max(std::exp(0.005 * evidence[c][e] - largest) / total, 1e-300);
    }
    out.swap(posteriors);
    return 0;
}

int likelihoodRatioPosteriors(const Matrix<double>& data, const std::vector<Matrix<double>>& means,
                              const std::vector<Matrix<double>>& deviations,
                              std::vector<Matrix<double>>& out) {
    const auto oneComponent = [](const Matrix<double>& x, const Matrix<double>& mean,
                                 const Matrix<double>& sd, Matrix<double>& logs) {
        componentLogLikelihood(x, logs, ones(x.rows(), 1), mean, sd, true);
    };
    std::vector<Matrix<double>> evidence;
    if (!classEvidence(data, means, deviations, oneComponent, evidence)) {
        out = matrixList(static_cast<unsigned int>(means.size()));
        return 0;
    }
    const double threshold = std::log(20.0);
    const double minusInfinity = -std::numeric_limits<double>::infinity();
    std::vector<Matrix<double>> posteriors(evidence.size(), Matrix<double>(1, data.cols()));
    for (std::size_t c = 0; c < evidence.size(); ++c) {
        for (unsigned int e = 0; e < data.cols(); ++e) {
            double rival = minusInfinity;
            for (std::size_t k = 0; k < evidence.size(); ++k)
                if (k != c)
                    rival = std::max(rival, evidence[k][e]);
            const double own = evidence[c][e];
            if (rival == minusInfinity)
                posteriors[c][e] = 1.0;
            else if (own == minusInfinity)
                posteriors[c][e] = 0.0;
            else
                posteriors[c][e] = 1.0 / (1.0 + std::exp(threshold - (own - rival)));
        }
    }
    out.swap(posteriors);
    return 0;
}

std::vector<Matrix<double>> matrixList(unsigned int n) {
    return std::vector<Matrix<double>>(n);
}

} // namespace Zuvion
