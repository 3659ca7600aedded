#pragma once
// FFT of real signals whose length is a power of two. The kernel has a
// positive exponent, X[k] = sum x[n] exp(+2 pi i k n / N), and the spectrum
// is packed into N values: the real parts of bins 0 .. N/2 at positions
// 0 .. N/2, then the imaginary parts of bins 1 .. N/2 - 1 at positions
// N/2 + 1 .. N - 1. Nothing is scaled.
//
// The signal is taken as N/2 complex values (even samples real, odd samples
// imaginary), transformed by a radix-4 Stockham FFT and split into the real
// spectrum. The same code is compiled for SSE2 and for AVX; the faster one
// is chosen at run time, and both give bit-identical results (no fused
// multiply-add).

#include <vector>

namespace Zuvion {

class RealFFT {
public:
    // n must be a power of two from 1 to 2^30; anything else is a MatrixError.
    explicit RealFFT(int n);
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;
    ~RealFFT();

    int length() const { return m_n; }

    // Writes the packed spectrum of the n values at source to destination.
    // The two may be the same array.
    void transform(double* destination, const double* source);

    // The inverse: a packed spectrum in, n times the time signal out. The two
    // arrays may be the same.
    void inverseTransform(double* destination, const double* source);

    // Multiplies n values by 1/n (turns the inverse's output into the signal).
    void scale(double* values) const;

    // Tables of one length, shared by the two compiled kernels.
    struct Tables {
        int n = 0;                   // real length
        int half = 0;                // complex length n / 2
        std::vector<double> levels;  // per radix-4 level and p: cos, sin of p r 2 pi / len, r = 1 .. 3
        std::vector<double> first;   // the first level's twiddles, two p per vector lane pair
        std::vector<double> split;   // -i exp(+2 pi i k / n) / 2 for k = 1 .. n/4, two k at a time
        std::vector<double> buffer0; // ping-pong buffers of the complex passes, n values each
        std::vector<double> buffer1;
    };

private:
    int m_n;
    Tables m_tables;
    std::vector<double> m_work; // the inverse's prepared spectrum
};

namespace detail {
// Test hook: when true, the SSE2 kernel runs even where AVX is available.
void forceBaselineFFT(bool baseline);
} // namespace detail

} // namespace Zuvion
