#pragma once
// The Linux backend of the USB-serial bridge layer: libudev lists the tty
// nodes whose USB parent is a bridge and watches the tty subsystem for
// arrival and removal; a port is the tty node opened with termios, its bytes
// moved into a chunk buffer by a reader thread of its own.

#include "platform/SerialBridge.h"

namespace Zuvion {

class TtySerialBridgeBackend : public SerialBridgeBackend {
public:
    std::vector<SerialBridgeInfo> enumerate() override;
    // The node is opened non-blocking, without becoming the controlling
    // terminal and exclusively, and set to raw 8N1 with the modem lines
    // ignored. Null (logged at level 0) for anything but a tty that allows all
    // of this.
    std::unique_ptr<SerialBridgePort> open(const std::string& linkName, std::size_t chunkSize,
                                           std::size_t chunkCount) override;
    std::unique_ptr<SerialBridgeChangeMonitor> monitorChanges() override;
};

} // namespace Zuvion
