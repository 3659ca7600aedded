#pragma once
// Measures of the frontal electrodes' slow potentials (eye movements and
// eyelids) that the eye cores share. Every function reads a plain array of
// samples at the upsampled rate (twice the headset's, every other sample
// the mean of its neighbours) by index; the caller keeps the indices inside
// the array.

namespace Zuvion {

// The mean of the span samples of x ending at index last.
double levelEndingAt(const double* x, int last, int span);

// The RMS second difference of x over the span samples ending at index
// last, scaled so that white noise of s microvolts at the headset's rate
// reads s: the upsampled second differences are half the headset's at every
// other sample and 0 between. span is at least 3.
double upsampledNoise(const double* x, int last, int span);

// How far the changes over lag samples of a and b agree, over the
// differences whose both ends lie in [first, last]:
// 2 sum(da db) / (sum(da^2) + sum(db^2)). +1 for equal changes, -1 for
// mirrored ones, near 0 when only one signal moves, however the other
// one's noise happens to go (which Pearson's coefficient would not give);
// 0 when neither moves.
double changeAgreement(const double* a, const double* b, int first, int last, int lag);

} // namespace Zuvion
