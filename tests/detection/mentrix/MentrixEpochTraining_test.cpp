#include "detection/mentrix/MentrixEpochTraining.h"

#include "MentrixTestData.h"
#include "foundation/numeric/MatrixTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Zuvion;
using ZuvTest::isMatrix;
using ZuvTest::mat;
using ZuvTest::matrixError;

namespace {
const double LN_SQRT_2PI = 0.5 * std::log(2.0 * M_PI);
} // namespace

TEST(MentrixEpochTraining, FeatureSelectionSteps) {
    const std::vector<Matrix<double>> data{mat(3, 2, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}),
                                           mat(3, 1, {7.0, 8.0, 9.0})};
    Matrix<double> out;
    extractSelectedFeatures(data, out, mat<unsigned int>(2, 1, {2, 0}));
    EXPECT_TRUE(isMatrix(out, 2, 3, {5.0, 6.0, 9.0, 1.0, 2.0, 7.0}));
    extractSelectedFeatures({}, out, mat<unsigned int>(1, 1, {2}));
    EXPECT_TRUE(out.isEmpty());
    extractSelectedFeatures(data, out, Matrix<unsigned int>());
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(matrixError([&] { extractSelectedFeatures(data, out, mat<unsigned int>(1, 1, {3})); }).kind(),
              MATRIX_BOUND_ERROR);
    EXPECT_EQ(matrixError([&] {
                  extractSelectedFeatures({data[0], ones(2, 1)}, out, mat<unsigned int>(1, 1, {1}));
              }).kind(),
              MATRIX_SIZE_ERROR);

    std::vector<Matrix<unsigned int>> top{Matrix<unsigned int>()};
    const std::vector<Matrix<double>> separations{mat(4, 1, {0.1, 0.9, 0.5, 0.7}),
                                                  mat(4, 1, {3.0, 1.0, 2.0, 0.0})};
    selectTopFeatures(separations, top, 2);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_TRUE(isMatrix(top[0], 2, 1, {1u, 3u}));
    EXPECT_TRUE(isMatrix(top[1], 2, 1, {0u, 2u}));
    selectTopFeatures(separations, top, 10);
    EXPECT_TRUE(isMatrix(top[1], 4, 1, {0u, 2u, 1u, 3u})) << "k is bounded by the feature count";
    selectTopFeatures(separations, top, 0);
    EXPECT_TRUE(top.empty());
    selectTopFeatures({}, top, 3);
    EXPECT_TRUE(top.empty());
    EXPECT_EQ(matrixError([&] {
                  selectTopFeatures({separations[0], ones(3, 1)}, top, 2);
              }).kind(),
              MATRIX_SIZE_ERROR);

    Matrix<unsigned int> unique;
    uniqueFeatureIndex({mat<unsigned int>(3, 1, {5, 1, 3}), mat<unsigned int>(2, 1, {3, 7})}, unique);
    EXPECT_TRUE(isMatrix(unique, 4, 1, {1u, 3u, 5u, 7u}));
    uniqueFeatureIndex({}, unique);
    EXPECT_TRUE(unique.isEmpty());
    uniqueFeatureIndex({Matrix<unsigned int>(), Matrix<unsigned int>()}, unique);
    EXPECT_TRUE(unique.isEmpty());
}

TEST(MentrixEpochTraining, SeparationIsTheDistanceToTheNearestRivalInOwnDeviations) {
    // Feature 0: means 1, 5 and 2, deviations sqrt(2), sqrt(8) and 0.
    // Feature 1: equal means in the first two classes.
    const std::vector<Matrix<double>> data{mat(2, 2, {0.0, 2.0, 3.0, 3.0}), mat(2, 2, {3.0, 7.0, 1.0, 5.0}),
                                           mat(2, 2, {2.0, 2.0, 9.0, 9.0})};
    std::vector<Matrix<double>> out;
    classSeparations(data, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0][0], 1.0 / std::sqrt(2.0), 1e-12) << "class 2 is the nearest";
    EXPECT_EQ(out[0][1], 0.0) << "equal means";
    EXPECT_NEAR(out[1][0], 3.0 / std::sqrt(8.0), 1e-12);
    EXPECT_TRUE(std::isinf(out[2][0])) << "no spread around a distinct mean";
    classSeparations({data[0]}, out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(matrixError([&] { classSeparations({data[0], ones(3, 2)}, out); }).kind(), MATRIX_SIZE_ERROR);
}

TEST(MentrixEpochTraining, SplitEpochsTakesTheCeilingOfTheFraction) {
    const Matrix<double> data = mat(2, 5, {0.0, 1.0, 2.0, 3.0, 4.0, 10.0, 11.0, 12.0, 13.0, 14.0});
    struct Case {
        double fraction;
        unsigned int firstEpochs; // 0: empty, 5: all
    };
    for (const Case& c : {Case{0.4, 2}, Case{0.01, 1}, Case{0.0, 0}, Case{-1.0, 0}, Case{0.99, 5},
                          Case{1.0, 5}, Case{2.5, 5}, Case{NAN, 0}}) {
        Matrix<double> first, rest;
        splitEpochs(data, first, rest, c.fraction);
        if (c.firstEpochs == 0) {
            EXPECT_TRUE(first.isEmpty()) << c.fraction;
            EXPECT_TRUE(isMatrix(rest, 2, 5, ZuvTest::elements(data))) << c.fraction;
        } else if (c.firstEpochs == 5) {
            EXPECT_TRUE(isMatrix(first, 2, 5, ZuvTest::elements(data))) << c.fraction;
            EXPECT_TRUE(rest.isEmpty()) << c.fraction;
        } else {
            EXPECT_EQ(first.cols(), c.firstEpochs) << c.fraction;
            EXPECT_EQ(rest.cols(), 5 - c.firstEpochs) << c.fraction;
            EXPECT_EQ(first(1, c.firstEpochs - 1), 10.0 + c.firstEpochs - 1);
            EXPECT_EQ(rest(1, 0), 10.0 + c.firstEpochs);
        }
    }
    Matrix<double> first = ones(1, 1), rest = ones(1, 1);
    splitEpochs(Matrix<double>(), first, rest, 0.5);
    EXPECT_TRUE(first.isEmpty() && rest.isEmpty());
}

TEST(MentrixEpochTraining, PerFeatureModelsAndOutliers) {
    const Matrix<double> data = mat(2, 3, {1.0, 2.0, 3.0, 2.0, 4.0, 6.0});
    Matrix<double> weights, means, variances, deviations;
    singleGaussianModel(data, weights, means, variances);
    EXPECT_TRUE(isMatrix(weights, 2, 1, {1.0, 1.0}));
    EXPECT_TRUE(isMatrix(means, 2, 1, {2.0, 4.0}));
    EXPECT_TRUE(isMatrix(variances, 2, 1, {1.0, 4.0}));
    meanStd(data, means, deviations);
    EXPECT_TRUE(isMatrix(deviations, 2, 1, {1.0, 2.0}));
    singleGaussianModel(Matrix<double>(), weights, means, variances);
    EXPECT_TRUE(weights.isEmpty() && means.isEmpty() && variances.isEmpty());
    meanStd(Matrix<double>(), means, deviations);
    EXPECT_TRUE(means.isEmpty() && deviations.isEmpty());

    // 30 ordinary epochs and one far beyond 4 standard deviations.
    Matrix<double> epochs = ZuvTest::syntheticEpochs(3, 31, 11, 0.0);
    epochs(1, 17) = 1000.0;
    Matrix<double> kept;
    removeOutlierEpochs(epochs, kept);
    ASSERT_EQ(kept.cols(), 30u);
    EXPECT_EQ(kept(1, 17), epochs(1, 18));
    removeOutlierEpochs(ones(2, 4), kept);
    EXPECT_TRUE(kept.isEmpty()) << "nothing lies strictly inside a zero spread";
    removeOutlierEpochs(Matrix<double>(), kept);
    EXPECT_TRUE(kept.isEmpty());
}

TEST(MentrixEpochTraining, LogLikelihoods) {
    const Matrix<double> x = mat(1, 2, {0.0, 1.0});
    Matrix<double> out;
    cumulativeLogLikelihood(x, zeros(1, 1), ones(1, 1), out);
    ASSERT_EQ(out.cols(), 2u);
    const double l0 = std::log(std::exp(-LN_SQRT_2PI) + 2.2204e-16),
                 l1 = std::log(std::exp(-0.5 - LN_SQRT_2PI) + 2.2204e-16);
    EXPECT_NEAR(out[0], std::log(0.25) + l0, 1e-12);
    EXPECT_NEAR(out[1], std::log(0.25) + l0 + l1, 1e-12);
    cumulativeLogLikelihood(x, zeros(2, 1), ones(1, 1), out);
    EXPECT_TRUE(out.isEmpty());

    // Two components; the last one's values remain.
    const Matrix<double> w = mat(1, 2, {0.5, 0.25}), m = mat(1, 2, {0.0, 1.0}), s = ones(1, 2);
    componentLogLikelihood(x, out, w, m, s, false);
    EXPECT_NEAR(out[0], std::log(0.25) - 0.5 - LN_SQRT_2PI, 1e-12);
    EXPECT_NEAR(out[1], std::log(0.25) - LN_SQRT_2PI, 1e-12);
    componentLogLikelihood(x, out, w, m, s, true);
    EXPECT_NEAR(out[0], std::log(0.5 * 0.25) - 0.5 - LN_SQRT_2PI, 1e-12);
    EXPECT_NEAR(out[1], out[0] + std::log(0.25) - LN_SQRT_2PI, 1e-12);
    componentLogLikelihood(x, out, w, m, ones(1, 1), true);
    EXPECT_TRUE(out.isEmpty());
    componentLogLikelihood(Matrix<double>(), out, w, m, s, true);
    EXPECT_TRUE(out.isEmpty());

    const std::vector<Matrix<double>> list = matrixList(3);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[2].isEmpty());
}

TEST(MentrixEpochTraining, PosteriorsFavourTheClassTheEpochsCameFrom) {
    // Class 0 centred at 0, class 1 at 1.5, unit spread; the epochs come from class 1.
    const std::vector<Matrix<double>> means{zeros(2, 1), ones(2, 1) * 1.5}, sds{ones(2, 1), ones(2, 1)};
    std::mt19937 random(3);
    std::normal_distribution<double> normal(1.5, 1.0);
    Matrix<double> data(2, 40);
    for (unsigned int i = 0; i < data.size(); ++i)
        data[i] = normal(random);
    std::vector<Matrix<double>> clean, ratio;
    EXPECT_EQ(cleanEpochPosteriors(data, means, sds, clean), 0);
    EXPECT_EQ(likelihoodRatioPosteriors(data, means, sds, ratio), 0);
    ASSERT_EQ(clean.size(), 2u);
    ASSERT_EQ(ratio.size(), 2u);
    for (unsigned int e = 0; e < 40; ++e)
        EXPECT_NEAR(clean[0][e] + clean[1][e], 1.0, 1e-12);
    EXPECT_GT(clean[1][39], clean[1][0]) << "evidence accumulates";
    EXPECT_GT(clean[1][39], 0.55);
    EXPECT_GT(ratio[1][39], 0.99);
    EXPECT_LT(ratio[0][39], 0.01);

    std::vector<Matrix<double>> single;
    likelihoodRatioPosteriors(data, {means[1]}, {sds[1]}, single);
    EXPECT_EQ(single[0][0], 1.0) << "no rival";

    EXPECT_EQ(cleanEpochPosteriors(data, {zeros(3, 1), zeros(2, 1)}, sds, clean), 0);
    ASSERT_EQ(clean.size(), 2u);
    EXPECT_TRUE(clean[0].isEmpty() && clean[1].isEmpty());
}
