#pragma once
// The meditation score (0..1) and its active flag, every 0.5 s segment,
// through the chain of MoodraGatedDetection. Channels, in row order: F3, F4,
// F7, F8 (frontal), P7, P8, O1, O2 (posterior), then AF3, AF4, FC5, FC6, T7,
// T8, which only take part in the gate and the median reference.
//
// Raw score of a 2 s window: the Hann-windowed amplitude spectrum of each
// row, the mean amplitude of the bins in 6-9 Hz and 10-13 Hz at the
// session's rate, averaged over the frontal and over the posterior rows;
// 0.1221 x frontal 6-9 Hz + 0.071 x posterior 10-13 Hz. Frontal theta and
// posterior alpha raise it.
//
// Once the normaliser's bounds follow its statistics (after its first
// update) the score stays at or below 2/3: the high clip bound lies one
// standard deviation above the mean, the scale bounds one below and two
// above it.
//
// Defaults written: the eleven "moodra-" parameters (median length 4,
// smoothing 0.95) and "nchanset1" and "nchanset2" (4.0) under their plain
// names, which nothing reads. The reset key's suite word is "Meditation";
// Moodra mask bit 2.

#include "detection/MoodraGatedDetection.h"

namespace Zuvion {

class MeditationDetectionG2 : public MoodraGatedDetection {
public:
    MeditationDetectionG2();

    Detection* clone() const override;
    void setDefaultParameters(ZuvProfile* profile) override;

    static const MoodraChainParameters& chainParameters();

protected:
    double rawScoreOf(const Matrix<double>& window) override;
    void publish(ZuvState& state, bool clean, double score) override;
};

} // namespace Zuvion
