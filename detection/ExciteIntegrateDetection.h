#pragma once
// The short-term and long-term excitement scores (0..1) and the excitement
// active flag, every 0.5 s segment of AF3, F7, T7, O1, O2, T8, F8 and AF4.
// The scores come from the excitement core (ExcitementCore.h and
// docs/excitement.md); this class gives it its parameters, publishes what it
// answers and keeps its baseline in the user's profile.
//
// Published: isExcitementActive (1 when the core's status is 0) every
// segment; when either score differs from the last published one (NaN
// counts as different), instScaledSwp = short-term, longTermScaledSwp =
// long-term, instSwp = longTermSwp = 0, band1Swp = 0.25 and band2Swp = 0.75.
// The gradient fields are left alone.
//
// Parameters ("excitement-", the reset key's suite word is "excitement",
// Moodra mask bit 1): version 1.4 and param02 .. param18 with their
// defaults, and exciteScalingExpParam: 0.5, or the value of
// "exciteScalingExpParam.cfg" in the working directory, read whenever the
// defaults are written (an init whose profile lacks version 1.4, and every
// reset); then the message file "exciteScalingExpParam_over-written.txt" is
// rewritten (ExciteScalingFile.h). The core reads param04 (trim), param07
// (activity ceiling), param08 (n, long-term seconds, truncated), param12
// (short-term seconds), param13 (minimum contact level), param17 (active
// segments between baseline updates) and the scaling value; param02 and
// param03 are kept for the profile only.
//
// Persisted baseline: param09 mean (float), param10 variance (float),
// param11 count (int), param05 upper limit (float), param06 lower limit
// (float), param15 upper factor (float), param16 lower factor (float),
// param14 clamp-at-zero (int), param18 maximum count (int), in this order:
// read at init, written back whenever the core re-estimates its baseline.
// Stored values out of range (or a list the baseline refuses) give the
// defaults with a warning.
//
// The board-0 variant's message says "over-written", the others'
// "overwritten".
//
// Threads: engine main thread only.

#include "detection/ExcitementCore.h"
#include "detection/MoodraDetection.h"
#include "model/HardwareConfig.h"

#include <memory>
#include <vector>

namespace Zuvion {

class ExciteIntegrateDetection : public MoodraDetection {
public:
    static constexpr double PARAMETER_VERSION = 1.4;

    explicit ExciteIntegrateDetection(const HardwareConfig& hardware);

    Detection* clone() const override;
    int init() override;
    int stop() override;
    int detect(Matrix<double>& segment, int index) override;
    void setDefaultParameters(ZuvProfile* profile) override;

    // The nineteen parameters, in their order; the last default is 0.5.
    static std::vector<const DetectionParameter*> parameterTable();
    // The nine persisted parameters, in their persisted order.
    static std::vector<const DetectionParameter*> baselineParameters();

    // The core between init and stop, else null.
    const Algo_Excitement* core() const { return m_core.get(); }
    int lastStatus() const { return m_lastStatus; }

private:
    ExcitementSettings readSettings();
    std::vector<ZuvVariant> readBaseline();
    void storeBaseline();

    HardwareConfig m_hardware;
    std::unique_ptr<Algo_Excitement> m_core;
    float m_lastShort = 0;
    float m_lastLong = 0;
    int m_lastStatus = EXCITEMENT_ACTIVE;
};

} // namespace Zuvion
