#pragma once
// The hardware versions that the engine reports as device text, for example
// "dongleVersion:7,headsetVersion:1563", as one 32-bit value: the headset
// version in the upper 16 bits, the receiver (dongle) version in the lower.
// The text may come from a remote engine, so any text is accepted.

#include <cstdint>
#include <string>

namespace Zuvion {

// Reads the text as the detections do (deviceInfoNumber): items of
// "key:value" separated by ',', the first "dongleVersion" and the first
// "headsetVersion" item each giving its value when that is a decimal number
// of 0 .. 65535 and nothing else; a version not found so is 0. Whatever the
// other items hold (an empty serial number, one with blanks) does not matter.
uint32_t hardwareVersionFromText(const std::string& text);

} // namespace Zuvion
