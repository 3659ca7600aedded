#pragma once
// Signature training: turns the stored Gaussian summaries of the trained
// actions into a MentrixClassifierG2. Each action's trials are pooled into one
// summary; the features that best separate every action from its nearest
// rival are selected; principal components reduce them; and a one-way MANOVA
// finds the canonical directions in which each action becomes one Gaussian.
// It works on summaries (counts, means, covariances) only, so a signature can
// be rebuilt at any time from the profile, at a cost that does not grow with
// the number of stored epochs.
//
// Class list: one MentrixGaussianAlgebra per action taking part, in the
// manager's class order; the i-th becomes class i of the classifier.
// Feature description table: one row per feature, its columns in pairs whose
// first entry is a channel id.
//
// Every failure is a level-3 log line and an empty or reset result; matrix
// errors of malformed summaries (shapes that do not fit) reach the caller.
// The object holds no state: the manager keeps one and calls it on the engine
// main thread, inside one user's session.

#include "detection/mentrix/MentrixClassifierG2.h"
#include "detection/mentrix/MentrixGaussianAlgebra.h"
#include "foundation/numeric/Matrix.h"

#include <vector>

namespace Zuvion {

class MentrixGaussianTraining {
public:
    using GaussianData = MentrixGaussianAlgebra::GaussianData;

    // A feature takes part in the selection only with this many epochs.
    static constexpr double MIN_USABLE_EPOCHS = 20.0;
    // Keeps a separation finite where a class does not vary.
    static constexpr double SEPARATION_GUARD = 10 * 2.220446049250313e-16;
    // Features per class: ceil(sqrt(factor x epochs per usable feature)).
    static constexpr double SELECTION_SIZE_FACTOR = 2.0;
    // Components are kept up to this cumulative share of the variance.
    static constexpr double PCA_VARIANCE_LIMIT = 99.0;
    // A projected summary takes the first feature count above this.
    static constexpr double PROJECTION_COUNT_THRESHOLD = 5.0;
    static constexpr double MANOVA_ALPHA = 0.05;
    // Added to the diagonal of a within-class scatter that does not factorise.
    static constexpr double CHOLESKY_RIDGE = 1e-10;
    // A scatter that so many ridges do not mend (or one that is not finite)
    // fails the build instead of looping for ever.
    static constexpr unsigned int MAX_RIDGES = 1000;

    struct PcaResult {
        Matrix<double> coeff;  // d x kept components, strongest first
        Matrix<double> means;  // 1 x d, the pooled mean
        Matrix<double> latent; // component variances, a column, largest first
    };

    struct CanonicalRecord {
        Matrix<double> eigenvec;               // p x (classes - 1) canonical vectors
        std::vector<Matrix<double>> classCov;  // per class, (classes - 1) x (classes - 1)
        std::vector<Matrix<double>> classMean; // per class, a column of classes - 1 values
    };

    // Nothing to forget.
    void reset() {}

    // Adds the summary of one accepted trial (features: d x n epochs) to the
    // algebra labelled code, appending a new one when there is none. The
    // summary's label is the first time stamp, truncated toward zero and
    // clamped to the int range. Either matrix empty: nothing happens.
    void addTrialData(int code, const Matrix<double>& features, const Matrix<double>& timestamps,
                      std::vector<MentrixGaussianAlgebra>& classes) const;

    // Builds the signature into classifier; ok tells whether it now holds one
    // mixture per class. Fails (ok false) for fewer than 2 classes or an
    // empty table (classifier untouched), a feature count other than the
    // table's rows, no selected feature, or a PCA or MANOVA that gives up
    // (classifier reset). A feature reading an excluded channel never takes
    // part, so an error-set classifier does not read those channels; with no
    // excluded channel every feature may.
    void run(const std::vector<MentrixGaussianAlgebra>& classes, const Matrix<int>& table,
             const std::vector<int>& excludedChannels, MentrixClassifierG2& classifier, bool& ok) const;

    // Selects the features that separate each class from its nearest rival.
    // classes: pooled, one summary each. selected: one algebra per class with
    // the summary restricted to the selected features; index: those feature
    // numbers, 1 x m ascending. Features flagged in unusable (d flags, or none)
    // are never selected. On failure (logged) selected is empty and index the
    // empty matrix.
    void runUnivCoordSelection(const std::vector<MentrixGaussianAlgebra>& classes,
                               std::vector<MentrixGaussianAlgebra>& selected, Matrix<unsigned int>& index,
                               const std::vector<bool>& unusable = {}) const;

    // Resets classifier, then fills it from the selected classes: PCA basis,
    // MANOVA basis and one single-Gaussian mixture per class. It stays reset
    // when the PCA or the MANOVA gives up.
    void buildSignatureFromPCA(const std::vector<MentrixGaussianAlgebra>& classes,
                               MentrixClassifierG2& classifier) const;

    // Principal components of the pooled classes, cut to the components that
    // explain up to 99 percent of the variance but never fewer than C - 1.
    // pca.coeff is the empty matrix when the build must stop.
    void runPCA(const std::vector<MentrixGaussianAlgebra>& classes, PcaResult& pca) const;

    // Eigen-decomposition of the pooled covariance of the classes' first
    // summaries. A failure is logged and leaves all three outputs empty; no
    // classes leaves them untouched.
    void princompMultiClass(const std::vector<MentrixGaussianAlgebra>& classes, Matrix<double>& coeff,
                            Matrix<double>& means, Matrix<double>& latent) const;

    // One-way MANOVA from summaries: P pools the classes (p components).
    // zeroRow becomes 1 x p zeros; record receives the canonical vectors and
    // each class's mean and covariance in canonical space, scaled to unit
    // pooled within-class variance. A stop (logged) leaves record untouched.
    void manova1Cov(const GaussianData& P, const std::vector<GaussianData>& classes, double alpha,
                    Matrix<double>& zeroRow, CanonicalRecord& record) const;

    // Pools every summary of a into r's one summary. r's label is a's with
    // keepLabel, else -1.
    static void mergeClassRecords(const MentrixGaussianAlgebra& a, MentrixGaussianAlgebra& r, bool keepLabel);
};

} // namespace Zuvion
