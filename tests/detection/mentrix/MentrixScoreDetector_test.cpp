#include "detection/mentrix/MentrixScoreDetector.h"

#include "MentrixTestData.h"
#include "detection/mentrix/MentrixGaussianTraining.h"
#include "support/MentrixFeatureGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Zuvion;
using Generator = ZuvTest::MentrixFeatureGenerator;
using ZuvTest::NEUTRAL;
using ZuvTest::PULL;
using ZuvTest::PUSH;

namespace {

const std::vector<int> CLASSES{NEUTRAL, PUSH, PULL};

// Neutral, push and pull trained from one default trial (56 vectors) each.
MentrixClassifierG2 trainedOn(Generator& generator) {
    MentrixClassifierG2 classifier;
    bool ok = false;
    MentrixGaussianTraining().run(ZuvTest::trainingData(generator, CLASSES), Generator::featureTable(), {},
                                  classifier, ok);
    EXPECT_TRUE(ok);
    return classifier;
}

MentrixScoreDetector detectorWith(const std::vector<double>& weights) {
    MentrixScoreDetector detector;
    detector.setClassWeights(Matrix<double>(static_cast<unsigned int>(weights.size()), 1, weights.data(),
                                            static_cast<unsigned int>(weights.size())));
    return detector;
}

Matrix<double> column(const Matrix<double>& vectors, unsigned int e) {
    return subMatrix(vectors, 0, vectors.rows() - 1, e, e);
}

// The row with the highest score, over all rows or over the class rows only.
unsigned int top(const Matrix<double>& scores, bool classesOnly) {
    const unsigned int rows = classesOnly ? scores.rows() - 1 : scores.rows();
    unsigned int best = 0;
    for (unsigned int r = 1; r < rows; ++r)
        if (scores[r] > scores[best])
            best = r;
    return best;
}

// The share of the vectors whose top row is their own class.
double hitRate(const MentrixScoreDetector& detector, const MentrixClassifierG2& classifier,
               const Generator::Labelled& heldOut, bool classesOnly) {
    unsigned int hits = 0;
    Matrix<double> scores;
    for (unsigned int e = 0; e < heldOut.labels.size(); ++e) {
        detector.run(classifier, column(heldOut.features, e), scores);
        const auto own = std::find(CLASSES.begin(), CLASSES.end(), heldOut.labels[e]) - CLASSES.begin();
        hits += top(scores, classesOnly) == static_cast<unsigned int>(own) ? 1 : 0;
    }
    return static_cast<double>(hits) / heldOut.labels.size();
}

// The share of the vectors that a class row wins.
double shareOf(const MentrixScoreDetector& detector, const MentrixClassifierG2& classifier,
               const Matrix<double>& vectors, unsigned int row) {
    unsigned int wins = 0;
    Matrix<double> scores;
    for (unsigned int e = 0; e < vectors.cols(); ++e) {
        detector.run(classifier, column(vectors, e), scores);
        wins += top(scores, false) == row ? 1 : 0;
    }
    return static_cast<double>(wins) / vectors.cols();
}

} // namespace

TEST(MentrixScoreDetector, TrueCommandRanksFirstAndScoresAreShares) {
    Generator generator = ZuvTest::commandGenerator(21, 6.0);
    const MentrixClassifierG2 classifier = trainedOn(generator);
    const MentrixScoreDetector detector = detectorWith({1, 1, 1});
    const Generator::Labelled heldOut = generator.drawMixed(CLASSES, 100);

    // Held-out vectors: the true class must beat the other classes and the
    // "none of them" row (chance is a third).
    EXPECT_GE(hitRate(detector, classifier, heldOut, false), 0.8);

    Matrix<double> scores;
    for (unsigned int e = 0; e < 30; ++e) {
        detector.run(classifier, column(heldOut.features, e), scores);
        ASSERT_EQ(scores.rows(), 4u) << "three classes and the extra row";
        ASSERT_EQ(scores.cols(), 1u);
        double total = 0.0;
        for (unsigned int r = 0; r < 4; ++r) {
            EXPECT_GE(scores[r], 0.0);
            EXPECT_LE(scores[r], 1.0);
            total += scores[r];
        }
        EXPECT_NEAR(total, 1.0, 1e-12);
    }
}

TEST(MentrixScoreDetector, WithoutADifferenceBetweenCommandsRankingStaysNearChance) {
    Generator generator = ZuvTest::commandGenerator(22, 0.0);
    const MentrixClassifierG2 classifier = trainedOn(generator);
    const Generator::Labelled heldOut = generator.drawMixed(CLASSES, 100);
    const double rate = hitRate(detectorWith({1, 1, 1}), classifier, heldOut, true);
    EXPECT_GT(rate, 0.2);
    EXPECT_LT(rate, 0.47);
}

TEST(MentrixScoreDetector, ScoresLeadOnlyAsFarAsTheSignatureSeparatesItsClassesBeyondChance) {
    // A signature from one trial of each class sets its classes apart even
    // where the commands do not differ. Lead: the best class score less the
    // second best, averaged over held-out vectors.
    struct Case {
        double decibels, lowestLead, highestLead;
    };
    for (const Case c : {Case{0.0, 0.0, 0.2}, Case{6.0, 0.8, 1.0}}) {
        Generator generator = ZuvTest::commandGenerator(22, c.decibels);
        const MentrixClassifierG2 classifier = trainedOn(generator);
        const MentrixScoreDetector detector = detectorWith({1, 1, 1});
        const Generator::Labelled heldOut = generator.drawMixed(CLASSES, 300);
        double lead = 0.0;
        Matrix<double> scores;
        for (unsigned int e = 0; e < heldOut.labels.size(); ++e) {
            detector.run(classifier, column(heldOut.features, e), scores);
            std::vector<double> classes{scores[0], scores[1], scores[2]};
            std::sort(classes.rbegin(), classes.rend());
            lead += (classes[0] - classes[1]) / heldOut.labels.size();
        }
        EXPECT_GE(lead, c.lowestLead) << c.decibels << " dB";
        EXPECT_LE(lead, c.highestLead) << c.decibels << " dB";
    }
}

TEST(MentrixScoreDetector, AVectorFarFromEveryClassGoesToTheLastRow) {
    Generator generator = ZuvTest::commandGenerator(23, 6.0);
    const MentrixClassifierG2 classifier = trainedOn(generator);
    MentrixScoreDetector detector = detectorWith({1, 1, 1});

    // Every raised cell far beyond both commands at once.
    Generator far(24);
    std::vector<unsigned int> cells = ZuvTest::pushCells();
    for (const unsigned int cell : ZuvTest::pullCells())
        cells.push_back(cell);
    far.setOffset(99, cells, 40.0);
    const Matrix<double> vectors = far.draw(99, 20);
    EXPECT_EQ(shareOf(detector, classifier, vectors, 3), 1.0);

    // Without the reject term an ordinary vector never goes there; only one
    // that every class density has vanished for still does.
    const Matrix<double> ordinary = generator.draw(PUSH, 1);
    Matrix<double> scores;
    for (const double parameter : {0.0, -1.0, std::nan("")}) {
        detector.setDetectorParameter(parameter);
        detector.run(classifier, ordinary, scores);
        EXPECT_EQ(scores[3], 0.0) << parameter;
        detector.run(classifier, column(vectors, 0), scores);
        EXPECT_EQ(scores[3], 1.0) << parameter;
    }
}

TEST(MentrixScoreDetector, RaisingAClassWeightMovesBorderlineVectorsToIt) {
    Generator generator = ZuvTest::commandGenerator(25, 6.0);
    const MentrixClassifierG2 classifier = trainedOn(generator);
    // Half a push: halfway between neutral and push.
    generator.setOffset(98, ZuvTest::pushCells(), 3.0);
    const Matrix<double> borderline = generator.draw(98, 200);

    // Sensitivity 5, 10 and 1 of the push action (weights 1, 316 and 0.01).
    const double even = shareOf(detectorWith({1, 1, 1}), classifier, borderline, 1);
    const double raised = shareOf(detectorWith({1, 316.2277660168380, 1}), classifier, borderline, 1);
    const double lowered = shareOf(detectorWith({1, 0.01, 1}), classifier, borderline, 1);
    EXPECT_GT(raised, even + 0.2);
    EXPECT_LT(lowered, even);
    EXPECT_LT(lowered, 0.1);
}

TEST(MentrixScoreDetector, GivesNoScoresWithoutAClassifierOrFeaturesAndChecksTheFeatureColumn) {
    Generator generator = ZuvTest::commandGenerator(26, 6.0);
    const MentrixClassifierG2 classifier = trainedOn(generator);
    MentrixScoreDetector detector = detectorWith({1, 1, 1});
    const Matrix<double> vector = generator.draw(PUSH, 1);

    Matrix<double> scores = ones(4, 1);
    detector.run(MentrixClassifierG2(), vector, scores);
    EXPECT_TRUE(scores.isEmpty());
    scores = ones(4, 1);
    detector.run(classifier, Matrix<double>(), scores);
    EXPECT_TRUE(scores.isEmpty());

    // Missing weights count as 0: only neutral can win among the classes.
    detector = detectorWith({1});
    detector.run(classifier, vector, scores);
    ASSERT_EQ(scores.rows(), 4u);
    EXPECT_EQ(scores[1], 0.0);
    EXPECT_EQ(scores[2], 0.0);
    // No weights at all (the reset state): everything goes to the last row.
    detector.reset();
    EXPECT_EQ(detector.detectorParameter(), MentrixScoreDetector::DEFAULT_DETECTOR_PARAMETER);
    detector.run(classifier, vector, scores);
    EXPECT_EQ(scores[3], 1.0);

    // A feature column shorter than the classifier's feature numbers.
    const Matrix<double> shortColumn = subMatrix(vector, 0, 9, 0, 0);
    try {
        detector.run(classifier, shortColumn, scores);
        ADD_FAILURE() << "a short feature column is refused";
    } catch (const MatrixError& e) {
        EXPECT_EQ(e.kind(), MATRIX_BOUND_ERROR);
    }
}
