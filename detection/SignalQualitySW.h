#pragma once
// The contact-quality detection of boards 3, 5 and 6. The headset measures
// each electrode's contact with a square-wave test signal and sends one
// amplitude per packet on its SQWAVE channel, the electrode being chosen by
// the packet counter (counters 0-13 and 64-77; 128 is the battery packet).
// The detection keeps the last amplitude of each of the 14 square-wave
// slots, scales it per electrode and turns it into a contact-quality level
// 0-4 by four thresholds from the profile; on every block it writes
// headsetOn, signalQualityLen = 18 and the 18 levels of signalQualityData
// (CMS, DRL, FP1, AF3 .. AF4, FP2; FP1 and FP2 repeat AF3 and AF4).
//
// Scaling of an amplitude a: a / divisor of the electrode on boards 5 and 6,
// and on board 3 once the headset reports version 1376 or more and the
// receiver 4624 or more; (a - 35) / 220 on board 3 before that (or when the
// device reports no versions, like the raw USB stream).
//
// Until the first whole segment (0.5 s) after init every entry reads 4. Data
// files bring their own counters: a counter that is negative, not finite or
// beyond the int range is ignored, and so is a square-wave value that is not
// finite (the slot keeps its last amplitude).
//
// Threads: engine main thread only.

#include "detection/BufferedDetection.h"
#include "model/HardwareConfig.h"

#include <array>
#include <vector>

namespace Zuvion {

class SignalQualitySW : public BufferedDetection {
public:
    static constexpr int SLOT_COUNT = 14;
    static constexpr int ENTRY_COUNT = 18;
    static constexpr unsigned int NEW_SCALING_HEADSET = 1376;
    static constexpr unsigned int NEW_SCALING_RECEIVER = 4624;

    // The hardware record decides the slot map, the scaling and whether the
    // per-channel signal flags are cleared (signal-quality mode 1).
    explicit SignalQualitySW(const HardwareConfig& hardware);

    Detection* clone() const override;
    // BufferedDetection::init; the defaults when the profile's version is not
    // 2; amplitudes, versions and the data-seen flag cleared; the slot map of
    // the board. 1 (with two error lines) for a board other than 3, 5 or 6.
    int init() override;
    // Keeps the segment stream (the next init replaces it).
    int stop() override;
    int detect(Matrix<double>& segment, int index) override;
    void setDefaultParameters(ZuvProfile* profile) override;
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}

    // The square-wave slot of each entry 2-17; empty before init and for an
    // unknown board.
    const std::vector<int>& slotMap() const { return m_slotMap; }

private:
    void readSegment(const Matrix<double>& segment);
    void readVersions();
    // The level of entry i (2-17) from its slot's amplitude.
    int levelOf(int entry) const;
    void writeState();

    HardwareConfig m_hardware;
    std::array<float, 4> m_thresholds{};
    std::array<double, SLOT_COUNT> m_amplitudes{};
    std::vector<int> m_slotMap;
    bool m_dataSeen = false;
    bool m_versionsRead = false;
    unsigned int m_headsetVersion = 0;
    unsigned int m_receiverVersion = 0;
};

} // namespace Zuvion
