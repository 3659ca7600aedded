// Arbitrary descriptor bytes through the vendor USB layer's open: a stand-in
// device answers the descriptor requests with pieces of the input, and the
// layer reads, parses and selects what it can. The first byte gives the
// alternate setting the device reports (bit 7 set: it refuses to say); then
// come the device descriptor and string descriptors 0-3 (a length byte and
// the bytes each) and two configuration descriptors (two length bytes and the
// bytes each). The whole input is also parsed as one configuration.
#include "platform/VendorUsbDevice.h"
#include "tests/support/VendorUsbFixtures.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Zuvion;

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    std::vector<uint8_t> take(size_t lengthBytes) {
        size_t length = 0;
        for (size_t i = 0; i < lengthBytes && at < size; ++i)
            length = length << 8 | data[at++];
        length = std::min(length, size - at);
        std::vector<uint8_t> bytes(data + at, data + at + length);
        at += length;
        return bytes;
    }
};

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void checkConfiguration(const VendorUsbConfiguration& c) {
    check(c.interfaces.size() <= size_t(USB_MAX_INTERFACES));
    for (const VendorUsbInterface& i : c.interfaces) {
        check(i.endpoints.size() == i.endpointCount && i.endpointCount <= USB_MAX_ENDPOINTS);
        check(i.alternateSettings >= 1 && i.alternateSettings <= USB_MAX_INTERFACES);
        for (const auto& e : i.endpoints)
            check(!e || (e->maxTransferSize >= 0 && e->maxTransferSize <= 0x7FF * 4));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkConfiguration(parseConfigurationDescriptor(data, size));
    check(stringDescriptorText(data, size).size() <= 127);
    (void)chooseLanguage(data, size);
    if (size < 1)
        return 0;

    Reader in{data, size, 1};
    VendorUsbStandInDevice d;
    d.entry = {"1-1", ZuvTest::RAW_VENDOR, ZuvTest::RAW_PRODUCT, 1, 2};
    d.alternateSetting = (data[0] & 0x80) ? -1 : data[0];
    d.deviceDescriptor = in.take(1);
    for (uint8_t s = 0; s < 4; ++s)
        d.strings[s] = in.take(1);
    d.configurations = {in.take(2), in.take(2)};

    ManualClock clock;
    VendorUsbStandInBackend backend(clock);
    backend.plug(d);
    VendorUsbDevice device(backend, {{ZuvTest::RAW_VENDOR, ZuvTest::RAW_PRODUCT}}, clock);
    const bool opened = device.open(0);
    check(device.configurations().size() <= size_t(VendorUsbDevice::MAX_CONFIGURATIONS));
    for (const VendorUsbConfiguration& c : device.configurations())
        checkConfiguration(c);
    check(device.serialNumber().size() <= 127);
    if (opened) {
        check(device.endpointCount() >= 1 && device.endpointCount() <= USB_MAX_ENDPOINTS + 1);
        for (int i = 0; i < device.endpointCount(); ++i)
            if (VendorUsbEndpoint* e = device.endpoint(i))
                (void)VendorUsbDevice::statusText(e->usbStatus);
        (void)device.selectAlternateSetting(data[0] & 0x7F);
    }
    device.close();
    check(backend.openHandles("1-1") == 0);
    return 0;
}
