#pragma once
// Small numeric pieces that the fixed (untrained) Facior detectors share:
// the horizontal-eye, eye-blink and smile/clench detections.
//
// Sensitivity ranges: a detector threshold is described by its value at full
// sensitivity (1000) and at zero sensitivity (0); the smile/clench ratio by
// its factor at ratio 0 and at ratio 100. Note the order of the ends in the
// pair functions: the first threshold's range is given full end first, the
// ratio's range zero end first.
//
// All values are 32-bit floats; the arithmetic is done in double and the
// results stored as floats (beyond the float range as infinities). Nothing here keeps global state or takes a
// lock.

#include "foundation/numeric/Matrix.h"

#include <vector>

namespace Zuvion {

// Doubles the sample rate of each epoch by putting before every sample the
// mean of it and its predecessor; an epoch's first sample is joined to the
// last sample of the previous epoch (0.0 before the first epoch). The
// remembered samples survive from epoch to epoch; only a new interpolator
// forgets them.
//
// Threads: belongs to one detector instance on the engine main thread.
class Interpolator2x {
public:
    // rows remembered samples, all 0.0.
    explicit Interpolator2x(unsigned int rows);

    // in: rows x n, at most as many rows as were given at construction.
    // out: allocated by the caller with at least in.rows() rows and 2n
    // columns; its own column count is its row stride. Fills
    //   out(r, 0) = (in(r, 0) + remembered(r)) / 2, out(r, 1) = in(r, 0),
    //   out(r, 2k) = (in(r, k-1) + in(r, k)) / 2, out(r, 2k+1) = in(r, k),
    // then remembers in(r, n-1) for every row, and leaves guard at 0.
    // Callers pass a fresh guard of 1 on every call: any other value raises
    // std::runtime_error("Recusive calling not supported\n"). An input with
    // too many rows or an output too small raises std::invalid_argument.
    // Either refusal writes nothing, the guard included. Allocates nothing.
    void process(int& guard, const Matrix<double>& in, Matrix<double>& out);

    unsigned int rows() const { return static_cast<unsigned int>(m_remembered.size()); }

private:
    std::vector<double> m_remembered; // the last sample of each row of the previous epoch
};

// threshold = atZero - (atZero - atFull) x s / 1000 with s clamped to
// 0..1000: 0 gives atZero, 1000 atFull, values between interpolate. Writes
// the threshold and answers its address.
float* sensitivityToThreshold(float& threshold, float sensitivity, float atFull, float atZero);

// The inverse without clamping: (t - atZero) / (atFull - atZero) x 1000, so a
// threshold beyond either end gives a sensitivity outside 0..1000. Equal ends
// give a value that is not finite; callers that store it check first.
void thresholdToSensitivity(float threshold, float& sensitivity, float atFull, float atZero);

// With s clamped to 0..1000 and q to 0..100:
//   first = firstAtZero - (firstAtZero - firstAtFull) x s / 1000,
//   second = first x (ratioAtZero + (ratioAtFull - ratioAtZero) x q / 100).
void sensitivityToThresholdPair(float& first, float& second, float sensitivity, float ratio,
                                float firstAtFull, float firstAtZero, float ratioAtZero, float ratioAtFull);

// The inverse without clamping: the sensitivity from the first threshold as
// thresholdToSensitivity does, the ratio = (second / first - ratioAtZero) /
// (ratioAtFull - ratioAtZero) x 100. Equal ends, or a first threshold of 0,
// give values that are not finite.
void thresholdPairToSensitivity(float first, float second, float& sensitivity, float& ratio,
                                float firstAtFull, float firstAtZero, float ratioAtZero, float ratioAtFull);

// Sorts count values ascending in place (NaN last); a count below 2 leaves
// the array alone. The detectors' sort (DetectionNumerics' sortAscending).
void sortFloats(float* values, int count);

} // namespace Zuvion
