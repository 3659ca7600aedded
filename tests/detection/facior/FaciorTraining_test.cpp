#include "FaciorTestData.h"

#include "detection/facior/FaciorTraining.h"
#include "model/ZuvProfile.h"
#include "foundation/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zuvion;
using FaciorTest::featureRows;
using FaciorTest::rowOf;

namespace {

struct Rates {
    double hits = 0;      // share of epochs reported as their own expression
    double meanPower = 0; // over those
    double neutralPower = 0;
};

// Runs the rows through the classifier as consecutive epochs.
Rates rates(const NTFaciorClassifier& c, const Matrix<double>& rows, int code) {
    FaciorDecisionState state;
    Rates r;
    unsigned hits = 0;
    for (unsigned i = 0; i < rows.rows(); ++i) {
        FaciorExpressions e;
        EXPECT_TRUE(classifyExpressions(c, state, rowOf(rows, i), e));
        const bool upper = e.upperAction != FACIOR_NEUTRAL;
        const int action = upper ? e.upperAction : e.lowerAction;
        const double power = upper ? e.upperPower : e.lowerPower;
        if (action == code) {
            ++hits;
            r.meanPower += power;
        }
        if (action == FACIOR_NEUTRAL)
            r.neutralPower = std::max(r.neutralPower, power);
    }
    r.hits = static_cast<double>(hits) / rows.rows();
    r.meanPower /= hits ? hits : 1;
    return r;
}

Matrix<double> firstRows(const Matrix<double>& m, unsigned n) {
    return subMatrix(m, 0, n - 1, 0, m.cols() - 1);
}

std::vector<Matrix<double>> asRows(const Matrix<double>& m) {
    std::vector<Matrix<double>> out;
    for (unsigned i = 0; i < m.rows(); ++i)
        out.push_back(rowOf(m, i));
    return out;
}

std::vector<Matrix<double>> stampsFor(const Matrix<double>& m) {
    std::vector<Matrix<double>> out;
    for (unsigned i = 0; i < m.rows(); ++i)
        out.push_back(Matrix<double>(1, 1, std::vector<double>{1.7e9 + i}.data(), 1));
    return out;
}

// The diagnostic log switched on at every level into a file of its own.
class CapturedLog {
public:
    CapturedLog() : m_path(m_dir.file("log.txt")) {
        logSetFileName(m_path.c_str());
        logSetFlags(LOG_FLAG_FLUSH);
        logSetLevel(LOG_DEBUG);
    }
    ~CapturedLog() {
        logClose();
        logSetLevel(LOG_NONE);
    }
    std::string text() {
        logFlush();
        return ZuvTest::readFile(m_path);
    }

private:
    ZuvTest::TempDir m_dir;
    std::string m_path;
};

} // namespace

TEST(FaciorTraining, LearnsTheTrainedExpressionsFromSyntheticEpochs) {
    NTFaciorClassifier c;
    ASSERT_TRUE(trainClassifier(
        {0, 2, 13},
        {featureRows(FACIOR_NEUTRAL, 1), featureRows(FACIOR_SMILE, 2), featureRows(FACIOR_EYEBROW, 3)}, c));
    EXPECT_EQ(c.classCount, 3);
    EXPECT_EQ(c.pcaCoeff.cols(), 15u);
    EXPECT_EQ(c.ldaProjection.cols(), 2u);
    EXPECT_TRUE(c.isUsable());

    // Fresh epochs of another seed mostly get their class; neutral reports power 0.
    const Rates neutral = rates(c, featureRows(FACIOR_NEUTRAL, 11), FACIOR_NEUTRAL);
    EXPECT_GE(neutral.hits, 0.9);
    EXPECT_EQ(neutral.neutralPower, 0.0);
    const Rates smile = rates(c, featureRows(FACIOR_SMILE, 12), FACIOR_SMILE);
    const Rates eyebrow = rates(c, featureRows(FACIOR_EYEBROW, 13), FACIOR_EYEBROW);
    EXPECT_GE(smile.hits, 0.9);
    EXPECT_GE(eyebrow.hits, 0.9);

    // Power rises with the expression's amplitude.
    const double weak = rates(c, featureRows(FACIOR_SMILE, 14, 0.7), FACIOR_SMILE).meanPower;
    const double strong = rates(c, featureRows(FACIOR_SMILE, 15, 1.4), FACIOR_SMILE).meanPower;
    EXPECT_LT(weak + 0.1, smile.meanPower);
    EXPECT_LT(smile.meanPower + 0.1, strong);
    EXPECT_EQ(c.powerMean[1], 1.0); // classes outside the model keep the bounds 0 and 1
    EXPECT_EQ(c.powerMin[1], 0.0);
}

TEST(FaciorTraining, NeedsNeutralAndOneMoreClass) {
    NTFaciorClassifier c;
    c.buildUniversal();
    const Matrix<double> neutral = featureRows(FACIOR_NEUTRAL, 21), clench = featureRows(FACIOR_CLENCH, 22);
    EXPECT_FALSE(trainClassifier({0}, {neutral}, c));
    EXPECT_FALSE(trainClassifier({1, 2}, {clench, featureRows(FACIOR_SMILE, 23)}, c));
    EXPECT_FALSE(trainClassifier({0, 1}, {neutral}, c));
    EXPECT_EQ(c.classCount, 8); // refused at once: untouched

    ASSERT_TRUE(trainClassifier({0, 1}, {neutral, clench}, c));
    EXPECT_EQ(c.classCount, 2);
    EXPECT_EQ(c.ldaProjection.rows(), 15u);
    EXPECT_EQ(c.ldaProjection.cols(), 1u); // one projected dimension
    EXPECT_EQ(c.classCovariance[1].rows(), 1u);
    EXPECT_EQ(c.classWeight[0], 1.0);
    EXPECT_EQ(c.classWeight[1], 1.0);
    EXPECT_GE(rates(c, featureRows(FACIOR_CLENCH, 24), FACIOR_CLENCH).hits, 0.9);
}

TEST(FaciorTraining, BuildAddsTheRunToItsClassAndStoresIt) {
    const NTFaciorDatabase db;
    HashTableProfile profile;
    const Matrix<double> neutral = featureRows(FACIOR_NEUTRAL, 31);
    db.saveClassesData({0}, profile, {firstRows(neutral, 40)}, {Matrix<double>(40, 1)});
    const Matrix<double> eyebrow = featureRows(FACIOR_EYEBROW, 32);
    db.saveClassesData({13}, profile, {firstRows(eyebrow, 19)}, {Matrix<double>(19, 1)});

    // Neutral alone (eyebrow's 19 rows count as untrained) builds nothing.
    NTFaciorClassifier trained;
    trained.buildUniversal();
    EXPECT_FALSE(buildClassifier(profile, db, false, {}, {}, trained));
    EXPECT_EQ(trained.classCount, 8);

    // A run of eyebrow: its rows join the class and are stored first.
    profile.set(faciorParameterKey("trainingExpression"), new ZuvVariant(FACIOR_EYEBROW));
    const Matrix<double> run = subMatrix(eyebrow, 19, 48, 0, 231);
    EXPECT_FALSE(buildClassifier(profile, db, true, asRows(run), {}, trained)); // no stamps
    EXPECT_FALSE(buildClassifier(profile, db, true, {}, {}, trained));          // nothing collected
    EXPECT_EQ(profile.get(trainingDataKey(13))->toMatrix()->rows(), 19u);
    {
        CapturedLog log;
        ASSERT_TRUE(buildClassifier(profile, db, true, asRows(run), stampsFor(run), trained));
        const std::string text = log.text();
        std::size_t at = 0;
        for (const char* line : {"NTFaciorDetectionManager : Saving training data...",
                                 "NTFaciorDetectionManager : Training data saved...",
                                 "NTFaciorDetectionManager : Start training...",
                                 "NTFaciorDetectionManager : Start training on class 13 with 30 new epochs\n",
                                 "NTFaciorDetectionManager : Training finished."}) {
            at = text.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << text;
        }
    }
    EXPECT_EQ(trained.classes, (std::vector<int>{0, 13}));
    EXPECT_EQ(profile.get(trainingDataKey(13))->toMatrix()->rows(), 49u);
    EXPECT_EQ((*profile.get(trainingTimestampKey(13))->toMatrix())[48], 1.7e9 + 29);
    EXPECT_GE(rates(trained, featureRows(FACIOR_EYEBROW, 33), FACIOR_EYEBROW).hits, 0.9);

    // The stored rows now build the same classes without a run, and the model
    // survives its stored form.
    NTFaciorClassifier rebuilt;
    ASSERT_TRUE(buildClassifier(profile, db, false, {}, {}, rebuilt));
    EXPECT_EQ(rebuilt.classes, (std::vector<int>{0, 13}));
    ASSERT_TRUE(rebuilt.save(profile));
    NTFaciorClassifier loaded;
    ASSERT_TRUE(loaded.load(profile));
    const Matrix<double> fresh = featureRows(FACIOR_EYEBROW, 34);
    EXPECT_EQ(rates(loaded, fresh, FACIOR_EYEBROW).hits, rates(rebuilt, fresh, FACIOR_EYEBROW).hits);

    // An expression outside the trainable ones cannot take a run.
    profile.set(faciorParameterKey("trainingExpression"), new ZuvVariant(FACIOR_BLINK));
    EXPECT_THROW(buildClassifier(profile, db, true, asRows(run), stampsFor(run), trained),
                 std::invalid_argument);
}
