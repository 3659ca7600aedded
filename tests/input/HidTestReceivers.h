#pragma once
// Receivers on the scripted HID backend, and headset packets to feed them:
// what the receiver and stream tests share.

#include "foundation/MillisecondClock.h"
#include "input/HidReceiver.h"
#include "platform/HidStandInBackend.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ZuvTest {

using namespace Zuvion;

inline const char* const FIXTURE_LAYOUTS =
    "KEY_LAYOUT_1 S0 0x00 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S0 0x77\n"
    "KEY_LAYOUT_0 0xA0 0xA1 S3 S2 S1 S0 0xA6 0xA7 S0 S1 S2 S3 0xAC 0xAD 0xAE 0xAF\n";

inline constexpr uint16_t TEST_VENDOR = 0x1234;
inline constexpr uint16_t TEST_PRODUCT = 0x5678;

// The content of one headset packet.
struct TestPacket {
    int counter = 0; // 0..127, or 128 with battery for a battery packet
    int battery = 0;
    std::array<int, 16> values{};
    int gyroX = 0;
    int gyroY = 0;
};

// Packs a packet as the headset sends it: 14-bit values most significant bit
// first in bytes 1..28, the gyro values in bytes 29..31.
inline std::vector<uint8_t> encodePacket(const TestPacket& p) {
    std::vector<uint8_t> bytes(32, 0);
    bytes[0] = p.counter == 128 ? uint8_t(0x80 | (p.battery & 0x7F)) : uint8_t(p.counter & 0x7F);
    for (int k = 0; k < 16; ++k)
        for (int bit = 0; bit < 14; ++bit)
            if ((p.values[size_t(k)] >> (13 - bit)) & 1) {
                const int at = 14 * k + bit;
                bytes[size_t(1 + at / 8)] |= uint8_t(0x80 >> (at % 8));
            }
    bytes[29] = uint8_t(p.gyroX >> 4);
    bytes[30] = uint8_t(p.gyroY >> 4);
    bytes[31] = uint8_t(((p.gyroX & 0x0F) << 4) | (p.gyroY & 0x0F));
    return bytes;
}

// AES-128 ECB with the key that the fixture layouts give the serial.
inline std::vector<uint8_t> encryptPacket(const std::vector<uint8_t>& plain, const std::wstring& serial,
                                          int layoutFlag) {
    const auto layouts = StreamKeyLayouts::parse(FIXTURE_LAYOUTS);
    StreamKey key;
    layouts->buildKey(serial, layoutFlag, key);
    CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption cipher(key.data(), 16);
    std::vector<uint8_t> out(plain.size());
    cipher.ProcessData(out.data(), plain.data(), plain.size());
    return out;
}

// A stand-in backend on a test clock, with a context whose receivers match
// TEST_VENDOR:TEST_PRODUCT and decrypt with the fixture layouts.
struct TestReceivers {
    ManualClock clock{50000};
    HidStandInBackend backend{clock};
    std::shared_ptr<const HidReceiverContext> context = std::make_shared<const HidReceiverContext>(
        HidReceiverContext{backend, HidReceiverIds{{{TEST_VENDOR, TEST_PRODUCT}}},
                           StreamKeyLayouts::parse(FIXTURE_LAYOUTS), clock});

    // A receiver on path whose headset has the given version (1361: plain stream).
    HidStandInDevice device(const std::string& path, const std::wstring& serial,
                            uint16_t headsetVersion = 1361, uint16_t dongleVersion = 0x0102) {
        HidStandInDevice d;
        d.info = {path, TEST_VENDOR, TEST_PRODUCT, 0xFFFF, 2, serial};
        d.inputReportLength = 33;
        d.featureReportLength = 7;
        d.feature = {0,
                     0x43,
                     0x00,
                     uint8_t(dongleVersion >> 8),
                     uint8_t(dongleVersion & 0xFF),
                     uint8_t(headsetVersion >> 8),
                     uint8_t(headsetVersion & 0xFF)};
        return d;
    }
    void plug(const std::string& path, const std::wstring& serial, uint16_t headsetVersion = 1361) {
        backend.plug(device(path, serial, headsetVersion));
    }
    // Queues a packet, due now, as one input report.
    void send(const std::string& path, const TestPacket& p) {
        backend.scriptReport(path, clock.nowMs(), encodePacket(p));
    }
};

} // namespace ZuvTest
