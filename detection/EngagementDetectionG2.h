#pragma once
// The engagement/boredom score (0..1) and its active flag, every 0.5 s
// segment, through the chain of MoodraGatedDetection. Channels, numbered
// from 1 as the feature table counts them: AF3, F7, F3, FC5, T7, P7, O1, O2,
// P8, T8, FC6, F4, F8, AF4.
//
// Raw score of a 2 s window: 19 band powers in decibels (group 4 of
// MoodraFeatureModel: P8, AF4, P7, O1, O2, FC6 and F8 in eleven bands from
// 6-9 Hz to 38-41 Hz), weighted and summed without a constant. F8 at
// 12-15 Hz carries the largest positive weight, P7 at 10-13 Hz the largest
// negative one. A band without power (identical channels leave nothing after
// the median reference) gives no raw score: the normaliser's mean stands in.
//
// Defaults written: the eleven "moodra-" parameters with median length 6 and
// smoothing 0.9 (the meditation detection's keys: whichever of the two
// wrote its defaults last decides them). The reset key's suite word is
// "EngagementBoredom"; Moodra mask bit 8.

#include "detection/MoodraFeatureModel.h"
#include "detection/MoodraGatedDetection.h"

#include <memory>

namespace Zuvion {

class EngagementDetectionG2 : public MoodraGatedDetection {
public:
    static constexpr int FEATURE_COUNT = 19;

    EngagementDetectionG2();

    Detection* clone() const override;
    int init() override;
    int stop() override;
    void setDefaultParameters(ZuvProfile* profile) override;

    static const MoodraChainParameters& chainParameters();
    // The feature table (19 x 4) and the weights (19 x 1).
    static Matrix<double> featureTable();
    static Matrix<double> featureWeights();

protected:
    double rawScoreOf(const Matrix<double>& window) override;
    void publish(ZuvState& state, bool clean, double score) override;

private:
    std::unique_ptr<MoodraFeatureModel> m_model; // between init and stop
    Matrix<double> m_weights;
};

} // namespace Zuvion
