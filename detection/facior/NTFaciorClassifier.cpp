#include "detection/facior/NTFaciorClassifier.h"

#include "detection/DetectionParameters.h"
#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorFeatures.h"
#include "detection/facior/UniversalSignature.h"
#include "foundation/numeric/LinearAlgebra.h"
#include "foundation/numeric/Statistics.h"
#include "model/ZuvProfile.h"

#include <cmath>
#include <optional>
#include <string>

namespace Zuvion {

namespace {

// The nine model parameters in their stored order, and the covariance prefix.
const char* const MASK = "classifierMask";
const char* const POWER_MIN = "classifierPowerMin";
const char* const POWER_MEAN = "classifierPowerMean";
const char* const PCA_COEFF = "classifierPcaCoeff";
const char* const FEATURE_MEAN = "classifierFeatureMean";
const char* const LDA_PROJECTION = "classifierLdaProjection";
const char* const PCA_MEAN = "classifierPcaMean";
const char* const CLASS_WEIGHT = "classifierClassWeight";
const char* const CLASS_MEAN = "classifierClassMean";
const char* const VARIANCE = "classifierVariance_";
const char* const MODEL_PARAMETERS[] = {MASK,           POWER_MIN, POWER_MEAN,   PCA_COEFF, FEATURE_MEAN,
                                        LDA_PROJECTION, PCA_MEAN,  CLASS_WEIGHT, CLASS_MEAN};

const unsigned CLASSES = FACIOR_CLASS_COUNT;

const double SMOOTHING_WEIGHTS[FaciorDecisionState::HISTORY] = {1.0, 0.9, 0.8, 0.6, 0.4};

bool hasShape(const Matrix<double>& m, unsigned rows, unsigned cols) {
    return m.rows() == rows && m.cols() == cols;
}

// Column c of classMean as the 1 x (K - 1) mean of a density.
Matrix<double> meanOf(const Matrix<double>& classMean, int c) {
    Matrix<double> mu(1, classMean.rows());
    for (unsigned r = 0; r < classMean.rows(); ++r)
        mu[r] = classMean(r, static_cast<unsigned>(c));
    return mu;
}

double densityAt(const Matrix<double>& z, const Matrix<double>& mu, const Matrix<double>& covariance) {
    Matrix<double> p;
    mvnpdf(z, mu, covariance, p, true);
    return p[0];
}

double clampedPower(double f, double low, double high) {
    const double d = high - low;
    if (d == 0.0)
        return 0.0;
    const double p = (f - low) / d;
    return p > 0.0 ? (p < 1.0 ? p : 1.0) : 0.0; // NaN gives 0
}

} // namespace

// What classify needs of the model besides its members, computed once.
struct NTFaciorClassifier::Prepared {
    Prepared(const Matrix<double>& pcaCoeff, const Matrix<double>& ldaProjection)
        : pca(pcaCoeff), lda(ldaProjection) {}

    ProductFactor pca;
    ProductFactor lda;
    // Per class index: the class's density, or none where its mean and
    // covariance do not fit together (densityAt then scores it).
    std::vector<std::optional<NormalDensity>> densities;
    std::vector<double> peaks; // CLASSES entries
};

void FaciorDecisionState::initialise() {
    weights = Matrix<double>(HISTORY, CLASSES);
    weightSum = 0.0;
    for (unsigned r = 0; r < HISTORY; ++r) {
        for (unsigned c = 0; c < CLASSES; ++c)
            weights(r, c) = SMOOTHING_WEIGHTS[r];
        weightSum += SMOOTHING_WEIGHTS[r];
    }
    history = Matrix<double>(HISTORY, CLASSES);
    sensitivities = Matrix<double>(1, CLASSES);
    for (unsigned c = 0; c < CLASSES; ++c)
        sensitivities[c] = 0.5;
}

void NTFaciorClassifier::clear() {
    classCount = 0;
    classes.clear();
    for (Matrix<double>* m :
         {&powerMin, &powerMean, &pcaCoeff, &featureMean, &ldaProjection, &pcaMean, &classWeight, &classMean})
        *m = emptyMatrix();
    classCovariance.clear();
    m_prepared.reset();
}

void NTFaciorClassifier::buildUniversal() {
    namespace U = UniversalSignature;
    clear();
    const unsigned m = U::COMPONENTS, dims = U::CLASS_COUNT - 1;
    classCount = static_cast<int>(U::CLASS_COUNT);
    classes.assign(FACIOR_TRAINABLE_CLASSES.begin(), FACIOR_TRAINABLE_CLASSES.end());
    powerMin = Matrix<double>(1, CLASSES, U::POWER_MIN, CLASSES);
    powerMean = Matrix<double>(1, CLASSES, U::POWER_MEAN, CLASSES);
    classWeight = Matrix<double>(1, CLASSES, U::CLASS_WEIGHT, CLASSES);
    pcaCoeff = Matrix<double>(FACIOR_FEATURE_COUNT, m, U::PCA_COEFF, FACIOR_FEATURE_COUNT * m);
    featureMean = Matrix<double>(1, FACIOR_FEATURE_COUNT, U::FEATURE_MEAN, FACIOR_FEATURE_COUNT);
    ldaProjection = Matrix<double>(m, dims, U::LDA_PROJECTION, m * dims);
    pcaMean = Matrix<double>(1, m, U::PCA_MEAN, m);
    classMean = Matrix<double>(dims, CLASSES, U::CLASS_MEAN, dims * CLASSES);
    classCovariance.assign(CLASSES, emptyMatrix());
    for (unsigned i = 0; i < U::CLASS_COUNT; ++i)
        classCovariance[static_cast<unsigned>(classes[i])] =
            Matrix<double>(dims, dims, U::CLASS_COVARIANCE + i * dims * dims, dims * dims);
    refreshPeaks();
}

bool NTFaciorClassifier::load(ZuvProfile& profile) {
    clear();
    const Matrix<double>* stored[9];
    for (unsigned i = 0; i < 9; ++i) {
        stored[i] = storedMatrix(profile, faciorParameterKey(MODEL_PARAMETERS[i]));
        if (!stored[i])
            return false;
    }
    const Matrix<double>& mask = *stored[0];
    if (!hasShape(mask, 1, CLASSES))
        return false;
    for (unsigned i = 0; i < CLASSES; ++i) {
        if (mask[i] != 1.0) {
            classCovariance.push_back(emptyMatrix());
            continue;
        }
        ++classCount;
        classes.push_back(static_cast<int>(i));
        const Matrix<double>* covariance =
            storedMatrix(profile, faciorParameterKey(VARIANCE, static_cast<int>(i)));
        if (!covariance) {
            clear();
            return false;
        }
        classCovariance.push_back(*covariance);
    }
    powerMin = *stored[1];
    powerMean = *stored[2];
    pcaCoeff = *stored[3];
    featureMean = *stored[4];
    ldaProjection = *stored[5];
    pcaMean = *stored[6];
    classWeight = *stored[7];
    classMean = *stored[8];
    // Profiles arrive as files and over the network: a model that could not
    // score an epoch is refused here rather than failing every epoch.
    if (!isUsable()) {
        clear();
        return false;
    }
    return true;
}

bool NTFaciorClassifier::isStoredIn(const ZuvProfile& profile) {
    for (const char* name : MODEL_PARAMETERS)
        if (profile.has(faciorParameterKey(name)))
            return true;
    return false;
}

bool NTFaciorClassifier::save(ZuvProfile& profile) const {
    if (classCovariance.empty())
        return false;
    Matrix<double> mask(1, CLASSES);
    for (const int c : classes)
        mask[static_cast<unsigned>(c)] = 1.0;
    const std::pair<const char*, const Matrix<double>*> values[] = {
        {MASK, &mask},          {POWER_MIN, &powerMin},       {POWER_MEAN, &powerMean},
        {PCA_COEFF, &pcaCoeff}, {FEATURE_MEAN, &featureMean}, {LDA_PROJECTION, &ldaProjection},
        {PCA_MEAN, &pcaMean},   {CLASS_WEIGHT, &classWeight}, {CLASS_MEAN, &classMean}};
    for (const auto& [name, matrix] : values)
        profile.set(faciorParameterKey(name), new ZuvVariant(*matrix));
    for (const int c : classes)
        profile.set(faciorParameterKey(VARIANCE, c),
                    new ZuvVariant(classCovariance[static_cast<unsigned>(c)]));
    profile.set(faciorParameterKey("useUniversalSig"), new ZuvVariant(0));
    return true;
}

bool NTFaciorClassifier::isUsable() const {
    const unsigned k = static_cast<unsigned>(classCount);
    if (classCount < 2 || k > CLASSES || classes.size() != k || classCovariance.size() != CLASSES)
        return false;
    for (unsigned i = 0; i < k; ++i)
        if (classes[i] < 0 || classes[i] >= static_cast<int>(CLASSES) ||
            (i > 0 && classes[i] <= classes[i - 1]))
            return false;
    const unsigned m = pcaCoeff.cols(), dims = k - 1;
    if (!hasShape(powerMin, 1, CLASSES) || !hasShape(powerMean, 1, CLASSES) ||
        !hasShape(classWeight, 1, CLASSES) || !hasShape(pcaCoeff, FACIOR_FEATURE_COUNT, m) ||
        !hasShape(featureMean, 1, FACIOR_FEATURE_COUNT) || !hasShape(pcaMean, 1, m) ||
        !hasShape(ldaProjection, m, dims) || !hasShape(classMean, dims, CLASSES))
        return false;
    for (const Matrix<double>* values :
         {&powerMin, &powerMean, &classWeight, &pcaCoeff, &featureMean, &pcaMean, &ldaProjection, &classMean})
        if (!allFinite(*values))
            return false;
    for (const int c : classes) {
        const Matrix<double>& covariance = classCovariance[static_cast<unsigned>(c)];
        if (!hasShape(covariance, dims, dims) || !allFinite(covariance))
            return false;
        Matrix<double> factor;
        chol(covariance, factor, true);
        if (factor.isEmpty())
            return false;
        // A factor so small that its determinant underflows gives no density.
        const double peak = densityAt(meanOf(classMean, c), meanOf(classMean, c), covariance);
        if (!std::isfinite(peak) || !(peak > 0.0))
            return false;
    }
    return true;
}

void NTFaciorClassifier::refreshPeaks() {
    computePeaks();
}

void NTFaciorClassifier::computePeaks() const {
    auto p = std::make_shared<Prepared>(pcaCoeff, ldaProjection);
    p->peaks.assign(CLASSES, 0.0);
    p->densities.resize(CLASSES);
    for (const int c : classes) {
        const unsigned i = static_cast<unsigned>(c);
        if (i < CLASSES && i < classCovariance.size()) {
            const Matrix<double> mu = meanOf(classMean, c);
            p->peaks[i] = densityAt(mu, mu, classCovariance[i]);
            const Matrix<double>& covariance = classCovariance[i];
            if (covariance.rows() == mu.cols() && covariance.cols() == mu.cols())
                p->densities[i].emplace(mu, covariance, true);
        }
    }
    m_prepared = std::move(p);
}

const NTFaciorClassifier::Prepared& NTFaciorClassifier::prepared() const {
    if (!m_prepared)
        computePeaks();
    return *m_prepared;
}

FaciorDecision NTFaciorClassifier::classify(FaciorDecisionState& state,
                                            const Matrix<double>& features) const {
    const Prepared& model = prepared();
    // Project: z = ((x - featureMean) pcaCoeff - pcaMean) ldaProjection.
    Matrix<double> y;
    model.pca.multiply(features - featureMean, y);
    y -= pcaMean;
    Matrix<double> z;
    model.lda.multiply(y, z);

    double scores[CLASSES] = {};
    double total = 0.0;
    for (const int c : classes) {
        const unsigned i = static_cast<unsigned>(c);
        const std::optional<NormalDensity>& density = model.densities[i];
        const double p = density && density->dimension() == z.cols()
                             ? density->at(&z[0])
                             : densityAt(z, meanOf(classMean, c), classCovariance[i]);
        scores[i] = p * classWeight[i];
        total += scores[i];
    }
    // A projection that overflows scores nothing rather than putting a
    // non-finite row into the history.
    if (!std::isfinite(total)) {
        for (double& s : scores)
            s = 0.0;
        total = 0.0;
    }

    // Smooth: the normalised scores become the newest history row.
    Matrix<double>& h = state.history;
    for (unsigned r = FaciorDecisionState::HISTORY - 1; r > 0; --r)
        for (unsigned c = 0; c < CLASSES; ++c)
            h(r, c) = h(r - 1, c);
    for (unsigned c = 0; c < CLASSES; ++c)
        h(0, c) = total != 0.0 ? scores[c] / total : scores[c];

    // Decide: the largest weighted score wins, the lower index on a tie.
    const std::vector<double>& peak = model.peaks;
    double threshold = peak[0];
    for (const double p : peak)
        threshold = std::min(threshold, p);
    threshold *= 0.01;
    double sum = 0.0, bestValue = 0.0;
    int best = 0;
    bool admitted = false;
    for (unsigned c = 0; c < CLASSES; ++c) {
        double smoothed = 0.0;
        for (unsigned r = 0; r < FaciorDecisionState::HISTORY; ++r)
            smoothed += h(r, c) * state.weights(r, c);
        const double v = smoothed / state.weightSum * state.sensitivities[c];
        sum += v;
        if (c == 0 || v > bestValue) {
            bestValue = v;
            best = static_cast<int>(c);
        }
        admitted = admitted || v >= threshold;
    }
    if (sum == 0.0 || !admitted)
        best = 0;

    FaciorDecision decision;
    const unsigned b = static_cast<unsigned>(best);
    if (isUpperFaceClass(best)) {
        decision.upperClass = best;
        decision.upperPower = clampedPower(features[FACIOR_UPPER_POWER_FEATURE], powerMin[b], powerMean[b]);
    } else {
        decision.lowerClass = best;
        decision.lowerPower = clampedPower(features[FACIOR_LOWER_POWER_FEATURE], powerMin[b], powerMean[b]);
    }
    return decision;
}

bool classifyExpressions(const NTFaciorClassifier& classifier, FaciorDecisionState& state,
                         const Matrix<double>& features, FaciorExpressions& out) {
    if (features.isEmpty() || !allFinite(features))
        return false;
    const FaciorDecision decision = classifier.classify(state, features);
    out.upperAction = faciorClassCode(decision.upperClass);
    out.upperPower = out.upperAction == FACIOR_NEUTRAL ? 0.0 : decision.upperPower;
    out.lowerAction = faciorClassCode(decision.lowerClass);
    out.lowerPower = out.lowerAction == FACIOR_NEUTRAL ? 0.0 : decision.lowerPower;
    return true;
}

} // namespace Zuvion
