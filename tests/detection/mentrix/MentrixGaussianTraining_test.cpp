#include "detection/mentrix/MentrixGaussianTraining.h"

#include "MentrixTestData.h"
#include "detection/mentrix/MentrixStoredForms.h"
#include "support/CapturedLog.h"
#include "support/MentrixFeatureGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Zuvion;
using GaussianData = MentrixGaussianAlgebra::GaussianData;
using Generator = ZuvTest::MentrixFeatureGenerator;
using ZuvTest::logged;

namespace {

const std::string RUN_FAILED =
    "MentrixGaussianTraining::run() : \t\t\t\t\t\t\t\tSignature build failed due to "
    "insufficient clean data in all actions";
const std::string PCA_SINGULAR =
    "MentrixGaussianTraining::runPCA() : \t\t\t\t\t\t\t\tThe data you passed to the "
    "PCA was singular. \t\t\t\t\t\t\t\tThe current signature creation is now ABORTED. "
    "\t\t\t\t\t\t\t\tPlease ADD MORE training data before continuing";
const std::string PCA_ABORTED =
    "MentrixGaussianTraining::runPCA() : \t\t\t\t\t\t\t\tThe current signature creation "
    "is now ABORTED. \t\t\t\t\t\t\t\tPlease ADD MORE training data before continuing";

// A summary with a diagonal covariance: the given means and variances, and
// the same epoch count behind every feature.
GaussianData diagonal(const std::vector<double>& means, const std::vector<double>& variances, double count,
                      int label = 0) {
    const unsigned int d = static_cast<unsigned int>(means.size());
    GaussianData g;
    g.label = label;
    g.mean = Matrix<double>(1, d, means.data(), d);
    g.count = ones(1, d) * count;
    g.cov = Matrix<double>(d, d);
    for (unsigned int j = 0; j < d; ++j)
        g.cov(j, j) = variances[j];
    return g;
}

MentrixGaussianAlgebra algebraOf(int label, std::vector<GaussianData> records) {
    MentrixGaussianAlgebra a(label);
    a.appendRecords(records);
    return a;
}

std::vector<unsigned int> elements(const Matrix<unsigned int>& m) {
    std::vector<unsigned int> v;
    m.toVector(v);
    return v;
}

std::vector<unsigned int> range(unsigned int first, unsigned int last) {
    std::vector<unsigned int> v;
    for (unsigned int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

bool has(const std::string& log, const std::string& text) {
    return log.find(text) != std::string::npos;
}

double maxDifference(const Matrix<double>& a, const Matrix<double>& b) {
    EXPECT_EQ(a.rows(), b.rows());
    EXPECT_EQ(a.cols(), b.cols());
    double worst = 0.0;
    for (unsigned int i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

Matrix<double> stampsFrom(double first, unsigned int n) {
    Matrix<double> stamps(1, n);
    for (unsigned int i = 0; i < n; ++i)
        stamps[i] = first + 0.125 * i;
    return stamps;
}

// Two classes over 40 features whose means differ by 1 everywhere. Class 1
// varies little on features 0-14 (least on 0), class 0 on 25-39 (least on
// 39), both a lot elsewhere: each class's best features are its quiet ones.
std::vector<MentrixGaussianAlgebra> quietFeatureClasses(double count) {
    const unsigned int d = 40;
    std::vector<double> zero(d, 0.0), one(d, 1.0), var0(d, 100.0), var1(d, 100.0);
    for (unsigned int j = 0; j <= 14; ++j)
        var1[j] = std::pow(0.1 + 0.001 * j, 2);
    for (unsigned int j = 25; j <= 39; ++j)
        var0[j] = std::pow(0.1 + 0.001 * (39 - j), 2);
    return {algebraOf(1, {diagonal(zero, var0, count, 11)}), algebraOf(2, {diagonal(one, var1, count, 22)})};
}

} // namespace

TEST(MentrixGaussianTraining, AddTrialDataSummarisesEachTrialUnderItsAction) {
    const MentrixGaussianTraining trainer;
    std::vector<MentrixGaussianAlgebra> classes{MentrixGaussianAlgebra(1)};
    const Matrix<double> push1 = ZuvTest::syntheticEpochs(3, 12, 1, 0.5);
    const Matrix<double> push2 = ZuvTest::syntheticEpochs(3, 15, 2, 1.5);
    const Matrix<double> neutral = ZuvTest::syntheticEpochs(3, 20, 3, -1.0);

    trainer.addTrialData(2, push1, stampsFrom(1700000000.9, 12), classes);
    trainer.addTrialData(2, push2, stampsFrom(5e9, 15), classes);
    trainer.addTrialData(1, neutral, stampsFrom(-3.7, 20), classes);

    ASSERT_EQ(classes.size(), 2u) << "a new action is appended once";
    EXPECT_EQ(classes[0].label(), 1);
    EXPECT_EQ(classes[1].label(), 2);
    ASSERT_EQ(classes[0].records().size(), 1u);
    ASSERT_EQ(classes[1].records().size(), 2u);

    const GaussianData expected = ZuvTest::summaryOf(push1, 0);
    const GaussianData& got = classes[1].record(0);
    EXPECT_LT(maxDifference(got.count, expected.count), 1e-12);
    EXPECT_LT(maxDifference(got.mean, expected.mean), 1e-12);
    EXPECT_LT(maxDifference(got.cov, expected.cov), 1e-12);
    EXPECT_EQ(got.count[0], 12.0);

    // Labels: the first time stamp truncated toward zero, clamped to int.
    EXPECT_EQ(classes[1].record(0).label, 1700000000);
    EXPECT_EQ(classes[1].record(1).label, INT_MAX);
    EXPECT_EQ(classes[0].record(0).label, -3);

    // Either matrix empty: nothing happens.
    trainer.addTrialData(8, Matrix<double>(), stampsFrom(1, 3), classes);
    trainer.addTrialData(8, push1, Matrix<double>(), classes);
    EXPECT_EQ(classes.size(), 2u);
}

TEST(MentrixGaussianTraining, PoolingMergesEveryTrialOfAnAction) {
    const GaussianData a = ZuvTest::summaryOf(ZuvTest::syntheticEpochs(3, 30, 4, 0.0), 100);
    const GaussianData b = ZuvTest::summaryOf(ZuvTest::syntheticEpochs(3, 10, 5, 2.0), 200);
    const MentrixGaussianAlgebra action = algebraOf(4, {a, b});

    MentrixGaussianAlgebra pooled, labelled;
    MentrixGaussianTraining::mergeClassRecords(action, pooled, false);
    MentrixGaussianTraining::mergeClassRecords(action, labelled, true);
    EXPECT_EQ(pooled.label(), -1);
    EXPECT_EQ(labelled.label(), 4);
    ASSERT_EQ(pooled.records().size(), 1u);
    EXPECT_EQ(pooled.record(0).count[0], 40.0);
    // The pooled mean is the epoch-weighted mean of the trials.
    EXPECT_NEAR(pooled.record(0).mean[1], (30 * a.mean[1] + 10 * b.mean[1]) / 40, 1e-12);

    MentrixGaussianAlgebra none;
    MentrixGaussianTraining::mergeClassRecords(MentrixGaussianAlgebra(8), none, false);
    ASSERT_EQ(none.records().size(), 1u);
    EXPECT_TRUE(none.isEmpty()) << "no trial pools to one empty summary";
}

TEST(MentrixGaussianTraining, SelectionRefusesUnusableClassLists) {
    const std::vector<double> m(4, 0.0), v(4, 1.0);
    const GaussianData full = diagonal(m, v, 50), other = diagonal({1, 1, 1, 1}, v, 50);
    const std::string prefix = "MentrixGaussianTraining::runUnivCoordSelection() : ";
    struct Case {
        const char* what;
        std::vector<MentrixGaussianAlgebra> classes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"one class", {algebraOf(1, {full})}, prefix + "at least 2 classes are needed"},
        {"class 0 without summary",
         {algebraOf(1, {}), algebraOf(2, {full})},
         prefix + "class Gaussian cannot be emptied"},
        {"class 0 of one epoch",
         {algebraOf(1, {diagonal(m, v, 1)}), algebraOf(2, {full})},
         prefix + "class Gaussian cannot be emptied"},
        {"two summaries",
         {algebraOf(1, {full}), algebraOf(2, {full, other})},
         prefix + "more than 1 Gaussian in class"},
        {"class 1 without summary",
         {algebraOf(1, {full}), algebraOf(2, {})},
         prefix + "class 1 holds no summary"},
        {"class 1 of other width",
         {algebraOf(1, {full}), algebraOf(2, {diagonal({1, 2}, {1, 1}, 50)})},
         prefix + "class 1 holds no summary"},
        {"19 epochs everywhere",
         {algebraOf(1, {diagonal(m, v, 19)}), algebraOf(2, {diagonal({1, 1, 1, 1}, v, 19)})},
         prefix + "not enough epochs in training data"},
    };
    const MentrixGaussianTraining trainer;
    for (const Case& c : cases) {
        std::vector<MentrixGaussianAlgebra> selected{MentrixGaussianAlgebra(9)};
        Matrix<unsigned int> index(1, 3);
        const std::string log = logged([&] { trainer.runUnivCoordSelection(c.classes, selected, index); });
        EXPECT_TRUE(has(log, c.text)) << c.what << ": " << log;
        EXPECT_TRUE(selected.empty()) << c.what;
        EXPECT_TRUE(index.isEmpty()) << c.what;
    }
}

TEST(MentrixGaussianTraining, SelectionTakesTheBestFeaturesOfEveryClass) {
    const MentrixGaussianTraining trainer;
    std::vector<MentrixGaussianAlgebra> selected;
    Matrix<unsigned int> index;

    // 100 epochs: k = ceil(sqrt(200)) = 15 features per class, their union.
    const std::vector<MentrixGaussianAlgebra> classes = quietFeatureClasses(100);
    trainer.runUnivCoordSelection(classes, selected, index);
    std::vector<unsigned int> expected = range(0, 14);
    for (unsigned int j : range(25, 39))
        expected.push_back(j);
    EXPECT_EQ(elements(index), expected);
    EXPECT_EQ(index.rows(), 1u);

    // The selected summaries are the classes' summaries restricted to them.
    ASSERT_EQ(selected.size(), 2u);
    for (unsigned int c = 0; c < 2; ++c) {
        const GaussianData& from = classes[c].record(0);
        const GaussianData& to = selected[c].record(0);
        EXPECT_EQ(selected[c].label(), classes[c].label());
        EXPECT_EQ(to.label, from.label);
        ASSERT_EQ(to.mean.cols(), 30u);
        ASSERT_EQ(to.cov.rows(), 30u);
        for (unsigned int i = 0; i < 30; ++i) {
            EXPECT_EQ(to.mean[i], from.mean[expected[i]]);
            EXPECT_EQ(to.count[i], from.count[expected[i]]);
            EXPECT_EQ(to.cov(i, i), from.cov(expected[i], expected[i]));
        }
    }

    // 98 epochs: k = 14, so each class's weakest of the fifteen drops out.
    trainer.runUnivCoordSelection(quietFeatureClasses(98), selected, index);
    expected = range(0, 13);
    for (unsigned int j : range(26, 39))
        expected.push_back(j);
    EXPECT_EQ(elements(index), expected);

    // Features flagged unusable are never selected.
    std::vector<bool> unusable(40, false);
    for (unsigned int j : {0u, 1u, 2u, 30u})
        unusable[j] = true;
    trainer.runUnivCoordSelection(classes, selected, index, unusable);
    const std::vector<unsigned int> got = elements(index);
    for (unsigned int j : got)
        EXPECT_FALSE(unusable[j]) << j;
    for (unsigned int j : {3u, 14u, 25u, 39u})
        EXPECT_NE(std::find(got.begin(), got.end(), j), got.end()) << j;
}

TEST(MentrixGaussianTraining, PcaKeepsTheComponentsUpToTheVarianceLimit) {
    struct Case {
        std::vector<double> latent;
        unsigned int classes;
        unsigned int kept; // 0: the build stops
        std::string text;
    };
    const std::vector<Case> cases = {
        {{60, 30, 9.5, 0.5}, 3, 2, ""},   // cumulative 60, 90, 99.5: K = 2 < 3 keeps C - 1 = 2
        {{50, 30, 15, 3, 2}, 3, 4, ""},   // cumulative 98, then 100: K = 4 >= C
        {{30, 60, 9.5, 0.5}, 2, 2, ""},   // K = 2 >= C
        {{99.5, 0.5}, 2, 0, PCA_ABORTED}, // the first component alone exceeds 99
        {{60, 40}, 4, 0, "MentrixGaussianTraining::runPCA() : 2 components cannot separate 4 classes"},
    };
    const MentrixGaussianTraining trainer;
    for (const Case& c : cases) {
        const std::vector<double> means(c.latent.size(), 0.0);
        std::vector<MentrixGaussianAlgebra> classes;
        for (unsigned int k = 0; k < c.classes; ++k)
            classes.push_back(algebraOf(1 << k, {diagonal(means, c.latent, 100)}));
        MentrixGaussianTraining::PcaResult pca;
        const std::string log = logged([&] { trainer.runPCA(classes, pca); });
        if (c.kept == 0) {
            EXPECT_TRUE(pca.coeff.isEmpty());
            EXPECT_TRUE(has(log, c.text)) << log;
            continue;
        }
        ASSERT_EQ(pca.coeff.rows(), c.latent.size());
        ASSERT_EQ(pca.coeff.cols(), c.kept);
        // The strongest component first: the axis of the largest variance.
        const unsigned int strongest =
            static_cast<unsigned int>(std::max_element(c.latent.begin(), c.latent.end()) - c.latent.begin());
        EXPECT_NEAR(std::fabs(pca.coeff(strongest, 0)), 1.0, 1e-12);
        EXPECT_GT(pca.latent[0], pca.latent[1]);
        EXPECT_EQ(pca.means.cols(), c.latent.size());
    }
}

TEST(MentrixGaussianTraining, PcaOfFewEpochsKeepsOnlyTheComponentsTheyCarry) {
    const MentrixGaussianTraining trainer;
    // Two classes of two epochs over six features: four pooled epochs carry
    // at most three components.
    const std::vector<double> v{6, 5, 4, 3, 2, 1};
    const std::vector<MentrixGaussianAlgebra> few{
        algebraOf(1, {diagonal(std::vector<double>(6, 0.0), v, 2)}),
        algebraOf(2, {diagonal(std::vector<double>(6, 1.0), v, 2)})};
    Matrix<double> coeff, means, latent;
    trainer.princompMultiClass(few, coeff, means, latent);
    EXPECT_EQ(coeff.rows(), 6u);
    EXPECT_EQ(coeff.cols(), 3u);
    EXPECT_EQ(latent.rows(), 3u);
    EXPECT_NEAR(means[0], 0.5, 1e-12);

    // One epoch per class pools to nothing: the PCA reports singular data.
    const std::vector<MentrixGaussianAlgebra> single{algebraOf(1, {diagonal({0, 0}, {1, 1}, 1)}),
                                                     algebraOf(2, {diagonal({1, 1}, {1, 1}, 1)})};
    MentrixGaussianTraining::PcaResult pca;
    const std::string log = logged([&] { trainer.runPCA(single, pca); });
    EXPECT_TRUE(pca.coeff.isEmpty());
    EXPECT_TRUE(has(log, "MentrixGaussianTraining::princompMultiClass() : ")) << log;
    EXPECT_TRUE(has(log, PCA_SINGULAR)) << log;

    // No classes: nothing is written.
    Matrix<double> untouched = ones(2, 2);
    trainer.princompMultiClass({}, untouched, means, latent);
    EXPECT_EQ(untouched.rows(), 2u);
}

TEST(MentrixGaussianTraining, ManovaFindsTheCanonicalDirectionsInUnitsOfTheSpread) {
    const MentrixGaussianTraining trainer;
    // Two classes 3 apart along the first of two unit-variance coordinates:
    // one canonical direction along it, on which they lie 3 deviations apart.
    const std::vector<GaussianData> two{diagonal({0, 0}, {1, 1}, 100), diagonal({3, 0}, {1, 1}, 100)};
    GaussianData P;
    GaussianData::merge(two[0], two[1], P, false);
    Matrix<double> zeroRow;
    MentrixGaussianTraining::CanonicalRecord record;
    trainer.manova1Cov(P, two, 0.05, zeroRow, record);
    EXPECT_EQ(zeroRow.rows(), 1u);
    EXPECT_EQ(zeroRow.cols(), 2u);
    EXPECT_EQ(zeroRow.maxElement(), 0.0);
    ASSERT_EQ(record.eigenvec.rows(), 2u);
    ASSERT_EQ(record.eigenvec.cols(), 1u);
    ASSERT_EQ(record.classMean.size(), 2u);
    ASSERT_EQ(record.classCov.size(), 2u);
    EXPECT_EQ(record.classMean[0].rows(), 1u);
    EXPECT_NEAR(record.eigenvec(0, 0), 1.0, 1e-9) << "along the first coordinate, positive sum";
    EXPECT_NEAR(record.eigenvec(1, 0), 0.0, 1e-9);
    EXPECT_NEAR(record.classMean[0][0], -1.5, 1e-9);
    EXPECT_NEAR(record.classMean[1][0], 1.5, 1e-9);
    EXPECT_NEAR(record.classCov[0][0], 1.0, 1e-9) << "unit within-class variance";

    // Three classes in three coordinates: two directions, two values each.
    const std::vector<GaussianData> three{diagonal({0, 0, 0}, {1, 2, 1}, 50),
                                          diagonal({2, 0, 0}, {1, 2, 1}, 50),
                                          diagonal({0, 4, 0}, {1, 2, 1}, 50)};
    GaussianData pooled3;
    for (const GaussianData& g : three)
        GaussianData::merge(pooled3, g, pooled3, false);
    trainer.manova1Cov(pooled3, three, 0.05, zeroRow, record);
    ASSERT_EQ(record.eigenvec.rows(), 3u);
    ASSERT_EQ(record.eigenvec.cols(), 2u);
    ASSERT_EQ(record.classMean.size(), 3u);
    EXPECT_EQ(record.classMean[2].rows(), 2u);
    EXPECT_EQ(record.classCov[2].rows(), 2u);
    EXPECT_NEAR(record.eigenvec(2, 0), 0.0, 1e-9) << "the third coordinate separates nothing";
    EXPECT_NEAR(record.eigenvec(2, 1), 0.0, 1e-9);
}

TEST(MentrixGaussianTraining, ManovaMendsASingularScatterAndStopsOnHopelessOnes) {
    const MentrixGaussianTraining trainer;
    const auto withCov = [](GaussianData g, const std::vector<double>& c) {
        g.cov = Matrix<double>(2, 2, c.data(), 4);
        return g;
    };
    // Both classes vary only along (1, 1): the within-class scatter is
    // singular until ridges are added.
    const std::vector<GaussianData> singular{withCov(diagonal({0, 0}, {1, 1}, 100), {1, 1, 1, 1}),
                                             withCov(diagonal({2, 1}, {1, 1}, 100), {1, 1, 1, 1})};
    GaussianData P;
    GaussianData::merge(singular[0], singular[1], P, false);
    Matrix<double> zeroRow;
    MentrixGaussianTraining::CanonicalRecord record;
    trainer.manova1Cov(P, singular, 0.05, zeroRow, record);
    ASSERT_EQ(record.eigenvec.cols(), 1u);
    ASSERT_EQ(record.classMean.size(), 2u);
    EXPECT_TRUE(std::isfinite(record.eigenvec[0]) && std::isfinite(record.eigenvec[1]));
    EXPECT_TRUE(std::isfinite(record.classMean[1][0]));
    EXPECT_GT(record.classMean[1][0], record.classMean[0][0]);

    const std::string prefix = "MentrixGaussianTraining::manova1Cov() : ";
    struct Case {
        const char* what;
        GaussianData P;
        std::vector<GaussianData> classes;
        double alpha;
        std::string text;
    };
    const GaussianData a = diagonal({0, 0}, {1, 1}, 100), b = diagonal({1, 0}, {1, 1}, 100);
    const std::vector<Case> cases = {
        {"alpha 0", P, {a, b}, 0.0, prefix + "Significance level must satisfy 0 < ALPHA < 1"},
        {"alpha 1", P, {a, b}, 1.0, prefix + "Significance level must satisfy 0 < ALPHA < 1"},
        {"total scatter below the within scatter",
         withCov(P, {-1, 0, 0, -1}),
         {a, b},
         0.05,
         prefix + "Error computing Bartlett''s statistic"},
        {"scatter not finite",
         P,
         {withCov(a, {NAN, 0, 0, 1}), b},
         0.05,
         prefix + "within-class scatter cannot be factorised (0 ridges)"},
        {"negative scatter",
         P,
         {withCov(a, {-1, 0, 0, -1}), withCov(b, {-1, 0, 0, -1})},
         0.05,
         prefix + "within-class scatter cannot be factorised (1000 ridges)"},
    };
    for (const Case& c : cases) {
        MentrixGaussianTraining::CanonicalRecord untouched;
        const std::string log =
            logged([&] { trainer.manova1Cov(c.P, c.classes, c.alpha, zeroRow, untouched); });
        EXPECT_TRUE(has(log, c.text)) << c.what << ": " << log;
        EXPECT_TRUE(untouched.classMean.empty()) << c.what;
        EXPECT_TRUE(untouched.eigenvec.isEmpty()) << c.what;
    }
}

TEST(MentrixGaussianTraining, RunRefusesWhatCannotBecomeASignature) {
    const MentrixGaussianTraining trainer;
    Generator generator(7);
    const std::vector<MentrixGaussianAlgebra> data = ZuvTest::trainingData(generator, {1, 2});
    const Matrix<int> table = Generator::featureTable();
    const MentrixClassifierG2 before = ZuvTest::trainedClassifier(2, 4, 3);

    // Fewer than two classes or no table: failure, no log, classifier untouched.
    struct Refusal {
        const char* what;
        std::vector<MentrixGaussianAlgebra> classes;
        Matrix<int> table;
    };
    for (const Refusal& r : std::vector<Refusal>{{"one class", {data[0]}, table},
                                                 {"no classes", {}, table},
                                                 {"empty table", data, Matrix<int>()}}) {
        MentrixClassifierG2 classifier = before;
        bool ok = true;
        const std::string log = logged([&] { trainer.run(r.classes, r.table, {}, classifier, ok); });
        EXPECT_FALSE(ok) << r.what;
        EXPECT_EQ(log, "") << r.what;
        EXPECT_EQ(classifierToBytes(classifier), classifierToBytes(before)) << r.what;
    }

    // An empty first class: the selection's text, then the build's.
    MentrixClassifierG2 classifier;
    bool ok = true;
    std::string log = logged([&] {
        trainer.run({MentrixGaussianAlgebra(1), data[1]}, table, {}, classifier, ok);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(
        has(log, "MentrixGaussianTraining::runUnivCoordSelection() : class Gaussian cannot be emptied"));
    EXPECT_TRUE(has(log, RUN_FAILED)) << log;

    // Summaries of another feature count than the table's rows.
    Matrix<int> shortTable(97, 2);
    log = logged([&] { trainer.run(data, shortTable, {}, classifier, ok); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(has(log, "MentrixGaussianTraining::run() : 98 features against a table of 97")) << log;

    // A PCA that gives up (one feature carries all the variance) fails the
    // build and leaves the classifier reset.
    const std::vector<MentrixGaussianAlgebra> oneFeature{algebraOf(1, {diagonal({0}, {1}, 50)}),
                                                         algebraOf(2, {diagonal({3}, {1}, 50)})};
    classifier = before;
    ok = true;
    log = logged([&] {
        trainer.run(oneFeature, Matrix<int>(1, 2, std::vector<int>{4, 1}.data(), 2), {}, classifier, ok);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(classifier.isEmpty());
    EXPECT_TRUE(has(log, PCA_ABORTED)) << log;
}

TEST(MentrixGaussianTraining, RunBuildsASignatureOnTheRaisedCells) {
    const MentrixGaussianTraining trainer;
    Generator generator = ZuvTest::commandGenerator(11, 6.0);
    const std::vector<MentrixGaussianAlgebra> data =
        ZuvTest::trainingData(generator, {ZuvTest::NEUTRAL, ZuvTest::PUSH, ZuvTest::PULL}, 56, 2);
    const Matrix<int> table = Generator::featureTable();

    MentrixClassifierG2 classifier;
    bool ok = false;
    trainer.run(data, table, {}, classifier, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(classifier.numClasses(), 3u);
    EXPECT_TRUE(classifier.classIds().empty()) << "the manager names the classes";
    classifier.classIds() = {ZuvTest::NEUTRAL, ZuvTest::PUSH, ZuvTest::PULL};
    EXPECT_NO_THROW(checkClassifierShapes(classifier)) << "the stored form's rules hold";
    MentrixClassifierG2 reloaded;
    classifierFromBytes(classifierToBytes(classifier), reloaded);
    EXPECT_EQ(classifierToBytes(reloaded), classifierToBytes(classifier));

    const std::vector<unsigned int> features = elements(classifier.featureIndex());
    EXPECT_EQ(classifier.featureIndex().cols(), 1u);
    for (const unsigned int cell : ZuvTest::pushCells())
        EXPECT_NE(std::find(features.begin(), features.end(), cell), features.end()) << "push cell " << cell;
    for (const unsigned int cell : ZuvTest::pullCells())
        EXPECT_NE(std::find(features.begin(), features.end(), cell), features.end()) << "pull cell " << cell;
    // Two trials of 56 epochs: k = ceil(sqrt(224)) = 15 per class.
    EXPECT_GE(features.size(), 15u);
    EXPECT_LE(features.size(), 45u);
    EXPECT_EQ(classifier.eigenvec().cols(), 2u);
    EXPECT_EQ(classifier.validFeatures(), std::max(3u, classifier.Coeff().cols()));
    const std::vector<unsigned int> channels = elements(classifier.channelInUse());
    for (const unsigned int channel : {2u, 6u, 7u, 11u}) // F3, O1, O2, F4
        EXPECT_NE(std::find(channels.begin(), channels.end(), channel), channels.end()) << channel;

    // An error-set build never reads an excluded channel.
    MentrixClassifierG2 errorSet;
    trainer.run(data, table, {6}, errorSet, ok);
    ASSERT_TRUE(ok);
    for (const unsigned int f : elements(errorSet.featureIndex()))
        EXPECT_NE(table(f, 0), 6) << "feature " << f;
    const std::vector<unsigned int> used = elements(errorSet.channelInUse());
    EXPECT_EQ(std::find(used.begin(), used.end(), 6u), used.end());
    EXPECT_NE(std::find(used.begin(), used.end(), 7u), used.end()) << "O2 still tells push";
}
