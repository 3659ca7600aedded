// Lists the HID devices that the Linux backend finds, with the fields the
// receiver matches on, and whether arrival and removal can be watched.
// Exit code 0 also when nothing is found, so that it can run anywhere.

#include "platform/HidrawBackend.h"

#include <cstdio>
#include <exception>
#include <string>

using namespace Zuvion;

namespace {

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += (c >= 0x20 && c < 0x7F) ? char(c) : '?';
    return out;
}

} // namespace

int main() {
    try {
        HidrawBackend backend;
        const auto devices = backend.enumerate();
        std::printf("%zu HID collection(s) found\n", devices.size());
        for (const auto& d : devices) {
            // Opening needs read and write access to the node (see docs/hid-receivers.md).
            const auto device = backend.open(d.path);
            std::printf("%s  vendor %04x product %04x  usage page %04x usage %04x  serial \"%s\"  %s\n",
                        d.path.c_str(), d.vendorId, d.productId, d.usagePage, d.usage,
                        narrow(d.serialNumber).c_str(),
                        device ? ("opens, input report " + std::to_string(device->inputReportLength()) +
                                  " bytes, feature report " + std::to_string(device->featureReportLength()) +
                                  " bytes")
                                     .c_str()
                               : "cannot open");
        }
        const bool watching = backend.monitorChanges() != nullptr;
        std::printf("arrival and removal notifications: %s\n", watching ? "available" : "not available");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hid probe failed: %s\n", e.what());
        return 1;
    }
}
