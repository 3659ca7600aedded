#pragma once
// The algorithm core behind the smile/clench detection: it turns the
// detection's upsampled epochs of eight electrodes into a signed level,
// positive for a smile, negative for clenched teeth, 0 for neither; the
// magnitude is the power in hundredths (1 .. 100). The detection sets a
// core up once per init, steps it once per analysed epoch, and tells it to
// finish at stop.
//
// The record: six floats, the smile threshold and maximum, the clench
// threshold and maximum, the FFT threshold and the calibration flag. While
// the flag is above 0 the core writes the thresholds it has settled on for
// the wearer at rest into the smile and clench threshold entries; the
// detection adopts them when its calibration time is up.
//
// EmgPatternCore is the core the detection uses; docs/smile-clench-core.md
// describes its method. Tests put a scripted core behind the same interface.
//
// Threads: a core belongs to one detection on the engine main thread.

#include <vector>

namespace Zuvion {

class SmileClenchCore {
public:
    // Entries of the record.
    static constexpr int SMILE_THRESHOLD = 0;
    static constexpr int SMILE_MAXIMUM = 1;
    static constexpr int CLENCH_THRESHOLD = 2;
    static constexpr int CLENCH_MAXIMUM = 3;
    static constexpr int FFT_THRESHOLD = 4;
    static constexpr int CALIBRATION_FLAG = 5;
    static constexpr int RECORD_LENGTH = 6;

    virtual ~SmileClenchCore() = default;

    // channels: rows of every step; samplesPerEpoch: columns of a usual step.
    // Forgets everything seen before.
    virtual void setUp(int channels, int samplesPerEpoch) = 0;
    // samples: rows x columns, row-major, in the detection's channel order
    // F3, FC5, T7, O1, O2, T8, FC6, F4, in microvolts; fftValue: the mean
    // amplitude of FC5 and FC6 in the epoch's highest frequency bin; record:
    // recordLength floats as above, which the core may update. Answers the
    // signed level.
    virtual int step(const double* samples, double fftValue, float* record, int recordLength, int rows,
                     int columns) = 0;
    // The detection stops: nothing more will be asked.
    virtual void finish() = 0;
};

// Smiles and clenches told apart by where the muscle activity is strongest:
// over the temporal muscles (T7, T8) for clenched teeth, towards the cheeks
// (FC5, FC6) for a smile. The smile measure is the frontal-lateral activity
// as a ratio against the occipital (O1, O2), the clench measure the temporal
// activity in microvolts. docs/smile-clench-core.md gives the method.
class EmgPatternCore : public SmileClenchCore {
public:
    // Rows of the electrodes the method reads.
    static constexpr int ROW_FC5 = 1, ROW_T7 = 2, ROW_O1 = 3, ROW_O2 = 4, ROW_T8 = 5, ROW_FC6 = 6;
    static constexpr int LEAST_ROWS = 7;
    // How much stronger the temporal activity must be than the frontal-lateral
    // for clenched teeth: a smile reaches the temporal electrodes too.
    static constexpr double TEMPORAL_DOMINANCE = 1.2;
    // The least occipital activity assumed (microvolts), so that flat
    // occipital electrodes do not make every twitch a smile.
    static constexpr double LEAST_REFERENCE = 1.0;
    // Calibration: a threshold at rest lies this many standard deviations
    // above the resting measure, and at least this share above it.
    static constexpr double MARGIN_DEVIATIONS = 4.0;
    static constexpr double LEAST_MARGIN = 0.25;
    // The resting statistics forget with this weight per epoch (after the
    // first epochs, which weigh alike), and the adopted thresholds move this
    // share of the way to their targets each epoch.
    static constexpr double STATISTICS_WEIGHT = 1.0 / 16;
    static constexpr double ADAPT_SHARE = 1.0 / 8;

    struct Measures {
        double smileRatio = 0; // frontal-lateral over occipital activity
        double clench = 0;     // temporal activity, microvolts
        bool temporal = false; // the temporal activity dominates
    };

    // std::invalid_argument for fewer than LEAST_ROWS channels or an epoch
    // length that is not positive.
    void setUp(int channels, int samplesPerEpoch) override;
    // std::invalid_argument before setUp, for null samples or record, a
    // record shorter than RECORD_LENGTH, fewer rows than at setUp, or fewer
    // than two columns.
    int step(const double* samples, double fftValue, float* record, int recordLength, int rows,
             int columns) override;
    void finish() override;

    // The measures of the latest step.
    const Measures& measures() const { return m_measures; }

private:
    struct Resting {
        double mean = 0, variance = 0;
        int count = 0;
        void add(double x);
        double target() const;
    };

    // The muscle activity of a row in microvolts: 2 sqrt(2) times the RMS of
    // its sample-to-sample changes at the headset's rate.
    double activity(const double* row, int columns, int r);
    void calibrate(float* record);

    int m_rows = 0;
    std::vector<double> m_last; // each read row's last headset sample of the previous step
    bool m_hasLast = false;
    Measures m_measures;
    Resting m_restingSmile, m_restingClench;
    bool m_adapting = false; // the record's thresholds are being moved
    double m_smileThreshold = 0, m_clenchThreshold = 0;
};

} // namespace Zuvion
