#pragma once
// Signal-quality scoring: per channel row of a raw window, how well the
// channel's short-term behaviour matches the first of several classes of
// signal, each a Gaussian mixture over three amplitude features of the
// channel's residual around its slowly moving level.

#include "foundation/numeric/FilterTxf.h"
#include "foundation/numeric/Statistics.h"
#include "foundation/numeric/Transform.h"

#include <optional>
#include <vector>

namespace Zuvion {

template <typename T> class SqGmmTxf;

template <> class SqGmmTxf<double> : public Transform<double> {
public:
    // The parameter matrix holds G, d and e in row 0 (classes, components per
    // class, feature dimension), then per class and component one weight row
    // and e rows of [mean element, covariance row]. A matrix too small for
    // the sizes its first row names raises MatrixError kind 4.
    explicit SqGmmTxf(const Matrix<double>& parameters);

    // in: one row of raw samples per channel (at most MAX_ROWS rows). Returns
    // one score in [0, 1] per row and advances the level tracking. Failures
    // are MatrixError kind 3.
    Matrix<double> apply(const Matrix<double>& in) override;

    // rows x 3: per row the largest absolute value, the range, and the sum of
    // absolute values.
    Matrix<double> features(const Matrix<double>& residual) const;

    // rows x 1: the share of class 0 in the rows' class likelihoods, or one
    // minus the top share when another class is the most likely.
    Matrix<double> classifySQFeatures(const Matrix<double>& features) const;

    // The level column covers up to 16 channels.
    static const unsigned int MAX_ROWS = 16;

private:
    void buildModels();
    static FilterTxf<double> buildDcFilter();

    Matrix<double> m_parameters;
    unsigned int m_featureCount = 0;
    std::vector<Matrix<double>> m_classWeights;                  // 1 x d per class
    std::vector<Matrix<double>> m_classMeans;                    // d x e per class
    std::vector<std::vector<Matrix<double>>> m_classCovariances; // d of e x e per class
    // Each component's density, prepared once; none where its covariance
    // refuses, which then fails as it did at every window.
    std::vector<std::vector<std::optional<NormalDensity>>> m_classDensities;
    FilterTxf<double> m_dcFilter;
};

} // namespace Zuvion
