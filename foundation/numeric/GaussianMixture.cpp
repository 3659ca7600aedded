#include "foundation/numeric/GaussianMixture.h"

#include "foundation/numeric/LinearAlgebra.h"
#include "foundation/numeric/Statistics.h"

#include <algorithm>
#include <cmath>

namespace Zuvion {

namespace {

const double FLOOR_EPS = 2.2204e-15; // a decimal floor, not the machine epsilon
const double REPAIR_STEP = 0.01;
const double REPAIR_FACTOR = 1.01;
const double TOLERANCE = 1e-6;
const double FIRST_DESCRIPTION_LENGTH = 1e99;
const int SWEEP_LIMIT = 500;
const int REPAIRED_SWEEP_LIMIT = 20;
// Growing by 1.01 takes any positive diagonal past the largest double in about
// 75000 steps, so this bound only ends repairs that could never succeed.
const int REPAIR_LIMIT = 100000;

// One repair step: lift a diagonal that has an element at or below the floor,
// else grow the whole diagonal by 1 %.
void repairDiagonal(Matrix<double>& A) {
    const unsigned d = A.rows();
    double smallest = A(0, 0), largestAbs = 0.0;
    bool atFloor = false;
    for (unsigned i = 0; i < d; ++i) {
        const double g = A(i, i);
        atFloor = atFloor || g <= FLOOR_EPS;
        smallest = std::min(smallest, g);
        largestAbs = std::max(largestAbs, std::fabs(g));
    }
    if (atFloor) {
        const double a = REPAIR_STEP * largestAbs;
        const double lift = smallest < 0.0 ? a - smallest : std::max(a, FLOOR_EPS);
        for (unsigned i = 0; i < d; ++i)
            A(i, i) += lift;
    } else {
        for (unsigned i = 0; i < d; ++i)
            A(i, i) *= REPAIR_FACTOR;
    }
}

// The fitting state: one entry per stored component.
struct Mixture {
    std::vector<double> weights;
    std::vector<Matrix<double>> means;       // 1 x d each
    std::vector<Matrix<double>> covariances; // d x d each
    std::vector<Matrix<double>> densities;   // n x 1 each: the component's density at every row

    std::size_t size() const { return weights.size(); }

    void erase(std::size_t c) {
        weights.erase(weights.begin() + c);
        means.erase(means.begin() + c);
        covariances.erase(covariances.begin() + c);
        densities.erase(densities.begin() + c);
    }

    void removeEmpty() {
        for (std::size_t c = size(); c-- > 0;)
            if (weights[c] == 0.0)
                erase(c);
    }

    // Divides the weights by their sum; zero weights stay zero.
    void normaliseWeights() {
        double total = 0.0;
        for (double w : weights)
            total += w;
        for (double& w : weights)
            if (w != 0.0)
                w /= total;
    }

    // sum over c of H[i][c] w[c], for row i
    double mixed(unsigned i) const {
        double p = 0.0;
        for (std::size_t c = 0; c < size(); ++c)
            p += densities[c][i] * weights[c];
        return p;
    }

    double logLikelihood(unsigned n) const {
        double L = 0.0;
        for (unsigned i = 0; i < n; ++i)
            L += std::log(mixed(i) + FLOOR_EPS);
        return L;
    }
};

struct Fitter {
    const Matrix<double>& X;
    bool useLapack;
    unsigned n, d;
    double half; // half the free parameters of one component

    double descriptionLength(const Mixture& m, unsigned alive, double L) const {
        double logWeights = 0.0;
        for (double w : m.weights)
            logWeights += std::log(w);
        return (half + 0.5) * alive * std::log(static_cast<double>(n)) + half * logWeights - L;
    }

    Matrix<double> density(const Matrix<double>& mean, const Matrix<double>& covariance) const {
        Matrix<double> p;
        mvnpdf(X, mean, covariance, p, useLapack);
        return p;
    }

    // Moves component c to the data it is responsible for; returns the
    // responsibility sum and the number of covariance repairs.
    double update(Mixture& m, std::size_t c, int& repairs) const {
        Matrix<double> r(n, 1);
        Matrix<double> weighted(X);
        double s = 0.0;
        for (unsigned i = 0; i < n; ++i) {
            const double numerator = m.densities[c][i] * m.weights[c];
            r[i] = numerator == 0.0 ? 0.0 : numerator / (m.mixed(i) + FLOOR_EPS);
            s += r[i];
        }
        Matrix<double> mean(1, d);
        for (unsigned i = 0; i < n; ++i)
            for (unsigned j = 0; j < d; ++j) {
                weighted(i, j) *= r[i];
                mean(0, j) += weighted(i, j);
            }
        // Plain division: a component without responsibilities (s = 0) gets a
        // NaN covariance, which the repair refuses instead of hiding it.
        for (unsigned j = 0; j < d; ++j)
            mean(0, j) = mean(0, j) / s;
        Matrix<double> C;
        matMul(transpose(weighted), X, C, useLapack);
        for (unsigned i = 0; i < C.size(); ++i)
            C[i] = C[i] / s;
        C -= transpose(mean) * mean;
        regularizeCovariance(C, m.covariances[c], useLapack, &repairs);
        m.means[c].swap(mean);
        return s;
    }
};

// Step 9 and the output: the best state's components with a positive weight.
void emit(const Mixture& best, unsigned d, Matrix<double>& weights, Matrix<double>& means,
          std::vector<Matrix<double>>& covariances) {
    std::vector<std::size_t> kept;
    for (std::size_t c = 0; c < best.size(); ++c)
        if (best.weights[c] > 0.0)
            kept.push_back(c);
    covariances.clear();
    if (kept.empty()) {
        weights = emptyMatrix();
        means = emptyMatrix();
        return;
    }
    Matrix<double> w(static_cast<unsigned>(kept.size()), 1);
    Matrix<double> mu(d, static_cast<unsigned>(kept.size()));
    for (unsigned j = 0; j < kept.size(); ++j) {
        w[j] = best.weights[kept[j]];
        for (unsigned i = 0; i < d; ++i)
            mu(i, j) = best.means[kept[j]](0, i);
        covariances.push_back(best.covariances[kept[j]]);
    }
    weights.swap(w);
    means.swap(mu);
}

} // namespace

void regularizeCovariance(const Matrix<double>& SIGMA, Matrix<double>& out, bool useLapack, int* count) {
    if (SIGMA.rows() != SIGMA.cols())
        throw MatrixError(MATRIX_SIZE_ERROR, "regularizeCovariance() - matrix is not a square matrix");
    if (!allFinite(SIGMA))
        throw MatrixError(MATRIX_PARAMETERS_ERROR, "regularizeCovariance() - covariance is not finite");
    Matrix<double> A(SIGMA);
    int repairs = 0;
    while (!isPositiveDefinite(A, useLapack)) {
        ++repairs;
        repairDiagonal(A);
        // An overflowing diagonal would pass the factorisation yet be no covariance.
        if (repairs == REPAIR_LIMIT || !allFinite(A))
            throw MatrixError(MATRIX_PARAMETERS_ERROR,
                              "regularizeCovariance() - covariance cannot be made positive definite");
    }
    out.swap(A);
    if (count)
        *count = repairs;
}

void fitGmm(const Matrix<double>& X, unsigned k, Matrix<double>& weights, Matrix<double>& means,
            std::vector<Matrix<double>>& covariances, bool useLapack) {
    if (X.isEmpty()) {
        weights = emptyMatrix();
        means = emptyMatrix();
        covariances.clear();
        return;
    }
    const unsigned n = X.rows(), d = X.cols();
    const double freeParameters = d + d * (d + 1) / 2.0;
    const Fitter fit{X, useLapack, n, d, freeParameters / 2.0};

    if (k == 0)
        k = static_cast<unsigned>(std::ceil(std::min(50.0, static_cast<double>(n) / (double(d) * d) / 3.0)));
    if (k == 0 || k > n)
        k = n;

    // Start: the first k rows as means, one shared spherical covariance.
    Matrix<double> spread;
    cov(X, true, spread);
    spread /= 10.0;
    Matrix<double> repaired;
    regularizeCovariance(spread, repaired, useLapack, nullptr);
    const Matrix<double> start = eye(d) * diag(repaired).maxElement();

    Mixture m;
    for (unsigned c = 0; c < k; ++c) {
        m.weights.push_back(1.0 / k);
        m.means.push_back(subMatrix(X, c, c, 0, d - 1));
        m.covariances.push_back(start);
        m.densities.push_back(fit.density(m.means.back(), start));
    }
    unsigned alive = k;
    double L = m.logLikelihood(n);
    double bestDl = FIRST_DESCRIPTION_LENGTH;
    Mixture best;

    while (alive > 0) {
        int repairSweeps = 0, sweeps = 0;
        double dl = 0.0;
        for (;;) {
            ++sweeps;
            bool repairedSweep = false;
            for (std::size_t c = 0; c < m.size(); ++c) {
                int repairs = 0;
                const double s = fit.update(m, c, repairs);
                m.weights[c] = std::max(0.0, s - fit.half);
                if (m.weights[c] != 0.0)
                    m.weights[c] /= n;
                m.normaliseWeights();
                if (m.weights[c] != 0.0) {
                    repairedSweep = repairedSweep || repairs != 0;
                    m.densities[c] = fit.density(m.means[c], m.covariances[c]);
                    continue;
                }
                if (--alive == 0) {
                    // Every component died in this sweep: keep the first one,
                    // with weight 1 and a diagonal covariance.
                    if (bestDl >= dl) {
                        best = m;
                        std::fill(best.weights.begin(), best.weights.end(), 0.0);
                        best.weights[0] = 1.0;
                        Matrix<double>& first = best.covariances[0];
                        for (unsigned i = 0; i < d; ++i)
                            for (unsigned j = 0; j < d; ++j)
                                if (i != j)
                                    first(i, j) = 0.0;
                    }
                    emit(best, d, weights, means, covariances);
                    return;
                }
            }
            m.removeEmpty();
            // The surviving components' densities were refreshed when they moved.
            const double Lnew = m.logLikelihood(n);
            dl = fit.descriptionLength(m, alive, Lnew);
            bool converged = false;
            if (repairedSweep) {
                ++repairSweeps;
            } else {
                repairSweeps = 0;
                converged = std::fabs(Lnew / L - 1.0) < TOLERANCE;
            }
            L = Lnew;
            if (converged || repairSweeps > REPAIRED_SWEEP_LIMIT || sweeps > SWEEP_LIMIT)
                break;
        }
        if (bestDl >= dl) {
            bestDl = dl;
            best = m;
        }
        // Annihilate the weakest component and try one fewer.
        std::size_t weakest = 0;
        for (std::size_t c = 1; c < m.size(); ++c)
            if (m.weights[c] < m.weights[weakest])
                weakest = c;
        m.weights[weakest] = 0.0;
        if (--alive == 0)
            break;
        m.normaliseWeights();
        m.erase(weakest);
        L = m.logLikelihood(n);
    }
    emit(best, d, weights, means, covariances);
}

} // namespace Zuvion
