#include "input/HidReceiver.h"

#include "foundation/Log.h"
#include "platform/HidrawBackend.h"

#include <strings.h>

namespace Zuvion {

namespace {

constexpr int CHANNEL_COUNT = 16;
constexpr int MAX_COUNTER = 128;
constexpr int MAX_GAP = 1;
// Feature report bytes.
constexpr std::size_t CONTROL_BYTE = 1;
constexpr std::size_t BYTE2 = 2;
constexpr std::size_t DONGLE_VERSION = 3;
constexpr std::size_t HEADSET_VERSION = 5;

uint16_t bigEndian16(const std::vector<uint8_t>& bytes, std::size_t at) {
    return uint16_t((bytes[at] << 8) | bytes[at + 1]);
}

bool samePath(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

std::shared_ptr<const HidReceiverContext> systemHidReceiverContext() {
    static HidrawBackend backend;
    static const auto context = std::make_shared<const HidReceiverContext>(
        HidReceiverContext{backend, configuredReceiverIds(), configuredKeyLayouts(), processClock()});
    return context;
}

HidReceiver::HidReceiver(std::shared_ptr<const HidReceiverContext> context)
    : ReceiverDevice(CHANNEL_COUNT, MAX_COUNTER, MAX_GAP, context->clock), m_context(std::move(context)),
      m_decoder(m_context->layouts) {
    m_rawBuffer.reserve(RING_SIZE);
    m_monitor = m_context->backend.monitorChanges();
    enumerate(m_devicePaths);
    m_lastEnumTicks = clock().nowMs();
}

HidReceiver::~HidReceiver() {
    close();
}

bool HidReceiver::enumerate(std::vector<std::string>& paths) {
    paths.clear();
    for (const HidDeviceInfo& info : m_context->backend.enumerate()) {
        if (!m_context->ids.matches(info.vendorId, info.productId) || info.usagePage != USAGE_PAGE ||
            info.usage != USAGE)
            continue;
        bool listed = false;
        for (const std::string& path : paths)
            listed = listed || path == info.path;
        if (!listed)
            paths.push_back(info.path);
    }
    return !paths.empty();
}

void HidReceiver::renewList() {
    enumerate(m_devicePaths);
    m_lastEnumTicks = clock().nowMs();
}

void HidReceiver::handleChanges() {
    if (!m_monitor)
        return;
    for (const HidDeviceChange& change : m_monitor->poll()) {
        bool listed = false;
        for (const std::string& path : m_devicePaths)
            listed = listed || samePath(path, change.path);
        // Only a change that can alter the list is worth a new enumeration.
        if ((change.kind == HidDeviceChange::Arrival && !listed) ||
            (change.kind == HidDeviceChange::Removal && listed))
            renewList();
    }
}

int HidReceiver::receiverCount() {
    handleChanges();
    if (clock().nowMs() - m_lastEnumTicks > REENUMERATE_MS)
        renewList();
    return int(m_devicePaths.size());
}

bool HidReceiver::open(int index) {
    close();
    if (!enumerate(m_devicePaths) || index < 0 || std::size_t(index) >= m_devicePaths.size())
        return false;
    return openPath(m_devicePaths[std::size_t(index)]);
}

bool HidReceiver::openNamed(const std::string& name) {
    close();
    enumerate(m_devicePaths);
    for (const std::string& path : m_devicePaths)
        if (samePath(path, name))
            return openPath(path);
    return false;
}

bool HidReceiver::openPath(const std::string& path) {
    m_device = m_context->backend.open(path);
    if (!m_device)
        return false;
    m_featureLength = m_device->featureReportLength();
    m_decoder.buildStreamKey(serialNumber());
    return true;
}

bool HidReceiver::close() {
    if (!m_device)
        return true;
    m_device.reset();
    m_droppedReports = 0;
    m_featureLength = 0;
    m_dongleVersionCache = 0;
    m_headsetVersionCache = 0;
    m_headsetVersionKnown = false;
    m_versionMissingLogged = false;
    return true;
}

bool HidReceiver::isOpen() {
    return m_device != nullptr;
}

bool HidReceiver::read(std::vector<SampleRecord>& records, int timeoutMs) {
    if (!m_device)
        return false;
    m_rawBuffer.clear();
    switch (m_device->readReports(m_rawBuffer, timeoutMs, RING_SIZE)) {
    case HidReadStatus::Timeout:
        records.clear();
        return true;
    case HidReadStatus::Lost:
        close();
        return false;
    case HidReadStatus::Reports:
        break;
    }
    const uint64_t dropped = m_device->droppedReports();
    if (dropped > m_droppedReports) {
        // Reads fell more than the buffer behind; the gap shows up as lost packets.
        logMessage(LOG_WARNING, "HidReceiver: %llu input reports dropped, %llu in all",
                   static_cast<unsigned long long>(dropped - m_droppedReports),
                   static_cast<unsigned long long>(dropped));
        m_droppedReports = dropped;
    }
    // The layout flags are compared before the version is asked, so a layout
    // change that the first reading brings takes effect from the next read.
    m_decoder.rebuildKeyIfLayoutChanged(serialNumber());
    const bool firstRead = !m_versionChecked;
    if (firstRead || !m_headsetVersionKnown) {
        headsetVersion(true);
        // Nothing was decoded with a guessed key, so a layout that a later
        // reading brings applies at once.
        if (!firstRead)
            m_decoder.rebuildKeyIfLayoutChanged(serialNumber());
    }
    m_versionChecked = true;
    if (!m_headsetVersionKnown) {
        // Decoding an encrypted stream as plain would hand garbage on as samples.
        if (!m_versionMissingLogged && logThreshold <= LOG_WARNING)
            logMessage(LOG_WARNING, "HidReceiver::read : the headset version cannot be read; the receiver's "
                                    "packets are dropped until it can");
        m_versionMissingLogged = true;
        records.clear();
        return true;
    }
    m_decoded.clear();
    m_decoder.decode(m_rawBuffer.data(), m_rawBuffer.size(), m_headsetVersionCache, batteryValueRef(),
                     m_decoded);
    records = fillLostPackets(m_decoded);
    if (!records.empty())
        noteDataArrived();
    return true;
}

std::wstring HidReceiver::serialNumber() {
    return m_device ? m_device->serialNumber() : std::wstring();
}

bool HidReceiver::readFeature(std::vector<uint8_t>& report, std::size_t minLength) {
    if (!m_device || m_featureLength <= 0 || std::size_t(m_featureLength) < minLength)
        return false;
    report.assign(std::size_t(m_featureLength), 0);
    report[0] = 0;
    return m_device->getFeatureReport(report) && report.size() >= minLength;
}

uint16_t HidReceiver::dongleVersion() {
    std::vector<uint8_t> report;
    if (m_dongleVersionCache == 0 && readFeature(report, DONGLE_VERSION + 2))
        m_dongleVersionCache = bigEndian16(report, DONGLE_VERSION);
    return m_dongleVersionCache;
}

uint16_t HidReceiver::headsetVersion(bool refresh) {
    std::vector<uint8_t> report;
    if ((m_headsetVersionCache == 0 || refresh) && readFeature(report, HEADSET_VERSION + 2)) {
        m_headsetVersionCache = bigEndian16(report, HEADSET_VERSION);
        m_headsetVersionKnown = true;
        m_decoder.headsetVersionRead(m_headsetVersionCache);
    }
    return m_headsetVersionCache;
}

int HidReceiver::featureByte2() {
    std::vector<uint8_t> report;
    return readFeature(report, BYTE2 + 1) ? report[BYTE2] : 0;
}

bool HidReceiver::controlFlag() {
    std::vector<uint8_t> report;
    return readFeature(report, CONTROL_BYTE + 1) && (report[CONTROL_BYTE] & 0x40) != 0;
}

int HidReceiver::playerMask() {
    std::vector<uint8_t> report;
    return readFeature(report, CONTROL_BYTE + 1) ? (report[CONTROL_BYTE] >> 2) & 0x0F : 0;
}

bool HidReceiver::writeByte1(uint8_t keep, uint8_t set) {
    if (!m_device || m_featureLength < int(CONTROL_BYTE + 1))
        return false;
    std::vector<uint8_t> report;
    if (!readFeature(report, CONTROL_BYTE + 1))
        report.assign(std::size_t(m_featureLength), 0); // a failed read counts as byte 1 = 0
    report[0] = 0;
    report[CONTROL_BYTE] = uint8_t((report[CONTROL_BYTE] & keep) | 0x80 | set);
    return m_device->setFeatureReport(report);
}

bool HidReceiver::setControlFlag(bool on) {
    return writeByte1(0x3F, on ? 0x40 : 0);
}

bool HidReceiver::setPlayerMask(int mask) {
    return writeByte1(0xC0, uint8_t((mask & 0x0F) << 2));
}

} // namespace Zuvion
