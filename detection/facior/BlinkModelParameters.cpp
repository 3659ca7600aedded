#include "detection/facior/BlinkModelParameters.h"

#include "detection/facior/BlinkModelData.h"

#include <string>

namespace Zuvion {

// Low-pass, -3 dB near 7 Hz at 128 samples a second.
const double BlinkModelParameters::FILTER_B[BLINK_FILTER_ORDER + 1] = {
    0.0115615007859192, -0.00347706824813574, -0.00347706824813575, 0.0115615007859192};
const double BlinkModelParameters::FILTER_A[BLINK_FILTER_ORDER + 1] = {1.0, -2.57610703755538,
                                                                       2.28676602998934, -0.694490127358385};

BlinkModelParameters::BlinkModelParameters() {
    loadBuiltIn();
}

BlinkModelParameters::BlinkModelParameters(const BlinkModelParameters& other)
    : ModelParametersBase(other), coefficients(other.coefficients) {}

BlinkModelParameters& BlinkModelParameters::operator=(const BlinkModelParameters& other) {
    if (this != &other)
        coefficients = other.coefficients;
    return *this;
}

BlinkModelParameters::~BlinkModelParameters() = default;

void BlinkModelParameters::loadBuiltIn() {
    namespace Data = BlinkModelData;
    BlinkModelCoefficients& c = coefficients;
    c.samplingRate = 128;
    c.scaleValue = 40.0;
    c.flag = 1;
    c.workA = zeros(3, 5);
    c.workB = zeros(5, 4);
    c.workC = zeros(1, 12);
    c.featureScale = Matrix<double>(1, BLINK_FEATURE_COUNT, std::string(Data::FEATURE_SCALE));
    c.projection = Matrix<double>(3, BLINK_FEATURE_COUNT, std::string(Data::PROJECTION));
    c.singleMean = Matrix<double>(1, 3, std::string(Data::SINGLE_MEAN));
    c.singleCovariance = Matrix<double>(3, 3, std::string(Data::SINGLE_COVARIANCE));
    c.singleWeight = 1.0;
    for (unsigned m = 0; m < BLINK_MIXTURE_COUNT; ++m) {
        c.mixtureMeans[m] = Matrix<double>(2, 3, std::string(Data::MIXTURE_MEANS[m]));
        c.mixtureCovariances[m] = Matrix<double>(6, 3, std::string(Data::MIXTURE_COVARIANCES[m]));
        c.mixtureWeights[m] = Matrix<double>(1, 2, std::string(Data::MIXTURE_WEIGHTS[m]));
    }
    filter = std::make_shared<FilterTxf<double>>(static_cast<int>(BLINK_FILTER_ORDER), FILTER_B, FILTER_A);
}

} // namespace Zuvion
