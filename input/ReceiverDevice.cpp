#include "input/ReceiverDevice.h"

#include <algorithm>

namespace Zuvion {

ReceiverDevice::ReceiverDevice(int channelCount, int maxCounter, int maxGap, MillisecondClock& clock)
    : m_channelCount(std::clamp(channelCount, 0, SAMPLE_VALUE_COUNT)), m_samplingRate(SAMPLING_RATE),
      m_maxCounter(std::max(maxCounter, 0)), m_maxGap(std::max(maxGap, 0)), m_clock(clock) {}

std::vector<SampleRecord> ReceiverDevice::fillLostPackets(const std::vector<SampleRecord>& input) {
    std::vector<SampleRecord> output;
    if (m_lastRecord.empty()) {
        if (!input.empty())
            m_lastRecord.push_back(input.back());
        return output;
    }
    output.reserve(input.size() + static_cast<size_t>(m_maxGap));
    const int64_t modulus = static_cast<int64_t>(m_maxCounter) + 1;
    SampleRecord ref = m_lastRecord.front();
    for (const SampleRecord& r : input) {
        // Counters come from the air: widen before subtracting so that no
        // value can overflow.
        int64_t gap = static_cast<int64_t>(r.counter) - ref.counter;
        if (gap < 0)
            gap += modulus;
        const int64_t missing = gap - 1;
        if (missing >= 1) {
            const int64_t now = m_clock.nowMs();
            pruneLossLog(now);
            m_lossLog.emplace_back(now, static_cast<int>(std::min<int64_t>(missing, modulus)));
            if (missing <= m_maxGap) {
                for (int64_t j = 1; j <= missing; ++j) {
                    SampleRecord filled;
                    filled.interpolated = 1;
                    filled.counter = static_cast<int32_t>(((ref.counter + j) % modulus + modulus) % modulus);
                    filled.battery = ref.battery;
                    for (int c = 0; c < m_channelCount; ++c) {
                        const int64_t step = (static_cast<int64_t>(r.value[c]) - ref.value[c]) / gap;
                        filled.value[c] = static_cast<int32_t>(ref.value[c] + j * step);
                    }
                    output.push_back(filled);
                }
            }
        }
        output.push_back(r);
        ref = r;
    }
    if (!output.empty())
        m_lastRecord.front() = output.back();
    return output;
}

void ReceiverDevice::pruneLossLog(int64_t now) {
    // Remove the newest entry older than the window and everything before it.
    auto it = m_lossLog.end();
    while (it != m_lossLog.begin()) {
        --it;
        if (now - it->first > RATE_WINDOW_MS) {
            m_lossLog.erase(m_lossLog.begin(), it + 1);
            return;
        }
    }
}

int ReceiverDevice::packetRate() {
    const int64_t now = m_clock.nowMs();
    pruneLossLog(now);
    if (!m_hasData || now - m_lastDataTicks > RATE_WINDOW_MS)
        return 0;
    int64_t lost = 0;
    for (const auto& entry : m_lossLog)
        lost += entry.second;
    return static_cast<int>(std::max<int64_t>(m_samplingRate - lost, 0));
}

void ReceiverDevice::noteDataArrived() {
    m_lastDataTicks = m_clock.nowMs();
    m_hasData = true;
}

} // namespace Zuvion
