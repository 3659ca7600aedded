#include "FaciorTestData.h"

#include "detection/facior/NTFaciorClassifier.h"
#include "model/ZuvProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Zuvion;
using FaciorTest::powerRow;
using FaciorTest::twoClassModel;

namespace {

int winner(const FaciorDecision& d) {
    return d.upperClass != 0 ? d.upperClass : d.lowerClass;
}

Matrix<double>& stored(HashTableProfile& profile, const std::string& name) {
    return *profile.get(faciorParameterKey(name))->toMatrix();
}

void expectSameModel(const NTFaciorClassifier& a, const NTFaciorClassifier& b) {
    EXPECT_EQ(a.classCount, b.classCount);
    EXPECT_EQ(a.classes, b.classes);
    for (const auto member :
         {&NTFaciorClassifier::powerMin, &NTFaciorClassifier::powerMean, &NTFaciorClassifier::pcaCoeff,
          &NTFaciorClassifier::featureMean, &NTFaciorClassifier::ldaProjection, &NTFaciorClassifier::pcaMean,
          &NTFaciorClassifier::classWeight, &NTFaciorClassifier::classMean}) {
        const Matrix<double>&ma = a.*member, &mb = b.*member;
        ASSERT_EQ(ma.rows(), mb.rows());
        ASSERT_EQ(ma.cols(), mb.cols());
        for (unsigned i = 0; i < ma.size(); ++i)
            ASSERT_EQ(ma[i], mb[i]);
    }
    ASSERT_EQ(a.classCovariance.size(), b.classCovariance.size());
    for (std::size_t c = 0; c < a.classCovariance.size(); ++c) {
        ASSERT_EQ(a.classCovariance[c].size(), b.classCovariance[c].size()) << c;
        for (unsigned i = 0; i < a.classCovariance[c].size(); ++i)
            ASSERT_EQ(a.classCovariance[c][i], b.classCovariance[c][i]);
    }
}

} // namespace

TEST(NTFaciorClassifier, DecidesTheFaceHalfWithItsPower) {
    const NTFaciorClassifier model = twoClassModel();
    FaciorDecisionState state;
    FaciorDecision d = model.classify(state, powerRow(10));
    EXPECT_EQ(d.upperClass, 13);
    EXPECT_DOUBLE_EQ(d.upperPower, 0.8); // (10 - 2) / (12 - 2)
    EXPECT_EQ(d.lowerClass, 0);
    EXPECT_EQ(d.lowerPower, 0.0);

    state.initialise();
    d = model.classify(state, powerRow(0, 0.3));
    EXPECT_EQ(d.upperClass, 0);
    EXPECT_EQ(d.lowerClass, 0);
    EXPECT_DOUBLE_EQ(d.lowerPower, 0.3); // class 0's own bounds; the detection reports neutral as 0
    FaciorExpressions reported;
    state.initialise();
    ASSERT_TRUE(classifyExpressions(model, state, powerRow(0, 0.3), reported));
    EXPECT_EQ(reported.lowerAction, FACIOR_NEUTRAL);
    EXPECT_EQ(reported.lowerPower, 0.0);
    EXPECT_EQ(reported.upperAction, FACIOR_NEUTRAL);
    state.initialise();
    ASSERT_TRUE(classifyExpressions(model, state, powerRow(7), reported));
    EXPECT_EQ(reported.upperAction, FACIOR_EYEBROW);
    EXPECT_DOUBLE_EQ(reported.upperPower, 0.5);

    // The power is clamped at the class's bounds.
    const struct { double feature, power; } powers[] = {{-5, 0}, {2, 0}, {4.5, 0.25}, {12, 1}, {30, 1}};
    for (const auto& p : powers) {
        NTFaciorClassifier wide = twoClassModel();
        wide.classMean[0] = 1e3; // neutral far away: eyebrow wins wherever the feature is
        wide.classMean[13] = p.feature;
        wide.refreshPeaks();
        state.initialise();
        d = wide.classify(state, powerRow(p.feature));
        EXPECT_EQ(d.upperClass, 13);
        EXPECT_DOUBLE_EQ(d.upperPower, p.power) << p.feature;
    }
}

TEST(NTFaciorClassifier, SmoothsOverTheLastFiveEpochs) {
    const NTFaciorClassifier model = twoClassModel();
    FaciorDecisionState state;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(winner(model.classify(state, powerRow(10))), 13);
    // One stray neutral epoch does not flip the decision; a second one does.
    EXPECT_EQ(winner(model.classify(state, powerRow(0))), 13);
    EXPECT_EQ(winner(model.classify(state, powerRow(0))), 0);

    // Every density underflows: the history gets a row of zeros and the
    // decision falls back on what it holds.
    state.initialise();
    for (int i = 0; i < 3; ++i)
        model.classify(state, powerRow(10));
    const FaciorDecision far = model.classify(state, powerRow(1e4));
    EXPECT_EQ(far.upperClass, 13);
    for (unsigned c = 0; c < 19; ++c)
        EXPECT_EQ(state.history(0, c), 0.0);
    state.initialise();
    EXPECT_EQ(winner(model.classify(state, powerRow(1e4))), 0); // nothing anywhere: class 0
}

TEST(NTFaciorClassifier, TiesAndSensitivities) {
    const NTFaciorClassifier model = twoClassModel();
    FaciorDecisionState state;
    // Halfway between the two means both score the same: the lower index wins.
    EXPECT_EQ(winner(model.classify(state, powerRow(5))), 0);

    // Sensitivity tips the balance; 0 removes a class; all 0 always gives class 0.
    state.initialise();
    state.sensitivities[13] = 0.6;
    EXPECT_EQ(winner(model.classify(state, powerRow(5))), 13);
    state.initialise();
    state.sensitivities[13] = 0;
    EXPECT_EQ(winner(model.classify(state, powerRow(10))), 0);
    state.initialise();
    for (unsigned c = 0; c < 19; ++c)
        state.sensitivities[c] = 0;
    const FaciorDecision d = model.classify(state, powerRow(10));
    EXPECT_EQ(d.upperClass, 0);
    EXPECT_EQ(d.lowerClass, 0);
}

TEST(NTFaciorClassifier, RowsThatCannotBeClassifiedLeaveTheHistoryAlone) {
    const NTFaciorClassifier model = twoClassModel();
    FaciorDecisionState state;
    model.classify(state, powerRow(10));
    const Matrix<double> before = state.history;
    FaciorExpressions reported;
    reported.upperAction = 777;
    Matrix<double> bad = powerRow(10);
    bad[17] = -std::numeric_limits<double>::infinity(); // a zero spectral power
    EXPECT_FALSE(classifyExpressions(model, state, bad, reported));
    bad[17] = std::nan("");
    EXPECT_FALSE(classifyExpressions(model, state, bad, reported));
    EXPECT_FALSE(classifyExpressions(model, state, emptyMatrix(), reported));
    EXPECT_EQ(reported.upperAction, 777);
    for (unsigned i = 0; i < before.size(); ++i)
        EXPECT_EQ(state.history[i], before[i]);
    EXPECT_THROW(model.classify(state, Matrix<double>(1, 231)), MatrixError);
}

TEST(NTFaciorClassifier, SaveAndLoadGiveBackTheModel) {
    const NTFaciorClassifier model = twoClassModel();
    HashTableProfile profile;
    profile.set(faciorParameterKey("useUniversalSig"), new ZuvVariant(1));
    ASSERT_TRUE(model.save(profile));
    EXPECT_EQ(profile.get(faciorParameterKey("useUniversalSig"))->toInt(), 0);
    Matrix<double> mask = stored(profile, "classifierMask");
    ASSERT_EQ(mask.cols(), 19u);
    for (unsigned c = 0; c < 19; ++c)
        EXPECT_EQ(mask[c], c == 0 || c == 13 ? 1.0 : 0.0);
    EXPECT_FALSE(profile.has(faciorParameterKey("classifierVariance_5")));

    NTFaciorClassifier loaded;
    ASSERT_TRUE(loaded.load(profile));
    expectSameModel(loaded, model);
    for (unsigned c = 0; c < 19; ++c)
        EXPECT_EQ(loaded.classCovariance[c].isEmpty(), c != 0 && c != 13) << c;
    FaciorDecisionState a, b;
    EXPECT_EQ(winner(loaded.classify(a, powerRow(9))), winner(model.classify(b, powerRow(9))));

    // A stale covariance of a class outside the model is ignored: the mask decides,
    // and only exactly 1.0 counts.
    profile.set(faciorParameterKey("classifierVariance_5"), new ZuvVariant(ones(1, 1)));
    stored(profile, "classifierMask")[5] = 0.5;
    ASSERT_TRUE(loaded.load(profile));
    EXPECT_EQ(loaded.classes, (std::vector<int>{0, 13}));
    // A model class marked 0.5 leaves a model whose shapes no longer agree.
    stored(profile, "classifierMask")[13] = 0.5;
    EXPECT_FALSE(loaded.load(profile));
    EXPECT_EQ(loaded.classCount, 0);

    NTFaciorClassifier empty;
    HashTableProfile untouched;
    EXPECT_FALSE(empty.save(untouched));
    std::vector<std::string> keys;
    untouched.listKeys(keys);
    EXPECT_TRUE(keys.empty());
}

TEST(NTFaciorClassifier, LoadRefusesModelsThatCouldNotClassify) {
    using Edit = std::function<void(HashTableProfile&)>;
    const auto set = [](const char* name, const Matrix<double>& m) {
        return [name, m](HashTableProfile& p) { p.set(faciorParameterKey(name), new ZuvVariant(m)); };
    };
    // A profile holding everything the saved model wrote but the named parameter.
    const auto without = [](const char* name) {
        return [name](HashTableProfile& p) {
            HashTableProfile copy;
            std::vector<std::string> keys;
            p.listKeys(keys);
            for (const std::string& key : keys)
                if (key != faciorParameterKey(name))
                    copy.set(key, new ZuvVariant(*p.get(key)));
            p.swap(copy);
        };
    };
    Matrix<double> notPositive(1, 1);
    notPositive[0] = -1;
    Matrix<double> withNaN = zeros(1, 232);
    withNaN[100] = std::nan("");
    Matrix<double> onlyNeutral = zeros(1, 19);
    onlyNeutral[0] = 1;
    Matrix<double> infiniteWeight = zeros(1, 19);
    infiniteWeight[13] = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"a missing parameter", without("classifierPcaMean")},
        {"a missing covariance", without("classifierVariance_13")},
        {"a parameter holding no matrix",
         [](HashTableProfile& p) { p.set(faciorParameterKey("classifierPcaMean"), new ZuvVariant(1)); }},
        {"a covariance holding no matrix",
         [](HashTableProfile& p) {
             p.set(faciorParameterKey("classifierVariance_13"), new ZuvVariant(2.0));
         }},
        {"a mask of 18 columns", set("classifierMask", zeros(1, 18))},
        {"one class only", set("classifierMask", onlyNeutral)},
        {"pcaCoeff of 231 rows", set("classifierPcaCoeff", zeros(231, 1))},
        {"ldaProjection of two columns", set("classifierLdaProjection", ones(1, 2))},
        {"classMean of two rows", set("classifierClassMean", zeros(2, 19))},
        {"powerMin of 18 columns", set("classifierPowerMin", zeros(1, 18))},
        {"a NaN in featureMean", set("classifierFeatureMean", withNaN)},
        {"an infinite class weight", set("classifierClassWeight", infiniteWeight)},
        {"a covariance without Cholesky factor", set("classifierVariance_0", notPositive)},
        {"a covariance of the wrong size", set("classifierVariance_0", ones(2, 2))},
    };
    for (const auto& c : cases) {
        HashTableProfile profile;
        ASSERT_TRUE(twoClassModel().save(profile));
        c.edit(profile);
        NTFaciorClassifier loaded = twoClassModel();
        EXPECT_FALSE(loaded.load(profile)) << c.what;
        EXPECT_EQ(loaded.classCount, 0) << c.what;
        EXPECT_TRUE(loaded.classes.empty()) << c.what;
        EXPECT_TRUE(loaded.classCovariance.empty()) << c.what;
        EXPECT_TRUE(loaded.pcaCoeff.isEmpty()) << c.what;
    }
}
