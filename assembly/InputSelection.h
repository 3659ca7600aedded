#pragma once
// Which input streams the engine reads: the recorded data files that
// "zdk.cfg" names, each with the profile it preloads, or else the receiver
// stream that the hardware record's input mode and board call for. The
// choice is made first and the streams built from it afterwards, so that
// nothing is opened for a choice that is thrown away.
//
// Ownership: a choice owns its preloaded profile until makeInput hands it to
// the data-file stream, which owns it until its device is announced.

#include "model/HardwareConfig.h"
#include "model/ZuvProfile.h"

#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

class CompositeInputDevice;
class InputDevice;
class ZuvConfigParser;
class ZuvProfileManager;

// The engine's configuration file, read from the working directory.
inline constexpr const char* ENGINE_CONFIG_FILE = "zdk.cfg";
// Electrode scale of a recorded data file whose header names none: 1/8192.
inline constexpr double DATA_FILE_EEG_SCALE = 0.0001220703125;
// Lines a data-file stream takes on every read when it is not paced.
inline constexpr int UNPACED_LINES_PER_READ = 4;

enum class InputKind { DataFile, RawUsb, ZuvDongle, ZuvDongleCQScaled, Consumer30Dongle, Consumer40Dongle };

struct InputChoice {
    InputKind kind = InputKind::ZuvDongle;
    double eegScale = 1.0;
    double gyroScale = 1.0;
    // Data files only.
    std::string fileName;
    int linesPerRead = 0; // 0 paces playback by the clock
    std::unique_ptr<HashTableProfile> profile;
};

// Reads a profile file (at most MAX_PROFILE_FILE_SIZE bytes) and converts it
// with the manager. True with the profile in out; false with out null when
// the file cannot be opened or read or holds no profile. Exceptions of the
// manager pass.
bool loadUserProfileFromDisk(const std::string& fileName, ZuvProfileManager& manager,
                             std::unique_ptr<HashTableProfile>& out);

// With the configuration found and offline streaming on: one data-file
// stream per data-file line, in the order of the file names, each with its
// profile loaded (none for an empty name or a profile that fails to load).
// Otherwise the stream of the hardware's input mode: 1 the raw USB stream,
// 2 the receiver stream of the board (an unknown board is logged and gets
// none); any other mode gets none.
std::vector<InputChoice> chooseInputs(ZuvConfigParser& config, const HardwareConfig& hardware,
                                      ZuvProfileManager& manager);

// The stream of one choice; a data-file stream takes the choice's profile.
std::unique_ptr<InputDevice> makeInput(InputChoice& choice);

// The composite of the streams of every choice, in order.
std::unique_ptr<CompositeInputDevice> buildInput(std::vector<InputChoice>& choices);

} // namespace Zuvion
