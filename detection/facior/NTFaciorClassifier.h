#pragma once
// The facial-expression model that every epoch is scored against: the 232
// features are projected onto m principal components (centred on featureMean
// before and on pcaMean after), then onto K - 1 discriminant directions, and
// scored with one Gaussian per model class. The model's classes are indices
// 0 .. 18 of the class-code table; the per-class rows (powerMin, powerMean,
// classWeight, the columns of classMean, classCovariance) always have 19
// entries, those of classes outside the model 0 or empty.
//
// Two sources: the built-in universal signature (buildUniversal, m = 33,
// K = 8) and a trained model kept in the user's profile (load, save; m = 15).
// A classifier that load or buildUniversal filled, or that the training
// produced, always classifies: its shapes agree, every value is finite and
// every covariance has a Cholesky factor.
//
// Used on the engine main thread only; nothing is locked.

#include "foundation/numeric/Matrix.h"

#include <memory>
#include <vector>

namespace Zuvion {

class ZuvProfile;

// What the decision carries from epoch to epoch: the smoothing weights, the
// normalised class scores of the last five epochs (newest in row 0) and the
// class sensitivities / 1000.
struct FaciorDecisionState {
    static constexpr unsigned HISTORY = 5;

    Matrix<double> weights;       // HISTORY x 19, row r: the weight of the epoch r steps back
    double weightSum = 0.0;       // 3.7
    Matrix<double> history;       // HISTORY x 19
    Matrix<double> sensitivities; // 1 x 19

    FaciorDecisionState() { initialise(); }
    // Weights 1.0, 0.9, 0.8, 0.6, 0.4; the history zero; sensitivities 0.5.
    void initialise();
};

// One epoch's decision: at most one of the two face halves holds a class
// other than 0; a class index with its power between 0 and 1.
struct FaciorDecision {
    int upperClass = 0;
    double upperPower = 0.0;
    int lowerClass = 0;
    double lowerPower = 0.0;
};

// What the detection reports of one epoch: the expression bits of the two
// face halves and their powers; a half whose code is neutral (1) has power 0.
struct FaciorExpressions {
    int upperAction = 1;
    double upperPower = 0.0;
    int lowerAction = 1;
    double lowerPower = 0.0;
};

class NTFaciorClassifier;

// One epoch's classification as the detection runs it (sensitivities already
// in state): false, touching nothing, for the empty row and for a row holding
// a non-finite value (a zero spectral power, a zero O1 and O2 variance), so
// that no such value reaches the history or the reported state; otherwise
// classifies and fills out.
bool classifyExpressions(const NTFaciorClassifier& classifier, FaciorDecisionState& state,
                         const Matrix<double>& features, FaciorExpressions& out);

class NTFaciorClassifier {
public:
    int classCount = 0;                          // K
    std::vector<int> classes;                    // the model's class indices, ascending
    Matrix<double> powerMin;                     // 1 x 19: the power feature's value that gives power 0
    Matrix<double> powerMean;                    // 1 x 19: the value that gives power 1
    Matrix<double> pcaCoeff;                     // 232 x m
    Matrix<double> featureMean;                  // 1 x 232
    Matrix<double> ldaProjection;                // m x (K - 1)
    Matrix<double> pcaMean;                      // 1 x m
    Matrix<double> classWeight;                  // 1 x 19
    Matrix<double> classMean;                    // (K - 1) x 19, column c the mean of class c
    std::vector<Matrix<double>> classCovariance; // 19 entries, (K - 1) x (K - 1) or empty

    // K = 0, no classes, the matrices empty, no covariances.
    void clear();
    // The built-in universal signature.
    void buildUniversal();
    // Reads the stored trained model. False (and cleared) when a parameter or
    // a model class's covariance is missing or holds no matrix, or when the
    // model is unusable (see isUsable).
    bool load(ZuvProfile& profile);
    // Whether the profile holds any of the trained model's parameters: a
    // profile without them has no trained model yet, which is no fault.
    static bool isStoredIn(const ZuvProfile& profile);
    // Writes the nine model parameters and one covariance per model class,
    // then "useUniversalSig" 0. False, writing nothing, without covariances.
    bool save(ZuvProfile& profile) const;

    // True when the members describe a model that classify can score every
    // epoch with: a 1 x 19 row per class, K >= 2 classes in 0 .. 18 each
    // with a (K - 1) x (K - 1) covariance that has a Cholesky factor and a
    // finite positive density at its mean, the projections 232 x m and
    // m x (K - 1), and every value finite.
    bool isUsable() const;

    // Scores one finite 1 x 232 feature row, smooths the normalised scores
    // into state.history and decides with state.sensitivities. A feature row
    // of another shape is a MatrixError.
    FaciorDecision classify(FaciorDecisionState& state, const Matrix<double>& features) const;

    // The density of each model class at its own mean (0 for the others),
    // computed once per model: the decision threshold is 1 % of the smallest
    // of the 19, which is 0 whenever a class is absent. With them, the
    // projections in the linear-algebra library's layout and each class's
    // density are prepared once per model. classify prepares them on first
    // use; members changed by hand need refreshPeaks().
    void refreshPeaks();

private:
    struct Prepared;

    void computePeaks() const;
    const Prepared& prepared() const;

    // Shared by copies, which describe the same model until one is changed
    // (and refreshed); null before the first use and after clear.
    mutable std::shared_ptr<const Prepared> m_prepared;
};

} // namespace Zuvion
