#pragma once
// The fixed coefficient set of the blink model (BlinkModel.h): a scaling of
// the 19 eye features, a projection to three dimensions, one Gaussian for
// open eyes and three two-component mixtures (blink, left wink, right wink)
// in that space, the order-3 low-pass filter of the feature step, and the
// scalars and work matrices that the feature step starts from. The numbers
// live as text matrices in BlinkModelData.cpp, which tools/blink_model
// generates; docs/blink-model.md says what each one does.
//
// Every model has its own parameters object and so its own filter history;
// a copy of the object has no filter.

#include "foundation/numeric/FilterTxf.h"
#include "foundation/numeric/Matrix.h"

#include <memory>

namespace Zuvion {

inline constexpr unsigned BLINK_FEATURE_COUNT = 19;
inline constexpr unsigned BLINK_CHANNEL_COUNT = 4; // AF3, AF4, F7, F8
inline constexpr unsigned BLINK_MIXTURE_COUNT = 3; // blink, left wink, right wink
inline constexpr unsigned BLINK_FILTER_ORDER = 3;

struct BlinkModelCoefficients {
    // The rate behind the power tracker's time constant.
    int samplingRate = 0;
    // Copied, never set by the built-in loading and never read.
    double reservedValue = 0.0;
    // The muscle level (microvolts of second difference) at which the
    // frontal swings count for half.
    double scaleValue = 0.0;
    // 1: the filter, baseline and power trackers start at the first epoch's
    // level; 0: they start from work matrices C and B.
    int flag = 0;
    // 3 x 5, never read.
    Matrix<double> workA;
    // 5 x 4, one column per channel: the trackers' starting values when the
    // flag is 0 (rows: baseline, previous epoch mean, high-frequency power,
    // the raw sample before last, the last raw sample).
    Matrix<double> workB;
    // 1 x 12: the filter's starting history when the flag is 0, three values
    // per channel (oldest first), used for its inputs and its outputs alike.
    Matrix<double> workC;
    Matrix<double> featureScale; // 1 x 19, each feature is divided by its entry
    Matrix<double> projection;   // 3 x 19, y = projection x scaled features
    // Never filled by the built-in loading and never read.
    Matrix<double> workD;
    Matrix<double> singleMean;       // 1 x 3, open eyes
    Matrix<double> singleCovariance; // 3 x 3
    double singleWeight = 0.0;
    // Per mixture: means 2 x 3 (one row per component), covariances 6 x 3
    // (the two 3 x 3 blocks stacked), weights 1 x 2.
    Matrix<double> mixtureMeans[BLINK_MIXTURE_COUNT];
    Matrix<double> mixtureCovariances[BLINK_MIXTURE_COUNT];
    Matrix<double> mixtureWeights[BLINK_MIXTURE_COUNT];
};

// The base of the model's polymorphic parameter object.
class ModelParametersBase {
public:
    virtual ~ModelParametersBase() = default;
};

class BlinkModelParameters : public ModelParametersBase {
public:
    // The built-in set, with a new filter.
    BlinkModelParameters();
    // The record only; the copy has no filter.
    BlinkModelParameters(const BlinkModelParameters& other);
    // Copies the record only; the filter stays as it is.
    BlinkModelParameters& operator=(const BlinkModelParameters& other);
    ~BlinkModelParameters() override;

    BlinkModelCoefficients coefficients;
    std::shared_ptr<FilterTxf<double>> filter; // null until the built-in set is loaded

    // The filter's coefficients (b, then a), four each.
    static const double FILTER_B[BLINK_FILTER_ORDER + 1];
    static const double FILTER_A[BLINK_FILTER_ORDER + 1];

private:
    void loadBuiltIn();
};

} // namespace Zuvion
