#pragma once
// The contact-quality detection of board 0, whose headsets have no
// square-wave channel: it judges the 16 electrodes (FP1, AF3, F7, F3, FC5,
// T7, P7, OZ, PO4, P8, T8, FC6, F4, F8, AF4, FP2; rows 0-15) from the EEG.
//
// Every 0.25-s segment: a channel whose range in the segment exceeds
// signalQuality-rangeLimit is flagged (0x10) and reads level 1 for that
// segment and the next. Every second, on the last second of all 16 rows:
//   flat (1)        the channel's filtered range over the last up to 5 s is
//                   at most flatThreshold;
//   mains (2)       its mean power at 48-52 or 58-62 Hz exceeds
//                   mainsThreshold; the level counts the doublings of the
//                   threshold below that power;
//   drift (8)       the least of its last five one-second drift levels (the
//                   1.5-fold steps of driftThreshold x the channel's factor
//                   that the low-passed range reaches) is above 0; globally,
//                   every channel at driftAllLevel or more;
//   correlated (4)  global: all 16 channel pairs move together (squared
//                   correlation at least correlationThreshold, or at least
//                   0.9995 above 45 Hz); skipped when ten or more channels
//                   are flat.
// The flags become one code per channel and a global code (1 no signal,
// 10 + a level for mains, correlation and drift, 20 for a range flag) and
// are written as the levels of signalQualityData entries 0-17 (entries 18
// and 19 zero, signalQualityLen 20) whenever a flag word changed; the first
// segment after init always writes. The previous flags that init leaves (255)
// force that write but do not count as range flags: taken as such they would
// give every channel code 20 and leave it there for as long as the flags
// then stay the same.
//
// Everything a second is built from (the one-second matrix, the segment
// counter, the range and drift histories and the six filters, copies of the
// sq* prototypes) belongs to this detection alone, so two board-0 users
// never mix samples and one user's profile change leaves the other's
// histories alone.
//
// Only 128 samples per second is supported (four 32-sample segments make a
// second); at any other rate the detection logs one error per init and
// writes nothing.
//
// Threads: engine main thread only, like every detection.

#include "detection/BufferedDetection.h"
#include "model/HardwareConfig.h"
#include "foundation/numeric/BandTransforms.h"
#include "foundation/numeric/FilterTxf.h"
#include "foundation/numeric/FrequencyTransforms.h"
#include "foundation/numeric/ReshapingTransforms.h"

#include <array>
#include <memory>

namespace Zuvion {

class SignalQualityDetection : public BufferedDetection {
public:
    static constexpr int CHANNELS = 16;
    static constexpr int SUPPORTED_RATE = 128;
    static constexpr int ENTRY_COUNT = 20;
    static constexpr int HISTORY_SLOTS = 5;

    // Flag bits of an entry.
    static constexpr int FLAT = 1;
    static constexpr int MAINS = 2;
    static constexpr int CORRELATED = 4;
    static constexpr int DRIFT = 8;
    static constexpr int RANGE = 0x10;

    // One flag word with its levels; entry 0 is global, 1-16 the rows 0-15.
    struct Entry {
        int flags = 0;
        int driftLevel = 0;
        int correlationLevel = 0;
        int mainsLevel = 0;
    };

    // The hardware record's signal-quality mode decides the Mentrix isActive
    // word (mode 0: from entries 18 and 19; mode 1 and any other: 1).
    explicit SignalQualityDetection(const HardwareConfig& hardware);

    Detection* clone() const override;
    // BufferedDetection::init (its answer ignored); the defaults into the
    // profile every time, replacing the user's values; histories, flags and
    // codes reset, previous flags 255. Answers 0.
    int init() override;
    // Drops the one-second matrix (made again at the next segment). Answers 0.
    int stop() override;
    int detect(Matrix<double>& segment, int index) override;
    void setDefaultParameters(ZuvProfile* profile) override;
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}

    // The drift level of a second whose low-passed range is range: how many
    // of threshold x 1.5^k (k = 0 .. 9) it reaches, counting up from k = 0.
    static int driftLevel(double range, double threshold);
    // The mains level of a band power: how many of threshold x 2^k (k = 0 ..
    // 9) lie below it.
    static int mainsLevel(double power, double threshold);
    // The contact-quality level (0-4) of a code.
    static int levelOfCode(int code);

    // 0: the global code; 1-16: the channel codes of rows 0-15.
    const std::array<int, CHANNELS + 1>& codes() const { return m_codes; }
    const std::array<Entry, CHANNELS + 1>& entries() const { return m_entries; }

private:
    struct Settings {
        double flatThreshold = 0;
        double driftThreshold = 0;
        double correlationThreshold = 0;
        double mainsThreshold = 0;
        double driftAllLevel = 0;
        double rangeLimit = 0;
    };
    // Per channel: five slots of filtered minima and maxima, or of drift levels.
    struct RangeHistory {
        std::array<double, HISTORY_SLOTS> minima{};
        std::array<double, HISTORY_SLOTS> maxima{};
        int position = 0;
        int filled = 0;
        double range = 0;
    };
    struct DriftHistory {
        std::array<int, HISTORY_SLOTS> levels{};
        int position = 0;
        int filled = 0;
    };

    Settings readSettings();
    void markSegmentRanges(const Matrix<double>& segment, double rangeLimit);
    void addToSecond(const Matrix<double>& segment, const Settings& s);
    void evaluateSecond(const Settings& s);
    void flatCheck(const Matrix<double>& second, const Settings& s);
    void driftCheck(const Matrix<double>& second, const Settings& s);
    void mainsCheck(const Matrix<double>& second, const Settings& s);
    void correlationCheck(const Matrix<double>& second, const Settings& s);
    // Codes from the flags; true when a flag word differs from the previous ones.
    bool flagsToCodes();
    void writeLevels();
    void writeActivity();
    void resetHistories();

    HardwareConfig m_hardware;
    std::array<int, CHANNELS + 1> m_codes{};
    std::array<int, CHANNELS + 1> m_previousFlags{};
    std::array<Entry, CHANNELS + 1> m_entries{};

    std::unique_ptr<Matrix<double>> m_second; // the last second, 16 x rate; null until used and after stop
    int m_segmentsInSecond = 0;
    std::array<RangeHistory, CHANNELS> m_ranges{};
    std::array<DriftHistory, CHANNELS> m_drifts{};
    bool m_rateRefused = false; // the rate error was logged since init

    FilterTxf<double> m_lowPass1Hz;
    FilterTxf<double> m_dcHighPass;
    FilterTxf<double> m_lowPass5Hz;
    FilterTxf<double> m_mainsHighPass;
    FilterTxf<double> m_lowPass5Hz2;
    FilterTxf<double> m_dcHighPass2;
    NormalizeTxf<double> m_firstColumnRemoval;
    WindowingTxf<double> m_blackman;
    FFT_Txf<double> m_powerSpectrum;
    BandPowerTxf<double> m_mainsBands;
};

} // namespace Zuvion
