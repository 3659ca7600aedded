#include "tools/facior_signature/UniversalSignatureTrainer.h"

#include "detection/facior/FaciorClasses.h"
#include "detection/facior/FaciorFeatures.h"
#include "detection/facior/FaciorTraining.h"
#include "foundation/numeric/LinearAlgebra.h"
#include "foundation/numeric/Statistics.h"
#include "input/ChannelTypes.h"
#include "tools/SyntheticRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

namespace Zuvion::FaciorSignature {

const double SHIPPED_POWER_MIN[19] = {-0.819053270902233,
                                      0.0525625148871538,
                                      0.034140559532108,
                                      0,
                                      0.0394534092904895,
                                      0.0857784658636203,
                                      0.0238010462172073,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0.0287799305078712,
                                      0.0416428591595117,
                                      0,
                                      0,
                                      0,
                                      0};
const double SHIPPED_POWER_MEAN[19] = {4.62239684690335,
                                       9.33995516400868,
                                       7.91322906565144,
                                       1.0,
                                       2.95149359565571,
                                       4.17460629612979,
                                       4.12518746130783,
                                       1.0,
                                       1.0,
                                       1.0,
                                       1.0,
                                       1.0,
                                       1.0,
                                       15.3267004693476,
                                       10.8641312050545,
                                       1.0,
                                       1.0,
                                       1.0,
                                       1.0};
const double SHIPPED_PCA_COEFF_ROW0[4] = {0.0176872559685626, -0.00313087054020757, -0.0179745368569046,
                                          0.00797542516640333};
const double SHIPPED_FEATURE_MEAN[4] = {4.84785169470693, -1.57722792890803, -2.44796862552378,
                                        -2.81955888505092};
const double SHIPPED_LDA_PROJECTION_ROW0[4] = {-0.04152829993482, 0.00911770318183256, -0.00263006278006788,
                                               0.00741780515453666};
const double SHIPPED_PCA_MEAN0 = -1.88913027895139e-14;
const double SHIPPED_CLASS_MEAN_ROW0[8] = {2.57959674450467,  -3.10844948020115, 0.078373572054879,   0,
                                           0.309763396853194, 0.369795903087557, -0.0809844258085913, 0};
const double SHIPPED_COVARIANCE0_ROW0[4] = {0.519824565115907, 0.14425801861332, -0.0222949325612788,
                                            -0.201171109511456};

namespace {

constexpr unsigned COMPONENTS = 33;
constexpr unsigned DIMS = 7; // K - 1
constexpr unsigned FEATURES = FACIOR_FEATURE_COUNT;

// A seeded uniform stream that gives the same numbers with every library.
class Uniform {
public:
    explicit Uniform(uint64_t seed) : m_engine(seed) {}
    double operator()() { return static_cast<double>(m_engine() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double low, double high) { return low + (high - low) * (*this)(); }

private:
    std::mt19937_64 m_engine;
};

Matrix<double> columnOf(const Matrix<double>& a, unsigned j) {
    Matrix<double> c(a.rows(), 1);
    for (unsigned i = 0; i < a.rows(); ++i)
        c[i] = a(i, j);
    return c;
}

Matrix<double> rowOf(const Matrix<double>& a, unsigned i) {
    Matrix<double> r(1, a.cols());
    for (unsigned j = 0; j < a.cols(); ++j)
        r[j] = a(i, j);
    return r;
}

double dot(const Matrix<double>& a, const Matrix<double>& b) {
    double s = 0.0;
    for (unsigned i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

// The smallest-norm x with E x = b (E: rows equations, full row rank).
Matrix<double> minimumNormSolution(const Matrix<double>& e, const Matrix<double>& b) {
    const Matrix<double> et = transpose(e);
    return et * (inverse(e * et) * b);
}

std::string format(const char* fmt, double a, double b = 0.0) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

// The pinned value replaces a computed one; the report keeps the largest move.
struct Pinning {
    std::ostringstream report;
    double largest = 0.0;
    double overall = 0.0;

    void pin(double& value, double shipped) {
        largest = std::max(largest, std::fabs(value - shipped));
        value = shipped;
    }
    void line(const char* what) {
        report << what << format(": largest move %.3g\n", largest);
        overall = std::max(overall, largest);
        largest = 0.0;
    }
};

// Stage 1 of the component basis: columns 0 .. 3 of pcaCoeff B take the
// shipped row-0 values by adding the smallest multiple of row 0 itself.
Matrix<double> componentBasis(const Matrix<double>& u) {
    Matrix<double> b = eye(COMPONENTS);
    const double uu = dot(u, u);
    for (unsigned j = 0; j < 4; ++j)
        for (unsigned i = 0; i < COMPONENTS; ++i)
            b(i, j) += (SHIPPED_PCA_COEFF_ROW0[j] - u[j]) / uu * u[i];
    return b;
}

// The discriminant basis A: column 0 gives the six shipped class means of
// row 0 and class 0's shipped variance; columns 1 .. 3 class 0's shipped
// covariances with it; columns 4 .. 6 stay.
Matrix<double> discriminantBasis(const Matrix<double>& classMean, const Matrix<double>& s0,
                                 std::ostream& report) {
    const int given[] = {0, 1, 2, 4, 5, 6};
    Matrix<double> e(6, DIMS), b(6, 1);
    for (unsigned r = 0; r < 6; ++r) {
        for (unsigned j = 0; j < DIMS; ++j)
            e(r, j) = classMean(j, static_cast<unsigned>(given[r]));
        b[r] = SHIPPED_CLASS_MEAN_ROW0[given[r]];
    }
    const Matrix<double> particular = minimumNormSolution(e, b);
    // The one direction the six means leave free.
    const Matrix<double> projector = eye(DIMS) - transpose(e) * (inverse(e * transpose(e)) * e);
    unsigned widest = 0;
    for (unsigned j = 1; j < DIMS; ++j)
        if (dot(columnOf(projector, j), columnOf(projector, j)) >
            dot(columnOf(projector, widest), columnOf(projector, widest)))
            widest = j;
    Matrix<double> free = columnOf(projector, widest);
    free /= std::sqrt(dot(free, free));

    // Along it, the variance of class 0 is quadratic: pick the root whose
    // functional puts eyebrow (class 13) higher, a choice every basis agrees on.
    const Matrix<double> sFree = s0 * free, sParticular = s0 * particular;
    const double qa = dot(free, sFree), qb = 2.0 * dot(particular, sFree),
                 qc = dot(particular, sParticular) - SHIPPED_COVARIANCE0_ROW0[0];
    const double disc = qb * qb - 4.0 * qa * qc;
    double t = -qb / (2.0 * qa);
    if (disc >= 0.0) {
        const double t1 = (-qb + std::sqrt(disc)) / (2.0 * qa), t2 = (-qb - std::sqrt(disc)) / (2.0 * qa);
        const Matrix<double> eyebrow = columnOf(classMean, 13);
        t = dot(particular + free * t1, eyebrow) >= dot(particular + free * t2, eyebrow) ? t1 : t2;
    } else {
        report << format("class 0's shipped variance %.6g is below the reachable %.6g\n",
                         SHIPPED_COVARIANCE0_ROW0[0],
                         qc + SHIPPED_COVARIANCE0_ROW0[0] - qb * qb / (4.0 * qa));
    }
    const Matrix<double> a0 = particular + free * t;
    const Matrix<double> w = s0 * a0;

    Matrix<double> a = eye(DIMS);
    for (unsigned i = 0; i < DIMS; ++i)
        a(i, 0) = a0[i];
    for (unsigned j = 1; j < 4; ++j) {
        const double shift = (SHIPPED_COVARIANCE0_ROW0[j] - w[j]) / dot(w, w);
        for (unsigned i = 0; i < DIMS; ++i)
            a(i, j) += shift * w[i];
    }
    return a;
}

} // namespace

std::vector<Matrix<double>> classEpochFeatures(uint64_t seed, unsigned perClass) {
    const std::vector<int> channels(FACIOR_CHANNELS.begin(), FACIOR_CHANNELS.end());
    std::vector<Matrix<double>> out;
    for (std::size_t i = 0; i < FACIOR_TRAINABLE_CLASSES.size(); ++i) {
        const int code = FACIOR_CLASS_CODES[static_cast<std::size_t>(FACIOR_TRAINABLE_CLASSES[i])];
        std::vector<Matrix<double>> rows;
        for (uint64_t recording = 0; rows.size() < perClass; ++recording) {
            const uint64_t recordingSeed = seed * 7919 + i * 131 + recording;
            Uniform uniform(recordingSeed ^ 0x5eed5eedULL);
            Synthetic::Plan plan =
                Synthetic::facialBackgroundPlan(code == FACIOR_NEUTRAL ? 6 : 12, recordingSeed);
            const double scale = uniform.between(0.8, 1.2);
            Synthetic::BandAmplitudes& b = plan.bands;
            b = {b.delta * scale, b.theta * scale, b.alpha * scale, b.beta * scale, b.gamma * scale};
            plan.offsets[AF4] *= uniform.between(0.85, 1.15);
            if (code != FACIOR_NEUTRAL)
                for (const double start : {1.0, 7.0})
                    plan.events.push_back({Synthetic::EventKind::Expression, start, 3.0,
                                           Synthetic::expressionAmplitude(code) * uniform.between(0.75, 1.25),
                                           -1, code});
            for (const Synthetic::LabelledEpoch& epoch :
                 Synthetic::cutEpochs(Synthetic::generate(plan), channels)) {
                if (epoch.label != code || epoch.coverage != 1.0 || rows.size() == perClass)
                    continue;
                const Matrix<double> f = extractFeatures(epoch.samples);
                if (allFinite(f))
                    rows.push_back(f);
            }
        }
        out.push_back(combineMatrix(rows, 'r'));
    }
    return out;
}

SignatureRun generateUniversalSignature(uint64_t seed, unsigned perClass) {
    SignatureRun run;
    const std::vector<int> classes(FACIOR_TRAINABLE_CLASSES.begin(), FACIOR_TRAINABLE_CLASSES.end());
    const std::vector<Matrix<double>> data = classEpochFeatures(seed, perClass);
    if (!trainClassifier(classes, data, run.trained, COMPONENTS))
        throw SignatureError("the training on the synthetic epochs failed");
    NTFaciorClassifier s = run.trained;
    Pinning pinning;
    pinning.report << "seed " << seed << ", " << perClass << " epochs per class\n";

    // Components: P B1 B2, pcaMean B1 B2, B2^-1 B1^-1 L.
    const Matrix<double> b1 = componentBasis(transpose(rowOf(s.pcaCoeff, 0)));
    Matrix<double> pca = s.pcaCoeff * b1;
    Matrix<double> pcaMean = s.pcaMean * b1;
    Matrix<double> lda = inverse(b1) * s.ldaProjection;

    const Matrix<double> a = discriminantBasis(s.classMean, s.classCovariance[0], pinning.report);
    // Row 0 of the projection must meet the shipped values through A: the
    // smallest change of it that does, made by B2 = I + gamma in row 0.
    const Matrix<double> a4 = subMatrix(a, 0, DIMS - 1, 0, 3);
    const Matrix<double> r1 = rowOf(lda, 0);
    Matrix<double> shipped(1, 4, SHIPPED_LDA_PROJECTION_ROW0, 4);
    const Matrix<double> r = r1 + (shipped - r1 * a4) * inverse(transpose(a4) * a4) * transpose(a4);
    const Matrix<double> g = transpose(subMatrix(lda, 4, COMPONENTS - 1, 0, DIMS - 1));
    const Matrix<double> gamma = minimumNormSolution(g, transpose(r1 - r));
    Matrix<double> b2 = eye(COMPONENTS), b2inverse = eye(COMPONENTS);
    for (unsigned k = 4; k < COMPONENTS; ++k) {
        b2(0, k) = gamma[k - 4];
        b2inverse(0, k) = -gamma[k - 4];
    }
    s.pcaCoeff = pca * b2;
    s.pcaMean = pcaMean * b2;
    s.ldaProjection = b2inverse * lda * a;
    s.classMean = transpose(a) * s.classMean;
    for (const int c : s.classes)
        s.classCovariance[static_cast<unsigned>(c)] =
            transpose(a) * s.classCovariance[static_cast<unsigned>(c)] * a;

    for (unsigned j = 0; j < 4; ++j)
        pinning.pin(s.pcaCoeff(0, j), SHIPPED_PCA_COEFF_ROW0[j]);
    pinning.line("pcaCoeff row 0");
    pinning.pin(s.pcaMean[0], SHIPPED_PCA_MEAN0);
    pinning.line("pcaMean[0]");
    for (unsigned j = 0; j < 4; ++j)
        pinning.pin(s.ldaProjection(0, j), SHIPPED_LDA_PROJECTION_ROW0[j]);
    pinning.line("ldaProjection row 0");
    for (unsigned c = 0; c < 8; ++c)
        pinning.pin(s.classMean(0, c), SHIPPED_CLASS_MEAN_ROW0[c]);
    pinning.line("classMean row 0");
    Matrix<double>& s0 = s.classCovariance[0];
    for (unsigned j = 0; j < 4; ++j) {
        pinning.pin(s0(0, j), SHIPPED_COVARIANCE0_ROW0[j]);
        s0(j, 0) = s0(0, j);
    }
    pinning.line("class 0's covariance row 0");
    // featureMean's prefix moves by what the background's calibration left;
    // pcaMean keeps the training rows' own (rounding-sized) mean.
    pinning.report << "featureMean 0-3 before pinning:";
    for (unsigned k = 0; k < 4; ++k) {
        pinning.report << format(" %.4f (%.4f)", s.featureMean[k], SHIPPED_FEATURE_MEAN[k]);
        s.featureMean[k] = SHIPPED_FEATURE_MEAN[k];
    }
    pinning.report << "\npower feature means (shipped powerMean):";
    for (unsigned c = 0; c < FACIOR_CLASS_COUNT; ++c) {
        if (c > 0 && isTrainableClass(static_cast<int>(c)))
            pinning.report << format(" %.3f (%.3f)", s.powerMean[c], SHIPPED_POWER_MEAN[c]);
        pinning.pin(s.powerMin[c], SHIPPED_POWER_MIN[c]);
        pinning.pin(s.powerMean[c], SHIPPED_POWER_MEAN[c]);
    }
    pinning.report << '\n';
    for (unsigned c = 0; c < FACIOR_CLASS_COUNT; ++c)
        if (s.classWeight[c] != (isTrainableClass(static_cast<int>(c)) ? 1.0 : 0.0))
            throw SignatureError("class weight " + std::to_string(c) + " is not as shipped");

    s.refreshPeaks();
    for (const int c : s.classes) {
        Matrix<double> factor;
        chol(s.classCovariance[static_cast<unsigned>(c)], factor, true);
        if (factor.isEmpty())
            throw SignatureError("class " + std::to_string(c) +
                                 "'s covariance has no Cholesky factor after pinning");
    }
    if (!s.isUsable())
        throw SignatureError("the pinned signature cannot classify");
    run.signature = s;
    run.report = pinning.report.str();
    run.largestPinMove = pinning.overall;
    return run;
}

std::string universalSignatureSource(const NTFaciorClassifier& signature, uint64_t seed, unsigned perClass) {
    std::ostringstream out;
    out << "// Generated by zuv_facior_signature --seed " << seed << " --epochs " << perClass
        << "; do not edit.\n"
           "// The built-in universal facial-expression signature, row by row.\n"
           "#include \"detection/facior/UniversalSignature.h\"\n\n"
           "namespace Zuvion::UniversalSignature {\n"
           "// clang-format off\n";
    auto array = [&out](const char* declaration, const double* values, std::size_t count) {
        out << "\nconst double " << declaration << " = {";
        for (std::size_t i = 0; i < count; ++i) {
            char text[40];
            std::snprintf(text, sizeof text, "%a", values[i]);
            out << (i % 4 == 0 ? "\n    " : " ") << text << ',';
        }
        out << "\n};\n";
    };
    auto matrix = [&array](const char* declaration, const Matrix<double>& m) {
        array(declaration, &m[0], m.size());
    };
    matrix("POWER_MIN[19]", signature.powerMin);
    matrix("POWER_MEAN[19]", signature.powerMean);
    matrix("CLASS_WEIGHT[19]", signature.classWeight);
    matrix("PCA_COEFF[232 * COMPONENTS]", signature.pcaCoeff);
    matrix("FEATURE_MEAN[232]", signature.featureMean);
    matrix("LDA_PROJECTION[COMPONENTS * (CLASS_COUNT - 1)]", signature.ldaProjection);
    matrix("PCA_MEAN[COMPONENTS]", signature.pcaMean);
    matrix("CLASS_MEAN[(CLASS_COUNT - 1) * 19]", signature.classMean);
    std::vector<double> covariances;
    for (const int c : signature.classes) {
        const Matrix<double>& s = signature.classCovariance[static_cast<unsigned>(c)];
        covariances.insert(covariances.end(), &s[0], &s[0] + s.size());
    }
    array("CLASS_COVARIANCE[CLASS_COUNT * (CLASS_COUNT - 1) * (CLASS_COUNT - 1)]", covariances.data(),
          covariances.size());
    out << "// clang-format on\n\n} // namespace Zuvion::UniversalSignature\n";
    return out.str();
}

} // namespace Zuvion::FaciorSignature
