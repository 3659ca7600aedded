#pragma once
// Descriptor bytes for stand-in USB devices, and a research receiver on the
// scripted vendor USB backend: what the device-layer, receiver, stream and
// end-to-end tests, the benchmark and the fuzz targets share.

#include "foundation/MillisecondClock.h"
#include "platform/VendorUsbStandInBackend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZuvTest {

using namespace Zuvion;

inline constexpr uint16_t RAW_VENDOR = 0x2A5E;
inline constexpr uint16_t RAW_PRODUCT = 0x0101;
inline constexpr uint8_t DATA_ENDPOINT = 0x81;

struct DeviceDescriptorFields {
    uint16_t vendorId = RAW_VENDOR;
    uint16_t productId = RAW_PRODUCT;
    uint8_t controlPacketSize = 64;
    uint8_t manufacturerIndex = 1;
    uint8_t productIndex = 2;
    uint8_t serialNumberIndex = 3;
    uint8_t configurationCount = 1;
};

inline std::vector<uint8_t> deviceDescriptor(const DeviceDescriptorFields& f = {}) {
    return {18,
            1,
            0x00,
            0x02, // USB 2.00
            0xFF,
            0x00,
            0x00,
            f.controlPacketSize,
            uint8_t(f.vendorId & 0xFF),
            uint8_t(f.vendorId >> 8),
            uint8_t(f.productId & 0xFF),
            uint8_t(f.productId >> 8),
            0x10,
            0x01, // device 1.10
            f.manufacturerIndex,
            f.productIndex,
            f.serialNumberIndex,
            f.configurationCount};
}

inline std::vector<uint8_t> stringDescriptor(const std::u16string& text) {
    std::vector<uint8_t> bytes{uint8_t(2 + 2 * text.size()), 3};
    for (const char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}

inline std::vector<uint8_t> languageList(const std::vector<uint16_t>& languages) {
    std::vector<uint8_t> bytes{uint8_t(2 + 2 * languages.size()), 3};
    for (const uint16_t language : languages) {
        bytes.push_back(uint8_t(language & 0xFF));
        bytes.push_back(uint8_t(language >> 8));
    }
    return bytes;
}

inline std::vector<uint8_t> interfaceDescriptor(uint8_t number, uint8_t alternate, uint8_t endpoints) {
    return {9, 4, number, alternate, endpoints, 0xFF, 0, 0, 0};
}

inline std::vector<uint8_t> endpointDescriptor(uint8_t address, uint8_t attributes, uint16_t maxPacketSize,
                                               uint8_t interval = 0) {
    return {7, 5, address, attributes, uint8_t(maxPacketSize & 0xFF), uint8_t(maxPacketSize >> 8), interval};
}

// A configuration descriptor around the given descriptors, its total length filled in.
inline std::vector<uint8_t> configuration(const std::vector<std::vector<uint8_t>>& parts, uint8_t value = 1,
                                          uint8_t interfaces = 1) {
    std::vector<uint8_t> bytes{9, 2, 0, 0, interfaces, value, 0, 0x80, 50};
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    bytes[2] = uint8_t(bytes.size() & 0xFF);
    bytes[3] = uint8_t(bytes.size() >> 8);
    return bytes;
}

// A research receiver: one interface with a bulk IN endpoint 0x81 and a bulk
// OUT endpoint 0x02, strings in US English.
inline VendorUsbStandInDevice rawReceiverDevice(const std::string& path, const std::u16string& serial,
                                                uint8_t address = 5) {
    VendorUsbStandInDevice d;
    d.entry = {path, RAW_VENDOR, RAW_PRODUCT, 1, address};
    d.deviceDescriptor = deviceDescriptor();
    d.configurations = {
        configuration({interfaceDescriptor(0, 0, 2), endpointDescriptor(DATA_ENDPOINT, 2, 512),
                       endpointDescriptor(0x02, 2, 512)})};
    d.strings = {{0, languageList({0x0409})},
                 {1, stringDescriptor(u"Research Devices")},
                 {2, stringDescriptor(u"Research Receiver")},
                 {3, stringDescriptor(serial)}};
    return d;
}

} // namespace ZuvTest
