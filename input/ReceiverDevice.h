#pragma once
// What every USB receiver shares: the record bookkeeping, lost-packet
// interpolation and the packet rate from which the wireless signal level is
// reported.

#include "foundation/MillisecondClock.h"
#include "input/LostPacketTracker.h"
#include "input/SampleRecord.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zuvion {

// A filled-in packet keeps the battery value of the one before the gap.
template <> struct LossRecordTraits<SampleRecord> {
    static constexpr int VALUE_CAPACITY = SAMPLE_VALUE_COUNT;
    static int32_t counter(const SampleRecord& r) { return r.counter; }
    static int32_t* values(SampleRecord& r) { return r.value; }
    static const int32_t* values(const SampleRecord& r) { return r.value; }
    static SampleRecord filled(const SampleRecord& before, int32_t counter) {
        SampleRecord r;
        r.interpolated = 1;
        r.counter = counter;
        r.battery = before.battery;
        return r;
    }
};

class ReceiverDevice {
public:
    static constexpr int SAMPLING_RATE = LostPacketTracker<SampleRecord>::SAMPLING_RATE;
    // Width of the packet-rate window.
    static constexpr int64_t RATE_WINDOW_MS = LostPacketTracker<SampleRecord>::RATE_WINDOW_MS;

    // value[0 .. channelCount-1] are interpolated; counters run 0..maxCounter;
    // runs of up to maxGap lost packets are filled in.
    ReceiverDevice(int channelCount, int maxCounter, int maxGap, MillisecondClock& clock = processClock());
    virtual ~ReceiverDevice() = default;
    ReceiverDevice(const ReceiverDevice&) = delete;
    ReceiverDevice& operator=(const ReceiverDevice&) = delete;

    virtual int receiverCount() = 0;
    // The names (device paths, link names) of the receivers that the last
    // receiverCount listed, in the order open() counts them; empty when the
    // kind of receiver gives none.
    virtual std::vector<std::string> listedNames() { return {}; }
    virtual bool open(int index) = 0;
    // Opens the receiver listed under that name (one of listedNames()),
    // listing afresh; false when it is no longer listed or cannot be opened.
    // A kind that gives no names has none to open.
    virtual bool openNamed(const std::string&) { return false; }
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
    std::vector<SampleRecord> fillLostPackets(const std::vector<SampleRecord>& input) {
        return m_losses.fill(input);
    }

    // Packets received in the last second, 0..128; 0 before any data and when
    // nothing has arrived for more than a second.
    int packetRate() { return m_losses.packetRate(); }

    int channelCount() const { return m_losses.valueCount(); }
    int samplingRate() const { return SAMPLING_RATE; }
    int maxCounter() const { return m_losses.maxCounter(); }
    int maxGap() const { return m_losses.maxGap(); }
    int batteryValue() const { return m_batteryValue; }

protected:
    // The battery value that decoding reads and updates.
    int& batteryValueRef() { return m_batteryValue; }
    // A read produced records: the link is alive.
    void noteDataArrived() { m_losses.noteDataArrived(); }
    MillisecondClock& clock() const { return m_losses.clock(); }

private:
    LostPacketTracker<SampleRecord> m_losses;
    int m_batteryValue = 127;
};

} // namespace Zuvion
