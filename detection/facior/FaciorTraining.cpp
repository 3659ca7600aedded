#include "detection/facior/FaciorTraining.h"

#include "detection/facior/FaciorClasses.h"
#include "foundation/Log.h"
#include "foundation/numeric/GaussianMixture.h"
#include "foundation/numeric/LinearAlgebra.h"
#include "foundation/numeric/Projections.h"
#include "foundation/numeric/ReshapingTransforms.h"
#include "model/ZuvProfile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Zuvion {

namespace {

// (x with the row m subtracted from every row) b, without a centred copy of x.
Matrix<double> centredProduct(const Matrix<double>& x, const Matrix<double>& m, const Matrix<double>& b) {
    Matrix<double> c;
    matMulCentred(x, m, b, c);
    return c;
}

bool acceptsTraining(const std::vector<int>& classes, const std::vector<Matrix<double>>& data) {
    if (classes.size() < 2 || data.size() != classes.size() ||
        std::find(classes.begin(), classes.end(), 0) == classes.end())
        return false;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (classes[i] < 0 || classes[i] >= FACIOR_CLASS_COUNT || (i > 0 && classes[i] <= classes[i - 1]))
            return false;
        if (data[i].isEmpty() || data[i].cols() != FACIOR_FEATURE_COUNT)
            return false;
    }
    return true;
}

void logInfo(const char* text) {
    if (logThreshold <= LOG_INFO)
        logMessage(LOG_INFO, "%s", text);
}

} // namespace

bool trainClassifier(const std::vector<int>& classes, const std::vector<Matrix<double>>& data,
                     NTFaciorClassifier& classifier, unsigned components) {
    if (!acceptsTraining(classes, data))
        return false;
    const unsigned k = static_cast<unsigned>(classes.size()), dims = k - 1;
    classifier.clear();
    classifier.classCount = static_cast<int>(k);
    classifier.classes = classes;

    const Matrix<double> x = combineMatrix(data, 'r');
    Matrix<double> labels(x.rows(), 1);
    std::vector<unsigned> first(k + 1, 0); // class i holds the rows first[i] .. first[i + 1] - 1
    for (unsigned i = 0; i < k; ++i) {
        first[i + 1] = first[i] + data[i].rows();
        for (unsigned r = first[i]; r < first[i + 1]; ++r)
            labels[r] = classes[i];
    }

    {
        // The decomposition's scores and whole coefficients are let go before
        // the projections, which then reuse their room on the heap.
        Matrix<double> scores, scoreMeans, coefficients, mean;
        pca(x, scores, scoreMeans, coefficients, mean, nullptr, 1.0, true, true);
        if (coefficients.isEmpty() || coefficients.cols() < components)
            return false;
        classifier.pcaCoeff = subMatrix(coefficients, 0, FACIOR_FEATURE_COUNT - 1, 0, components - 1);
        // A component's sign is the decomposition's choice; fixing it (largest
        // loading positive) makes training give the same model on every library.
        for (unsigned j = 0; j < components; ++j) {
            unsigned largest = 0;
            for (unsigned i = 1; i < FACIOR_FEATURE_COUNT; ++i)
                if (std::fabs(classifier.pcaCoeff(i, j)) > std::fabs(classifier.pcaCoeff(largest, j)))
                    largest = i;
            if (classifier.pcaCoeff(largest, j) < 0.0)
                for (unsigned i = 0; i < FACIOR_FEATURE_COUNT; ++i)
                    classifier.pcaCoeff(i, j) = -classifier.pcaCoeff(i, j);
        }
        classifier.featureMean.swap(mean);
    }
    const Matrix<double> y = centredProduct(x, classifier.featureMean, classifier.pcaCoeff);

    Matrix<double> projected, directions;
    lda(y, labels, projected, directions, true);
    if (directions.isEmpty() || directions.cols() < dims)
        return false;
    classifier.ldaProjection = subMatrix(directions, 0, components - 1, 0, dims - 1);
    classifier.pcaMean = AggregateTxf<double>(7, 0).apply(y);
    const Matrix<double> z = centredProduct(y, classifier.pcaMean, classifier.ldaProjection);

    classifier.classWeight = zeros(1, FACIOR_CLASS_COUNT);
    classifier.classMean = zeros(dims, FACIOR_CLASS_COUNT);
    classifier.classCovariance.assign(FACIOR_CLASS_COUNT, emptyMatrix());
    classifier.powerMin = zeros(1, FACIOR_CLASS_COUNT);
    classifier.powerMean = ones(1, FACIOR_CLASS_COUNT);
    for (unsigned i = 0; i < k; ++i) {
        const unsigned c = static_cast<unsigned>(classes[i]);
        Matrix<double> weights, means;
        std::vector<Matrix<double>> covariances;
        fitGmm(subMatrix(z, first[i], first[i + 1] - 1, 0, dims - 1), 1, weights, means, covariances, true);
        if (weights.isEmpty() || means.isEmpty()) {
            logInfo("GMM failed while training.  Reverting to previous classifier.");
            return false;
        }
        classifier.classWeight[c] = weights[0];
        for (unsigned d = 0; d < dims; ++d)
            classifier.classMean(d, c) = means(d, 0);
        classifier.classCovariance[c] = covariances[0];

        const unsigned feature = static_cast<unsigned>(faciorPowerFeature(classes[i]));
        double low = x(first[i], feature), total = 0.0;
        for (unsigned r = first[i]; r < first[i + 1]; ++r) {
            low = std::min(low, x(r, feature));
            total += x(r, feature);
        }
        classifier.powerMin[c] = low;
        classifier.powerMean[c] = total / data[i].rows();
    }
    classifier.refreshPeaks();
    // Extreme rows can overflow the projections; such a model is refused
    // like a stored one that could not score an epoch.
    if (!classifier.isUsable()) {
        if (logThreshold <= LOG_WARNING)
            logMessage(LOG_WARNING, "NTFaciorClassifier : trained model cannot classify; not used.");
        return false;
    }
    return true;
}

bool buildClassifier(ZuvProfile& profile, const NTFaciorDatabase& database, bool withNewData,
                     const std::vector<Matrix<double>>& rows, const std::vector<Matrix<double>>& timestamps,
                     NTFaciorClassifier& trained) {
    if (withNewData && (rows.empty() || rows.size() != timestamps.size()))
        return false;
    const ZuvVariant* expression = profile.get(faciorParameterKey("trainingExpression"));
    const int t = faciorClassIndexOf(expression ? expression->toInt() : 0);

    const std::vector<int> trainable(FACIOR_TRAINABLE_CLASSES.begin(), FACIOR_TRAINABLE_CLASSES.end());
    std::vector<Matrix<double>> data, stamps;
    database.loadClassesData(profile, trainable, data, stamps);

    Matrix<double> newRows, newStamps;
    if (withNewData) {
        newRows = combineMatrix(rows, 'r');
        newStamps = combineMatrix(timestamps, 'r');
        const auto at = std::find(trainable.begin(), trainable.end(), t);
        if (at == trainable.end())
            throw std::invalid_argument("buildClassifier() - the training expression is not trainable");
        data[static_cast<std::size_t>(at - trainable.begin())].concatByRows(newRows, 2);
    }

    std::vector<int> classes;
    std::vector<Matrix<double>> lists;
    for (std::size_t i = 0; i < trainable.size(); ++i)
        if (!data[i].isEmpty()) {
            classes.push_back(trainable[i]);
            lists.push_back(data[i]);
        }

    if (withNewData) {
        logInfo("NTFaciorDetectionManager : Saving training data...");
        database.saveClassesData({t}, profile, {newRows}, {newStamps});
        logInfo("NTFaciorDetectionManager : Training data saved...");
    }
    logInfo("NTFaciorDetectionManager : Start training...");
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s %d %s %d %s\n", "NTFaciorDetectionManager : Start training on class", t,
                   "with", static_cast<int>(rows.size()), "new epochs");

    NTFaciorClassifier candidate(trained);
    if (!trainClassifier(classes, lists, candidate))
        return false;
    trained = candidate;
    logInfo("NTFaciorDetectionManager : Training finished.");
    return true;
}

} // namespace Zuvion
