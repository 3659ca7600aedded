#pragma once
// The generator of the built-in universal facial-expression signature
// (detection/facior/UniversalSignatureData.cpp).
//
// 1. Synthetic epochs of the eight trainable classes: recordings of the
//    facial background (a few microvolts of rhythm and an AF4 offset that
//    puts features 0-3 near the shipped featureMean), each recording with its
//    own seed, background scale and offset, the expressions at their default
//    amplitudes (which put each power feature near its shipped powerMean)
//    varied per event; only epochs that lie wholly inside their event.
// 2. trainClassifier's steps keeping 33 components.
// 3. Changes of basis that leave every decision as it was: the components
//    (pcaCoeff B, pcaMean B, B^-1 ldaProjection) and the discriminant space
//    (ldaProjection A, A^T classMean, A^T S A), chosen so that the values
//    this system has always shipped come out in place: pcaCoeff row 0,
//    ldaProjection row 0, classMean row 0 and class 0's covariance row 0.
// 4. The shipped values are put in place (with the shipped powerMin,
//    powerMean and classWeight in full, the featureMean prefix, pcaMean[0];
//    the covariance prefix mirrored into column 0). Only the featureMean
//    prefix then moves decisions, a little: the background puts features
//    0-3 near it. The generator stops with a message when a covariance then
//    has no Cholesky factor.
// Everything is seeded; the same seed gives the same signature up to the
// rounding of the linear-algebra library.

#include "detection/facior/NTFaciorClassifier.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zuvion::FaciorSignature {

inline constexpr uint64_t DEFAULT_SEED = 20240611;
inline constexpr unsigned DEFAULT_EPOCHS_PER_CLASS = 320;

// The values the shipped signature has always held (pinned by the generator).
extern const double SHIPPED_POWER_MIN[19];
extern const double SHIPPED_POWER_MEAN[19];
extern const double SHIPPED_PCA_COEFF_ROW0[4];
extern const double SHIPPED_FEATURE_MEAN[4];
extern const double SHIPPED_LDA_PROJECTION_ROW0[4];
extern const double SHIPPED_PCA_MEAN0;
extern const double SHIPPED_CLASS_MEAN_ROW0[8];
extern const double SHIPPED_COVARIANCE0_ROW0[4];

class SignatureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Feature rows of synthetic epochs of each trainable class (in the order of
// FACIOR_TRAINABLE_CLASSES), perClass rows each, consecutive epochs of one
// event following each other.
std::vector<Matrix<double>> classEpochFeatures(uint64_t seed, unsigned perClass);

struct SignatureRun {
    NTFaciorClassifier trained;   // as trainClassifier left it
    NTFaciorClassifier signature; // after the changes of basis and the pinning
    std::string report;           // what pinning moved, for the person running it
    // The largest change that pinning made to a value the changes of basis
    // should already have put in place (all but featureMean and the powers).
    double largestPinMove = 0.0;
};

// Steps 1 to 4; throws SignatureError when the result cannot classify.
SignatureRun generateUniversalSignature(uint64_t seed = DEFAULT_SEED,
                                        unsigned perClass = DEFAULT_EPOCHS_PER_CLASS);

// The C++ source of the signature's arrays, in hexadecimal double literals.
std::string universalSignatureSource(const NTFaciorClassifier& signature, uint64_t seed, unsigned perClass);

} // namespace Zuvion::FaciorSignature
