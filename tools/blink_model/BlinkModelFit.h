#pragma once
// The generator of the built-in blink model's coefficients
// (detection/facior/BlinkModelData.cpp).
//
// 1. Training epochs: seeded recordings of blinks and winks, of looks,
//    expressions and muscle bursts, and of the background alone, over both
//    backgrounds of SyntheticEyes.h, cut into the detection's epochs and run
//    through the model's feature step, one recording after the other. An
//    eyelid epoch counts for its class from 15 % to 85 % of the event (its
//    centre taken 0.04 s back, for the filter's delay); the rest of the
//    event and the second after it are left out. Epochs of looks,
//    expressions and bursts, and the 0.6 s after them, are open-eye
//    distractors; all others are background.
// 2. The projection, P = L Q W: W whitens the background's features (its
//    covariance to the identity), L is the Cholesky factor of the given
//    open-eye covariance and Q has three orthonormal rows with Q (W m) =
//    L^-1 singleMean, where m is the background's mean; so the projected
//    background has exactly the given single Gaussian's mean and covariance.
//    Each row of Q is the unit vector, orthogonal to the rows before it, that
//    brings every training epoch closest (least squares, each group of
//    epochs weighted alike) to its class's target: the given first
//    component mean of its mixture, or singleMean for open eyes and the
//    distractors. Row 0 also keeps the four given projection values.
// 3. Each mixture: expectation-maximisation of two components on its
//    projected epochs with the given weights and the given first mean held;
//    the second mean and both covariances are fitted, the blink mixture's
//    covariances then widened by a quarter.
// 4. The given values are put in place exactly; the generator stops with a
//    message when a covariance has no Cholesky factor.
// Everything is seeded; the same seed gives the same coefficients up to the
// rounding of the linear-algebra library.

#include "detection/facior/BlinkModelParameters.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zuvion::BlinkModelFit {

inline constexpr uint64_t DEFAULT_SEED = 20240628;

// The values this system has always shipped (pinned by the generator).
extern const double GIVEN_FEATURE_SCALE[19];
extern const double GIVEN_PROJECTION_ROW0[4];
extern const double GIVEN_SINGLE_MEAN[3];
extern const double GIVEN_SINGLE_COVARIANCE[9];
extern const double GIVEN_FIRST_MEANS[3][3]; // per mixture, its first component
extern const double GIVEN_MIXTURE_WEIGHTS[3][2];

class FitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Class of a training epoch: 0 blink, 1 left wink, 2 right wink, 3 open.
enum EyeClass : int { BLINK_CLASS = 0, LEFT_WINK_CLASS = 1, RIGHT_WINK_CLASS = 2, OPEN_CLASS = 3 };
// The groups that the fit weighs alike (the eyelid group per class): one
// per expression from FIRST_EXPRESSION_GROUP on, eyebrow (32) first.
enum EpochGroup : int {
    EYELID_GROUP = 0,
    BACKGROUND_GROUP = 1,
    LOOK_GROUP = 2,
    MUSCLE_GROUP = 3,
    FIRST_EXPRESSION_GROUP = 4,
    GROUP_COUNT = FIRST_EXPRESSION_GROUP + 7
};

struct TrainingEpochs {
    Matrix<double> features; // n x 19, scaled
    std::vector<int> classes;
    std::vector<int> groups;
};

TrainingEpochs trainingEpochs(uint64_t seed);

// A coefficient set with the given values and the built-in scalars; the
// projection's free values, the second means and the covariances zero.
BlinkModelCoefficients givenCoefficients();

struct FitRun {
    BlinkModelCoefficients coefficients;
    std::string report; // what the fit reached, for the person running it
};

// Steps 1 to 4; throws FitError when the result cannot score.
FitRun fitBlinkModel(uint64_t seed = DEFAULT_SEED);

// Throws FitError naming the first covariance without a Cholesky factor.
void requireScorable(const BlinkModelCoefficients& coefficients);

// The C++ source of BlinkModelData.cpp.
std::string blinkModelSource(const BlinkModelCoefficients& coefficients, uint64_t seed);

// A matrix as the model's text: row-major, blank-separated, "%.16E" each.
std::string matrixText(const Matrix<double>& m);

} // namespace Zuvion::BlinkModelFit
