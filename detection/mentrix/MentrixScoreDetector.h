#pragma once
// The class scores of one epoch: how likely each trained class is for the
// normalised feature column, and how likely it is that none of them fits.
//
// Scores: a column of C + 1 values for a classifier of C classes. Rows 0 ..
// C - 1 are the classes in class order (neutral first); the last row is the
// "none of them" score, which the scoring treats as neutral. Every score lies
// in [0, 1] and they sum to 1; higher means more likely.
//
// Method (per epoch, nothing kept from one epoch to the next; the scoring
// smooths):
//   1. x = the features named by the classifier's featureIndex (1 x m).
//   2. Principal-component space z = (x - PCMeans) Coeff, then canonical
//      space y = (z - mean_tot) eigenvec, a row of C - 1 values.
//   3. The class means count only beyond chance: a signature fitted to two
//      short trainings of each class puts the means of classes that do not
//      differ at all about one within-class deviation from the centre in
//      each canonical coordinate, so each class mean m_k moves toward the
//      centre until its squared length has lost the trace of its covariance
//      (a class no farther out sits at the centre). Without this, a barely
//      separated signature gives confident scores that flip from epoch to
//      epoch.
//   4. Class density p_k(y) = sum_i weight_i N(y; m_k, variance_i), the
//      mixture of class k about that mean.
//   5. s_k = w_k p_k(y) with w_k the class weight (a missing, negative or
//      non-finite weight counts as 0).
//   6. Reject term s_C = detectorParameter x the largest p_k(m_k), the
//      highest density any class reaches. A point whose every class density
//      lies far below that peak (for a single Gaussian, more than about
//      sqrt(-2 ln detectorParameter) deviations away: 3 with 0.01) goes to
//      the last row.
//   7. Divide by the sum. When everything is 0 (a parameter of 0 and every
//      density vanished) the last row is 1.
//
// Used on the engine main thread by one user's detection manager.

#include "detection/mentrix/MentrixClassifierG2.h"
#include "foundation/numeric/Matrix.h"

namespace Zuvion {

class MentrixScoreDetector {
public:
    // The share of the best class peak below which an epoch fits no class.
    static constexpr double DEFAULT_DETECTOR_PARAMETER = 0.01;

    MentrixScoreDetector() { reset(); }

    // No class weights, the default parameter.
    void reset();

    // One weight per class, neutral first, in class order.
    void setClassWeights(const Matrix<double>& weights) { m_weights = weights; }
    const Matrix<double>& classWeights() const { return m_weights; }
    // A negative or non-finite parameter counts as 0 (no reject term).
    void setDetectorParameter(double parameter) { m_parameter = parameter; }
    double detectorParameter() const { return m_parameter; }

    // The scores of features (a column, one row per feature of the feature
    // set). An untrained classifier or empty features give the empty matrix.
    // A feature number beyond the column is MatrixError kind 3; a classifier
    // whose members do not fit one another is kind 1 (and a mixture variance
    // that is not positive definite kind 4).
    void run(const MentrixClassifierG2& classifier, const Matrix<double>& features,
             Matrix<double>& scores) const;

private:
    Matrix<double> m_weights;
    double m_parameter = DEFAULT_DETECTOR_PARAMETER;
};

} // namespace Zuvion
