#include "detection/BatteryLevelDetection.h"

#include "detection/DeviceInfo.h"
#include "engine/session/UserSession.h"
#include "model/state/ZuvState.h"
#include "input/ChannelTypes.h"

#include <cmath>
#include <limits>

namespace Zuvion {

BatteryLevelDetection::BatteryLevelDetection() : BufferedDetection(0.5f, 0.5f) {
    setChannels({BATTERY});
}

Detection* BatteryLevelDetection::clone() const {
    return new BatteryLevelDetection();
}

int BatteryLevelDetection::stop() {
    m_versionRead = false;
    m_headsetVersion = 0;
    return 0;
}

int BatteryLevelDetection::levelOf(double x) {
    if (std::isnan(x))
        return 0;
    if (x >= 106)
        return 4;
    if (x > 102)
        return 3;
    if (x > 99)
        return 2;
    if (x == 99)
        return 1;
    if (x > 90)
        return 0;
    return -1;
}

int BatteryLevelDetection::detect(Matrix<double>& segment, int index) {
    if (index < 0)
        return 0;
    const UserSession* s = session();
    if (!s)
        return 0;
    if (!m_versionRead) {
        m_headsetVersion = static_cast<uint16_t>(
            deviceInfoNumber(s->deviceInfo(), HEADSET_VERSION_KEY, std::numeric_limits<uint16_t>::max()));
        m_versionRead = true;
    }
    const double last = segment(0, segment.cols() - 1);
    const int level = m_headsetVersion > LAST_VERSION_WITHOUT_BATTERY ? levelOf(last) : -1;
    state()->batteryLevel = level;
    return 0;
}

} // namespace Zuvion
