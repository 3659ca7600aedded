#include "foundation/numeric/BandTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Zuvion;

namespace {
// 32 bins of 2 Hz at 128 samples per second, bin k holding k.
Matrix<double> rampSpectrum(unsigned rows = 1) {
    Matrix<double> m(rows, 32);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned k = 0; k < 32; ++k)
            m(r, k) = k * (r + 1.0);
    return m;
}

double bandPower(const std::vector<double>& edges, int mode) {
    return BandPowerTxf<double>(128, edges, mode).apply(rampSpectrum())(0, 0);
}

Matrix<int> table(const std::vector<int>& v) {
    return Matrix<int>(static_cast<unsigned>(v.size() / 4), 4, v.data(), static_cast<unsigned>(v.size()));
}
} // namespace

TEST(BandPowerTxf, ModesOverTheBinsOfABand) {
    // 4-8 Hz at 2 Hz per bin takes bins 2, 3 and 4.
    EXPECT_DOUBLE_EQ(bandPower({4, 8}, 0), 3.0);
    EXPECT_DOUBLE_EQ(bandPower({4, 8}, 1), 9.0);
    EXPECT_DOUBLE_EQ(bandPower({4, 8}, 2), 29.0 / 3);
    // Edges inside one bin width take that one bin.
    EXPECT_DOUBLE_EQ(bandPower({5, 5.5}, 0), 3.0);
    const Matrix<double> unknown = BandPowerTxf<double>(128, {4, 8, 8, 12}, 5).apply(rampSpectrum(3));
    ASSERT_EQ(unknown.rows(), 3u);
    ASSERT_EQ(unknown.cols(), 2u);
    for (unsigned i = 0; i < unknown.size(); ++i)
        EXPECT_EQ(unknown[i], 0.0);
}

TEST(BandPowerTxf, BandsSharingAnEdgeShareItsBinInEveryRow) {
    const Matrix<double> out = BandPowerTxf<double>(128, {4, 8, 8, 12}, 1).apply(rampSpectrum(2));
    ASSERT_EQ(out.rows(), 2u);
    ASSERT_EQ(out.cols(), 2u);
    EXPECT_DOUBLE_EQ(out(0, 0), 2 + 3 + 4);
    EXPECT_DOUBLE_EQ(out(0, 1), 4 + 5 + 6);
    EXPECT_DOUBLE_EQ(out(1, 0), 2 * (2 + 3 + 4));
    EXPECT_DOUBLE_EQ(out(1, 1), 2 * (4 + 5 + 6));
}

TEST(BandPowerTxf, BandsBeyondTheLastBinAreClampedToIt) {
    EXPECT_DOUBLE_EQ(bandPower({60, 80}, 0), (30 + 31) / 2.0);
    EXPECT_DOUBLE_EQ(bandPower({70, 90}, 1), 31.0);
}

TEST(BandPowerTxf, FourEdgeFormTakesTheMainsBands) {
    // 64 bins at 1 Hz: 48-52 Hz and 58-62 Hz.
    Matrix<double> spectrum(1, 64);
    for (unsigned k = 0; k < 64; ++k)
        spectrum(0, k) = (k >= 48 && k <= 52) ? 2.0 : (k >= 58 && k <= 62) ? 6.0 : 1000.0;
    const double edges[] = {48, 52, 58, 62};
    const Matrix<double> out = BandPowerTxf<double>(128, edges).apply(spectrum);
    ASSERT_EQ(out.cols(), 2u);
    EXPECT_DOUBLE_EQ(out(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(out(0, 1), 6.0);
}

TEST(BandPowerTxf, RefusesBandsItCannotMeasure) {
    const std::vector<std::vector<double>> bad = {{}, {4}, {8, 4}, {-1, 4}, {4, 8, 12, 10}, {NAN, 4}};
    for (const auto& edges : bad)
        EXPECT_THROW(BandPowerTxf<double>(128, edges, 0), MatrixError) << edges.size();
    EXPECT_THROW(BandPowerTxf<double>(0, {4, 8}, 0), MatrixError);
    EXPECT_THROW(BandPowerTxf<double>(-128, {4, 8}, 0), MatrixError);
    EXPECT_THROW(BandPowerTxf<double>(128, nullptr), MatrixError);
    try {
        BandPowerTxf<double>(128, {8, 4}, 0);
    } catch (const MatrixError& e) {
        EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
    }
}

TEST(BandRatioTxf, ModesAndLevels) {
    Matrix<double> values(1, 3);
    values(0, 1) = 10;
    values(0, 2) = 1;
    const Matrix<int> t = table({0, 1, 0, 2});
    EXPECT_DOUBLE_EQ(BandRatioTxf<double>(t, 0, 128).apply(values)(0, 0), std::log(10.0));
    EXPECT_DOUBLE_EQ(BandRatioTxf<double>(t, 1, 128).apply(values)(0, 0), 10.0);
    EXPECT_DOUBLE_EQ(BandRatioTxf<double>(t, 2, 128).apply(values)(0, 0), 10.0);
    EXPECT_EQ(BandRatioTxf<double>(t, 9, 128).apply(values)(0, 0), 0.0);

    Matrix<double> hundred(1, 2);
    hundred(0, 1) = 100;
    EXPECT_DOUBLE_EQ(BandRatioTxf<double>(t, 1, 128).bandPowerDb(hundred)(0, 0), 20.0);
}

TEST(BandRatioTxf, OneValuePerTableRowAcrossRows) {
    Matrix<double> values(2, 2);
    values(0, 0) = 1;
    values(0, 1) = 2;
    values(1, 0) = 4;
    values(1, 1) = 8;
    const Matrix<double> out =
        BandRatioTxf<double>(table({1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1}), 2, 128).apply(values);
    ASSERT_EQ(out.rows(), 3u);
    ASSERT_EQ(out.cols(), 1u);
    EXPECT_DOUBLE_EQ(out(0, 0), 8.0);
    EXPECT_DOUBLE_EQ(out(1, 0), 0.5);
    EXPECT_DOUBLE_EQ(out(2, 0), 2.0);
}

TEST(BandRatioTxf, IndicesOutsideTheValuesAreBoundErrors) {
    const Matrix<double> values(2, 3);
    for (const auto& row : {std::vector<int>{0, 3, 0, 0}, {2, 0, 0, 0}, {0, 0, -1, 0}, {0, 0, 1, 5}}) {
        try {
            BandRatioTxf<double>(table(row), 1, 128).apply(values);
            FAIL() << "index outside the values was read";
        } catch (const MatrixError& e) {
            EXPECT_EQ(e.kind(), MATRIX_BOUND_ERROR);
        }
    }
    EXPECT_THROW(BandRatioTxf<double>(table({5, 0, 0, 0}), 1, 128).bandPowerDb(values), MatrixError);
}
