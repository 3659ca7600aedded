// The real FFT against FFTW, the per-window band-power chain of the detections
// on a 14 x 256 window, and the filter transform in samples per second.

#include "foundation/numeric/BandTransforms.h"
#include "foundation/numeric/FilterTxf.h"
#include "foundation/numeric/RealFFT.h"
#include "foundation/numeric/FrequencyTransforms.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <vector>

using namespace Zuvion;

namespace {

std::vector<double> testSignal(int n) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = 4000.0 + 30.0 * std::sin(0.37 * i) + 11.0 * std::cos(1.9 * i) + (i % 7);
    return x;
}

class FftwPlan {
public:
    explicit FftwPlan(int n)
        : m_in(fftw_alloc_real(n)), m_out(fftw_alloc_complex(n / 2 + 1)),
          m_plan(fftw_plan_dft_r2c_1d(n, m_in, m_out, FFTW_MEASURE)) {
        const auto x = testSignal(n);
        std::copy(x.begin(), x.end(), m_in);
    }
    ~FftwPlan() {
        fftw_destroy_plan(m_plan);
        fftw_free(m_in);
        fftw_free(m_out);
    }
    void run() { fftw_execute(m_plan); }
    const fftw_complex* out() const { return m_out; }

private:
    double* m_in;
    fftw_complex* m_out;
    fftw_plan m_plan;
};

void BM_RealFFT(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RealFFT fft(n);
    const auto x = testSignal(n);
    std::vector<double> f(n);
    for (auto _ : state) {
        fft.transform(f.data(), x.data());
        benchmark::DoNotOptimize(f.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RealFFT)->Arg(128)->Arg(256)->Arg(512);

void BM_FftwR2c(benchmark::State& state) {
    FftwPlan plan(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        plan.run();
        benchmark::DoNotOptimize(plan.out());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FftwR2c)->Arg(128)->Arg(256)->Arg(512);

// Both transforms in alternating batches, so that load from other programs
// hits both alike; the counter ours_over_fftw is the ratio of their times.
// The second argument 1 runs our SSE2 kernel even where AVX is available.
void BM_RealFFTOverFftw(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    detail::forceBaselineFFT(state.range(1) == 1);
    constexpr int BATCH = 256;
    RealFFT fft(n);
    FftwPlan plan(n);
    const auto x = testSignal(n);
    std::vector<double> f(n);
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < BATCH; ++i) {
            fft.transform(f.data(), x.data());
            benchmark::DoNotOptimize(f.data());
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < BATCH; ++i) {
            plan.run();
            benchmark::DoNotOptimize(plan.out());
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    const double iterations = static_cast<double>(state.iterations()) * BATCH;
    state.counters["ours_ns"] = std::chrono::duration<double, std::nano>(ours).count() / iterations;
    state.counters["fftw_ns"] = std::chrono::duration<double, std::nano>(theirs).count() / iterations;
    state.counters["ours_over_fftw"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
    detail::forceBaselineFFT(false);
}
BENCHMARK(BM_RealFFTOverFftw)->ArgsProduct({{128, 256, 512}, {0, 1}})->ArgNames({"n", "sse2"});

// Hamming window, packed FFT, power, five bands per channel and the
// ratios of neighbouring bands in tenths of a bel, on one 14 x 256 window.
void BM_WindowChain(benchmark::State& state) {
    Matrix<double> window(14, 256);
    for (unsigned r = 0; r < 14; ++r) {
        const auto x = testSignal(256 + r);
        for (unsigned c = 0; c < 256; ++c)
            window(r, c) = x[c + r];
    }
    const std::vector<double> bands = {4, 8, 8, 12, 12, 16, 16, 25, 25, 45};
    std::vector<int> pairs;
    for (int r = 0; r < 14; ++r)
        for (int b = 0; b + 1 < 5; ++b)
            pairs.insert(pairs.end(), {r, b + 1, r, b});
    const Matrix<int> ratioTable(static_cast<unsigned>(pairs.size() / 4), 4, pairs.data(),
                                 static_cast<unsigned>(pairs.size()));
    for (auto _ : state) {
        WindowingTxf<double> windowing(1);
        FFT_Txf<double> fft(2);
        Complex2RealTxf<double> power(0);
        BandPowerTxf<double> bandPower(128, bands, 0);
        BandRatioTxf<double> ratio(ratioTable, 1, 128);
        Matrix<double> features =
            ratio.apply(bandPower.apply(power.apply(fft.apply(windowing.apply(window)))));
        benchmark::DoNotOptimize(&features(0, 0));
    }
    state.SetLabel("one 14 x 256 window");
}
BENCHMARK(BM_WindowChain)->Unit(benchmark::kMicrosecond);

// Samples per second through copies of the board-0 filters, one second
// (128 samples) of every row per apply; arguments: order, rows.
void BM_FilterTxf(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    const unsigned rows = static_cast<unsigned>(state.range(1));
    FilterTxf<double> filter(order == 4 ? sqMainsHighPass() : sqDcHighPass());
    Matrix<double> block(rows, 128);
    for (unsigned r = 0; r < rows; ++r) {
        const auto x = testSignal(128 + r);
        for (unsigned c = 0; c < 128; ++c)
            block(r, c) = x[c + r];
    }
    for (auto _ : state) {
        Matrix<double> out = filter.apply(block);
        benchmark::DoNotOptimize(&out(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * rows * 128);
}
BENCHMARK(BM_FilterTxf)->Args({1, 14})->Args({1, 25})->Args({4, 14})->Args({4, 25});

} // namespace

BENCHMARK_MAIN();
