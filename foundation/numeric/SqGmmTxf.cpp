#include "foundation/numeric/SqGmmTxf.h"

#include "foundation/numeric/ReshapingTransforms.h"
#include "foundation/numeric/Statistics.h"

#include <cmath>
#include <string>

namespace Zuvion {

namespace {

// Typical raw level of each of the 14 standard channels, in row order.
const char* const DC_LEVELS = "3581.5 3785.1 3401.0 3433.3 3581.5 3741.5 4079.0 3971.8 3967.7 3814.4 3581.0 "
                              "3841.5 3396.9 3372.3";
const unsigned int DC_LEVEL_COUNT = 14;

// A model size from row 0, truncated; 0 when it is no usable count.
unsigned int modelSize(double value, unsigned int limit) {
    if (!(value >= 1.0) || value > limit)
        return 0;
    return static_cast<unsigned int>(value);
}

} // namespace

SqGmmTxf<double>::SqGmmTxf(const Matrix<double>& parameters)
    : m_parameters(parameters), m_dcFilter(buildDcFilter()) {
    buildModels();
}

void SqGmmTxf<double>::buildModels() {
    const Matrix<double>& p = m_parameters;
    const unsigned int rows = p.rows();
    const char* const tooSmall = "SQ_GMM: parameter matrix does not hold the model its first row describes";
    if (p.cols() < 3)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, tooSmall);
    const unsigned int G = modelSize(p(0, 0), rows), d = modelSize(p(0, 1), rows),
                       e = modelSize(p(0, 2), rows);
    if (G == 0 || d == 0 || e == 0 || 1.0 + double(G) * d * (1.0 + e) > rows || p.cols() < e + 1)
        throw MatrixError(MATRIX_PARAMETERS_ERROR, tooSmall);

    m_featureCount = e;
    unsigned int r = 1;
    for (unsigned int g = 0; g < G; ++g) {
        Matrix<double> weights(1, d), means(d, e);
        std::vector<Matrix<double>> covariances(d, Matrix<double>(e, e));
        for (unsigned int c = 0; c < d; ++c) {
            weights(0, c) = p(r++, 0);
            for (unsigned int j = 0; j < e; ++j, ++r) {
                means(c, j) = p(r, 0);
                for (unsigned int k = 0; k < e; ++k)
                    covariances[c](j, k) = p(r, 1 + k);
            }
        }
        std::vector<std::optional<NormalDensity>> densities(d);
        for (unsigned int c = 0; c < d; ++c) {
            try {
                densities[c].emplace(subMatrix(means, c, c, 0, means.cols() - 1), covariances[c], true);
            } catch (const MatrixError&) {
            }
        }
        m_classWeights.push_back(weights);
        m_classMeans.push_back(means);
        m_classCovariances.push_back(covariances);
        m_classDensities.push_back(std::move(densities));
    }
}

FilterTxf<double> SqGmmTxf<double>::buildDcFilter() {
    const double b[] = {0.001, 0.001};
    const double a[] = {1.0, -0.998};
    FilterTxf<double> filter(1, b, a);
    // Every channel's filter starts at its typical level; channels 15 and 16
    // of the larger headsets start at the mean of the others.
    const Matrix<double> given(DC_LEVEL_COUNT, 1, std::string(DC_LEVELS));
    double sum = 0.0;
    for (unsigned int i = 0; i < DC_LEVEL_COUNT; ++i)
        sum += given[i];
    Matrix<double> levels(MAX_ROWS, 1);
    for (unsigned int i = 0; i < MAX_ROWS; ++i)
        levels[i] = i < DC_LEVEL_COUNT ? given[i] : sum / DC_LEVEL_COUNT;
    filter.setInitialHistory(levels, levels);
    return filter;
}

Matrix<double> SqGmmTxf<double>::apply(const Matrix<double>& in) {
    try {
        const Matrix<double> level = m_dcFilter.apply(in);
        return classifySQFeatures(features(in - level));
    } catch (const MatrixError& e) {
        throw MatrixError(MATRIX_BOUND_ERROR, std::string("SQ_GMM Transform: ") + e.what());
    }
}

Matrix<double> SqGmmTxf<double>::features(const Matrix<double>& residual) const {
    const Matrix<double> magnitude = abs(residual);
    const Matrix<double> peak = AggregateTxf<double>(5, 1).apply(magnitude);
    const Matrix<double> range =
        AggregateTxf<double>(5, 1).apply(residual) - AggregateTxf<double>(4, 1).apply(residual);
    const Matrix<double> size = AggregateTxf<double>(0, 1).apply(magnitude);
    // Filled column by column: joining by concatenation would swallow a
    // single all-zero row, which the matrix library takes for "empty".
    Matrix<double> f(residual.rows(), 3);
    for (unsigned int i = 0; i < residual.rows(); ++i) {
        f(i, 0) = peak[i];
        f(i, 1) = range[i];
        f(i, 2) = size[i];
    }
    return f;
}

Matrix<double> SqGmmTxf<double>::classifySQFeatures(const Matrix<double>& f) const {
    try {
        if (f.cols() != m_featureCount)
            throw MatrixError(MATRIX_SIZE_ERROR, "features do not match the model's dimension");
        const unsigned int n = f.rows();
        const unsigned int G = static_cast<unsigned int>(m_classWeights.size());
        Matrix<double> L(n, G);
        for (unsigned int g = 0; g < G; ++g) {
            const Matrix<double>& means = m_classMeans[g];
            for (unsigned int c = 0; c < means.rows(); ++c) {
                const std::optional<NormalDensity>& density = m_classDensities[g][c];
                if (density) {
                    for (unsigned int j = 0; j < n; ++j)
                        L(j, g) += m_classWeights[g](0, c) * density->at(&f(j, 0));
                    continue;
                }
                Matrix<double> p;
                mvnpdf(f, subMatrix(means, c, c, 0, means.cols() - 1), m_classCovariances[g][c], p, true);
                for (unsigned int j = 0; j < n; ++j)
                    L(j, g) += m_classWeights[g](0, c) * p[j];
            }
        }
        Matrix<double> score(n, 1);
        for (unsigned int j = 0; j < n; ++j) {
            double top = L(j, 0), total = 0.0;
            unsigned int best = 0;
            for (unsigned int g = 0; g < G; ++g) {
                total += L(j, g);
                if (L(j, g) > top) {
                    top = L(j, g);
                    best = g;
                }
            }
            double s = top == 0.0 ? 0.0 : top / total;
            if (best != 0)
                s = 1.0 - s;
            score[j] = s;
        }
        return score;
    } catch (const std::exception& e) {
        throw MatrixError(MATRIX_BOUND_ERROR, std::string("SQ_GMM::classifySQFeatures: ") + e.what());
    }
}

} // namespace Zuvion
