#include "platform/LibusbBackend.h"
#include "platform/VendorUsbDevice.h"
#include "support/CapturedLog.h"
#include "support/VendorUsbFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

const std::string PATH = "1-2";
constexpr uint8_t GET_DESCRIPTOR = 6;
constexpr uint8_t SET_CONFIGURATION = 9;

struct VendorDeviceTest : ::testing::Test {
    ManualClock clock{1000};
    VendorUsbStandInBackend backend{clock};
    VendorUsbDevice device{backend, {{RAW_VENDOR, RAW_PRODUCT}}, clock};

    std::vector<UsbControlSetup> stringRequests() const {
        std::vector<UsbControlSetup> found;
        for (const UsbControlSetup& s : backend.controlRequests(PATH))
            if (s.request == GET_DESCRIPTOR && (s.value >> 8) == 3 && (s.value & 0xFF) != 0)
                found.push_back(s);
        return found;
    }
};

} // namespace

TEST_F(VendorDeviceTest, OpenReadsDescriptorsStringsAndEndpointsAndClaimsWithoutSettingAConfiguration) {
    VendorUsbStandInDevice d = rawReceiverDevice(PATH, u"RX-0042", 9);
    d.strings[0] = languageList({0x0407, 0x0409});
    backend.plug(d);
    ASSERT_EQ(device.deviceCount(), 1);
    ASSERT_TRUE(device.open(0));

    EXPECT_EQ(device.descriptor().vendorId, RAW_VENDOR);
    EXPECT_EQ(device.descriptor().productId, RAW_PRODUCT);
    EXPECT_EQ(device.descriptor().usbVersion, 0x0200);
    EXPECT_EQ(device.descriptor().controlPacketSize, 64);
    EXPECT_EQ(device.languageId(), 1033);
    EXPECT_EQ(device.manufacturer(), u"Research Devices");
    EXPECT_EQ(device.product(), u"Research Receiver");
    EXPECT_EQ(device.serialNumber(), u"RX-0042");
    EXPECT_EQ(device.deviceAddress(), 9);
    EXPECT_EQ(device.deviceIndex(), 0);
    ASSERT_EQ(device.configurations().size(), 1u);
    EXPECT_EQ(device.configurationAttributes(), 0x80);

    // Strings are asked in the chosen language; no configuration is set.
    for (const UsbControlSetup& s : stringRequests())
        EXPECT_EQ(s.index, 1033);
    for (const UsbControlSetup& s : backend.controlRequests(PATH))
        EXPECT_NE(s.request, SET_CONFIGURATION);
    EXPECT_EQ(backend.claimedInterfaces(PATH), std::vector<int>{0});

    ASSERT_EQ(device.endpointCount(), 3);
    const VendorUsbEndpoint* control = device.endpoint(0);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->type(), UsbTransferType::Control);
    EXPECT_EQ(control->maxTransferSize, 64);
    const VendorUsbEndpoint* in = device.endpoint(1);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->address, 0x81);
    EXPECT_TRUE(in->in);
    EXPECT_EQ(in->type(), UsbTransferType::Bulk);
    EXPECT_EQ(in->maxTransferSize, 512);
    EXPECT_EQ(in->timeoutMs, 10000);
    EXPECT_EQ(device.firstEndpoint(UsbTransferType::Bulk, true), in);
    EXPECT_EQ(device.firstEndpoint(UsbTransferType::Bulk, false), device.endpoint(2));
    EXPECT_EQ(device.firstEndpoint(UsbTransferType::Interrupt, true), nullptr);
    EXPECT_EQ(device.endpoint(3), nullptr);

    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.endpointCount(), 0);
    EXPECT_TRUE(device.serialNumber().empty());
    EXPECT_EQ(backend.openHandles(PATH), 0);
    EXPECT_TRUE(backend.claimedInterfaces(PATH).empty());
}

TEST_F(VendorDeviceTest, LanguageAndStringsAreTakenAsReceived) {
    struct Case {
        const char* what;
        std::vector<uint8_t> languages; // empty: the list request fails
        uint16_t language;
    };
    const Case cases[] = {
        {"US English listed second", languageList({0x0407, 0x0409}), 1033},
        {"the first when US English is missing", languageList({0x0407, 0x040C}), 0x0407},
        {"an empty list", languageList({}), 0},
        {"no list at all", {}, 0},
        {"an odd byte after the ids", {5, 3, 0x0C, 0x04, 0x09}, 0x040C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VendorUsbStandInDevice d = rawReceiverDevice(PATH, u"SN");
        if (c.languages.empty())
            d.strings.erase(0);
        else
            d.strings[0] = c.languages;
        backend.plug(d);
        ASSERT_TRUE(device.open(0));
        EXPECT_EQ(device.languageId(), c.language);
        EXPECT_EQ(device.serialNumber(), u"SN");
        for (const UsbControlSetup& s : stringRequests())
            EXPECT_EQ(s.index, c.language);
    }

    VendorUsbStandInDevice d = rawReceiverDevice(PATH, u"");
    d.strings[1] = {2, 3};                          // length 2: empty
    d.strings[2] = {7, 3, 'A', 0, 'B', 0, 'C'};     // an odd byte is dropped
    d.strings[3] = {20, 3, 'S', 0, 'N', 0, '1', 0}; // claims more than it holds
    backend.plug(d);
    ASSERT_TRUE(device.open(0));
    EXPECT_EQ(device.manufacturer(), u"");
    EXPECT_EQ(device.product(), u"AB");
    EXPECT_EQ(device.serialNumber(), u"SN1");
}

TEST(VendorUsbDescriptors, ParsingKeepsToItsLimits) {
    const auto filler = [](int count) {
        std::vector<std::vector<uint8_t>> parts;
        for (int i = 0; i < count; ++i)
            parts.push_back({5, 0x24, 0, 0, 0}); // a class-specific descriptor
        return parts;
    };
    const auto withEndpointsAfter = [&](int others) {
        std::vector<std::vector<uint8_t>> parts{interfaceDescriptor(0, 0, 2)};
        for (const auto& f : filler(others))
            parts.push_back(f);
        parts.push_back(endpointDescriptor(0x81, 2, 64));
        parts.push_back(endpointDescriptor(0x02, 2, 64));
        return configuration(parts);
    };

    const std::vector<uint8_t> eleven = withEndpointsAfter(11);
    VendorUsbConfiguration c = parseConfigurationDescriptor(eleven.data(), eleven.size());
    ASSERT_EQ(c.interfaces.size(), 1u);
    ASSERT_EQ(c.interfaces[0].endpoints.size(), 2u);
    EXPECT_TRUE(c.interfaces[0].endpoints[0] && c.interfaces[0].endpoints[1]);

    const std::vector<uint8_t> twelve = withEndpointsAfter(12);
    c = parseConfigurationDescriptor(twelve.data(), twelve.size());
    ASSERT_EQ(c.interfaces[0].endpoints.size(), 2u);
    EXPECT_FALSE(c.interfaces[0].endpoints[0] || c.interfaces[0].endpoints[1]);

    // Packet size with extra transactions; kinds by attributes; alternate settings counted.
    const std::vector<uint8_t> kinds = configuration(
        {interfaceDescriptor(0, 0, 3), endpointDescriptor(0x81, 1, 0x1400), endpointDescriptor(0x82, 3, 8, 4),
         endpointDescriptor(0x03, 2, 0x0200), interfaceDescriptor(0, 1, 0), interfaceDescriptor(1, 0, 0)},
        1, 2);
    c = parseConfigurationDescriptor(kinds.data(), kinds.size());
    ASSERT_EQ(c.interfaces.size(), 3u);
    const auto& e = c.interfaces[0].endpoints;
    EXPECT_EQ(e[0]->maxTransferSize, 3072);
    EXPECT_EQ(e[0]->type(), UsbTransferType::Isochronous);
    EXPECT_EQ(e[1]->type(), UsbTransferType::Interrupt);
    EXPECT_EQ(e[1]->interval, 4);
    EXPECT_EQ(e[2]->type(), UsbTransferType::Bulk);
    EXPECT_FALSE(e[2]->in);
    EXPECT_EQ(c.interfaces[0].alternateSettings, 2);
    EXPECT_EQ(c.interfaces[2].alternateSettings, 1);

    // At most eight interfaces.
    std::vector<std::vector<uint8_t>> many;
    for (uint8_t i = 0; i < 10; ++i)
        many.push_back(interfaceDescriptor(i, 0, 0));
    const std::vector<uint8_t> ten = configuration(many, 1, 10);
    EXPECT_EQ(parseConfigurationDescriptor(ten.data(), ten.size()).interfaces.size(), 8u);

    // A total length past the bytes is cut to them; a descriptor running past
    // them, or shorter than 2 bytes, ends the walk.
    std::vector<uint8_t> cut = configuration({interfaceDescriptor(0, 0, 1), endpointDescriptor(0x81, 2, 64)});
    cut[2] = 0xFF;
    cut[3] = 0x7F;
    c = parseConfigurationDescriptor(cut.data(), cut.size());
    ASSERT_EQ(c.interfaces.size(), 1u);
    EXPECT_TRUE(c.interfaces[0].endpoints[0].has_value());
    std::vector<uint8_t> past =
        configuration({interfaceDescriptor(0, 0, 1), endpointDescriptor(0x81, 2, 64)});
    past[past.size() - 7] = 40; // the endpoint claims 40 bytes
    c = parseConfigurationDescriptor(past.data(), past.size());
    EXPECT_FALSE(c.interfaces[0].endpoints[0].has_value());
    std::vector<uint8_t> zero =
        configuration({{0, 0}, interfaceDescriptor(0, 0, 1), endpointDescriptor(0x81, 2, 64)});
    EXPECT_TRUE(parseConfigurationDescriptor(zero.data(), zero.size()).interfaces.empty());
    EXPECT_TRUE(parseConfigurationDescriptor(zero.data(), 8).interfaces.empty());
}

TEST_F(VendorDeviceTest, TheCurrentAlternateSettingComesFromTheDeviceOrIsZero) {
    VendorUsbStandInDevice d = rawReceiverDevice(PATH, u"SN");
    d.configurations = {configuration({interfaceDescriptor(0, 0, 1), endpointDescriptor(0x81, 2, 64),
                                       interfaceDescriptor(0, 1, 1), endpointDescriptor(0x83, 3, 16)})};
    d.alternateSetting = 1;
    backend.plug(d);
    ASSERT_TRUE(device.open(0));
    EXPECT_EQ(device.alternateSetting(), 1);
    ASSERT_NE(device.endpoint(1), nullptr);
    EXPECT_EQ(device.endpoint(1)->address, 0x83);
    EXPECT_EQ(device.firstEndpoint(UsbTransferType::Interrupt, true), device.endpoint(1));

    d.alternateSetting = -1; // get-interface fails
    backend.plug(d);
    ASSERT_TRUE(device.open(0));
    EXPECT_EQ(device.alternateSetting(), 0);
    EXPECT_EQ(device.endpoint(1)->address, 0x81);
    EXPECT_TRUE(device.selectAlternateSetting(1));
    EXPECT_EQ(device.endpoint(1)->address, 0x83);
    EXPECT_FALSE(device.selectAlternateSetting(7));
}

TEST_F(VendorDeviceTest, OpenFailuresLeaveTheHandleAsTheCallerMustKnowIt) {
    EXPECT_FALSE(device.open(0)); // nothing present
    VendorUsbStandInDevice d = rawReceiverDevice(PATH, u"SN");
    backend.plug(d);
    EXPECT_FALSE(device.open(1));
    EXPECT_FALSE(device.open(-1));

    d.failOpen = true;
    backend.plug(d);
    EXPECT_FALSE(device.open(0));
    EXPECT_FALSE(device.isOpen());

    struct Case {
        const char* what;
        void (*spoil)(VendorUsbStandInDevice&);
    };
    const Case cases[] = {
        {"no device descriptor",
         [](VendorUsbStandInDevice& v) {
             v.failingRequests = {{GET_DESCRIPTOR, 0x0100}};
         }},
        {"no configuration", [](VendorUsbStandInDevice& v) { v.configurations.clear(); }},
        {"a first configuration without an interface",
         [](VendorUsbStandInDevice& v) { v.configurations = {configuration({}, 1, 0)}; }},
        {"an interface that cannot be claimed", [](VendorUsbStandInDevice& v) { v.failClaim = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VendorUsbStandInDevice spoilt = rawReceiverDevice(PATH, u"SN");
        c.spoil(spoilt);
        backend.plug(spoilt);
        EXPECT_FALSE(device.open(0));
        EXPECT_TRUE(device.isOpen()); // the caller closes
        device.close();
        EXPECT_EQ(backend.openHandles(PATH), 0);
    }
}

TEST_F(VendorDeviceTest, TheDeviceListIsKeptHalfASecondOrUntilADeviceComesOrGoes) {
    backend.plug(rawReceiverDevice("1-2", u"A"));
    backend.plug(rawReceiverDevice("1-1", u"B"));
    VendorUsbStandInDevice other = rawReceiverDevice("1-3", u"C");
    other.entry.productId = 0x0999; // another product
    backend.plug(other);
    EXPECT_EQ(device.deviceCount(), 2);
    const int listings = backend.listings();
    clock.advanceMs(500);
    EXPECT_EQ(device.deviceCount(), 2);
    EXPECT_EQ(backend.listings(), listings);
    // The list is in path order.
    ASSERT_TRUE(device.open(0));
    EXPECT_EQ(device.serialNumber(), u"B");
    device.close();

    backend.unplug("1-1"); // an announced change renews the list at once
    EXPECT_EQ(device.deviceCount(), 1);

    backend.setNotifications(false);
    EXPECT_EQ(device.deviceCount(), 1);
    clock.advanceMs(300);
    backend.unplug("1-2");
    EXPECT_EQ(device.deviceCount(), 1); // not seen until the list is renewed
    clock.advanceMs(201);
    EXPECT_EQ(device.deviceCount(), 0);

    // Without ids nothing is listed, and the backend is not even asked.
    backend.plug(rawReceiverDevice("1-2", u"A"));
    VendorUsbDevice unconfigured(backend, {}, clock);
    const int before = backend.listings();
    EXPECT_EQ(unconfigured.deviceCount(), 0);
    EXPECT_EQ(backend.listings(), before);
}

TEST(VendorUsbStatusText, NamesTheStateAndTheStatus) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0x00000000, "[state=SUCCESS status=USBD_STATUS_SUCCESS]"},
        {0x10000000, "[state=SUCCESS status=USBD_STATUS_SUCCESS]"},
        {0xC0000004, " [state=STALLED status=USBD_STATUS_STALL_PID]"},
        {0x4000000C, " [state=PENDING status=USBD_STATUS_BUFFER_OVERRUN]"},
        {0x80000005, " [state=ERROR   status=USBD_STATUS_DEV_NOT_RESPONDING]"},
        {0x00000030, " [state=SUCCESS status=USBD_STATUS_ENDPOINT_HALTED]"},
        {0xC0000D00, " [state=STALLED status=USBD_STATUS_FRAME_CONTROL_NOT_OWNED]"},
        {0x20000001, "status=UNKNOWN]"}, // no state text, and 0xE0000001 is no status
        {0xC000000E, " [state=STALLED status=UNKNOWN]"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(VendorUsbDevice::statusText(status), text) << std::hex << status;
}

TEST_F(VendorDeviceTest, EndpointTransfersComeBackWithBytesStatusesOrPartsWhenAborted) {
    backend.plug(rawReceiverDevice(PATH, u"SN"));
    ASSERT_TRUE(device.open(0));
    VendorUsbEndpoint& in = *device.endpoint(1);
    backend.script(PATH, DATA_ENDPOINT, {1010, {1, 2, 3, 4, 5}});
    backend.script(PATH, DATA_ENDPOINT, {1050, {9, 9}, USB_STATUS_STALL_PID});
    backend.script(PATH, DATA_ENDPOINT, {2000, {7, 7, 7, 7, 7, 7}, USB_STATUS_SUCCESS, 4});

    std::vector<uint8_t> buffer(64, 0);
    const UsbTransferId first = in.beginTransfer(nullptr, 64);
    ASSERT_NE(first, NO_USB_TRANSFER);
    EXPECT_FALSE(in.waitForTransfer(first, 5)); // not due yet: 5 ms pass
    EXPECT_EQ(clock.nowMs(), 1005);
    EXPECT_TRUE(in.waitForTransfer(first, 100)); // comes back at 1010
    EXPECT_EQ(clock.nowMs(), 1010);
    std::size_t length = buffer.size();
    EXPECT_TRUE(in.finishTransfer(first, buffer.data(), &length));
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(buffer[4], 5);
    EXPECT_EQ(in.lastCount, 5u);

    const UsbTransferId stalled = in.beginTransfer(nullptr, 64);
    const UsbTransferId aborted = in.beginTransfer(nullptr, 64);
    const UsbTransferId emptied = in.beginTransfer(nullptr, 64);
    ASSERT_TRUE(in.waitForTransfer(stalled, 100));
    length = buffer.size();
    EXPECT_FALSE(in.finishTransfer(stalled, buffer.data(), &length));
    EXPECT_EQ(in.usbStatus, USB_STATUS_STALL_PID);
    EXPECT_EQ(VendorUsbDevice::statusText(in.usbStatus), " [state=STALLED status=USBD_STATUS_STALL_PID]");

    // A transfer still under way is not taken.
    length = buffer.size();
    EXPECT_FALSE(in.finishTransfer(aborted, buffer.data(), &length));
    EXPECT_EQ(in.systemStatus, EINPROGRESS);
    EXPECT_TRUE(in.abort());
    ASSERT_TRUE(in.waitForTransfer(aborted, 0));
    length = buffer.size();
    EXPECT_TRUE(in.finishTransfer(aborted, buffer.data(), &length));
    EXPECT_EQ(length, 4u); // what it had received
    length = buffer.size();
    EXPECT_TRUE(in.finishTransfer(emptied, buffer.data(), &length));
    EXPECT_EQ(length, 0u);
    // The rest of the delivery comes in the next transfer.
    const UsbTransferId rest = in.beginTransfer(nullptr, 64);
    ASSERT_TRUE(in.waitForTransfer(rest, 2000));
    length = buffer.size();
    EXPECT_TRUE(in.finishTransfer(rest, buffer.data(), &length));
    EXPECT_EQ(length, 2u);

    // A pulled device: a failure whose USB status reads success.
    const UsbTransferId pending = in.beginTransfer(nullptr, 64);
    backend.unplug(PATH);
    ASSERT_TRUE(in.waitForTransfer(pending, 0));
    length = buffer.size();
    EXPECT_FALSE(in.finishTransfer(pending, buffer.data(), &length));
    EXPECT_EQ(VendorUsbDevice::statusText(in.usbStatus), "[state=SUCCESS status=USBD_STATUS_SUCCESS]");
    EXPECT_EQ(in.systemStatus, ENODEV);
    EXPECT_EQ(in.beginTransfer(nullptr, 64), NO_USB_TRANSFER);
    EXPECT_EQ(in.usbStatus, USB_STATUS_SUCCESS);
    EXPECT_EQ(in.systemStatus, ENODEV);

    device.close();
    EXPECT_EQ(device.endpoint(1), nullptr);
}

TEST_F(VendorDeviceTest, ControlAndIsochronousEndpointsShapeTheirRequests) {
    VendorUsbStandInDevice d = rawReceiverDevice(PATH, u"SN");
    d.configurations = {configuration({interfaceDescriptor(0, 0, 1), endpointDescriptor(0x81, 1, 100)})};
    backend.plug(d);
    ASSERT_TRUE(device.open(0));

    VendorUsbEndpoint& control = *device.controlEndpoint();
    control.requestIn = true;
    control.requestType = 0; // standard
    control.recipient = 0;
    control.request = GET_DESCRIPTOR;
    control.value = 0x0300 | 3; // the serial string
    control.index = 1033;
    control.timeoutMs = 300;
    std::vector<uint8_t> buffer(255, 0);
    const UsbTransferId id = control.beginTransfer(nullptr, buffer.size());
    ASSERT_TRUE(control.waitForTransfer(id, 0));
    std::size_t length = buffer.size();
    EXPECT_TRUE(control.finishTransfer(id, buffer.data(), &length));
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(buffer[2], 'S');
    const UsbControlSetup sent = backend.controlRequests(PATH).back();
    EXPECT_EQ(sent.requestType, 0x80);
    EXPECT_EQ(sent.index, 1033);

    control.requestIn = false;
    control.requestType = 2;
    control.recipient = 1;
    control.request = 0x42;
    const UsbTransferId vendor = control.beginTransfer(nullptr, 0);
    EXPECT_EQ(backend.controlRequests(PATH).back().requestType, 0x41);
    ASSERT_TRUE(control.waitForTransfer(vendor, 0));
    EXPECT_FALSE(control.finishTransfer(vendor, nullptr, &length)); // the device stalls it
    EXPECT_EQ(control.usbStatus, USB_STATUS_STALL_PID);

    VendorUsbEndpoint& iso = *device.endpoint(1);
    backend.script(PATH, 0x81, {1000, std::vector<uint8_t>(250, 1)});
    const UsbTransferId packets = iso.beginTransfer(nullptr, 300);
    ASSERT_TRUE(iso.waitForTransfer(packets, 0));
    std::vector<UsbIsoPacketResult> results;
    length = buffer.size();
    EXPECT_TRUE(iso.finishTransfer(packets, buffer.data(), &length, &results));
    EXPECT_EQ(length, 250u);
    ASSERT_EQ(results.size(), 3u); // 300 bytes in packets of 100
    EXPECT_EQ(results[2].length, 50u);
}

TEST(LibusbBackend, ListsNothingWithoutIdsAndNeverFails) {
    std::string log = logged([] {
        LibusbBackend backend;
        EXPECT_TRUE(backend.list({}).empty());
        // Whatever this machine has, a listing answers and a missing device does not open.
        EXPECT_NO_THROW(backend.list({{0xFFFF, 0xFFFE}}));
        EXPECT_EQ(backend.open(UsbDeviceEntry{"9-9", 0xFFFF, 0xFFFE, 250, 250}), nullptr);
        if (!backend.hasHotplug()) {
            EXPECT_EQ(backend.changeCount(), -1);
        }
    });
    // Without USB access a level-1 line says why.
    LibusbBackend probe;
    if (!probe.available()) {
        EXPECT_NE(log.find("no USB access"), std::string::npos) << log;
    }
}
