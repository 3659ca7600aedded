#pragma once
// The receiver streams over the USB-serial bridge receivers: board 5 reads
// its 16-channel headsets through Consumer30DongleStream, board 6 its
// 4-channel headsets through Consumer40DongleStream. Both behave as every
// receiver stream does; their device information is the serial number.

#include "input/ReceiverStream.h"
#include "input/UsbXpressReceiver.h"

#include <memory>

namespace Zuvion {

// The receiver stream over one kind of bridge receiver.
template <typename Receiver> class BridgeDongleStream : public ReceiverStream {
public:
    BridgeDongleStream(double eegScale, double gyroScale,
                       const ReceiverHardware& hardware = buildReceiverHardware(),
                       std::shared_ptr<const BridgeReceiverContext> context = systemBridgeReceiverContext())
        : ReceiverStream(eegScale, gyroScale, hardware, context->clock), m_context(std::move(context)) {}

protected:
    std::unique_ptr<ReceiverDevice> makeReceiver() override { return std::make_unique<Receiver>(m_context); }

private:
    std::shared_ptr<const BridgeReceiverContext> m_context;
};

using Consumer30DongleStreamBase = BridgeDongleStream<UsbXpressReceiver30>;
using Consumer40DongleStreamBase = BridgeDongleStream<UsbXpressReceiver40>;

class Consumer30DongleStream : public Consumer30DongleStreamBase {
public:
    using Consumer30DongleStreamBase::Consumer30DongleStreamBase;
};

class Consumer40DongleStream : public Consumer40DongleStreamBase {
public:
    using Consumer40DongleStreamBase::Consumer40DongleStreamBase;
};

} // namespace Zuvion
