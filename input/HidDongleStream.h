#pragma once
// The receiver streams over HID receivers: HidDongleStream with the shared
// behaviour, and ZuvDongleStream, which adds the receiver and headset
// versions to the device information and takes the "spd" player command.

#include "input/HidReceiver.h"
#include "input/ReceiverStream.h"

#include <memory>

namespace Zuvion {

class HidDongleStream : public ReceiverStream {
public:
    HidDongleStream(double eegScale, double gyroScale,
                    const ReceiverHardware& hardware = buildReceiverHardware(),
                    std::shared_ptr<const HidReceiverContext> context = systemHidReceiverContext());

protected:
    std::unique_ptr<ReceiverDevice> makeReceiver() override;
    // The open receiver with that id; every receiver of this stream is a HidReceiver.
    HidReceiver* findHidReceiver(int id) { return static_cast<HidReceiver*>(findReceiver(id)); }

private:
    std::shared_ptr<const HidReceiverContext> m_context;
};

class ZuvDongleStream : public HidDongleStream {
public:
    using HidDongleStream::HidDongleStream;

    // "serialNumber:<serial>,dongleVersion:<n>,headsetVersion:<n>", the
    // headset version read afresh.
    int deviceInfo(int id, std::string* text) override;
    // "spd,<player 1..4>": sets the receiver's player mask; *result becomes
    // the integer 0. False, result untouched, when the receiver refuses it.
    bool executeInputDeviceCommand(int id, const std::string& command, ZuvVariant* result) override;
};

} // namespace Zuvion
