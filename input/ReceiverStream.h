#pragma once
// The input device over one kind of USB receiver: it finds the receivers
// that are plugged in, opens each as a device and turns every read into a
// sample frame. The receiver kind is supplied by the subclass, so the HID
// streams and the serial-bridge streams share all of this. A receiver that
// is listed but does not open is tried again only now and then, and said
// once (see OpenRetries).

#include "foundation/MillisecondClock.h"
#include "input/InputDevice.h"
#include "input/ReceiverDevice.h"
#include "input/ReceiverList.h"

#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

// The codes of the build's hardware record that choose the channel list and
// the unscaled square-wave column.
struct ReceiverHardware {
    int board = 3;
    int harness = 0;
    int mapping = 0;
};

// The codes of the build's hardware record.
ReceiverHardware buildReceiverHardware();

class ReceiverStream : public InputDevice {
public:
    static constexpr int READ_TIMEOUT_MS = 20;

    ~ReceiverStream() override;

    int count() override;
    int nextNewDevice() override;
    void close(int id) override;
    int read(int id, Matrix<double>** frame) override;
    int samplingRate(int id, int* rate) override;
    int signalStatus(int id, int* level) override;
    int channelList(int id, std::vector<int>* types) override;
    int deviceInfo(int id, std::string* text) override;
    int userHint(int id, ZuvProfile** profile) override;
    bool owns(int id) override;

    virtual ReceiverDevice* findReceiver(int id);
    // Whether an open receiver reports exactly this serial number.
    virtual bool isSerialKnown(const std::wstring& serial);

    // A serial number narrowed to the low byte of each character and made
    // safe for an information text.
    static std::string serialText(const std::wstring& serial);

protected:
    ReceiverStream(double eegScale, double gyroScale, const ReceiverHardware& hardware,
                   MillisecondClock& clock);

    // A new, closed receiver of the stream's kind.
    virtual std::unique_ptr<ReceiverDevice> makeReceiver() = 0;

    const ReceiverHardware& hardware() const { return m_hardware; }

private:
    double m_eegScale;
    double m_gyroScale;
    ReceiverHardware m_hardware;
    MillisecondClock& m_clock;
    std::unique_ptr<ReceiverDevice> m_countingReceiver; // never opened; made on the first count
    ReceiverList<ReceiverDevice> m_receivers;           // in the order they were opened
    int64_t m_readEndTicks;                             // end of the last read that produced a frame
    int64_t m_readStartTicks;                           // start of the last read
    std::vector<SampleRecord> m_records;
};

} // namespace Zuvion
