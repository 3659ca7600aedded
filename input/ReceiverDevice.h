#pragma once
// What every USB receiver shares: the record bookkeeping, lost-packet
// interpolation and the packet rate from which the wireless signal level is
// reported.

#include "foundation/MillisecondClock.h"
#include "input/SampleRecord.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zuvion {

class ReceiverDevice {
public:
    static constexpr int SAMPLING_RATE = 128;
    // Width of the packet-rate window.
    static constexpr int64_t RATE_WINDOW_MS = 1000;

    // value[0 .. channelCount-1] are interpolated; counters run 0..maxCounter;
    // runs of up to maxGap lost packets are filled in.
    ReceiverDevice(int channelCount, int maxCounter, int maxGap, MillisecondClock& clock = processClock());
    virtual ~ReceiverDevice() = default;
    ReceiverDevice(const ReceiverDevice&) = delete;
    ReceiverDevice& operator=(const ReceiverDevice&) = delete;

    virtual int receiverCount() = 0;
    virtual bool open(int index) = 0;
    virtual bool close() = 0;
    virtual bool isOpen() = 0;
    // Fills records with what arrived; false when nothing is open or the
    // receiver was lost.
    virtual bool read(std::vector<SampleRecord>& records, int timeoutMs) = 0;
    virtual bool sendCommand(uint8_t command) = 0;
    virtual std::wstring serialNumber() = 0;

    // The records to deliver for one read's decoded records, with single
    // lost packets filled in. The first read that has records only primes the
    // reference record and delivers nothing.
    std::vector<SampleRecord> fillLostPackets(const std::vector<SampleRecord>& input);

    // Packets received in the last second, 0..128; 0 before any data and when
    // nothing has arrived for more than a second.
    int packetRate();

    int channelCount() const { return m_channelCount; }
    int samplingRate() const { return m_samplingRate; }
    int maxCounter() const { return m_maxCounter; }
    int maxGap() const { return m_maxGap; }
    int batteryValue() const { return m_batteryValue; }

protected:
    // The battery value that decoding reads and updates.
    int& batteryValueRef() { return m_batteryValue; }
    // A read produced records: the link is alive.
    void noteDataArrived();
    MillisecondClock& clock() const { return m_clock; }

private:
    void pruneLossLog(int64_t now);

    int m_channelCount;
    int m_samplingRate;
    int m_maxCounter;
    int m_maxGap;
    std::vector<std::pair<int64_t, int>> m_lossLog; // (clock ms, lost packets), oldest first
    int64_t m_lastDataTicks = 0;
    bool m_hasData = false;
    std::vector<SampleRecord> m_lastRecord; // empty until primed, then one record
    int m_batteryValue = 127;
    MillisecondClock& m_clock;
};

} // namespace Zuvion
