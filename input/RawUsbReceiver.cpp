#include "input/RawUsbReceiver.h"

#include "foundation/Log.h"
#include "input/LogLimiter.h"
#include "platform/LibusbBackend.h"

#include <algorithm>

namespace Zuvion {

namespace {

// What the device layer reports for a failure without a USB status; the
// device is taken as gone then.
const std::string GONE_TEXT = "[state=SUCCESS status=USBD_STATUS_SUCCESS]";

LogLimiter& transferWarnings() {
    static LogLimiter limiter(4, 10000);
    return limiter;
}

void warnTransfer(const char* what, const VendorUsbEndpoint& endpoint) {
    LogLimiter& limiter = transferWarnings();
    if (!limiter.allow())
        return;
    logMessage(LOG_WARNING,
               "RawUsbReceiver: %s on endpoint 0x%02x:%s (system status %d; %d similar lines suppressed)",
               what, endpoint.address, VendorUsbDevice::statusText(endpoint.usbStatus).c_str(),
               endpoint.systemStatus, limiter.takeSuppressed());
}

UsbIds usbIds(const HidReceiverIds& ids) {
    return UsbIds(ids.pairs.begin(), ids.pairs.end());
}

} // namespace

std::shared_ptr<const RawUsbReceiverContext> systemRawUsbReceiverContext() {
    static const auto context = std::make_shared<const RawUsbReceiverContext>(
        RawUsbReceiverContext{systemLibusbBackend(), configuredRawUsbIds(), processClock()});
    return context;
}

RawUsbReceiver::RawUsbReceiver(std::shared_ptr<const RawUsbReceiverContext> context)
    : m_context(std::move(context)),
      m_losses(RawUsbRecord::SAMPLE_COUNT, MAX_COUNTER, MAX_GAP, m_context->clock),
      m_device(m_context->backend, usbIds(m_context->ids), m_context->clock) {
    m_scratch.reserve(SLOTS_PER_READ * TRANSFER_SIZE);
}

RawUsbReceiver::~RawUsbReceiver() {
    try {
        stop();
    } catch (const std::exception& e) {
        logException(e, "RawUsbReceiver::~RawUsbReceiver");
    }
}

int RawUsbReceiver::deviceCount() {
    return m_device.deviceCount();
}

bool RawUsbReceiver::open(int index) {
    stop();
    if (deviceCount() < 1)
        return false;
    return startReading(m_device.open(index));
}

bool RawUsbReceiver::openNamed(const std::string& path) {
    stop();
    return startReading(m_device.openPath(path));
}

bool RawUsbReceiver::startReading(bool opened) {
    if (!opened) {
        m_device.close();
        return false;
    }
    VendorUsbEndpoint* endpoint = m_device.endpoint(1);
    if (!endpoint || !endpoint->in || endpoint->type() == UsbTransferType::Control) {
        logMessage(LOG_WARNING,
                   "RawUsbReceiver: %s has no IN endpoint after its control endpoint, so it is not used.",
                   m_device.devicePath().c_str());
        m_device.close();
        return false;
    }
    m_dataEndpoint = endpoint;
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (!begin(slot)) {
            logMessage(LOG_WARNING, "RawUsbReceiver: %s left while its transfers were begun.",
                       m_device.devicePath().c_str());
            stop();
            return false;
        }
    return true;
}

bool RawUsbReceiver::isGone(uint32_t usbStatus) const {
    return VendorUsbDevice::statusText(usbStatus) == GONE_TEXT;
}

bool RawUsbReceiver::begin(int slot) {
    const UsbTransferId id = m_dataEndpoint->beginTransfer(nullptr, TRANSFER_SIZE);
    m_slots[std::size_t(slot)] = id;
    if (id != NO_USB_TRANSFER)
        return true;
    if (isGone(m_dataEndpoint->usbStatus))
        return false;
    // The slot stays empty and is tried again when the ring comes round.
    warnTransfer("a transfer could not be begun", *m_dataEndpoint);
    return true;
}

RawUsbReceiver::Collected RawUsbReceiver::collect(int slot, int64_t deadline) {
    VendorUsbEndpoint& endpoint = *m_dataEndpoint;
    MillisecondClock& clock = m_context->clock;
    const UsbTransferId id = m_slots[std::size_t(slot)];
    const int64_t left = std::max<int64_t>(deadline - clock.nowMs(), 0);
    if (!endpoint.waitForTransfer(id, int(std::min<int64_t>(SLOT_WAIT_MS, left)))) {
        // What the aborted transfers received so far still comes back.
        endpoint.abort();
        if (!endpoint.waitForTransfer(id, int(std::max<int64_t>(deadline - clock.nowMs(), 0))))
            return Collected::NotBack;
    }
    std::size_t length = TRANSFER_SIZE;
    const std::size_t at = m_scratch.size();
    m_scratch.resize(at + TRANSFER_SIZE);
    const bool succeeded = endpoint.finishTransfer(id, m_scratch.data() + at, &length);
    m_slots[std::size_t(slot)] = NO_USB_TRANSFER;
    m_scratch.resize(at + (succeeded ? length : 0));
    if (succeeded)
        return Collected::Bytes;
    if (isGone(endpoint.usbStatus))
        return Collected::Gone;
    warnTransfer("a transfer failed", endpoint);
    return Collected::Bytes;
}

bool RawUsbReceiver::read(std::vector<RawUsbRecord>& records) {
    if (!isOpen() || !m_dataEndpoint)
        return false;
    const int64_t deadline = m_context->clock.nowMs() + READ_TIMEOUT_MS;
    m_scratch.clear();
    bool gone = false;
    for (int k = 0; k < SLOTS_PER_READ && !gone; ++k) {
        const int slot = m_currentSlot;
        if (m_slots[std::size_t(slot)] != NO_USB_TRANSFER) {
            const Collected collected = collect(slot, deadline);
            // Nothing is begun on a slot still in flight: the next read starts there.
            if (collected == Collected::NotBack)
                break;
            gone = collected == Collected::Gone;
        }
        if (!gone)
            gone = !begin(slot);
        if (!gone)
            m_currentSlot = (slot + 1) % SLOT_COUNT;
    }
    m_assembled.clear();
    m_assembler.assemble(m_scratch.data(), m_scratch.size(), m_assembled);
    records = m_losses.fill(m_assembled);
    if (!records.empty())
        m_losses.noteDataArrived();
    if (gone) {
        stop();
        return false;
    }
    return true;
}

bool RawUsbReceiver::stop() {
    if (!m_device.isOpen())
        return true;
    if (m_dataEndpoint) {
        MillisecondClock& clock = m_context->clock;
        const bool any = std::any_of(m_slots.begin(), m_slots.end(),
                                     [](UsbTransferId id) { return id != NO_USB_TRANSFER; });
        if (any)
            m_dataEndpoint->abort();
        const int64_t deadline = clock.nowMs() + STOP_WAIT_MS;
        std::size_t out = 0;
        for (UsbTransferId& id : m_slots) {
            if (id == NO_USB_TRANSFER)
                continue;
            if (m_dataEndpoint->waitForTransfer(id, int(std::max<int64_t>(deadline - clock.nowMs(), 0)))) {
                std::size_t length = 0;
                m_dataEndpoint->finishTransfer(id, nullptr, &length);
            } else {
                ++out;
            }
            id = NO_USB_TRANSFER;
        }
        if (out > 0)
            logMessage(LOG_ERROR,
                       "RawUsbReceiver: %zu transfers of %s did not come back within a second of the stop; "
                       "they are left to the device layer.",
                       out, m_device.devicePath().c_str());
    }
    m_dataEndpoint = nullptr;
    m_device.close();
    return true;
}

} // namespace Zuvion
