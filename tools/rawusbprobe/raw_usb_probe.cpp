// Shows what the libusb backend of the vendor USB layer finds: the devices
// with the given vendor:product ids (or the configured RAW_USB_IDS), their
// strings, configurations and endpoints, and whether the interface can be
// claimed. With --read N it also collects N transfers from endpoint 1 and
// prints how many bytes each brought (a research receiver is expected to send
// one 23-byte packet a transfer), then aborts the rest and prints what the
// aborted transfers report; unplugging the receiver meanwhile shows what a
// gone device reports. Exit code 0 also when nothing is found, so that it can
// run anywhere.

#include "foundation/Log.h"
#include "input/HidReceiverIds.h"
#include "input/ReceiverSettings.h"
#include "platform/LibusbBackend.h"
#include "platform/VendorUsbDevice.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

constexpr int IN_FLIGHT = 8;
constexpr std::size_t TRANSFER_SIZE = 512;
constexpr int READ_WINDOW_MS = 2000;

std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += (c >= 0x20 && c < 0x7F) ? char(c) : '?';
    return out;
}

const char* kindName(UsbTransferType type) {
    switch (type) {
    case UsbTransferType::Control:
        return "control";
    case UsbTransferType::Isochronous:
        return "isochronous";
    case UsbTransferType::Bulk:
        return "bulk";
    case UsbTransferType::Interrupt:
        return "interrupt";
    }
    return "?";
}

void describe(VendorUsbDevice& device) {
    const UsbDeviceDescriptor& d = device.descriptor();
    std::printf("  usb %x.%02x, class %02x, control packets of %d bytes, %d configuration(s)\n",
                d.usbVersion >> 8, d.usbVersion & 0xFF, d.deviceClass, d.controlPacketSize,
                d.configurationCount);
    std::printf("  language %04x  manufacturer \"%s\"  product \"%s\"  serial \"%s\"\n", device.languageId(),
                narrow(device.manufacturer()).c_str(), narrow(device.product()).c_str(),
                narrow(device.serialNumber()).c_str());
    for (const VendorUsbConfiguration& c : device.configurations()) {
        std::printf("  configuration %d: %zu interface(s) parsed of %d\n", c.value, c.interfaces.size(),
                    c.interfaceCount);
        for (const VendorUsbInterface& i : c.interfaces) {
            std::printf("    interface %d alternate %d class %02x, %zu endpoint(s)\n", i.number,
                        i.alternateSetting, i.interfaceClass, i.endpoints.size());
            for (const auto& e : i.endpoints)
                if (e)
                    std::printf("      endpoint %02x %s %s, %d bytes, interval %d\n", e->address,
                                e->in ? "in" : "out", kindName(e->type()), e->maxTransferSize, e->interval);
                else
                    std::printf("      (endpoint not found where it belongs)\n");
        }
    }
}

void report(const char* what, int n, const VendorUsbEndpoint& e, std::size_t bytes) {
    std::printf("  %s %d: %zu bytes%s, %s, system status %d (%s)\n", what, n, bytes,
                bytes % 23 == 0 && bytes ? " (whole 23-byte packets)" : "",
                VendorUsbDevice::statusText(e.usbStatus).c_str(), e.systemStatus,
                std::strerror(e.systemStatus));
}

// Collects `wanted` transfers from endpoint 1, then aborts what is left.
void readTransfers(VendorUsbDevice& device, int wanted) {
    VendorUsbEndpoint* e = device.endpoint(1);
    if (!e || !e->in) {
        std::printf("  no IN endpoint after the control endpoint: nothing to read\n");
        return;
    }
    std::vector<UsbTransferId> ids;
    for (int i = 0; i < IN_FLIGHT; ++i)
        ids.push_back(e->beginTransfer(nullptr, TRANSFER_SIZE));
    std::vector<uint8_t> buffer(TRANSFER_SIZE);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(READ_WINDOW_MS);
    int taken = 0;
    std::size_t next = 0;
    while (taken < wanted && std::chrono::steady_clock::now() < deadline) {
        UsbTransferId& id = ids[next];
        if (id == NO_USB_TRANSFER || !e->waitForTransfer(id, 50))
            continue;
        std::size_t length = buffer.size();
        const bool ok = e->finishTransfer(id, buffer.data(), &length);
        report(ok ? "transfer" : "failed transfer", ++taken, *e, length);
        id = ok || e->systemStatus != ENODEV ? e->beginTransfer(nullptr, TRANSFER_SIZE) : NO_USB_TRANSFER;
        next = (next + 1) % ids.size();
    }
    e->abort();
    int aborted = 0;
    for (UsbTransferId id : ids) {
        if (id == NO_USB_TRANSFER)
            continue;
        std::size_t length = buffer.size();
        if (e->waitForTransfer(id, 1000)) {
            e->finishTransfer(id, buffer.data(), &length);
            report("aborted transfer", ++aborted, *e, length);
        } else {
            std::printf("  a transfer did not come back within a second of the abort\n");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        logSetFlags(LOG_FLAG_STDOUT | LOG_FLAG_FLUSH);
        logSetLevel(LOG_INFO);
        std::string given;
        int reads = 0;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--read") == 0 && i + 1 < argc)
                reads = std::atoi(argv[++i]);
            else
                given += std::string(" ") + argv[i];
        }
        const HidReceiverIds ids =
            given.empty()
                ? loadReceiverIds(receiverSettingsPath(), RAW_USB_IDS_KEY, "Raw USB receivers")
                : parseReceiverIds(std::string(RAW_USB_IDS_KEY) + given, "arguments", RAW_USB_IDS_KEY);
        if (!given.empty() && ids.empty()) {
            std::fprintf(stderr, "usage: %s [vvvv:pppp [vvvv:pppp]] [--read N]\n", argv[0]);
            return 2;
        }
        LibusbBackend backend;
        std::printf("USB access: %s\n", backend.available() ? "yes" : "no");
        std::printf("arrival and removal notifications: %s\n",
                    backend.hasHotplug() ? "available" : "not available");
        const UsbIds pairs(ids.pairs.begin(), ids.pairs.end());
        for (const auto& [vendor, product] : pairs)
            std::printf("looking for %04x:%04x\n", vendor, product);
        {
            VendorUsbDevice device(backend, pairs);
            const int count = device.deviceCount();
            std::printf("%d device(s) found\n", count);
            for (int index = 0; index < count; ++index) {
                const bool opened = device.open(index);
                std::printf("device %d at %s address %d: %s\n", index, device.devicePath().c_str(),
                            device.deviceAddress(),
                            opened ? "opens, interface claimed"
                            : device.isOpen()
                                ? "opens, but its descriptors are unusable or nothing can be claimed"
                                : "cannot be opened (see the log line above)");
                if (device.isOpen())
                    describe(device);
                if (opened && reads > 0)
                    readTransfers(device, reads);
                device.close();
            }
        }
        logClose();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "raw USB probe failed: %s\n", e.what());
        return 1;
    }
}
