// The statistics that run on the engine main thread during training: the
// normal density per feature row, the mixture fit of one class and the
// principal components of a training set. pca has a reference in the same
// run: the library's bare economy SVD of the centred data, its floor.
#include "foundation/numeric/GaussianMixture.h"
#include "foundation/numeric/Projections.h"
#include "foundation/numeric/Statistics.h"

#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <random>
#include <vector>

using namespace Zuvion;

namespace {

Matrix<double> gaussianRows(unsigned rows, unsigned cols, unsigned seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<double> value(0.0, 1.0);
    Matrix<double> m(rows, cols);
    for (unsigned i = 0; i < m.size(); ++i)
        m[i] = value(generator);
    return m;
}

// A model with correlated variables: covariance I + 0.3 on the off-diagonals.
void BM_MvnpdfRows(benchmark::State& state) {
    const unsigned d = static_cast<unsigned>(state.range(0));
    const unsigned rows = 1000;
    const Matrix<double> X = gaussianRows(rows, d, 1);
    const Matrix<double> mu(1, d);
    Matrix<double> sigma(d, d);
    for (unsigned i = 0; i < d; ++i)
        for (unsigned j = 0; j < d; ++j)
            sigma(i, j) = i == j ? 1.0 : 0.3;
    Matrix<double> out;
    for (auto _ : state) {
        mvnpdf(X, mu, sigma, out, true);
        benchmark::DoNotOptimize(out(0, 0));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows);
}
BENCHMARK(BM_MvnpdfRows)->Arg(3)->Arg(15);

// Four clusters of 150 rows in 15 dimensions, interleaved so that the first
// rows (the starting means) come from different clusters. Feature-sized
// values (spread 0.01) keep the densities well above the likelihood floor.
void BM_FitGmm(benchmark::State& state) {
    const unsigned k = static_cast<unsigned>(state.range(0));
    const unsigned n = 600, d = 15;
    Matrix<double> X = gaussianRows(n, d, 2) * 0.01;
    for (unsigned i = 0; i < n; ++i)
        X(i, i % 4) += 0.06;
    Matrix<double> weights, means;
    std::vector<Matrix<double>> covariances;
    for (auto _ : state) {
        fitGmm(X, k, weights, means, covariances, true);
        benchmark::DoNotOptimize(weights(0, 0));
    }
    state.counters["components"] = weights.rows();
}
BENCHMARK(BM_FitGmm)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void BM_Pca(benchmark::State& state) {
    const bool economy = state.range(0) != 0;
    const Matrix<double> X = gaussianRows(2000, 60, 3);
    Matrix<double> scores, scoreMeans, components, mean;
    int count = 0;
    for (auto _ : state) {
        pca(X, scores, scoreMeans, components, mean, &count, 0.95, true, economy);
        benchmark::DoNotOptimize(scores(0, 0));
    }
}
BENCHMARK(BM_Pca)->ArgName("economy")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The bare economy SVD of the same (centred) data, column-major, in place.
void BM_PcaReferenceLapackeSvd(benchmark::State& state) {
    const Matrix<double> X = gaussianRows(2000, 60, 3);
    const int m = 2000, n = 60;
    std::vector<double> a(m * n), s(n), u(m * n), vt(n * n), superb(n);
    for (auto _ : state) {
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int i = 0; i < m; ++i)
                sum += X(i, j);
            for (int i = 0; i < m; ++i)
                a[j * m + i] = X(i, j) - sum / m;
        }
        LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'S', 'S', m, n, a.data(), m, s.data(), u.data(), m, vt.data(), n,
                       superb.data());
        benchmark::DoNotOptimize(s[0]);
    }
}
BENCHMARK(BM_PcaReferenceLapackeSvd)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
