#include "detection/mentrix/MentrixFeatureUtils.h"

#include "foundation/numeric/MatrixTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

using namespace Zuvion;
using ZuvTest::isMatrix;
using ZuvTest::mat;
using ZuvTest::matrixError;

TEST(MentrixFeatureUtils, ChannelsInUseAreTheDistinctChannelsOfTheSelectedFeatures) {
    Matrix<int> table(8, 4);
    const int row3[] = {2, 1, 5, 1}, row7[] = {5, 2, 9, 0};
    for (unsigned int c = 0; c < 4; ++c) {
        table(3, c) = row3[c];
        table(7, c) = row7[c];
    }
    Matrix<unsigned int> channels;
    updateChannelInUse(mat<unsigned int>(2, 1, {3, 7}), table, channels);
    EXPECT_TRUE(isMatrix(channels, 1, 3, {2u, 5u, 9u}));

    Matrix<int> four(3, 4);
    for (unsigned int r = 0; r < 3; ++r)
        four(r, 0) = four(r, 2) = 4;
    updateChannelInUse(mat<unsigned int>(1, 3, {0, 1, 2}), four, channels);
    EXPECT_TRUE(isMatrix(channels, 1, 1, {4u}));

    updateChannelInUse(emptyUIntMatrix(), table, channels);
    EXPECT_TRUE(channels.isEmpty());
    updateChannelInUse(mat<unsigned int>(1, 1, {3}), Matrix<int>(8, 1), channels);
    EXPECT_TRUE(channels.isEmpty()) << "a table without a column pair names no channel";

    EXPECT_EQ(matrixError([&] {
                  updateChannelInUse(mat<unsigned int>(2, 1, {3, 8}), table, channels);
              }).kind(),
              MATRIX_BOUND_ERROR);
    table(7, 2) = -1;
    EXPECT_EQ(matrixError([&] { updateChannelInUse(mat<unsigned int>(1, 1, {7}), table, channels); }).kind(),
              MATRIX_PARAMETERS_ERROR);
}

TEST(MentrixFeatureUtils, BandFeaturesAreDecibelsOfTheTablesCells) {
    const Matrix<double> values = mat(2, 3, {1.0, 10.0, 100.0, 1000.0, 0.1, 1.0});
    Matrix<double> out;
    bandPowerFeatures(values, out, 128, mat<int>(2, 2, {0, 1, 1, 0}));
    ASSERT_EQ(out.rows(), 2u);
    EXPECT_NEAR(out[0], 10.0, 1e-12);
    EXPECT_NEAR(out[1], 30.0, 1e-12);
    bandRatioFeatures(values, out, 128, mat<int>(2, 4, {0, 2, 0, 0, 1, 1, 1, 2}));
    ASSERT_EQ(out.rows(), 2u);
    EXPECT_NEAR(out[0], 20.0, 1e-12);
    EXPECT_NEAR(out[1], -10.0, 1e-12);

    bandPowerFeatures(values, out, 128, Matrix<int>());
    EXPECT_TRUE(out.isEmpty());
    bandRatioFeatures(values, out, 128, Matrix<int>());
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(matrixError([&] {
                  bandPowerFeatures(values, out, 128, mat<int>(1, 2, {2, 0}));
              }).kind(),
              MATRIX_BOUND_ERROR);
}

TEST(MentrixFeatureUtils, ProjectionsCentreThenTakeTheBasisColumns) {
    const Matrix<double> x = mat(1, 3, {2.0, 3.0, 4.0}), mu = mat(1, 3, {1.0, 1.0, 1.0});
    const Matrix<double> V = mat(3, 3, {1.0, 0.0, 2.0, 0.0, 1.0, 0.0, 1.0, 1.0, -1.0});
    Matrix<double> out;
    projectFeatures(x, out, V, mu); // (1, 2, 3) V
    EXPECT_TRUE(isMatrix(out, 1, 3, {4.0, 5.0, -1.0}));
    const Matrix<double> none;
    for (const auto& [a, b, c] : {std::tie(none, V, mu), std::tie(x, none, mu), std::tie(x, V, none)}) {
        out = ones(1, 1);
        projectFeatures(a, out, b, c);
        EXPECT_TRUE(out.isEmpty());
    }
    EXPECT_EQ(matrixError([&] {
                  projectFeatures(x, out, V, mat(1, 2, {1.0, 1.0}));
              }).kind(),
              MATRIX_SIZE_ERROR);

    struct Case {
        int classes;
        std::vector<double> expected;
    };
    for (const Case& c : {Case{1, {4.0, 5.0, -1.0}}, Case{0, {4.0, 5.0, -1.0}}, Case{2, {4.0}},
                          Case{3, {4.0, 5.0}}, Case{4, {4.0, 5.0, -1.0}}}) {
        projectFeaturesTruncated(x, out, V, mu, c.classes);
        EXPECT_TRUE(isMatrix(out, 1, static_cast<unsigned int>(c.expected.size()), c.expected)) << c.classes;
    }
    EXPECT_EQ(matrixError([&] { projectFeaturesTruncated(x, out, V, mu, 5); }).kind(), MATRIX_BOUND_ERROR);
}

TEST(MentrixFeatureUtils, CopyBlockStaysInsideBothMatrices) {
    const Matrix<double> source = mat(3, 3, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0});
    Matrix<double> destination(3, 4);
    EXPECT_EQ(&copyBlock(destination, 1, 2, source, 1, 2, 0, 1), &destination);
    EXPECT_TRUE(isMatrix(destination, 3, 4, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 4.0, 5.0, 0.0, 0.0, 7.0, 8.0}));

    EXPECT_EQ(matrixError([&] { copyBlock(destination, 0, 0, source, 2, 1, 0, 0); }).message(),
              "Starting row index must be smaller or equal to ending row index");
    EXPECT_EQ(matrixError([&] { copyBlock(destination, 0, 0, source, 0, 0, 1, 0); }).message(),
              "Starting column index must be smaller or equal to ending column index");
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { copyBlock(destination, 0, 0, source, 0, 3, 0, 0); },
                                            [&] { copyBlock(destination, 0, 0, source, 0, 0, 0, 3); },
                                            [&] { copyBlock(destination, 2, 0, source, 0, 1, 0, 0); },
                                            [&] { copyBlock(destination, 0, 2, source, 0, 0, 0, 2); }})
        EXPECT_EQ(matrixError(call).kind(), MATRIX_BOUND_ERROR);

    // Within one matrix the block is read before it is overwritten.
    Matrix<double> same = mat(1, 4, {1.0, 2.0, 3.0, 4.0});
    copyBlock(same, 0, 1, same, 0, 0, 0, 2);
    EXPECT_TRUE(isMatrix(same, 1, 4, {1.0, 1.0, 2.0, 3.0}));
}
