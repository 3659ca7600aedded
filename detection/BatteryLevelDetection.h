#pragma once
// Turns the headset's battery channel into batteryLevel of the user's state
// record: -1 (unknown) or 0 to 4, of a maximum of 5. Headsets up to version
// 1362 report no usable battery value, so their level stays -1; so does a
// device whose information text carries no headset version (the receivers
// of boards 5 and 6, the raw USB stream).
//
// The level is written once per whole segment (0.5 s), from the segment's
// last battery sample; the headset version is read at the first segment
// after construction and after every stop.
//
// Threads: engine main thread only.

#include "detection/BufferedDetection.h"

#include <cstdint>

namespace Zuvion {

class BatteryLevelDetection : public BufferedDetection {
public:
    // Headset versions above this one report the battery.
    static constexpr uint16_t LAST_VERSION_WITHOUT_BATTERY = 1362;

    BatteryLevelDetection();

    Detection* clone() const override;
    // Forgets the headset version; keeps the segment stream.
    int stop() override;
    int detect(Matrix<double>& segment, int index) override;
    // No parameters.
    void setDefaultParameters(ZuvProfile*) override {}
    void applyOptimization(OptimizationParam_s) override {}
    void clearOptimization() override {}

    // The level of a battery sample: 4 from 106, 3 above 102, 2 above 99, 1
    // at 99, 0 above 90 (and for NaN), else -1.
    static int levelOf(double battery);

private:
    bool m_versionRead = false;
    uint16_t m_headsetVersion = 0;
};

} // namespace Zuvion
