#pragma once
// The input device over the research receivers reached through the vendor
// USB layer (input mode 1): one device per open RawUsbReceiver, whose reads
// become N x 27 frames of 16 electrode samples of 24 bits and nine motion
// values. It shares the receiver streams' ids, duplicate-serial skip and
// information text, over its own receiver class, and tries a receiver that
// does not open only now and then (see OpenRetries).
//
// Threads: the acquisition thread only; a read blocks at most 20 ms.

#include "input/InputDevice.h"
#include "input/RawUsbReceiver.h"
#include "input/ReceiverList.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

inline constexpr int RAW_USB_FRAME_COLUMNS = 27;
// The electrode scale the engine gives the stream: 1/78 of a count.
inline constexpr double RAW_USB_EEG_SCALE = 0.01282051282051282;

// The channel list, whatever the device: INTERPOLATED, COUNTER, the 16
// electrodes of record values 2-17, then the nine motion values.
extern const std::array<int, RAW_USB_FRAME_COLUMNS> RAW_USB_CHANNEL_LIST;

// One row per record in arrival order: values 0 and 1 as they are, values
// 2-17 times eegScale, values 18-26 times gyroScale; null for no records.
std::unique_ptr<Matrix<double>> rawUsbFrame(const std::vector<RawUsbRecord>& records, double eegScale,
                                            double gyroScale);

class RawUsbStream : public InputDevice {
public:
    // The engine passes RAW_USB_EEG_SCALE and 1.0.
    RawUsbStream(double eegScale, double gyroScale,
                 std::shared_ptr<const RawUsbReceiverContext> context = systemRawUsbReceiverContext());
    ~RawUsbStream() override;

    // The receivers the device layer reports present, at most 255.
    int count() override;
    int nextNewDevice() override;
    // Stops and deletes the receiver; another id is ignored.
    void close(int id) override;
    int read(int id, Matrix<double>** frame) override;
    int samplingRate(int id, int* rate) override;
    int signalStatus(int id, int* level) override;
    int channelList(int id, std::vector<int>* types) override;
    // "serialNumber:" and the receiver's serial number.
    int deviceInfo(int id, std::string* text) override;
    int userHint(int id, ZuvProfile** profile) override;
    bool owns(int id) override;

    virtual RawUsbReceiver* findReceiver(int id);
    virtual bool isSerialKnown(const std::wstring& serial);

private:
    double m_eegScale;
    double m_gyroScale;
    std::shared_ptr<const RawUsbReceiverContext> m_context;
    std::unique_ptr<RawUsbReceiver> m_countingReceiver; // never opened
    ReceiverList<RawUsbReceiver> m_receivers;
    std::vector<RawUsbRecord> m_records;
};

} // namespace Zuvion
