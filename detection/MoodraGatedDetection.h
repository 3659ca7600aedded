#pragma once
// The processing chain that the meditation and engagement/boredom
// detections share, every 0.5 s segment of their 14 channels:
//   1. a 65-tap band-pass filter (about 8 to 40 Hz at 128 samples a second,
//      32 samples of delay), each row keeping its history;
//   2. an artefact gate: a channel fails when its contact-quality level in
//      the state record is below moodra-minContactQuality, its filtered
//      peak-to-peak exceeds moodra-maxPeakToPeak, its RMS moved by more than
//      moodra-maxRmsChange since the last gated segment, or it holds a value
//      that is not finite. After a rejected segment the next one must also
//      keep every channel within moodra-recoveryPeakToPeak and
//      moodra-recoveryRms. Limits compare strictly (a value equal passes);
//   3. a clean segment, minus the median of each column over the channels,
//      goes into a stream of moodra-windowLength windows advanced by
//      moodra-windowStep; a rejected one empties that stream;
//   4. the raw score of the newest window the segment completed (the
//      derived detection's score), or the normaliser's mean without one;
//   5. a median over the last moodra-medianLength raw scores, exponential
//      smoothing with weight moodra-smoothing on the old value, the
//      normaliser's clip, its update (clean segments whose smoothed score
//      lies inside the clip bounds only) and its scale onto 0..1.
// The derived detection writes the score and its active flag (1 for a clean
// segment) into the state record.
//
// Parameters are shared by both detections of a user under the same
// "moodra-" keys; each writes its own defaults for the median length and the
// smoothing. Window length, step and median length are read at init, the
// rest at every segment. Values outside their ranges (durations 1/rate ..
// 60 s, median lengths 1 .. 256, smoothing 0 .. 1, finite limits) give the
// default and a warning.
//
// Threads: engine main thread only.

#include "detection/MoodraDetection.h"
#include "detection/MoodraScoreNormalizer.h"
#include "foundation/numeric/FilterTxf.h"
#include "foundation/numeric/MatrixStream.h"

#include <memory>
#include <vector>

struct ZuvState;

namespace Zuvion {

inline constexpr int MOODRA_BAND_PASS_ORDER = 64;
// The first half of the chain's symmetric band-pass, b[0] .. b[32]; b[i] = b[64 - i].
inline constexpr double MOODRA_BAND_PASS_HALF[MOODRA_BAND_PASS_ORDER / 2 + 1] = {
    -1.0717964e-18,        0.0004989009662086948,  -0.0013059905759363482, -0.0009531619010212058,
    3.985988e-19,          -0.0027968212640187623, -0.0022651894059482506, 0.0001759536125074332,
    -0.004023167182495368, -0.0026132474039577127, 0.003229893864504914,   -0.002624425317856315,
    6.306818e-19,          0.011084570101144435,   0.002194370270381666,   0.004494456855782614,
    0.021462168070260513,  0.006021821776954952,   0.003945979765110516,   0.026844738654831557,
    4.9629947e-18,         -0.011734162499140308,  0.019874581096265703,   -0.02238362912319876,
    -0.04863467677830032,  0.0030517586262223456,  -0.05748241873113921,   -0.10633493200608846,
    -1.33770488e-17,       -0.09048818487497458,   -0.21856119960457135,   0.18769893194712156,
    0.5618782461636654};

// The "moodra-" parameters with one detection's defaults.
struct MoodraChainParameters {
    MoodraChainParameters(int medianLength, double smoothing);

    DetectionParameter version;
    DetectionParameter segmentLength;
    DetectionParameter windowStep;
    DetectionParameter windowLength;
    DetectionParameter medianLength;
    DetectionParameter smoothing;
    DetectionParameter minContactQuality;
    DetectionParameter maxPeakToPeak;
    DetectionParameter recoveryPeakToPeak;
    DetectionParameter maxRmsChange;
    DetectionParameter recoveryRms;

    // The eleven, in the order they are written.
    std::vector<const DetectionParameter*> all() const;
};

class MoodraGatedDetection : public MoodraDetection {
public:
    static constexpr int CHANNEL_COUNT = 14;
    static constexpr double PARAMETER_VERSION = 2.0;

    // What a derived detection fixes.
    struct Design {
        MoodraIdentity identity;
        std::vector<int> channels;
        MoodraNormalizerSettings normalizer;
        double initialSmoothedScore;
        const MoodraChainParameters* parameters;
        const char* logTag; // the tag of the debug line of each segment
    };

    // BufferedDetection::init; the defaults when moodra-version read as a
    // float is not 2; then a fresh filter, window stream, normaliser, median
    // ring and smoothed score.
    int init() override;
    // BufferedDetection::stop, then the filter, stream and normaliser go.
    int stop() override;
    int detect(Matrix<double>& segment, int index) override;

    // What the chain holds, for tests and diagnostics; null and 0 outside
    // init .. stop.
    const MoodraScoreNormalizer* normalizer() const { return m_normalizer.get(); }
    double smoothedScore() const { return m_smoothed; }
    int medianLength() const { return static_cast<int>(m_ring.size()); }
    // Windows scored since init, and the samples buffered toward the next.
    int windowsScored() const { return m_windowsScored; }
    unsigned int bufferedColumns() const { return m_windowBuffer.isEmpty() ? 0 : m_windowBuffer.cols(); }

protected:
    explicit MoodraGatedDetection(const Design& design);

    // The raw score of one window (channels x samples, median-referenced);
    // a value that is not finite, or a MatrixError, counts as no score.
    virtual double rawScoreOf(const Matrix<double>& window) = 0;
    // Writes the segment's score and active flag.
    virtual void publish(ZuvState& state, bool clean, double score) = 0;
    const MoodraChainParameters& parameters() const { return *m_design.parameters; }

private:
    bool gate(const Matrix<double>& filtered);
    // The common median reference: each column minus its median over the
    // channels.
    static void subtractColumnMedians(Matrix<double>& samples);
    Matrix<double> newestWindow();
    double scoreOf(const Matrix<double>& window);
    double postProcess(double raw, bool clean);

    Design m_design;
    std::vector<int> m_qualityEntries; // per row, its entry of signalQualityData

    std::unique_ptr<FilterTxf<double>> m_filter;
    std::unique_ptr<MoodraScoreNormalizer> m_normalizer;
    Matrix<double> m_windowBuffer;
    std::unique_ptr<MatrixStream<double>> m_stream; // over m_windowBuffer
    std::vector<double> m_previousRms;              // empty at start and after a rejected segment
    bool m_previousRejected = false;
    std::vector<double> m_ring; // the last raw scores
    size_t m_ringIndex = 0;
    double m_smoothed = 0;
    int m_windowsScored = 0;
};

} // namespace Zuvion
