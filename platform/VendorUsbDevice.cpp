#include "platform/VendorUsbDevice.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cerrno>

namespace Zuvion {

namespace {

constexpr uint8_t GET_DESCRIPTOR = 6;
constexpr uint8_t GET_INTERFACE = 10;
constexpr uint8_t DEVICE_TO_HOST = 0x80;
constexpr uint8_t INTERFACE_TO_HOST = 0x81;
constexpr uint8_t DEVICE_DESCRIPTOR = 1;
constexpr uint8_t CONFIGURATION_DESCRIPTOR = 2;
constexpr uint8_t STRING_DESCRIPTOR = 3;
constexpr uint8_t INTERFACE_DESCRIPTOR = 4;
constexpr uint8_t ENDPOINT_DESCRIPTOR = 5;
constexpr std::size_t INTERFACE_DESCRIPTOR_SIZE = 9;
constexpr std::size_t ENDPOINT_DESCRIPTOR_SIZE = 7;
constexpr std::size_t CONFIGURATION_HEAD_SIZE = 9;
constexpr std::size_t STRING_HEAD_SIZE = 2;
// Text of a string fits a 256-byte buffer with its terminating zero.
constexpr std::size_t MAX_STRING_UNITS = 127;

uint16_t little16(const uint8_t* bytes) {
    return uint16_t(bytes[0] | bytes[1] << 8);
}

VendorUsbEndpoint endpointFrom(const uint8_t* d) {
    VendorUsbEndpoint e;
    e.descriptorLength = d[0];
    e.descriptorType = d[1];
    e.address = d[2];
    e.attributes = d[3];
    const uint16_t packetSize = little16(d + 4);
    e.maxTransferSize = (packetSize & 0x7FF) * (1 + ((packetSize >> 11) & 3));
    e.interval = d[6];
    e.in = (d[2] & 0x80) != 0;
    return e;
}

VendorUsbInterface interfaceFrom(const uint8_t* d) {
    VendorUsbInterface i;
    i.number = d[2];
    i.alternateSetting = d[3];
    i.endpointCount = uint8_t(std::min<int>(d[4], USB_MAX_ENDPOINTS));
    i.interfaceClass = d[5];
    i.interfaceSubClass = d[6];
    i.interfaceProtocol = d[7];
    i.stringIndex = d[8];
    i.endpoints.resize(i.endpointCount);
    return i;
}

} // namespace

UsbDeviceDescriptor parseDeviceDescriptor(const uint8_t* bytes, std::size_t size) {
    std::array<uint8_t, UsbDeviceDescriptor::SIZE> d{};
    std::copy_n(bytes, std::min(size, d.size()), d.begin());
    UsbDeviceDescriptor values;
    values.usbVersion = little16(&d[2]);
    values.deviceClass = d[4];
    values.deviceSubClass = d[5];
    values.deviceProtocol = d[6];
    values.controlPacketSize = d[7];
    values.vendorId = little16(&d[8]);
    values.productId = little16(&d[10]);
    values.deviceVersion = little16(&d[12]);
    values.manufacturerIndex = d[14];
    values.productIndex = d[15];
    values.serialNumberIndex = d[16];
    values.configurationCount = d[17];
    return values;
}

VendorUsbConfiguration parseConfigurationDescriptor(const uint8_t* bytes, std::size_t size) {
    VendorUsbConfiguration c;
    if (size < CONFIGURATION_HEAD_SIZE)
        return c;
    c.totalLength = little16(bytes + 2);
    c.interfaceCount = bytes[4];
    c.value = bytes[5];
    c.stringIndex = bytes[6];
    c.attributes = bytes[7];
    c.maxPower = bytes[8];

    const std::size_t end = std::min<std::size_t>(c.totalLength, size);
    VendorUsbInterface* current = nullptr; // the interface whose endpoints are being collected
    std::size_t found = 0;
    int skipped = 0;
    for (std::size_t at = bytes[0]; at + 2 <= end;) {
        const uint8_t* d = bytes + at;
        const std::size_t length = d[0];
        if (length < 2 || length > end - at)
            break;
        if (d[1] == INTERFACE_DESCRIPTOR && length >= INTERFACE_DESCRIPTOR_SIZE) {
            current = nullptr;
            if (c.interfaces.size() < std::size_t(USB_MAX_INTERFACES)) {
                c.interfaces.push_back(interfaceFrom(d));
                current = &c.interfaces.back();
                found = 0;
                skipped = 0;
            }
        } else if (current && found < current->endpoints.size()) {
            if (d[1] == ENDPOINT_DESCRIPTOR && length >= ENDPOINT_DESCRIPTOR_SIZE)
                current->endpoints[found++] = endpointFrom(d);
            else if (++skipped > USB_MAX_SKIPPED_DESCRIPTORS)
                current = nullptr; // its remaining entries stay empty
        }
        at += length;
    }
    for (VendorUsbInterface& i : c.interfaces)
        i.alternateSettings =
            int(std::count_if(c.interfaces.begin(), c.interfaces.end(),
                              [&i](const VendorUsbInterface& o) { return o.number == i.number; }));
    return c;
}

std::u16string stringDescriptorText(const uint8_t* bytes, std::size_t size) {
    std::u16string text;
    if (size < 2)
        return text;
    const std::size_t length = std::min<std::size_t>(bytes[0], size);
    const std::size_t units = std::min(length < 2 ? 0 : (length - 2) / 2, MAX_STRING_UNITS);
    for (std::size_t u = 0; u < units; ++u)
        text.push_back(char16_t(little16(bytes + 2 + 2 * u)));
    return text;
}

uint16_t chooseLanguage(const uint8_t* bytes, std::size_t size) {
    const std::size_t length = size < 2 ? 0 : std::min<std::size_t>(bytes[0], size);
    uint16_t first = 0;
    for (std::size_t at = 2; at + 2 <= length; at += 2) {
        const uint16_t language = little16(bytes + at);
        if (language == VendorUsbDevice::PREFERRED_LANGUAGE)
            return language;
        if (at == 2)
            first = language;
    }
    return first;
}

std::wstring wideText(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

// ---------------------------------------------------------------- endpoint

UsbTransferId VendorUsbEndpoint::beginTransfer(const uint8_t* out, std::size_t length) {
    if (!m_handle)
        return NO_USB_TRANSFER;
    UsbTransferRequest request;
    request.endpoint = address;
    request.type = type();
    request.length = length;
    request.out = in ? nullptr : out;
    // The device takes whole seconds; a short time-out is one second.
    const int seconds = timeoutMs > 0 ? std::max(timeoutMs / 1000, 1) : 0;
    request.timeoutMs = seconds * 1000;
    if (request.type == UsbTransferType::Control) {
        request.length = std::min<std::size_t>(length, 0xFFFF);
        request.out = requestIn ? nullptr : out;
        request.setup.requestType =
            uint8_t((requestIn ? 0x80 : 0) | ((requestType << 5) & 0x60) | (recipient & 0x1F));
        request.setup.request = this->request;
        request.setup.value = value;
        request.setup.index = index;
        request.setup.length = uint16_t(request.length);
    } else if (request.type == UsbTransferType::Isochronous) {
        const std::size_t each = std::size_t(std::max(maxTransferSize, 1));
        request.isoPackets = int(std::max<std::size_t>((length + each - 1) / each, 1));
    }
    UsbTransferResult refused;
    const UsbTransferId id = m_handle->beginTransfer(request, &refused);
    if (id == NO_USB_TRANSFER) {
        lastCount = 0;
        usbStatus = refused.usbStatus;
        systemStatus = refused.systemStatus;
    }
    return id;
}

bool VendorUsbEndpoint::waitForTransfer(UsbTransferId id, int ms) {
    return m_handle && m_handle->waitTransfer(id, ms);
}

bool VendorUsbEndpoint::finishTransfer(UsbTransferId id, uint8_t* buffer, std::size_t* length,
                                       std::vector<UsbIsoPacketResult>* packets) {
    const std::size_t capacity = length ? *length : 0;
    if (length)
        *length = 0;
    if (!m_handle)
        return false;
    const UsbTransferResult result = m_handle->finishTransfer(id, buffer, capacity, packets);
    if (!result.finished) {
        systemStatus = EINPROGRESS;
        return false;
    }
    lastCount = result.bytes;
    usbStatus = result.usbStatus;
    systemStatus = result.systemStatus;
    if (length)
        *length = result.bytes;
    return result.succeeded();
}

bool VendorUsbEndpoint::abort() {
    return m_handle && m_handle->abortEndpoint(address);
}

// ------------------------------------------------------------------ device

VendorUsbDevice::VendorUsbDevice(VendorUsbBackend& backend, UsbIds ids, MillisecondClock& clock, bool openNow)
    : m_backend(backend), m_ids(std::move(ids)), m_clock(clock) {
    if (openNow)
        open(0);
}

VendorUsbDevice::~VendorUsbDevice() {
    close();
}

const std::vector<UsbDeviceEntry>& VendorUsbDevice::devices() {
    const int64_t now = m_clock.nowMs();
    const int64_t changes = m_backend.changeCount();
    if (!m_listed || now - m_listedAtMs > LIST_MAX_AGE_MS || changes != m_listedChanges) {
        m_devices = m_ids.empty() ? std::vector<UsbDeviceEntry>() : m_backend.list(m_ids);
        m_listed = true;
        m_listedAtMs = now;
        m_listedChanges = changes;
    }
    return m_devices;
}

int VendorUsbDevice::deviceCount() {
    return int(std::min<std::size_t>(devices().size(), 0x7FFFFFFF));
}

std::vector<std::string> VendorUsbDevice::devicePaths() {
    std::vector<std::string> paths;
    for (const UsbDeviceEntry& entry : devices())
        paths.push_back(entry.path);
    return paths;
}

bool VendorUsbDevice::open(int index) {
    close();
    const std::vector<UsbDeviceEntry>& present = devices();
    if (index < 0 || std::size_t(index) >= present.size())
        return false;
    return openEntry(present[std::size_t(index)], index);
}

bool VendorUsbDevice::openPath(const std::string& path) {
    close();
    const std::vector<UsbDeviceEntry>& present = devices();
    for (std::size_t index = 0; index < present.size(); ++index)
        if (present[index].path == path)
            return openEntry(present[index], int(index));
    return false;
}

bool VendorUsbDevice::openEntry(UsbDeviceEntry entry, int index) {
    m_handle = m_backend.open(entry);
    if (!m_handle)
        return false;
    m_deviceIndex = index;
    m_devicePath = entry.path;
    m_deviceAddress = entry.address;
    if (!readDescriptors()) {
        logMessage(LOG_WARNING, "VendorUsbDevice: %s gives no usable descriptors.", entry.path.c_str());
        return false;
    }
    if (m_configurations.empty() || m_configurations.front().interfaces.empty()) {
        logMessage(LOG_WARNING, "VendorUsbDevice: the first configuration of %s has no interface.",
                   entry.path.c_str());
        return false;
    }
    return setConfiguration(0);
}

bool VendorUsbDevice::readDescriptors() {
    UsbControlSetup setup;
    setup.requestType = DEVICE_TO_HOST;
    setup.request = GET_DESCRIPTOR;
    setup.value = uint16_t(DEVICE_DESCRIPTOR << 8);
    setup.length = uint16_t(UsbDeviceDescriptor::SIZE);
    std::array<uint8_t, UsbDeviceDescriptor::SIZE> bytes{};
    const UsbTransferResult answer = standardRequest(setup, bytes.data());
    if (!answer.succeeded() || answer.bytes < 2)
        return false;
    std::fill(bytes.begin() + std::ptrdiff_t(answer.bytes), bytes.end(), uint8_t(0));
    m_descriptorBytes = bytes;
    m_descriptor = parseDeviceDescriptor(bytes.data(), bytes.size());

    const std::vector<uint8_t> languages = readDescriptor(STRING_DESCRIPTOR, 0, 0, STRING_HEAD_SIZE);
    m_languageId = chooseLanguage(languages.data(), languages.size());
    m_manufacturer = readString(m_descriptor.manufacturerIndex);
    m_product = readString(m_descriptor.productIndex);
    m_serialNumber = readString(m_descriptor.serialNumberIndex);

    const int count = std::min<int>(m_descriptor.configurationCount, MAX_CONFIGURATIONS);
    for (int i = 0; i < count; ++i) {
        m_configurationBytes.push_back(
            readDescriptor(CONFIGURATION_DESCRIPTOR, uint8_t(i), 0, CONFIGURATION_HEAD_SIZE));
        const std::vector<uint8_t>& raw = m_configurationBytes.back();
        m_configurations.push_back(parseConfigurationDescriptor(raw.data(), raw.size()));
    }
    VendorUsbEndpoint control;
    control.descriptorLength = uint8_t(ENDPOINT_DESCRIPTOR_SIZE);
    control.descriptorType = ENDPOINT_DESCRIPTOR;
    control.maxTransferSize = m_descriptor.controlPacketSize;
    m_control = control;
    attachEndpoints();
    return true;
}

void VendorUsbDevice::attachEndpoints() {
    VendorUsbHandle* handle = m_handle.get();
    m_control->m_handle = handle;
    for (VendorUsbConfiguration& c : m_configurations)
        for (VendorUsbInterface& i : c.interfaces)
            for (std::optional<VendorUsbEndpoint>& e : i.endpoints)
                if (e)
                    e->m_handle = handle;
}

UsbTransferResult VendorUsbDevice::standardRequest(const UsbControlSetup& setup, uint8_t* data) {
    const UsbTransferResult result = m_handle->controlTransfer(setup, data, DESCRIPTOR_TIMEOUT_MS);
    m_lastUsbStatus = result.usbStatus;
    m_lastSystemStatus = result.systemStatus;
    m_lastByteCount = result.bytes;
    return result;
}

std::vector<uint8_t> VendorUsbDevice::readDescriptor(uint8_t type, uint8_t index, uint16_t language,
                                                     std::size_t headSize) {
    UsbControlSetup setup;
    setup.requestType = DEVICE_TO_HOST;
    setup.request = GET_DESCRIPTOR;
    setup.value = uint16_t(type << 8 | index);
    setup.index = language;
    setup.length = uint16_t(headSize);
    std::vector<uint8_t> head(headSize, 0);
    const UsbTransferResult first = standardRequest(setup, head.data());
    // A configuration's total length is in bytes 2-3, anything else's in byte 0.
    const std::size_t lengthBytes = type == CONFIGURATION_DESCRIPTOR ? 4 : 2;
    if (!first.succeeded() || first.bytes < lengthBytes)
        return {};
    setup.length = type == CONFIGURATION_DESCRIPTOR ? little16(&head[2]) : head[0];
    std::vector<uint8_t> whole(setup.length, 0);
    const UsbTransferResult second = standardRequest(setup, whole.data());
    if (!second.succeeded())
        return {};
    whole.resize(std::min(second.bytes, whole.size()));
    return whole;
}

std::u16string VendorUsbDevice::readString(uint8_t index) {
    if (index == 0)
        return std::u16string();
    const std::vector<uint8_t> bytes =
        readDescriptor(STRING_DESCRIPTOR, index, m_languageId, STRING_HEAD_SIZE);
    return stringDescriptorText(bytes.data(), bytes.size());
}

void VendorUsbDevice::close() {
    // The handle's own destructor releases the interfaces and logs what fails.
    m_control.reset();
    m_configurations.clear();
    m_configurationBytes.clear();
    m_handle.reset();
    m_deviceIndex = -1;
    m_devicePath.clear();
    m_descriptorBytes.fill(0);
    m_descriptor = UsbDeviceDescriptor();
    m_languageId = 0;
    m_manufacturer.clear();
    m_product.clear();
    m_serialNumber.clear();
    m_deviceAddress = 0;
    m_configurationIndex = -1;
    m_interfaceIndex = -1;
    m_alternateSetting = 0;
    m_configurationAttributes = 0;
    m_claimed.clear();
    for (auto& kind : m_firstEndpoints)
        kind.fill(-1);
}

bool VendorUsbDevice::claim(int number) {
    if (std::find(m_claimed.begin(), m_claimed.end(), number) != m_claimed.end())
        return true;
    if (!m_handle->claimInterface(number)) {
        logMessage(LOG_WARNING, "VendorUsbDevice: interface %d of %s cannot be claimed.", number,
                   m_devicePath.c_str());
        return false;
    }
    m_claimed.push_back(number);
    return true;
}

bool VendorUsbDevice::setConfiguration(int value) {
    if (!m_handle || m_configurations.empty())
        return false;
    const auto chosen = std::find_if(m_configurations.begin(), m_configurations.end(),
                                     [value](const VendorUsbConfiguration& c) { return c.value == value; });
    const std::size_t index =
        chosen == m_configurations.end() ? 0 : std::size_t(chosen - m_configurations.begin());
    const VendorUsbConfiguration& c = m_configurations[index];
    if (c.interfaces.empty())
        return false;
    m_configurationIndex = int(index);
    m_configurationAttributes = c.attributes;
    const uint8_t number = c.interfaces.front().number;
    if (!claim(number))
        return false;
    UsbControlSetup setup;
    setup.requestType = INTERFACE_TO_HOST;
    setup.request = GET_INTERFACE;
    setup.index = number;
    setup.length = 1;
    uint8_t alternate = 0;
    const UsbTransferResult answer = standardRequest(setup, &alternate);
    if (!answer.succeeded() || answer.bytes < 1)
        alternate = 0;
    return selectAlternateSetting(alternate);
}

bool VendorUsbDevice::selectAlternateSetting(int value) {
    const VendorUsbConfiguration* c = configuration();
    if (!c)
        return false;
    const auto found =
        std::find_if(c->interfaces.begin(), c->interfaces.end(),
                     [value](const VendorUsbInterface& i) { return i.alternateSetting == value; });
    if (found == c->interfaces.end() || !claim(found->number))
        return false;
    m_interfaceIndex = int(found - c->interfaces.begin());
    m_alternateSetting = value;
    for (auto& kind : m_firstEndpoints)
        kind.fill(-1);
    for (int i = 1; i < endpointCount(); ++i) {
        const VendorUsbEndpoint* e = endpoint(i);
        if (!e || e->type() == UsbTransferType::Control)
            continue;
        int& first = m_firstEndpoints[std::size_t(e->type()) - 1][e->in ? 1 : 0];
        if (first < 0)
            first = i;
    }
    return true;
}

const VendorUsbConfiguration* VendorUsbDevice::configuration() const {
    return m_configurationIndex < 0 ? nullptr : &m_configurations[std::size_t(m_configurationIndex)];
}

const VendorUsbInterface* VendorUsbDevice::interface() const {
    const VendorUsbConfiguration* c = configuration();
    return c && m_interfaceIndex >= 0 ? &c->interfaces[std::size_t(m_interfaceIndex)] : nullptr;
}

int VendorUsbDevice::endpointCount() const {
    if (!m_handle)
        return 0;
    const VendorUsbInterface* i = interface();
    return 1 + (i ? int(i->endpoints.size()) : 0);
}

VendorUsbEndpoint* VendorUsbDevice::endpoint(int i) {
    if (i == 0)
        return controlEndpoint();
    const VendorUsbInterface* current = interface();
    if (!m_handle || !current || i < 0 || std::size_t(i) > current->endpoints.size())
        return nullptr;
    auto& entry = m_configurations[std::size_t(m_configurationIndex)]
                      .interfaces[std::size_t(m_interfaceIndex)]
                      .endpoints[std::size_t(i - 1)];
    return entry ? &*entry : nullptr;
}

VendorUsbEndpoint* VendorUsbDevice::firstEndpoint(UsbTransferType type, bool in) {
    if (type == UsbTransferType::Control)
        return nullptr;
    const int i = m_firstEndpoints[std::size_t(type) - 1][in ? 1 : 0];
    return i > 0 ? endpoint(i) : nullptr;
}

std::string VendorUsbDevice::statusText(uint32_t usbStatus) {
    if ((usbStatus & 0x0FFFFFFF) == 0)
        return "[state=SUCCESS status=USBD_STATUS_SUCCESS]";
    std::string text;
    switch (usbStatus >> 28) {
    case 0x0:
        text = " [state=SUCCESS ";
        break;
    case 0x4:
        text = " [state=PENDING ";
        break;
    case 0x8:
        text = " [state=ERROR   ";
        break;
    case 0xC:
        text = " [state=STALLED ";
        break;
    default:
        break;
    }
    static const std::pair<uint32_t, const char*> NAMES[] = {
        {0xC0000001, "CRC"},
        {0xC0000002, "BTSTUFF"},
        {0xC0000003, "DATA_TOGGLE_MISMATCH"},
        {0xC0000004, "STALL_PID"},
        {0xC0000005, "DEV_NOT_RESPONDING"},
        {0xC0000006, "PID_CHECK_FAILURE"},
        {0xC0000007, "UNEXPECTED_PID"},
        {0xC0000008, "DATA_OVERRUN"},
        {0xC0000009, "DATA_UNDERRUN"},
        {0xC000000A, "RESERVED1"},
        {0xC000000B, "RESERVED2"},
        {0xC000000C, "BUFFER_OVERRUN"},
        {0xC000000D, "BUFFER_UNDERRUN"},
        {0xC000000F, "NOT_ACCESSED"},
        {0xC0000010, "FIFO"},
        {0xC0000030, "ENDPOINT_HALTED"},
        {0xC0000A00, "BAD_START_FRAME"},
        {0xC0000B00, "ISOCH_REQUEST_FAILED"},
        {0xC0000C00, "FRAME_CONTROL_OWNED"},
        {0xC0000D00, "FRAME_CONTROL_NOT_OWNED"},
    };
    const uint32_t code = usbStatus | 0xC0000000;
    for (const auto& [value, name] : NAMES)
        if (value == code)
            return text + "status=USBD_STATUS_" + name + "]";
    return text + "status=UNKNOWN]";
}

} // namespace Zuvion
