#include "tools/blink_model/BlinkModelFit.h"

#include "detection/facior/BlinkModel.h"
#include "detection/facior/FaciorClasses.h"
#include "foundation/numeric/LinearAlgebra.h"
#include "foundation/numeric/Statistics.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticEyes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace Zuvion::BlinkModelFit {

const double GIVEN_FEATURE_SCALE[19] = {
    530.344050679206, 2674.3931254441,  0.463646603970742, 0.417032706374086, 0.48204986938349,
    0.48204986938349, 287.970643469174, 287.970643469174,  4.75619480203082,  265.172024791014,
    265.172024791014, 1.51078263467006, 652.866036572623,  652.866036572623,  4.50354791442738,
    5.86409506269593, 5.86409506269593, 4.96675825496343,  4.96675825496343};
const double GIVEN_PROJECTION_ROW0[4] = {-1.57155152150167, 2.18387722041106e-05, -0.53045549044095,
                                         -1.15377175248784};
const double GIVEN_SINGLE_MEAN[3] = {-2.03079472393551, 0.0785374946228147, 0.860944045397928};
const double GIVEN_SINGLE_COVARIANCE[9] = {0.0134856118372801,    -0.000390180262798543, -0.00632147713947847,
                                           -0.000390180262798543, 0.00234630077257737,   3.37180943262118e-05,
                                           -0.00632147713947847,  3.37180943262118e-05,  0.00512210711466562};
const double GIVEN_FIRST_MEANS[3][3] = {{-1.0663403127116, -0.682673684199916, 0.144972975350252},
                                        {0.0281546151811222, 2.0605206961093, -1.25227611895075},
                                        {2.14956071530026, -0.0884920803539566, -0.0012646733909997}};
const double GIVEN_MIXTURE_WEIGHTS[3][2] = {{0.479829024477665, 0.52017097452473},
                                            {0.545773108904389, 0.454226890098006},
                                            {0.20686842962023, 0.793131569381109}};

namespace {

using Synthetic::EventKind;

constexpr unsigned F = BLINK_FEATURE_COUNT;
constexpr unsigned DIM = 3;
// The filter's delay, taken off an epoch's centre before it is placed in an event.
constexpr double FILTER_DELAY = 0.04;
constexpr double CORE_FROM = 0.2, CORE_TO = 0.8;
constexpr double EYELID_AFTERMATH = 1.0;
constexpr double DISTRACTOR_AFTERMATH = 0.6;
// Covariance floor of the mixture components, in projected units squared.
constexpr double COMPONENT_FLOOR = 1e-4;
constexpr int EM_ITERATIONS = 300;
// The blink mixture's covariances are widened by this factor: blinks of
// every size and left/right balance spread wider than two Gaussians fitted
// to them reach, and the classification's gates, not the mixture, keep what
// is no blink from closing the eyes.
constexpr double BLINK_WIDENING = 1.25;

// ---------------------------------------------------------------- epochs

struct Label {
    int eyeClass = OPEN_CLASS;
    int group = BACKGROUND_GROUP;
    bool used = true;
};

int groupOf(const Synthetic::Event& ev) {
    if (ev.kind == EventKind::LookLeft || ev.kind == EventKind::LookRight)
        return LOOK_GROUP;
    if (ev.kind != EventKind::Expression)
        return MUSCLE_GROUP;
    int group = FIRST_EXPRESSION_GROUP;
    for (int bit = FACIOR_EYEBROW; bit < ev.expression && group + 1 < GROUP_COUNT; bit <<= 1)
        ++group;
    return group;
}

Label labelOf(const Synthetic::Plan& plan, double start) {
    const double centre = start + 2.0 / Synthetic::SAMPLE_RATE - FILTER_DELAY;
    Label label;
    for (const Synthetic::Event& ev : plan.events) {
        const bool blink = ev.kind == EventKind::Blink, left = ev.kind == EventKind::WinkLeft,
                   right = ev.kind == EventKind::WinkRight;
        if (blink || left || right) {
            if (centre >= ev.start + CORE_FROM * ev.duration && centre <= ev.start + CORE_TO * ev.duration)
                return {blink ? BLINK_CLASS : left ? LEFT_WINK_CLASS : RIGHT_WINK_CLASS, EYELID_GROUP, true};
            if (centre >= ev.start - 0.1 && centre <= ev.start + ev.duration + EYELID_AFTERMATH)
                label.used = false;
        } else if (centre >= ev.start - 0.05 && centre <= ev.start + ev.duration + DISTRACTOR_AFTERMATH) {
            if (label.group == BACKGROUND_GROUP)
                label.group = groupOf(ev);
        }
    }
    return label;
}

std::vector<Synthetic::Plan> trainingPlans(uint64_t seed) {
    std::vector<Synthetic::Plan> plans;
    for (const auto background : {Synthetic::EyeBackground::Facial, Synthetic::EyeBackground::Resting}) {
        const uint64_t base = seed + (background == Synthetic::EyeBackground::Facial ? 0 : 100);
        plans.push_back(Synthetic::eyelidPlan(120, base + 1, background));
        plans.push_back(Synthetic::eyeDistractorPlan(120, base + 2, background));
        plans.push_back(Synthetic::eyeBackgroundPlan(45, base + 3, background));
    }
    return plans;
}

} // namespace

BlinkModelCoefficients givenCoefficients() {
    BlinkModelParameters built;
    BlinkModelCoefficients c = built.coefficients;
    c.featureScale = Matrix<double>(1, F, GIVEN_FEATURE_SCALE, F);
    c.projection = zeros(DIM, F);
    for (unsigned j = 0; j < 4; ++j)
        c.projection(0, j) = GIVEN_PROJECTION_ROW0[j];
    c.singleMean = Matrix<double>(1, DIM, GIVEN_SINGLE_MEAN, DIM);
    c.singleCovariance = Matrix<double>(DIM, DIM, GIVEN_SINGLE_COVARIANCE, DIM * DIM);
    c.singleWeight = 1.0;
    for (unsigned m = 0; m < BLINK_MIXTURE_COUNT; ++m) {
        c.mixtureMeans[m] = zeros(2, DIM);
        for (unsigned j = 0; j < DIM; ++j)
            c.mixtureMeans[m](0, j) = GIVEN_FIRST_MEANS[m][j];
        c.mixtureCovariances[m] = zeros(6, DIM);
        c.mixtureWeights[m] = Matrix<double>(1, 2, GIVEN_MIXTURE_WEIGHTS[m], 2);
    }
    return c;
}

TrainingEpochs trainingEpochs(uint64_t seed) {
    std::vector<std::array<double, F>> rows;
    TrainingEpochs out;
    const std::vector<int> channels = {AF3, AF4, F7, F8};
    for (const Synthetic::Plan& plan : trainingPlans(seed)) {
        const Synthetic::Recording recording = Synthetic::generate(plan);
        BlinkModelParameters parameters;
        parameters.coefficients = givenCoefficients();
        BlinkFeatures features(parameters);
        const BlinkFeatureSettings settings;
        Matrix<double> row;
        for (const Synthetic::LabelledEpoch& epoch :
             Synthetic::cutEpochs(recording, channels, static_cast<int>(BLINK_CHANNEL_COUNT),
                                  static_cast<int>(BLINK_CHANNEL_COUNT))) {
            if (!features.compute(epoch.samples, settings, row))
                continue;
            const Label label = labelOf(plan, epoch.start);
            if (!label.used)
                continue;
            std::array<double, F> values;
            for (unsigned j = 0; j < F; ++j)
                values[j] = row[j];
            rows.push_back(values);
            out.classes.push_back(label.eyeClass);
            out.groups.push_back(label.group);
        }
    }
    out.features = Matrix<double>(static_cast<unsigned>(rows.size()), F);
    for (unsigned i = 0; i < rows.size(); ++i)
        for (unsigned j = 0; j < F; ++j)
            out.features(i, j) = rows[i][j];
    return out;
}

namespace {

// ---------------------------------------------------------------- small algebra

using Vec = std::vector<double>;

double dotOf(const Vec& a, const Vec& b) {
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

// Symmetric A = V diag(values) V^T, values ascending.
void symmetricEigen(const Matrix<double>& A, Vec& values, Matrix<double>& vectors) {
    Matrix<double> lambda;
    eig(A, lambda, vectors, true);
    if (lambda.isEmpty() && A.rows() > 1)
        throw FitError("the eigen-decomposition failed");
    values.assign(A.rows(), 0.0);
    for (unsigned i = 0; i < A.rows(); ++i)
        values[i] = lambda[i];
}

// The unit vector q with C q = d that is closest in the weighted least-squares
// sense to the targets b of the rows of A: min sum w_i (a_i q - b_i)^2 over
// the sphere within the affine set (the trust-region problem with equality).
Vec constrainedUnitFit(const std::vector<Vec>& A, const Vec& b, const Vec& w, const std::vector<Vec>& C,
                       const Vec& d, const char* what) {
    const size_t p = A.empty() ? 0 : A[0].size(), m = C.size();
    // x0 = C^T (C C^T)^-1 d, the smallest solution of the constraints.
    Matrix<double> CC(static_cast<unsigned>(m), static_cast<unsigned>(m));
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < m; ++j)
            CC(static_cast<unsigned>(i), static_cast<unsigned>(j)) = dotOf(C[i], C[j]);
    const Matrix<double> CCi = inverse(CC);
    Vec x0(p, 0.0);
    for (size_t i = 0; i < m; ++i) {
        double s = 0.0;
        for (size_t j = 0; j < m; ++j)
            s += CCi(static_cast<unsigned>(i), static_cast<unsigned>(j)) * d[j];
        for (size_t k = 0; k < p; ++k)
            x0[k] += s * C[i][k];
    }
    const double rest = 1.0 - dotOf(x0, x0);
    if (!(rest > 1e-9))
        throw FitError(std::string("no unit projection row meets the constraints of ") + what);

    // N: an orthonormal basis of the constraints' null space (eigenvectors of
    // C^T C with eigenvalue 0; C has full row rank).
    Matrix<double> CtC(static_cast<unsigned>(p), static_cast<unsigned>(p));
    for (size_t i = 0; i < m; ++i)
        for (size_t r = 0; r < p; ++r)
            for (size_t c = 0; c < p; ++c)
                CtC(static_cast<unsigned>(r), static_cast<unsigned>(c)) += C[i][r] * C[i][c];
    Vec lambda;
    Matrix<double> V;
    symmetricEigen(CtC, lambda, V);
    const size_t free = p - m;
    std::vector<Vec> N(free, Vec(p));
    for (size_t k = 0; k < free; ++k)
        for (size_t r = 0; r < p; ++r)
            N[k][r] = V(static_cast<unsigned>(r), static_cast<unsigned>(k));

    // H = G^T W G and g = G^T W (b - A x0) with G = A N.
    Matrix<double> H(static_cast<unsigned>(free), static_cast<unsigned>(free));
    Vec g(free, 0.0), G(free);
    for (size_t i = 0; i < A.size(); ++i) {
        for (size_t k = 0; k < free; ++k)
            G[k] = dotOf(A[i], N[k]);
        const double residual = b[i] - dotOf(A[i], x0);
        for (size_t k = 0; k < free; ++k) {
            g[k] += w[i] * G[k] * residual;
            for (size_t l = 0; l < free; ++l)
                H(static_cast<unsigned>(k), static_cast<unsigned>(l)) += w[i] * G[k] * G[l];
        }
    }
    Vec h;
    Matrix<double> U;
    symmetricEigen(H, h, U);
    Vec gamma(free, 0.0);
    for (size_t k = 0; k < free; ++k)
        for (size_t l = 0; l < free; ++l)
            gamma[k] += U(static_cast<unsigned>(l), static_cast<unsigned>(k)) * g[l];
    const double radius = std::sqrt(rest);
    const auto normAt = [&](double mu) {
        double s = 0.0;
        for (size_t k = 0; k < free; ++k) {
            const double v = gamma[k] / (h[k] + mu);
            s += v * v;
        }
        return std::sqrt(s);
    };
    // ||y(mu)|| falls from infinity at mu = -h_min to 0: find radius by bisection.
    double low = -h[0], high = -h[0] + std::sqrt(dotOf(gamma, gamma)) / radius + 1.0;
    for (int i = 0; i < 400; ++i) {
        const double mid = 0.5 * (low + high);
        (normAt(mid) > radius ? low : high) = mid;
    }
    Vec y(free, 0.0);
    for (size_t k = 0; k < free; ++k) {
        const double coefficient = h[k] + high > 0.0 ? gamma[k] / (h[k] + high) : 0.0;
        for (size_t l = 0; l < free; ++l)
            y[l] += U(static_cast<unsigned>(l), static_cast<unsigned>(k)) * coefficient;
    }
    // The hard case (no weight on the smallest direction): fill the radius along it.
    const double shortBy = rest - dotOf(y, y);
    if (shortBy > 1e-12)
        for (size_t l = 0; l < free; ++l)
            y[l] += std::sqrt(shortBy) * U(static_cast<unsigned>(l), 0);
    Vec q = x0;
    for (size_t k = 0; k < free; ++k)
        for (size_t r = 0; r < p; ++r)
            q[r] += y[k] * N[k][r];
    return q;
}

// ---------------------------------------------------------------- mixtures

struct Gaussian3 {
    std::array<double, DIM> mean{};
    std::array<double, DIM * DIM> covariance{};
};

// log N(x; g) through the Cholesky factor; -inf without one.
double logDensity(const std::array<double, DIM>& x, const Gaussian3& g) {
    Matrix<double> S(DIM, DIM, g.covariance.data(), DIM * DIM), R;
    chol(S, R, true);
    if (R.isEmpty())
        return -INFINITY;
    // Solve R^T v = x - mean (R upper triangular).
    double v[DIM], q = 0.0, logDet = 0.0;
    for (unsigned i = 0; i < DIM; ++i) {
        double s = x[i] - g.mean[i];
        for (unsigned k = 0; k < i; ++k)
            s -= R(k, i) * v[k];
        v[i] = s / R(i, i);
        q += v[i] * v[i];
        logDet += std::log(R(i, i));
    }
    return -0.5 * q - logDet - 0.5 * DIM * std::log(2.0 * M_PI);
}

// Weighted mean (or the fixed one) and covariance, plus floor on the diagonal.
Gaussian3 weightedMoments(const std::vector<std::array<double, DIM>>& Y, const Vec& r,
                          const double* fixedMean, double floor) {
    Gaussian3 g;
    double total = 0.0;
    for (size_t i = 0; i < Y.size(); ++i) {
        total += r[i];
        for (unsigned j = 0; j < DIM; ++j)
            g.mean[j] += r[i] * Y[i][j];
    }
    for (unsigned j = 0; j < DIM; ++j)
        g.mean[j] = fixedMean ? fixedMean[j] : g.mean[j] / total;
    for (size_t i = 0; i < Y.size(); ++i)
        for (unsigned a = 0; a < DIM; ++a)
            for (unsigned b = 0; b < DIM; ++b)
                g.covariance[a * DIM + b] += r[i] * (Y[i][a] - g.mean[a]) * (Y[i][b] - g.mean[b]) / total;
    for (unsigned a = 0; a < DIM; ++a)
        g.covariance[a * DIM + a] += floor;
    return g;
}

Gaussian3 moments(const std::vector<std::array<double, DIM>>& Y) {
    return weightedMoments(Y, Vec(Y.size(), 1.0), nullptr, 0.0);
}

// Two components with fixed weights and a fixed first mean.
std::array<Gaussian3, 2> fitMixture(const std::vector<std::array<double, DIM>>& Y, const double* firstMean,
                                    const double* weights) {
    const size_t n = Y.size();
    if (n < 2 * DIM + 2)
        throw FitError("too few epochs for a mixture");
    // Start: the first component on all epochs, the second on the half that
    // lies farther from the first mean.
    Vec distance(n), r1(n, 1.0), r2(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (unsigned j = 0; j < DIM; ++j)
            distance[i] += (Y[i][j] - firstMean[j]) * (Y[i][j] - firstMean[j]);
    Vec sorted = distance;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(n / 2), sorted.end());
    const double median = sorted[n / 2];
    for (size_t i = 0; i < n; ++i)
        r2[i] = distance[i] >= median ? 1.0 : 0.0;
    std::array<Gaussian3, 2> g = {weightedMoments(Y, r1, firstMean, COMPONENT_FLOOR),
                                  weightedMoments(Y, r2, nullptr, COMPONENT_FLOOR)};
    for (int iteration = 0; iteration < EM_ITERATIONS; ++iteration) {
        for (size_t i = 0; i < n; ++i) {
            const double a = std::log(weights[0]) + logDensity(Y[i], g[0]);
            const double b = std::log(weights[1]) + logDensity(Y[i], g[1]);
            const double top = std::max(a, b);
            if (!std::isfinite(top))
                throw FitError("a mixture component has no Cholesky factor");
            const double ea = std::exp(a - top), eb = std::exp(b - top);
            r1[i] = ea / (ea + eb);
            r2[i] = eb / (ea + eb);
        }
        g = {weightedMoments(Y, r1, firstMean, COMPONENT_FLOOR),
             weightedMoments(Y, r2, nullptr, COMPONENT_FLOOR)};
    }
    return g;
}

void requireCholesky(const Matrix<double>& S, const std::string& what) {
    Matrix<double> R;
    chol(S, R, true);
    if (R.isEmpty())
        throw FitError(what + " has no Cholesky factor");
}

std::string format(const char* pattern, double a, double b = 0, double c = 0) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// The background's feature mean and W = its covariance^-1/2.
struct Whitening {
    Matrix<double> W;
    Vec mean;
};

Whitening backgroundWhitening(const TrainingEpochs& data) {
    std::vector<unsigned> rows;
    for (unsigned i = 0; i < data.features.rows(); ++i)
        if (data.groups[i] == BACKGROUND_GROUP)
            rows.push_back(i);
    if (rows.size() < 4 * F)
        throw FitError("too few background epochs");
    Matrix<double> B(static_cast<unsigned>(rows.size()), F), sigma;
    for (unsigned i = 0; i < rows.size(); ++i)
        for (unsigned j = 0; j < F; ++j)
            B(i, j) = data.features(rows[i], j);
    cov(B, true, sigma);
    Whitening w{Matrix<double>(F, F), Vec(F, 0.0)};
    for (unsigned i = 0; i < B.rows(); ++i)
        for (unsigned j = 0; j < F; ++j)
            w.mean[j] += B(i, j) / B.rows();
    Vec lambda;
    Matrix<double> V;
    symmetricEigen(sigma, lambda, V);
    if (!(lambda[0] > 0.0))
        throw FitError("the background's feature covariance is singular");
    for (unsigned a = 0; a < F; ++a)
        for (unsigned b = 0; b < F; ++b)
            for (unsigned k = 0; k < F; ++k)
                w.W(a, b) += V(a, k) * V(b, k) / std::sqrt(lambda[k]);
    return w;
}

Vec times(const Matrix<double>& A, const Vec& x) {
    Vec y(A.rows(), 0.0);
    for (unsigned a = 0; a < A.rows(); ++a)
        for (unsigned b = 0; b < A.cols(); ++b)
            y[a] += A(a, b) * x[b];
    return y;
}

// Step 2: P = L Q W, the given row-0 values put in place.
Matrix<double> fitProjection(const TrainingEpochs& data, const Whitening& white, const Matrix<double>& L,
                             std::ostream& report) {
    const unsigned n = data.features.rows();
    const Matrix<double> Linv = inverse(L);
    const Vec open = times(Linv, Vec(GIVEN_SINGLE_MEAN, GIVEN_SINGLE_MEAN + DIM));
    std::array<Vec, 3> eyelid;
    for (size_t e = 0; e < 3; ++e)
        eyelid[e] = times(Linv, Vec(GIVEN_FIRST_MEANS[e], GIVEN_FIRST_MEANS[e] + DIM));

    // Whitened rows; every eyelid class and every group of open-eye epochs weighs alike.
    std::vector<Vec> Z(n);
    for (unsigned i = 0; i < n; ++i)
        Z[i] = times(white.W, Vec(&data.features(i, 0), &data.features(i, 0) + F));
    const Vec v = times(white.W, white.mean);
    size_t groupCount[GROUP_COUNT] = {}, classCount[4] = {};
    for (unsigned i = 0; i < n; ++i) {
        ++groupCount[data.groups[i]];
        ++classCount[data.classes[i]];
    }
    Vec weight(n);
    for (unsigned i = 0; i < n; ++i)
        weight[i] = 1.0 / static_cast<double>(data.groups[i] == EYELID_GROUP ? classCount[data.classes[i]]
                                                                             : groupCount[data.groups[i]]);

    std::vector<Vec> rowsOfQ;
    for (unsigned k = 0; k < DIM; ++k) {
        Vec target(n);
        for (unsigned i = 0; i < n; ++i)
            target[i] =
                data.classes[i] == OPEN_CLASS ? open[k] : eyelid[static_cast<size_t>(data.classes[i])][k];
        // The background's mean lands on singleMean; the rows are orthonormal.
        std::vector<Vec> constraints = {v};
        Vec values = {open[k]};
        for (const Vec& before : rowsOfQ) {
            constraints.push_back(before);
            values.push_back(0.0);
        }
        if (k == 0)
            for (unsigned j = 0; j < 4; ++j) {
                Vec column(F);
                for (unsigned a = 0; a < F; ++a)
                    column[a] = white.W(a, j);
                constraints.push_back(column);
                values.push_back(GIVEN_PROJECTION_ROW0[j] / L(0, 0));
            }
        const std::string what = "projection row " + std::to_string(k);
        rowsOfQ.push_back(constrainedUnitFit(Z, target, weight, constraints, values, what.c_str()));
    }
    Matrix<double> P(DIM, F);
    for (unsigned a = 0; a < DIM; ++a)
        for (unsigned j = 0; j < F; ++j)
            for (unsigned b = 0; b <= a; ++b)
                for (unsigned t = 0; t < F; ++t)
                    P(a, j) += L(a, b) * rowsOfQ[b][t] * white.W(t, j);
    double pinMove = 0.0;
    for (unsigned j = 0; j < 4; ++j) {
        pinMove = std::max(pinMove, std::fabs(P(0, j) - GIVEN_PROJECTION_ROW0[j]));
        P(0, j) = GIVEN_PROJECTION_ROW0[j];
    }
    report << format("putting the given projection values in place moved them by %.3g\n", pinMove);
    return P;
}

} // namespace

FitRun fitBlinkModel(uint64_t seed) {
    const TrainingEpochs data = trainingEpochs(seed);
    const unsigned n = data.features.rows();
    FitRun run;
    run.coefficients = givenCoefficients();
    BlinkModelCoefficients& c = run.coefficients;
    std::ostringstream report;
    report << "training epochs: " << n << "\n";

    Matrix<double> R;
    chol(c.singleCovariance, R, true);
    if (R.isEmpty())
        throw FitError("the open-eye covariance has no Cholesky factor");
    c.projection = fitProjection(data, backgroundWhitening(data), transpose(R), report);

    // Step 3 on the projected epochs.
    std::array<std::vector<std::array<double, DIM>>, 4> projected;
    std::vector<std::array<double, DIM>> background;
    for (unsigned i = 0; i < n; ++i) {
        std::array<double, DIM> y{};
        for (unsigned a = 0; a < DIM; ++a)
            for (unsigned j = 0; j < F; ++j)
                y[a] += c.projection(a, j) * data.features(i, j);
        projected[static_cast<size_t>(data.classes[i])].push_back(y);
        if (data.groups[i] == BACKGROUND_GROUP)
            background.push_back(y);
    }
    const Gaussian3 b = moments(background);
    report << "background: " << background.size() << " epochs"
           << format(", projected mean %.6f %.6f %.6f", b.mean[0], b.mean[1], b.mean[2])
           << format(", variances %.6f %.6f %.6f\n", b.covariance[0], b.covariance[4], b.covariance[8]);

    static const char* const NAMES[3] = {"blink", "left wink", "right wink"};
    for (unsigned mix = 0; mix < BLINK_MIXTURE_COUNT; ++mix) {
        const std::array<Gaussian3, 2> g =
            fitMixture(projected[mix], GIVEN_FIRST_MEANS[mix], GIVEN_MIXTURE_WEIGHTS[mix]);
        for (unsigned r = 0; r < 2; ++r) {
            for (unsigned j = 0; j < DIM; ++j)
                c.mixtureMeans[mix](r, j) = r == 0 ? GIVEN_FIRST_MEANS[mix][j] : g[r].mean[j];
            for (unsigned a = 0; a < DIM; ++a)
                for (unsigned bb = 0; bb < DIM; ++bb)
                    c.mixtureCovariances[mix](r * DIM + a, bb) =
                        g[r].covariance[a * DIM + bb] * (mix == 0 ? BLINK_WIDENING : 1.0);
        }
        const Gaussian3 all = moments(projected[mix]);
        report << NAMES[mix] << ": " << projected[mix].size() << " epochs"
               << format(", projected mean %.3f %.3f %.3f", all.mean[0], all.mean[1], all.mean[2])
               << format(", second component mean %.3f %.3f %.3f\n", g[1].mean[0], g[1].mean[1],
                         g[1].mean[2]);
    }
    requireScorable(c);
    run.report = report.str();
    return run;
}

void requireScorable(const BlinkModelCoefficients& c) {
    static const char* const NAMES[3] = {"blink", "left wink", "right wink"};
    requireCholesky(c.singleCovariance, "the open-eye covariance");
    for (unsigned mix = 0; mix < BLINK_MIXTURE_COUNT; ++mix)
        for (unsigned r = 0; r < 2; ++r)
            requireCholesky(subMatrix(c.mixtureCovariances[mix], r * DIM, r * DIM + 2, 0, DIM - 1),
                            std::string("the ") + NAMES[mix] + " mixture's component " +
                                std::to_string(r + 1));
}

std::string matrixText(const Matrix<double>& m) {
    std::string text;
    char number[40];
    for (unsigned i = 0; i < m.size(); ++i) {
        std::snprintf(number, sizeof number, "%.16E", m[i]);
        if (i)
            text += ' ';
        text += number;
    }
    return text;
}

std::string blinkModelSource(const BlinkModelCoefficients& c, uint64_t seed) {
    std::ostringstream out;
    // Three numbers to a line of adjacent literals.
    const auto literal = [&](const Matrix<double>& m, const char* indent) {
        const std::string text = matrixText(m);
        size_t from = 0;
        for (unsigned count = 0, i = 0; i <= text.size(); ++i) {
            if (i < text.size() && (text[i] != ' ' || ++count % 3 != 0))
                continue;
            out << indent << '"' << text.substr(from, i - from) << (i < text.size() ? " \"\n" : "\"");
            from = i + 1;
        }
    };
    const auto line = [&](const char* name, const Matrix<double>& m) {
        out << "const char* const " << name << " =\n";
        literal(m, "    ");
        out << ";\n\n";
    };
    const auto list = [&](const char* name, const Matrix<double>* ms) {
        out << "const char* const " << name << "[3] = {\n";
        for (unsigned k = 0; k < BLINK_MIXTURE_COUNT; ++k) {
            literal(ms[k], "    ");
            out << ",\n";
        }
        out << "};\n\n";
    };
    out << "// Generated by zuv_blink_model --seed " << seed << "; do not edit.\n"
        << "// The text matrices of the built-in blink model.\n"
        << "#include \"detection/facior/BlinkModelData.h\"\n\n"
        << "namespace Zuvion::BlinkModelData {\n// clang-format off\n\n";
    line("FEATURE_SCALE", c.featureScale);
    line("PROJECTION", c.projection);
    line("SINGLE_MEAN", c.singleMean);
    line("SINGLE_COVARIANCE", c.singleCovariance);
    list("MIXTURE_MEANS", c.mixtureMeans);
    list("MIXTURE_COVARIANCES", c.mixtureCovariances);
    list("MIXTURE_WEIGHTS", c.mixtureWeights);
    out << "// clang-format on\n} // namespace Zuvion::BlinkModelData\n";
    return out.str();
}

} // namespace Zuvion::BlinkModelFit
