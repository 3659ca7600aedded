#pragma once
// The lost-packet bookkeeping that every receiver shares, over the record
// type it delivers: short runs of lost packets are filled in by linear
// interpolation, every gap is logged, and the packets of the last second give
// the rate from which the wireless signal level is reported.
//
// A record type tells the tracker, through LossRecordTraits<Record>, its
// counter, the first of its interpolated values and how a filled-in record
// starts out (flagged, with the counter and whatever it keeps of the record
// before the gap; every other field 0).

#include "foundation/MillisecondClock.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Zuvion {

template <typename Record> struct LossRecordTraits;
// Each specialisation gives:
//   static constexpr int VALUE_CAPACITY;                    // interpolated values a record holds
//   static int32_t counter(const Record&);
//   static int32_t* values(Record&);                        // the first interpolated value
//   static const int32_t* values(const Record&);
//   static Record filled(const Record& before, int32_t counter);

template <typename Record> class LostPacketTracker {
public:
    using Traits = LossRecordTraits<Record>;
    static constexpr int SAMPLING_RATE = 128;
    // Width of the packet-rate window.
    static constexpr int64_t RATE_WINDOW_MS = 1000;

    // valueCount values from Traits::values are interpolated; counters run
    // 0..maxCounter; runs of up to maxGap lost packets are filled in.
    LostPacketTracker(int valueCount, int maxCounter, int maxGap, MillisecondClock& clock)
        : m_valueCount(std::clamp(valueCount, 0, Traits::VALUE_CAPACITY)),
          m_maxCounter(std::max(maxCounter, 0)), m_maxGap(std::max(maxGap, 0)), m_clock(clock) {}

    // The records to deliver for one read's records, with short runs of lost
    // packets filled in. The first read that has records only primes the
    // reference record and delivers nothing.
    std::vector<Record> fill(const std::vector<Record>& input) {
        std::vector<Record> output;
        if (m_lastRecord.empty()) {
            if (!input.empty())
                m_lastRecord.push_back(input.back());
            return output;
        }
        output.reserve(input.size() + static_cast<size_t>(m_maxGap));
        const int64_t modulus = static_cast<int64_t>(m_maxCounter) + 1;
        Record ref = m_lastRecord.front();
        for (const Record& r : input) {
            // Counters come from the air: widen before subtracting so that no
            // value can overflow.
            int64_t gap = static_cast<int64_t>(Traits::counter(r)) - Traits::counter(ref);
            if (gap < 0)
                gap += modulus;
            const int64_t missing = gap - 1;
            if (missing >= 1) {
                const int64_t now = m_clock.nowMs();
                pruneLossLog(now);
                m_lossLog.emplace_back(now, static_cast<int>(std::min<int64_t>(missing, modulus)));
                if (missing <= m_maxGap)
                    for (int64_t j = 1; j <= missing; ++j)
                        output.push_back(interpolated(ref, r, j, gap, modulus));
            }
            output.push_back(r);
            ref = r;
        }
        if (!output.empty())
            m_lastRecord.front() = output.back();
        return output;
    }

    // Packets received in the last second, 0..128; 0 before any data and when
    // nothing has arrived for more than a second.
    int packetRate() {
        const int64_t now = m_clock.nowMs();
        pruneLossLog(now);
        if (!m_hasData || now - m_lastDataTicks > RATE_WINDOW_MS)
            return 0;
        int64_t lost = 0;
        for (const auto& entry : m_lossLog)
            lost += entry.second;
        return static_cast<int>(std::max<int64_t>(SAMPLING_RATE - lost, 0));
    }

    // A read produced records: the link is alive.
    void noteDataArrived() {
        m_lastDataTicks = m_clock.nowMs();
        m_hasData = true;
    }

    int valueCount() const { return m_valueCount; }
    int maxCounter() const { return m_maxCounter; }
    int maxGap() const { return m_maxGap; }
    MillisecondClock& clock() const { return m_clock; }

private:
    Record interpolated(const Record& ref, const Record& next, int64_t j, int64_t gap,
                        int64_t modulus) const {
        const int64_t counter = ((Traits::counter(ref) + j) % modulus + modulus) % modulus;
        Record filled = Traits::filled(ref, static_cast<int32_t>(counter));
        const int32_t* from = Traits::values(ref);
        const int32_t* to = Traits::values(next);
        int32_t* out = Traits::values(filled);
        for (int c = 0; c < m_valueCount; ++c) {
            const int64_t step = (static_cast<int64_t>(to[c]) - from[c]) / gap;
            out[c] = static_cast<int32_t>(from[c] + j * step);
        }
        return filled;
    }

    void pruneLossLog(int64_t now) {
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

    int m_valueCount;
    int m_maxCounter;
    int m_maxGap;
    std::vector<std::pair<int64_t, int>> m_lossLog; // (clock ms, lost packets), oldest first
    int64_t m_lastDataTicks = 0;
    bool m_hasData = false;
    std::vector<Record> m_lastRecord; // empty until primed, then one record
    MillisecondClock& m_clock;
};

} // namespace Zuvion
