#pragma once
// The hardware versions that the engine reports as device text, for example
// "dongleVersion:7,headsetVersion:1563", as one 32-bit value: the headset
// version in the upper 16 bits, the receiver (dongle) version in the lower.
// The text may come from a remote engine, so any text is accepted.

#include <cstdint>
#include <string>

namespace Zuvion {

// Splits the text into words at ':', ',' and white space and reads them as
// (key, value) pairs; a text with an odd number of words gives 0. A value is
// its leading decimal number as atoi reads it, clamped to the int range and
// cut to 16 bits; a later pair overrides an earlier one; a version not
// found is 0.
uint32_t hardwareVersionFromText(const std::string& text);

} // namespace Zuvion
