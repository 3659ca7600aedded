#include "input/UsbXpressReceiver.h"

#include "foundation/Log.h"
#include "platform/TtySerialBridgeBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace Zuvion {

namespace {

// The counters run 0..15; neither interpolation nor the gap count apply.
constexpr int MAX_COUNTER = 15;
constexpr int MAX_GAP = 0;

std::string lowerHex(uint16_t id) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", unsigned(id));
    return text;
}

bool sameLinkName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

std::shared_ptr<const BridgeReceiverContext> systemBridgeReceiverContext() {
    static TtySerialBridgeBackend backend;
    static const auto context = std::make_shared<const BridgeReceiverContext>(
        BridgeReceiverContext{backend, configuredBridgeReceiverIds(), processClock()});
    return context;
}

UsbXpressReceiver::UsbXpressReceiver(std::shared_ptr<const BridgeReceiverContext> context,
                                     const HidReceiverIds& ids, int channels, std::size_t slotSize,
                                     std::size_t packetSize, int baudRate)
    : ReceiverDevice(channels, MAX_COUNTER, MAX_GAP, context->clock), m_context(std::move(context)),
      m_ids(ids), m_slotSize(slotSize), m_packetSize(packetSize), m_baudRate(baudRate),
      m_carry(slotSize + slotSize / 2) {
    m_monitor = m_context->backend.monitorChanges();
}

UsbXpressReceiver::~UsbXpressReceiver() {
    release();
}

bool UsbXpressReceiver::enumerate(std::vector<std::string>& linkNames) {
    linkNames.clear();
    m_bridges.clear();
    if (!m_ids.empty()) {
        // Every match is listed: a bridge of another product, or one that
        // cannot tell its ids, is passed over rather than ending the list.
        for (SerialBridgeInfo& info : m_context->backend.enumerate()) {
            if (!info.complete || !m_ids.matches(info.vendorId, info.productId) || hasLinkName(info.linkName))
                continue;
            m_bridges.push_back(std::move(info));
        }
        std::sort(
            m_bridges.begin(), m_bridges.end(),
            [](const SerialBridgeInfo& a, const SerialBridgeInfo& b) { return a.linkName < b.linkName; });
    }
    for (const SerialBridgeInfo& info : m_bridges)
        linkNames.push_back(info.linkName);
    return !linkNames.empty();
}

bool UsbXpressReceiver::hasLinkName(const std::string& name) const {
    return std::any_of(m_bridges.begin(), m_bridges.end(),
                       [&](const SerialBridgeInfo& info) { return sameLinkName(info.linkName, name); });
}

void UsbXpressReceiver::refresh() {
    enumerate(m_linkNames);
    m_listed = true;
    m_lastListMs = clock().nowMs();
}

int UsbXpressReceiver::receiverCount() {
    const bool changed = m_monitor && m_monitor->changed();
    if (changed || !m_listed || clock().nowMs() - m_lastListMs > RELIST_MS)
        refresh();
    return int(m_linkNames.size());
}

bool UsbXpressReceiver::open(int index) {
    release();
    if (m_linkNames.empty())
        refresh();
    if (index < 0 || std::size_t(index) >= m_linkNames.size())
        return false;
    return openNamed(m_linkNames[std::size_t(index)]);
}

bool UsbXpressReceiver::openNamed(const std::string& linkName) {
    release();
    const std::string name = linkName; // it may be an entry of the list that refresh renews
    refresh();
    const auto bridge = std::find_if(m_bridges.begin(), m_bridges.end(), [&](const SerialBridgeInfo& info) {
        return sameLinkName(info.linkName, name);
    });
    if (bridge == m_bridges.end())
        return false;
    std::unique_ptr<SerialBridgePort> port =
        m_context->backend.open(bridge->linkName, m_slotSize, std::size_t(SLOT_COUNT));
    if (!port)
        return false;
    // A port that fails any step is released here, as it goes out of scope.
    const char* failed = nullptr;
    if (!port->setBaudRate(m_baudRate))
        failed = "the baud rate";
    else if (!port->setFlowControl(SerialFlowControl{}))
        failed = "the flow control";
    else if (!port->setTimeouts(READ_TIMEOUT_MS, WRITE_TIMEOUT_MS))
        failed = "the time-outs";
    else if (!port->flush())
        failed = "flushing";
    if (failed) {
        logMessage(LOG_WARNING, "UsbXpressReceiver: %s refused %s; not opened", bridge->linkName.c_str(),
                   failed);
        return false;
    }
    m_strings = BridgeDeviceStrings{bridge->serialNumber, lowerHex(bridge->vendorId),
                                    lowerHex(bridge->productId), bridge->description, bridge->linkName};
    m_port = std::move(port);
    m_droppedBytes = 0;
    // Bytes carried from before belong to a stream the flush has ended.
    m_carryLength = 0;
    return true;
}

void UsbXpressReceiver::release() {
    m_port.reset();
    m_strings = BridgeDeviceStrings{};
}

bool UsbXpressReceiver::close() {
    release();
    return true;
}

bool UsbXpressReceiver::isOpen() {
    return m_port != nullptr;
}

bool UsbXpressReceiver::read(std::vector<SampleRecord>& records, int timeoutMs) {
    records.clear();
    if (!m_port)
        return false;
    m_chunks.clear();
    switch (m_port->read(m_chunks, timeoutMs, std::size_t(SLOT_COUNT))) {
    case SerialReadStatus::Timeout:
        return true;
    case SerialReadStatus::Lost:
        release();
        return false;
    case SerialReadStatus::Chunks:
        break;
    }
    const uint64_t dropped = m_port->droppedBytes();
    if (dropped > m_droppedBytes) {
        // Reads fell more than the buffer behind; framing finds its step again.
        logMessage(LOG_WARNING, "UsbXpressReceiver: %llu received bytes dropped, %llu in all",
                   static_cast<unsigned long long>(dropped - m_droppedBytes),
                   static_cast<unsigned long long>(dropped));
        m_droppedBytes = dropped;
    }
    std::size_t at = 0;
    for (std::size_t length : m_chunks.lengths) {
        takeSlot(m_chunks.bytes.data() + at, length, records);
        at += length;
    }
    if (!records.empty())
        noteDataArrived();
    return true;
}

void UsbXpressReceiver::takeSlot(const uint8_t* bytes, std::size_t length,
                                 std::vector<SampleRecord>& records) {
    for (std::size_t at = 0; at < length; at += m_slotSize) {
        const std::size_t n = std::min(m_slotSize, length - at);
        // The tail left by parsing is at most one packet, so a slot always
        // fits behind it.
        std::memcpy(m_carry.data() + m_carryLength, bytes + at, n);
        const std::size_t filled = m_carryLength + n;
        const std::size_t left = std::min(parsePackets(m_carry.data(), filled, records), filled);
        std::memmove(m_carry.data(), m_carry.data() + (filled - left), left);
        m_carryLength = left;
    }
}

bool UsbXpressReceiver::sendCommand(uint8_t command) {
    if (!m_port)
        return false;
    switch (m_port->writeByte(command)) {
    case SerialWriteStatus::Written:
        return true;
    case SerialWriteStatus::Lost:
        release();
        return false;
    case SerialWriteStatus::Failed:
        return false;
    }
    return false;
}

std::wstring UsbXpressReceiver::serialNumber() {
    if (!m_port)
        return std::wstring();
    std::wstring wide;
    for (char c : m_strings.serialNumber)
        wide.push_back(wchar_t(static_cast<unsigned char>(c)));
    return wide;
}

} // namespace Zuvion
