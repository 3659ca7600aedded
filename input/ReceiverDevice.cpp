#include "input/ReceiverDevice.h"

namespace Zuvion {

ReceiverDevice::ReceiverDevice(int channelCount, int maxCounter, int maxGap, MillisecondClock& clock)
    : m_losses(channelCount, maxCounter, maxGap, clock) {}

} // namespace Zuvion
