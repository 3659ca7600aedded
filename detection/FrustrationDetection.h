#pragma once
// The frustration score, every 0.5 s segment: frustrationScore1 is the
// smoothed, clipped raw score and frustrationScore2 its mapping onto 0..1.
//
// Each segment's quality is the sum over channels of the SqGmmTxf scores of
// the raw samples (each 0..1). Every segment is low-pass (21-tap FIR) and
// then high-pass filtered, both keeping their histories across segments;
// a segment whose quality reaches frustration-sqThreshold adds its filtered
// samples to a window of frustration-windowLength seconds, any other empties
// the window. Whenever the window holds exactly its length, the 32 features
// of MoodraFeatureModel (shape, pair and triple statistics, 20 band powers)
// times fixed weights give a new raw score: the first after the fourth
// consecutive clean segment, then one per clean segment. The smoothed score
// moves toward the last raw score by frustration-smoothing every segment;
// the normaliser learns from new raw scores inside its clip bounds.
//
// A window length whose samples are no whole number of segments never
// matches the window and so never gives a raw score; that is warned about
// once per init. A raw score that is not finite (a flat channel's filtered
// signal decays to 0 and has no band power) counts as none: the previous
// one stands, with one warning per init.
//
// Parameters ("frustration-", all stored as doubles; the reset key's suite
// word is "frustration", Moodra mask bit 4): version 1, sqThreshold 9,
// smoothing 0.1, windowLength 2 s, and the normaliser's countLimit 7200,
// medianLength 1, priorCount 5, lowScaleWidth 2, highScaleWidth 2,
// lowClipWidth 6, highClipWidth 6, priorVariance 26, priorMean 0, oneSided 0,
// highScaleBound 600, lowScaleBound 500, highClipBound 750, lowClipBound
// -350, read at init. Out-of-range values give the default and a warning:
// finite numbers, integers not negative, a median length of 1 .. 256, a
// prior mean and bounds within +-1e9, a prior variance of 0 .. 1e18, widths
// within +-1000 (scale widths at least 0 with a positive sum) and a high
// scale bound above the low one (else both of the pair take their
// defaults); so the normaliser's arithmetic cannot overflow. A score that
// is still not finite is not published: the record keeps the last one.
//
// Two variants differ in their channels: FrustrationDetection has FP1, AF3,
// F7, F3, FC5, T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, FP2 (16-electrode
// harness), FrustrationDetection_Velcor AF3, F7, F3, FC5, T7, P7, O1, O2, P8,
// T8, FC6, F4, F8, AF4. The filters start from each row's typical level;
// rows 14 and 15 of the larger one from the mean of the 14 levels.
//
// stop drops the scores and the normaliser; the filters, the quality
// tracking and the window carry on into the next init.
//
// Threads: engine main thread only.

#include "detection/MoodraDetection.h"
#include "detection/MoodraFeatureModel.h"
#include "detection/MoodraScoreNormalizer.h"
#include "foundation/numeric/FilterTxf.h"
#include "foundation/numeric/SqGmmTxf.h"

#include <memory>
#include <vector>

namespace Zuvion {

class FrustrationDetection : public MoodraDetection {
public:
    static constexpr int FEATURE_COUNT = 32;

    // The 16-channel variant.
    FrustrationDetection();

    Detection* clone() const override;
    int init() override;
    int stop() override;
    int detect(Matrix<double>& segment, int index) override;
    void setDefaultParameters(ZuvProfile* profile) override;

    // The four feature tables and the 32 x 1 weights.
    static Matrix<double> featureTable(int group);
    static Matrix<double> featureWeights();

    // What the detection holds, for tests and diagnostics.
    double lastQuality() const { return m_lastQuality; }
    unsigned int windowColumns() const { return m_window.isEmpty() ? 0 : m_window.cols(); }
    // New raw scores since init; the last raw score and the smoothed score.
    int rawScoresComputed() const { return m_algorithm ? m_algorithm->fresh : 0; }
    double rawScore() const { return m_algorithm ? m_algorithm->raw : 0; }
    double smoothedScore() const { return m_algorithm ? m_algorithm->smoothed : 0; }
    const MoodraScoreNormalizer* normalizer() const {
        return m_algorithm ? m_algorithm->normalizer.get() : nullptr;
    }

protected:
    explicit FrustrationDetection(const std::vector<int>& channels);

private:
    // The per-init state: the model, the weights, the normaliser and the
    // scores.
    struct Algo_Frustration {
        std::unique_ptr<MoodraFeatureModel> model;
        Matrix<double> weights;
        std::unique_ptr<MoodraScoreNormalizer> normalizer;
        double smoothed = 0;
        double raw = 0;
        int active = 1;
        int count = 0;
        int fresh = 0;
    };

    MoodraNormalizerSettings normalizerSettings();
    void collect(const Matrix<double>& filtered, double quality, double windowSamples);
    void score(double windowSamples);

    std::unique_ptr<Algo_Frustration> m_algorithm; // between init and stop
    SqGmmTxf<double> m_quality;
    FilterTxf<double> m_lowPass;
    FilterTxf<double> m_highPass;
    Matrix<double> m_window; // filtered clean samples, channels x samples
    double m_lastQuality = 0;
};

class FrustrationDetection_Velcor : public FrustrationDetection {
public:
    FrustrationDetection_Velcor();
    Detection* clone() const override;
};

} // namespace Zuvion
