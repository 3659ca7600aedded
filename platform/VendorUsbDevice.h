#pragma once
// One device behind the vendor USB layer: finds the present devices with the
// configured ids, opens one by index, reads its descriptors and strings,
// builds objects for its configurations, interfaces and endpoints, and runs
// transfers on the endpoints. Written once above VendorUsbBackend, so the
// tests drive this very logic through the scripted stand-in.
//
// Descriptor bytes come from the device and are outside input: every walk
// checks lengths against the bytes received, and a descriptor that claims
// more than arrived is cut to what arrived.
//
// Threads: one thread at a time uses a device and its endpoints (the
// acquisition thread, through the raw USB receiver).
//
// Not built, as the receiver needs none of it: device-change notifications
// to a window (the receiver passes none), the driver's texts (empty), the
// driver and interface versions (0), and the driver's direct and buffered
// transfer modes (libusb moves the data either way).

#include "foundation/MillisecondClock.h"
#include "platform/VendorUsb.h"

#include <array>
#include <optional>
#include <string>

namespace Zuvion {

class VendorUsbEndpoint {
public:
    static constexpr int DEFAULT_TIMEOUT_MS = 10000;

    // From the endpoint descriptor.
    uint8_t descriptorLength = 0;
    uint8_t descriptorType = 0;
    uint8_t address = 0;
    uint8_t attributes = 0;
    int maxTransferSize = 0; // low 11 bits of wMaxPacketSize times (1 + bits 11-12)
    uint8_t interval = 0;
    bool in = false; // address bit 7: device to host
    int timeoutMs = DEFAULT_TIMEOUT_MS;
    // Outcome of the last finished transfer.
    std::size_t lastCount = 0;
    uint32_t usbStatus = USB_STATUS_SUCCESS;
    int systemStatus = 0;
    // The request that a transfer on the control endpoint sends.
    uint8_t recipient = 0;
    uint8_t requestType = 2; // vendor
    bool requestIn = false;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;

    UsbTransferType type() const { return UsbTransferType(attributes & 3); }
    // Begins a transfer of length bytes: out holds them for an OUT endpoint
    // (ignored for IN). Control endpoints send their request fields;
    // isochronous ones split the length into packets of maxTransferSize.
    // NO_USB_TRANSFER when the device is closed or refuses (the statuses say
    // why).
    UsbTransferId beginTransfer(const uint8_t* out, std::size_t length);
    // True once the transfer is back; waits at most ms.
    bool waitForTransfer(UsbTransferId id, int ms);
    // Takes a transfer that is back: its bytes into buffer (at most
    // *length, which becomes the count received), its packets' outcomes when
    // asked; keeps the count and both statuses. True when it succeeded. A
    // transfer still under way answers false and stays (usbStatus untouched,
    // systemStatus EINPROGRESS).
    bool finishTransfer(UsbTransferId id, uint8_t* buffer, std::size_t* length,
                        std::vector<UsbIsoPacketResult>* packets = nullptr);
    // Cancels the endpoint's transfers that are under way.
    bool abort();

    bool isOpen() const { return m_handle != nullptr; }

private:
    friend class VendorUsbDevice;
    VendorUsbHandle* m_handle = nullptr; // the device's, while it is open
};

struct UsbDeviceDescriptor {
    static constexpr std::size_t SIZE = 18;
    uint16_t usbVersion = 0;
    uint8_t deviceClass = 0;
    uint8_t deviceSubClass = 0;
    uint8_t deviceProtocol = 0;
    uint8_t controlPacketSize = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t deviceVersion = 0;
    uint8_t manufacturerIndex = 0;
    uint8_t productIndex = 0;
    uint8_t serialNumberIndex = 0;
    uint8_t configurationCount = 0;
};

struct VendorUsbInterface {
    uint8_t number = 0;
    uint8_t alternateSetting = 0;
    uint8_t endpointCount = 0; // as the descriptor gives it, at most MAX_ENDPOINTS
    uint8_t interfaceClass = 0;
    uint8_t interfaceSubClass = 0;
    uint8_t interfaceProtocol = 0;
    uint8_t stringIndex = 0;
    int alternateSettings = 1; // interfaces of the configuration with this number
    // endpointCount entries; an entry stays empty when its descriptor was
    // not found where it belongs.
    std::vector<std::optional<VendorUsbEndpoint>> endpoints;
};

struct VendorUsbConfiguration {
    uint16_t totalLength = 0; // as the descriptor gives it
    uint8_t interfaceCount = 0;
    uint8_t value = 0;
    uint8_t stringIndex = 0;
    uint8_t attributes = 0;
    uint8_t maxPower = 0;
    std::vector<VendorUsbInterface> interfaces; // at most MAX_INTERFACES
};

inline constexpr int USB_MAX_INTERFACES = 8;
inline constexpr int USB_MAX_ENDPOINTS = 16;
// Descriptors of other kinds that an interface's endpoints may follow.
inline constexpr int USB_MAX_SKIPPED_DESCRIPTORS = 11;

// The values of a device descriptor; missing bytes read as 0.
UsbDeviceDescriptor parseDeviceDescriptor(const uint8_t* bytes, std::size_t size);
// A configuration descriptor as received: the walk runs from the
// configuration's own length to its total length (cut to the bytes received)
// and ends at a descriptor shorter than 2 bytes or running past the data.
VendorUsbConfiguration parseConfigurationDescriptor(const uint8_t* bytes, std::size_t size);
// A string descriptor's text as received (UTF-16 units, an odd byte dropped),
// at most 127 units.
std::u16string stringDescriptorText(const uint8_t* bytes, std::size_t size);
// The language of a language-list descriptor: 1033 when listed, else the
// first one, 0 when there is none.
uint16_t chooseLanguage(const uint8_t* bytes, std::size_t size);
// The low 16 bits of each unit.
std::wstring wideText(const std::u16string& text);

class VendorUsbDevice {
public:
    // The device list is taken again when it is older than this or when the
    // backend reports a device arriving or leaving: the count is asked on
    // every acquisition pass.
    static constexpr int64_t LIST_MAX_AGE_MS = 500;
    static constexpr int MAX_CONFIGURATIONS = 2;
    static constexpr uint16_t PREFERRED_LANGUAGE = 1033;
    static constexpr int DESCRIPTOR_TIMEOUT_MS = 5000;

    // ids play the part of the driver's device class: only devices with one
    // of them are listed. openNow opens device 0.
    VendorUsbDevice(VendorUsbBackend& backend, UsbIds ids, MillisecondClock& clock = processClock(),
                    bool openNow = false);
    ~VendorUsbDevice();
    VendorUsbDevice(const VendorUsbDevice&) = delete;
    VendorUsbDevice& operator=(const VendorUsbDevice&) = delete;

    // Present devices with the ids.
    int deviceCount();
    // Their paths, in the order open() counts them.
    std::vector<std::string> devicePaths();
    // Closes an open device, then opens the index-th present one and reads
    // its descriptors. False when the index is past the count, the device
    // cannot be opened (no handle then), or its descriptors are unusable or
    // its first configuration has no interface (the handle stays open: the
    // caller closes).
    bool open(int index);
    // Likewise the present device with that path; false when none has it.
    bool openPath(const std::string& path);
    // Releases and closes the device and forgets its descriptors; failures
    // are logged, never thrown.
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // Picks the configuration with that value (else the first) without a
    // set-configuration request, claims its first interface, asks the
    // current alternate setting (0 when the device does not answer) and
    // selects it. False when nothing could be claimed or selected.
    bool setConfiguration(int value);
    // Makes the interface with that alternate setting current (claiming its
    // number when that is another) and notes its first endpoint of each kind
    // and direction.
    bool selectAlternateSetting(int value);
    // The current interface's endpoints plus the control endpoint; 0 when closed.
    int endpointCount() const;
    // Entry i of the current endpoint list (0 the control endpoint); null
    // when there is none or it stayed empty.
    VendorUsbEndpoint* endpoint(int i);
    // The first endpoint after the control endpoint of that kind and
    // direction; null when there is none.
    VendorUsbEndpoint* firstEndpoint(UsbTransferType type, bool in);
    VendorUsbEndpoint* controlEndpoint() { return m_control ? &*m_control : nullptr; }

    // "[state=SUCCESS status=USBD_STATUS_SUCCESS]" for a status whose low 28
    // bits are 0; else the state of the top 4 bits and the status's name.
    static std::string statusText(uint32_t usbStatus);

    int deviceIndex() const { return m_deviceIndex; }
    const UsbDeviceDescriptor& descriptor() const { return m_descriptor; }
    const std::array<uint8_t, UsbDeviceDescriptor::SIZE>& descriptorBytes() const {
        return m_descriptorBytes;
    }
    uint16_t languageId() const { return m_languageId; }
    const std::u16string& manufacturer() const { return m_manufacturer; }
    const std::u16string& product() const { return m_product; }
    const std::u16string& serialNumber() const { return m_serialNumber; }
    uint8_t deviceAddress() const { return m_deviceAddress; }
    const std::string& devicePath() const { return m_devicePath; }
    const std::vector<std::vector<uint8_t>>& configurationBytes() const { return m_configurationBytes; }
    const std::vector<VendorUsbConfiguration>& configurations() const { return m_configurations; }
    // The current configuration, interface and alternate setting; null or 0 before one is set.
    const VendorUsbConfiguration* configuration() const;
    const VendorUsbInterface* interface() const;
    uint8_t configurationAttributes() const { return m_configurationAttributes; }
    int alternateSetting() const { return m_alternateSetting; }
    // Of the last control request.
    uint32_t lastUsbStatus() const { return m_lastUsbStatus; }
    int lastSystemStatus() const { return m_lastSystemStatus; }
    std::size_t lastByteCount() const { return m_lastByteCount; }

private:
    const std::vector<UsbDeviceEntry>& devices();
    // Opens the index-th device of the list (a copy: the list may be taken
    // again meanwhile); the device is closed.
    bool openEntry(UsbDeviceEntry entry, int index);
    // A standard request on the control endpoint; keeps its statuses.
    UsbTransferResult standardRequest(const UsbControlSetup& setup, uint8_t* data);
    // A descriptor of that type and index: first its 2- (or 9-) byte head for
    // the length, then the whole; empty when the device gives none.
    std::vector<uint8_t> readDescriptor(uint8_t type, uint8_t index, uint16_t language, std::size_t headSize);
    std::u16string readString(uint8_t index);
    bool readDescriptors();
    void attachEndpoints();
    bool claim(int number);

    VendorUsbBackend& m_backend;
    const UsbIds m_ids;
    MillisecondClock& m_clock;

    std::vector<UsbDeviceEntry> m_devices; // the last list taken
    bool m_listed = false;
    int64_t m_listedAtMs = 0;
    int64_t m_listedChanges = -1;

    std::unique_ptr<VendorUsbHandle> m_handle; // null while closed
    int m_deviceIndex = -1;
    std::string m_devicePath;
    std::array<uint8_t, UsbDeviceDescriptor::SIZE> m_descriptorBytes{};
    UsbDeviceDescriptor m_descriptor;
    uint16_t m_languageId = 0;
    std::u16string m_manufacturer;
    std::u16string m_product;
    std::u16string m_serialNumber;
    uint8_t m_deviceAddress = 0;
    std::vector<std::vector<uint8_t>> m_configurationBytes;
    std::vector<VendorUsbConfiguration> m_configurations;
    int m_configurationIndex = -1;
    int m_interfaceIndex = -1;
    int m_alternateSetting = 0;
    uint8_t m_configurationAttributes = 0;
    std::vector<int> m_claimed;
    std::optional<VendorUsbEndpoint> m_control;
    // The first isochronous, bulk and interrupt endpoint of each direction
    // (by kind - 1, then OUT 0 / IN 1), as indices into the current list.
    std::array<std::array<int, 2>, 3> m_firstEndpoints{};
    uint32_t m_lastUsbStatus = USB_STATUS_SUCCESS;
    int m_lastSystemStatus = 0;
    std::size_t m_lastByteCount = 0;
};

} // namespace Zuvion
