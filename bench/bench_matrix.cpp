// The matrix operations on the per-block path: the sliding sample buffers of
// the detections, the small feature products, and the byte stream that
// profiles are saved and loaded through. Each has a reference in the same run
// (memmove for the buffer, OpenBLAS for the product, memcpy for the stream).
#include "foundation/numeric/Matrix.h"

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <cstring>
#include <vector>

using Zuvion::Matrix;

namespace {
const unsigned int CHANNELS = 25;
const unsigned int WINDOW = 260;
const unsigned int BLOCK = 4;

Matrix<double> filled(unsigned int rows, unsigned int cols) {
    Matrix<double> m(rows, cols);
    for (unsigned int i = 0; i < m.size(); ++i)
        m[i] = 0.001 * (i % 997) - 0.5;
    return m;
}

// Appends a 4-column block to a 25 x 260 buffer and cuts the 4 consumed columns.
void BM_SlidingBufferAppendAndCut(benchmark::State& state) {
    Matrix<double> buffer = filled(CHANNELS, WINDOW);
    const Matrix<double> block = filled(CHANNELS, BLOCK);
    for (auto _ : state) {
        buffer.concatByColumns(block, 2);
        buffer.keepColumns(BLOCK, buffer.cols() - 1);
        benchmark::DoNotOptimize(buffer(0, 0));
    }
}
BENCHMARK(BM_SlidingBufferAppendAndCut);

// The same shift done in place on a plain array: the floor for this layout.
void BM_SlidingBufferReferenceMemmove(benchmark::State& state) {
    std::vector<double> buffer(CHANNELS * WINDOW, 0.25);
    const std::vector<double> block(CHANNELS * BLOCK, 0.5);
    for (auto _ : state) {
        for (unsigned int r = 0; r < CHANNELS; ++r) {
            double* row = buffer.data() + r * WINDOW;
            std::memmove(row, row + BLOCK, sizeof(double) * (WINDOW - BLOCK));
            std::memcpy(row + WINDOW - BLOCK, block.data() + r * BLOCK, sizeof(double) * BLOCK);
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SlidingBufferReferenceMemmove);

void BM_Product14x256By256x14(benchmark::State& state) {
    const Matrix<double> a = filled(14, 256);
    const Matrix<double> b = filled(256, 14);
    for (auto _ : state) {
        Matrix<double> c = a * b;
        benchmark::DoNotOptimize(c(0, 0));
    }
}
BENCHMARK(BM_Product14x256By256x14);

void BM_Product14x256By256x14ReferenceOpenBLAS(benchmark::State& state) {
    const Matrix<double> a = filled(14, 256);
    const Matrix<double> b = filled(256, 14);
    for (auto _ : state) {
        Matrix<double> c(14, 14);
        cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 14, 14, 256, 1.0, &a[0], 256, &b[0], 14, 0.0,
                    &c[0], 14);
        benchmark::DoNotOptimize(c(0, 0));
    }
}
BENCHMARK(BM_Product14x256By256x14ReferenceOpenBLAS);

// A stored model or training store of 64 x 512 doubles (256 KiB) into a new vector.
void BM_ByteStreamWrite(benchmark::State& state) {
    const Matrix<double> m = filled(64, 512);
    for (auto _ : state) {
        std::vector<char> bytes;
        m.toByteStream(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (19 + 8 * m.size()));
}
BENCHMARK(BM_ByteStreamWrite);

void BM_ByteStreamRead(benchmark::State& state) {
    std::vector<char> bytes;
    filled(64, 512).toByteStream(bytes);
    for (auto _ : state) {
        int offset = 0;
        const Matrix<double> m(bytes, &offset);
        benchmark::DoNotOptimize(m(0, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ByteStreamRead);

void BM_ByteStreamReferenceMemcpy(benchmark::State& state) {
    const std::vector<char> source(19 + 8 * 64 * 512, 1);
    for (auto _ : state) {
        std::vector<char> copy(source.size());
        std::memcpy(copy.data(), source.data(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_ByteStreamReferenceMemcpy);
} // namespace

BENCHMARK_MAIN();
