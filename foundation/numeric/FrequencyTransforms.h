#pragma once
// Frequency features per channel row: a window function, the spectrum of
// each row by the real FFT, and the conversion of a packed spectrum to
// power, magnitude or real parts.

#include "foundation/numeric/Transform.h"

namespace Zuvion {

// Window codes of applyWindow.
enum WindowCode : unsigned int {
    WINDOW_HAMMING = 0,
    WINDOW_HANN = 1,
    WINDOW_BLACKMAN = 2,
    WINDOW_HANN_SHIFTED = 3, // Hann over length + 1 points, shifted by one
};

// destination[i] = source[i] * w[i] for the window of the given code and
// length; an unknown code copies the values unchanged. The two may be the
// same array.
void applyWindow(const double* source, double* destination, unsigned int length, unsigned int code);

template <typename T> class WindowingTxf;
template <typename T> class FFT_Txf;
template <typename T> class Complex2RealTxf;

// Multiplies each row by a window of the row's length. Types: 0 Hann over
// n + 1 points shifted by one, 1 Hamming, 2 Hann, 3 Blackman; any other type
// returns the input unchanged.
template <> class WindowingTxf<double> : public Transform<double> {
public:
    explicit WindowingTxf(unsigned int type) : m_type(type) {}
    Matrix<double> apply(const Matrix<double>& in) override;

private:
    unsigned int m_type;
};

// The spectrum of each row, zero-padded to the next power of two N and
// divided by N. Modes: 0 amplitude spectrum (N/2 bins), 1 power spectrum
// (N/2 bins), 2 the packed spectrum (N values); any other mode, and modes 0
// and 1 on one column (no bin), give the empty matrix.
template <> class FFT_Txf<double> : public Transform<double> {
public:
    explicit FFT_Txf(int mode) : m_mode(mode) {}
    Matrix<double> apply(const Matrix<double>& in) override;

private:
    int m_mode;
};

// Rows in the packed layout (h = cols / 2 bins) to rows x h values. Modes:
// 0 power, 1 magnitude, 2 real parts; any other mode gives zeros.
template <> class Complex2RealTxf<double> : public Transform<double> {
public:
    explicit Complex2RealTxf(int mode) : m_mode(mode) {}
    Matrix<double> apply(const Matrix<double>& in) override;

private:
    int m_mode;
};

} // namespace Zuvion
