#pragma once
// The record of the headset variant this program is built for, and the
// display names of its codes. Nothing changes it at run time.

#include <string>

namespace Zuvion {

struct HardwareConfig {
    std::string version; // version text shown to the user
    std::string build;   // build number text
    int harness;         // electrode harness code
    int board;           // receiver board code
    int inputMode;       // 1 raw USB through the vendor driver, 2 receiver stream chosen by board
    int mapping;         // electrode mapping code
    int sqMode;          // signal-quality mode code
};

// The build's record. A function rather than a global object, so that
// static initialisers of other modules can read it safely.
const HardwareConfig& hardwareConfig();

std::string harnessName(unsigned int code);
std::string boardName(unsigned int code);
std::string mappingName(unsigned int code);
std::string sqModeName(unsigned int code);

} // namespace Zuvion
