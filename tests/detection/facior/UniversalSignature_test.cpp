#include "FaciorTestData.h"

#include "detection/facior/NTFaciorClassifier.h"
#include "tools/facior_signature/UniversalSignatureTrainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Zuvion;

TEST(UniversalSignature, HoldsTheShippedValues) {
    NTFaciorClassifier u;
    u.buildUniversal();
    ASSERT_EQ(u.classCount, 8);
    EXPECT_EQ(u.classes, (std::vector<int>{0, 1, 2, 4, 5, 6, 13, 14}));
    ASSERT_EQ(u.pcaCoeff.rows(), 232u);
    ASSERT_EQ(u.pcaCoeff.cols(), 33u);
    ASSERT_EQ(u.ldaProjection.rows(), 33u);
    ASSERT_EQ(u.ldaProjection.cols(), 7u);
    ASSERT_EQ(u.pcaMean.cols(), 33u);
    ASSERT_EQ(u.classMean.rows(), 7u);
    ASSERT_EQ(u.classMean.cols(), 19u);
    ASSERT_EQ(u.classCovariance.size(), 19u);
    EXPECT_TRUE(u.isUsable());

    const double powerMin[19] = {-0.819053270902233,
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
    const double powerMean[19] = {4.62239684690335,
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
    for (unsigned c = 0; c < 19; ++c) {
        EXPECT_EQ(u.powerMin[c], powerMin[c]) << c;
        EXPECT_EQ(u.powerMean[c], powerMean[c]) << c;
        const bool inModel = std::count(u.classes.begin(), u.classes.end(), static_cast<int>(c)) == 1;
        EXPECT_EQ(u.classWeight[c], inModel ? 1.0 : 0.0) << c;
        EXPECT_EQ(u.classCovariance[c].isEmpty(), !inModel) << c;
    }
    const double pcaRow0[4] = {0.0176872559685626, -0.00313087054020757, -0.0179745368569046,
                               0.00797542516640333};
    const double featureMean[4] = {4.84785169470693, -1.57722792890803, -2.44796862552378, -2.81955888505092};
    const double ldaRow0[4] = {-0.04152829993482, 0.00911770318183256, -0.00263006278006788,
                               0.00741780515453666};
    const double covariance0[4] = {0.519824565115907, 0.14425801861332, -0.0222949325612788,
                                   -0.201171109511456};
    for (unsigned j = 0; j < 4; ++j) {
        EXPECT_EQ(u.pcaCoeff(0, j), pcaRow0[j]) << j;
        EXPECT_EQ(u.featureMean[j], featureMean[j]) << j;
        EXPECT_EQ(u.ldaProjection(0, j), ldaRow0[j]) << j;
        EXPECT_EQ(u.classCovariance[0](0, j), covariance0[j]) << j;
        EXPECT_EQ(u.classCovariance[0](j, 0), covariance0[j]) << j;
    }
    EXPECT_EQ(u.pcaMean[0], -1.88913027895139e-14);
    const double classMean0[8] = {2.57959674450467,  -3.10844948020115, 0.078373572054879,   0,
                                  0.309763396853194, 0.369795903087557, -0.0809844258085913, 0};
    for (unsigned c = 0; c < 8; ++c)
        EXPECT_EQ(u.classMean(0, c), classMean0[c]) << c;
    for (unsigned j = 1; j < 33; ++j)
        EXPECT_LT(std::fabs(u.pcaMean[j]), 1e-9) << j; // the training rows' own mean, up to rounding
}

TEST(UniversalSignature, GeneratorGivesTheCommittedSignature) {
    const FaciorSignature::SignatureRun run = FaciorSignature::generateUniversalSignature();
    NTFaciorClassifier committed;
    committed.buildUniversal();
    const NTFaciorClassifier& generated = run.signature;
    ASSERT_EQ(generated.classes, committed.classes);
    const auto near = [](const Matrix<double>& a, const Matrix<double>& b, const char* what) {
        FaciorTest::expectNearlyCommitted(a, b, 1e-7, what);
    };
    near(generated.powerMin, committed.powerMin, "powerMin");
    near(generated.powerMean, committed.powerMean, "powerMean");
    near(generated.classWeight, committed.classWeight, "classWeight");
    near(generated.pcaCoeff, committed.pcaCoeff, "pcaCoeff");
    near(generated.featureMean, committed.featureMean, "featureMean");
    near(generated.ldaProjection, committed.ldaProjection, "ldaProjection");
    near(generated.classMean, committed.classMean, "classMean");
    for (const int c : committed.classes)
        near(generated.classCovariance[static_cast<unsigned>(c)],
             committed.classCovariance[static_cast<unsigned>(c)], "classCovariance");
    for (unsigned j = 0; j < 33; ++j)
        EXPECT_NEAR(generated.pcaMean[j], committed.pcaMean[j], 1e-9);
    // Pinning moved the generated model by rounding only.
    EXPECT_LT(run.largestPinMove, 1e-12) << run.report;
}

TEST(UniversalSignature, RecognisesEveryExpressionOnFreshEpochs) {
    NTFaciorClassifier u;
    u.buildUniversal();
    const std::vector<Matrix<double>> fresh = FaciorSignature::classEpochFeatures(4242, 120);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const int code = FACIOR_CLASS_CODES[static_cast<std::size_t>(FACIOR_TRAINABLE_CLASSES[i])];
        FaciorDecisionState state;
        unsigned hits = 0, reportedElse = 0;
        double power = 0;
        for (unsigned r = 0; r < fresh[i].rows(); ++r) {
            FaciorExpressions e;
            ASSERT_TRUE(classifyExpressions(u, state, FaciorTest::rowOf(fresh[i], r), e));
            const int action = e.upperAction != FACIOR_NEUTRAL ? e.upperAction : e.lowerAction;
            const double p = e.upperAction != FACIOR_NEUTRAL ? e.upperPower : e.lowerPower;
            if (action == code) {
                ++hits;
                power += p;
            } else {
                ++reportedElse;
            }
            if (code == FACIOR_NEUTRAL) {
                EXPECT_EQ(e.upperPower, 0.0);
                EXPECT_EQ(e.lowerPower, 0.0);
            }
        }
        if (code == FACIOR_NEUTRAL) {
            EXPECT_EQ(reportedElse, 0u) << "clean background reports only neutral";
        } else {
            EXPECT_GE(hits, fresh[i].rows() * 9 / 10) << code;
            EXPECT_GT(power / hits, 0.3) << code; // near its shipped full-power level
        }
    }
}
