#pragma once
// Numbers in the device information text that a session carries: items of
// "key:value" separated by ',', as the inputs report them (a receiver:
// "serialNumber:...,dongleVersion:4624,headsetVersion:1376"; the raw USB
// stream only its serial number; a data file "fileName:...,sr:...,
// headsetVersion:1376,dongleVersion:4624").

#include <string>

namespace Zuvion {

inline constexpr const char* HEADSET_VERSION_KEY = "headsetVersion:";
inline constexpr const char* DONGLE_VERSION_KEY = "dongleVersion:";

// The decimal value of the first item that starts with exactly key. 0 when
// there is no such item, when its value is not made of decimal digits alone
// (up to the next ',' or the end), or when it exceeds maximum.
unsigned long deviceInfoNumber(const std::string& info, const std::string& key, unsigned long maximum);

} // namespace Zuvion
