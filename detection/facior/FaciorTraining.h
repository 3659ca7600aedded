#pragma once
// Model training of the trained facial-expression detection: every model is
// learnt afresh from all stored rows (and a new run's rows): principal
// components of the 232 features, discriminant directions between the
// classes, one Gaussian per class in the projected space, and per-class power
// bounds from the classes' power features.
//
// Numeric failures of the routines (MatrixError) propagate to the caller; the
// classifier handed to buildClassifier is then left as it was. Used on the
// engine main thread only.

#include "detection/facior/NTFaciorClassifier.h"
#include "detection/facior/NTFaciorDatabase.h"

#include <vector>

namespace Zuvion {

// Components a trained model keeps (the universal signature keeps 33).
inline constexpr unsigned FACIOR_TRAINED_COMPONENTS = 15;

// Trains classifier on the rows of data[i] labelled classes[i]. The list must
// hold class 0 and at least two classes, one non-empty 232-column matrix per
// class; otherwise the answer is false and the classifier is untouched.
// Otherwise the classifier is cleared first and false means the training
// failed (a Gaussian did not fit, too few rows for the components, or the
// result would not classify).
bool trainClassifier(const std::vector<int>& classes, const std::vector<Matrix<double>>& data,
                     NTFaciorClassifier& classifier, unsigned components = FACIOR_TRAINED_COMPONENTS);

// Rebuilds the trained classifier from the stored rows of the eight trainable
// classes. With new data, the run's rows (1 x 232 each) and time stamps
// (1 x 1 each) are added to the class of the profile's "trainingExpression"
// and stored for that class first; without, rows and timestamps are not
// read. True when the training succeeded and trained now holds the new
// model; false leaves trained unchanged.
bool buildClassifier(ZuvProfile& profile, const NTFaciorDatabase& database, bool withNewData,
                     const std::vector<Matrix<double>>& rows, const std::vector<Matrix<double>>& timestamps,
                     NTFaciorClassifier& trained);

} // namespace Zuvion
