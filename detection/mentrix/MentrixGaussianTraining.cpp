#include "detection/mentrix/MentrixGaussianTraining.h"

#include "detection/mentrix/MentrixFeatureUtils.h"
#include "foundation/Log.h"
#include "foundation/SaturatingCast.h"
#include "foundation/numeric/LinearAlgebra.h"
#include "foundation/numeric/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <string>

namespace Zuvion {

namespace {

using GaussianData = MentrixGaussianAlgebra::GaussianData;

// The first element of a count row above threshold; 0 when none is.
double firstCountAbove(const Matrix<double>& count, double threshold) {
    for (unsigned int j = 0; j < count.size(); ++j)
        if (count[j] > threshold)
            return count[j];
    return 0.0;
}

// The first summary of an algebra; an empty one when it has none.
const GaussianData& firstSummary(const MentrixGaussianAlgebra& a) {
    static const GaussianData none;
    return a.records().empty() ? none : a.records().front();
}

// Pools the summaries in order, starting from an empty one.
GaussianData pooled(const std::vector<GaussianData>& summaries) {
    GaussianData result;
    for (const GaussianData& g : summaries)
        GaussianData::merge(result, g, result, false);
    return result;
}

// The first n columns of m.
Matrix<double> leadingColumns(const Matrix<double>& m, unsigned int n) {
    return subMatrix(m, 0, m.rows() - 1, 0, n - 1);
}

// A summary seen through the basis V (d x p): mean and covariance of the
// projected features, and one epoch count for all of them.
GaussianData project(const GaussianData& g, const Matrix<double>& V) {
    GaussianData out;
    out.label = g.label;
    out.mean = g.mean * V;
    out.cov = transpose(V) * g.cov * V;
    out.count = Matrix<double>(1, V.cols());
    const double n = firstCountAbove(g.count, MentrixGaussianTraining::PROJECTION_COUNT_THRESHOLD);
    for (unsigned int j = 0; j < out.count.size(); ++j)
        out.count[j] = n;
    return out;
}

// Positions 0 .. n-1 ordered by value, largest first; equal values keep
// their order and a value that is not a number comes last.
std::vector<unsigned int> descendingOrder(const std::vector<double>& values) {
    std::vector<unsigned int> order(values.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto key = [&values](unsigned int i) {
        return std::isnan(values[i]) ? -std::numeric_limits<double>::infinity() : values[i];
    };
    std::stable_sort(order.begin(), order.end(),
                     [&key](unsigned int a, unsigned int b) { return key(a) > key(b); });
    return order;
}

// eig that tells a failure apart from a 1 x 1 zero matrix, which the
// library reads as the empty matrix and would not decompose.
bool symmetricEigen(const Matrix<double>& A, Matrix<double>& values, Matrix<double>& vectors) {
    if (A.rows() == 1 && A.cols() == 1) {
        values = A;
        vectors = ones(1, 1);
        return std::isfinite(A[0]);
    }
    eig(A, values, vectors, true);
    return vectors.rows() == A.rows() && vectors.cols() == A.rows();
}

void logText(const char* text) {
    logMessage(LOG_ERROR, "%s", text);
}

const char* const RUN_FAILED =
    "MentrixGaussianTraining::run() : \t\t\t\t\t\t\t\tSignature build failed due to "
    "insufficient clean data in all actions";
const char* const PCA_ABORTED_TAIL =
    "The current signature creation is now ABORTED. \t\t\t\t\t\t\t\tPlease ADD "
    "MORE training data before continuing";

} // namespace

void MentrixGaussianTraining::mergeClassRecords(const MentrixGaussianAlgebra& a, MentrixGaussianAlgebra& r,
                                                bool keepLabel) {
    GaussianData result;
    for (const GaussianData& g : a.records())
        GaussianData::merge(result, g, result, keepLabel);
    MentrixGaussianAlgebra out(keepLabel ? a.label() : -1);
    out.records().push_back(std::move(result));
    r = std::move(out);
}

void MentrixGaussianTraining::addTrialData(int code, const Matrix<double>& features,
                                           const Matrix<double>& timestamps,
                                           std::vector<MentrixGaussianAlgebra>& classes) const {
    if (features.isEmpty() || timestamps.isEmpty())
        return;
    const unsigned int d = features.rows(), n = features.cols();
    GaussianData g;
    g.label = saturatingCast<int>(timestamps[0]);
    g.count = Matrix<double>(1, d);
    g.mean = Matrix<double>(1, d);
    for (unsigned int f = 0; f < d; ++f) {
        double total = 0.0;
        for (unsigned int e = 0; e < n; ++e)
            total += features(f, e);
        g.count[f] = n;
        g.mean[f] = total / n;
    }
    cov(transpose(features), false, g.cov);

    auto target = std::find_if(classes.begin(), classes.end(),
                               [code](const MentrixGaussianAlgebra& a) { return a.label() == code; });
    if (target == classes.end()) {
        classes.emplace_back(code);
        target = classes.end() - 1;
    }
    target->records().push_back(std::move(g));
}

void MentrixGaussianTraining::run(const std::vector<MentrixGaussianAlgebra>& classes,
                                  const Matrix<int>& table, const std::vector<int>& excludedChannels,
                                  MentrixClassifierG2& classifier, bool& ok) const {
    ok = true;
    if (classes.size() < 2 || table.isEmpty()) {
        ok = false;
        return;
    }
    std::vector<MentrixGaussianAlgebra> pooledClasses(classes.size());
    for (std::size_t c = 0; c < classes.size(); ++c)
        mergeClassRecords(classes[c], pooledClasses[c], false);

    // The features that read an excluded channel; the selection reports an
    // empty first class itself.
    std::vector<bool> unusable;
    if (!pooledClasses[0].isEmpty()) {
        const unsigned int d = pooledClasses[0].record(0).featureCount();
        if (d != table.rows()) {
            logMessage(LOG_ERROR, "MentrixGaussianTraining::run() : %u features against a table of %u", d,
                       table.rows());
            ok = false;
            return;
        }
        unusable.assign(d, false);
        for (unsigned int f = 0; f < d; ++f)
            for (unsigned int p = 0; p + 1 < table.cols(); p += 2)
                if (std::find(excludedChannels.begin(), excludedChannels.end(), table(f, p)) !=
                    excludedChannels.end())
                    unusable[f] = true;
    }

    std::vector<MentrixGaussianAlgebra> selected;
    Matrix<unsigned int> index;
    runUnivCoordSelection(pooledClasses, selected, index, unusable);
    if (selected.empty()) {
        logText(RUN_FAILED);
        ok = false;
        return;
    }
    buildSignatureFromPCA(selected, classifier);
    // Without a mixture per class there is no signature to save or detect with.
    if (classifier.numClasses() != classes.size()) {
        classifier.reset();
        ok = false;
        return;
    }
    classifier.featureIndex() = index.transpose();
    classifier.validFeatures() =
        std::max(static_cast<unsigned int>(classes.size()), classifier.mean_tot().cols());
    updateChannelInUse(classifier.featureIndex(), table, classifier.channelInUse());
}

void MentrixGaussianTraining::runUnivCoordSelection(const std::vector<MentrixGaussianAlgebra>& classes,
                                                    std::vector<MentrixGaussianAlgebra>& selected,
                                                    Matrix<unsigned int>& index,
                                                    const std::vector<bool>& unusable) const {
    index = emptyUIntMatrix();
    selected.clear();
    const unsigned int C = static_cast<unsigned int>(classes.size());
    if (C < 2) {
        logText("MentrixGaussianTraining::runUnivCoordSelection() : at least 2 classes are needed");
        return;
    }
    if (classes[0].isEmpty()) {
        logText("MentrixGaussianTraining::runUnivCoordSelection() : class Gaussian cannot be emptied");
        return;
    }
    for (const MentrixGaussianAlgebra& a : classes)
        if (a.records().size() > 1) {
            logText("MentrixGaussianTraining::runUnivCoordSelection() : more than 1 Gaussian in class");
            return;
        }
    const unsigned int d = classes[0].record(0).featureCount();
    for (unsigned int c = 1; c < C; ++c)
        if (classes[c].isEmpty() || classes[c].record(0).featureCount() != d) {
            logMessage(LOG_ERROR,
                       "MentrixGaussianTraining::runUnivCoordSelection() : class %u holds no summary of %u "
                       "features",
                       c, d);
            return;
        }
    if (!unusable.empty() && unusable.size() != d) {
        logMessage(LOG_ERROR,
                   "MentrixGaussianTraining::runUnivCoordSelection() : %zu feature flags for %u features",
                   unusable.size(), d);
        return;
    }
    const auto allowed = [&unusable](unsigned int j) { return unusable.empty() || !unusable[j]; };

    // Standard deviations, epoch counts and usable features per class.
    Matrix<double> S(C, d), N(C, d);
    std::vector<std::vector<bool>> U(C, std::vector<bool>(d));
    std::vector<unsigned int> usableCount(C, 0);
    for (unsigned int c = 0; c < C; ++c) {
        const GaussianData& g = classes[c].record(0);
        for (unsigned int j = 0; j < d; ++j) {
            S(c, j) = std::sqrt(g.cov(j, j));
            N(c, j) = g.count[j];
            U[c][j] = N(c, j) >= MIN_USABLE_EPOCHS && allowed(j);
            usableCount[c] += U[c][j] ? 1 : 0;
        }
    }
    if (std::all_of(usableCount.begin(), usableCount.end(), [](unsigned int n) { return n == 0; })) {
        logText("MentrixGaussianTraining::runUnivCoordSelection() : not enough epochs in training data");
        return;
    }

    // Each class's features ranked by their separation from the nearest rival.
    std::vector<std::vector<unsigned int>> ranking(C);
    for (unsigned int q = 0; q < C; ++q) {
        const Matrix<double>& meanQ = classes[q].record(0).mean;
        std::vector<double> separation(d, std::numeric_limits<double>::infinity());
        for (unsigned int r = 0; r < C; ++r) {
            if (r == q)
                continue;
            const Matrix<double>& meanR = classes[r].record(0).mean;
            for (unsigned int j = 0; j < d; ++j) {
                const double distance = std::fabs(meanQ[j] - meanR[j]);
                const double sep =
                    U[q][j] && U[r][j] && distance != 0.0 ? distance / (S(q, j) + SEPARATION_GUARD) : 0.0;
                separation[j] = std::min(separation[j], std::isnan(sep) ? 0.0 : sep);
            }
        }
        for (const unsigned int j : descendingOrder(separation))
            if (allowed(j))
                ranking[q].push_back(j);
    }

    // Selection size from the epochs behind each usable feature; a class
    // without one sets no limit.
    double x = std::numeric_limits<double>::infinity();
    for (unsigned int c = 0; c < C; ++c)
        if (usableCount[c] > 0) {
            double total = 0.0;
            for (unsigned int j = 0; j < d; ++j)
                total += N(c, j);
            x = std::min(x, total / usableCount[c]);
        }
    const double k = std::ceil(std::sqrt(SELECTION_SIZE_FACTOR * x));
    if (!(k >= 1.0)) {
        logText("MentrixGaussianTraining::runUnivCoordSelection() : no coordinate has been selected");
        return;
    }
    const unsigned int top = k > d ? d : static_cast<unsigned int>(k);

    std::set<unsigned int> chosen;
    for (const std::vector<unsigned int>& row : ranking)
        chosen.insert(row.begin(), row.begin() + std::min<std::size_t>(top, row.size()));
    const std::vector<unsigned int> features(chosen.begin(), chosen.end());

    std::vector<MentrixGaussianAlgebra> result;
    for (const MentrixGaussianAlgebra& a : classes) {
        const GaussianData& g = a.record(0);
        GaussianData s;
        s.label = g.label;
        s.mean = select(g.mean, {}, features);
        s.cov = select(g.cov, features, features);
        s.count = select(g.count, {}, features);
        MentrixGaussianAlgebra restricted(a.label());
        restricted.records().push_back(std::move(s));
        result.push_back(std::move(restricted));
    }
    Matrix<unsigned int> row(1, static_cast<unsigned int>(features.size()));
    for (unsigned int i = 0; i < features.size(); ++i)
        row[i] = features[i];
    selected.swap(result);
    index.swap(row);
}

void MentrixGaussianTraining::buildSignatureFromPCA(const std::vector<MentrixGaussianAlgebra>& classes,
                                                    MentrixClassifierG2& classifier) const {
    classifier.reset();
    if (classes.size() < 2) {
        logText(
            "MentrixGaussianTraining::buildSignatureFromPCA() : \t\t\t\t\t\t\t\tneed at least 2 classes to "
            "build signature");
        return;
    }
    PcaResult pca;
    runPCA(classes, pca);
    if (pca.coeff.isEmpty())
        return;

    std::vector<GaussianData> projected;
    for (const MentrixGaussianAlgebra& a : classes)
        projected.push_back(project(firstSummary(a), pca.coeff));
    Matrix<double> zeroRow;
    CanonicalRecord record;
    manova1Cov(pooled(projected), projected, MANOVA_ALPHA, zeroRow, record);
    if (record.classMean.size() != classes.size())
        return; // the MANOVA stopped: no class means to build mixtures from

    classifier.PCMeans() = pca.means;
    classifier.Coeff() = pca.coeff;
    classifier.mean_tot() = zeroRow;
    classifier.eigenvec() = record.eigenvec;
    for (std::size_t j = 0; j < classes.size(); ++j) {
        GMM_WMV w;
        w.weight = ones(1, 1);
        w.mean = record.classMean[j];
        w.variance.push_back(record.classCov[j]);
        classifier.WMVs().push_back(std::move(w));
    }
}

void MentrixGaussianTraining::runPCA(const std::vector<MentrixGaussianAlgebra>& classes,
                                     PcaResult& pca) const {
    princompMultiClass(classes, pca.coeff, pca.means, pca.latent);
    if (pca.coeff.isEmpty()) {
        logMessage(LOG_ERROR,
                   "MentrixGaussianTraining::runPCA() : \t\t\t\t\t\t\t\tThe data you passed to the PCA was "
                   "singular. \t\t\t\t\t\t\t\t%s",
                   PCA_ABORTED_TAIL);
        return;
    }
    double total = 0.0;
    for (unsigned int i = 0; i < pca.latent.size(); ++i)
        total += pca.latent[i];
    unsigned int K = 0;
    double cumulative = 0.0;
    for (unsigned int i = 0; i < pca.latent.size(); ++i) {
        cumulative += 100.0 * pca.latent[i] / total;
        if (!(cumulative <= PCA_VARIANCE_LIMIT))
            break;
        ++K;
    }
    const unsigned int C = static_cast<unsigned int>(classes.size());
    if (K == 0) {
        pca.coeff = emptyMatrix();
        logMessage(LOG_ERROR, "MentrixGaussianTraining::runPCA() : \t\t\t\t\t\t\t\t%s", PCA_ABORTED_TAIL);
        return;
    }
    if (K < C) {
        // Never fewer than the C - 1 components the canonical directions need.
        K = std::min(C - 1, pca.coeff.cols());
        if (C >= 2 && K < C - 1) {
            logMessage(LOG_ERROR,
                       "MentrixGaussianTraining::runPCA() : %u components cannot separate %u classes", K, C);
            pca.coeff = emptyMatrix();
            return;
        }
    }
    pca.coeff = leadingColumns(pca.coeff, std::min(K, pca.coeff.cols()));
}

void MentrixGaussianTraining::princompMultiClass(const std::vector<MentrixGaussianAlgebra>& classes,
                                                 Matrix<double>& coeff, Matrix<double>& means,
                                                 Matrix<double>& latent) const {
    if (classes.empty())
        return;
    try {
        std::vector<GaussianData> firsts;
        for (const MentrixGaussianAlgebra& a : classes)
            firsts.push_back(firstSummary(a));
        const GaussianData all = pooled(firsts);

        Matrix<double> values, vectors;
        if (!symmetricEigen(all.cov, values, vectors))
            throw MatrixError(MATRIX_PARAMETERS_ERROR, "the pooled covariance has no eigen-decomposition");
        const unsigned int d = all.cov.rows();
        std::vector<unsigned int> reversed(d);
        for (unsigned int i = 0; i < d; ++i)
            reversed[i] = d - 1 - i;
        Matrix<double> c = select(vectors, {}, reversed);
        Matrix<double> l = flipud(values);

        // Fewer epochs than features: only n - 1 components carry variance.
        bool fewEpochs = true;
        for (unsigned int j = 0; j < all.count.size(); ++j)
            fewEpochs = fewEpochs && all.count[j] <= d;
        if (fewEpochs) {
            const unsigned int keep = saturatingCast<unsigned int>(std::min(all.count[0] - 1.0, double(d)));
            if (keep == 0)
                throw MatrixError(MATRIX_SIZE_ERROR,
                                  "no component is left of " + std::to_string(d) + " features");
            c = leadingColumns(c, keep);
            l.keepRows(0, keep - 1);
        }
        coeff.swap(c);
        latent.swap(l);
        means = all.mean;
    } catch (const MatrixError& e) {
        logMessage(LOG_ERROR, "%s : %s", "MentrixGaussianTraining::princompMultiClass()", e.what());
        coeff = emptyMatrix();
        means = emptyMatrix();
        latent = emptyMatrix();
    } catch (...) {
        logText("MentrixGaussianTraining::princompMultiClass() : unknown error");
        coeff = emptyMatrix();
        means = emptyMatrix();
        latent = emptyMatrix();
    }
}

void MentrixGaussianTraining::manova1Cov(const GaussianData& P, const std::vector<GaussianData>& classes,
                                         double alpha, Matrix<double>& zeroRow,
                                         CanonicalRecord& record) const {
    if (!(alpha > 0.0 && alpha < 1.0)) {
        logText("MentrixGaussianTraining::manova1Cov() : Significance level must satisfy 0 < ALPHA < 1");
        return;
    }
    zeroRow = Matrix<double>(P.mean.rows(), P.mean.cols());
    const unsigned int p = P.cov.rows();
    const unsigned int m = static_cast<unsigned int>(classes.size());
    if (m < 2 || m - 1 > p) {
        logMessage(LOG_ERROR, "MentrixGaussianTraining::manova1Cov() : %u classes in %u components", m, p);
        return;
    }

    const double n = firstCountAbove(P.count, PROJECTION_COUNT_THRESHOLD);
    const Matrix<double> T = P.cov * (n - 1.0);
    Matrix<double> W(p, p);
    for (const GaussianData& g : classes)
        W += g.cov * (firstCountAbove(g.count, PROJECTION_COUNT_THRESHOLD) - 1.0);
    const Matrix<double> B = T - W;

    Matrix<double> R;
    if (allFinite(W))
        chol(W, R, true);
    for (unsigned int ridges = 0; R.isEmpty(); ++ridges) {
        if (!allFinite(W) || ridges == MAX_RIDGES) {
            logMessage(
                LOG_ERROR,
                "MentrixGaussianTraining::manova1Cov() : within-class scatter cannot be factorised (%u "
                "ridges)",
                ridges);
            return;
        }
        W += eye(p) * CHOLESKY_RIDGE;
        chol(W, R, true);
    }

    const Matrix<double> Rinv = inverse(R);
    Matrix<double> S = transpose(Rinv) * B * Rinv;
    S = (S + transpose(S)) / 2.0;
    Matrix<double> e, vectors;
    if (!symmetricEigen(S, e, vectors)) {
        logText("MentrixGaussianTraining::manova1Cov() : between-class scatter has no eigen-decomposition");
        return;
    }
    Matrix<double> V = Rinv * vectors;

    std::vector<double> values(e.size());
    for (unsigned int i = 0; i < e.size(); ++i)
        values[i] = e[i];
    const std::vector<unsigned int> order = descendingOrder(values);
    if (!(values[order.back()] > -1.0)) {
        logText("MentrixGaussianTraining::manova1Cov() : Error computing Bartlett''s statistic");
        return;
    }
    V.select({}, order);

    // Unit pooled within-class variance along each direction, positive sums.
    const Matrix<double> scatter = transpose(V) * W * V;
    for (unsigned int j = 0; j < p; ++j) {
        double D = scatter(j, j) / (n - m);
        if (!(D > 0.0) || !std::isfinite(D))
            D = 1.0;
        double columnSum = 0.0;
        for (unsigned int i = 0; i < p; ++i) {
            V(i, j) /= std::sqrt(D);
            columnSum += V(i, j);
        }
        if (columnSum < 0.0)
            for (unsigned int i = 0; i < p; ++i)
                V(i, j) = -V(i, j);
    }
    V = leadingColumns(V, m - 1);

    record.eigenvec = V;
    record.classMean.clear();
    record.classCov.clear();
    for (const GaussianData& g : classes) {
        record.classMean.push_back(transpose((g.mean - P.mean) * V));
        record.classCov.push_back(transpose(V) * g.cov * V);
    }
}

} // namespace Zuvion
