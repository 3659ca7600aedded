#pragma once
// The receiver settings file: stream key layouts and receiver ids, which must
// match the receivers and so are settings rather than code.
//
// It is named by the environment variable ZUVION_RECEIVER_SETTINGS, or else
// is "receiver.cfg" in the user's configuration folder ($XDG_CONFIG_HOME/zuvion,
// by default ~/.config/zuvion). Because it holds key material, it is refused
// when anyone but its owner may write it.

#include <stdexcept>
#include <string>

namespace Zuvion {

class ReceiverSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* RECEIVER_SETTINGS_ENV = "ZUVION_RECEIVER_SETTINGS";
inline constexpr const char* RECEIVER_SETTINGS_FILE = "receiver.cfg";
// Far above any real settings file; keeps a wrong path from being read whole.
inline constexpr size_t MAX_RECEIVER_SETTINGS_BYTES = 64 * 1024;

// The settings file that the environment or the configuration folder names;
// empty when neither is known.
std::string receiverSettingsPath();

// The whole file. Throws ReceiverSettingsError when it cannot be read, is not
// a regular file, may be written by others or is larger than a settings file
// can be. The caller wipes the text once it has taken what it needs.
std::string readReceiverSettingsFile(const std::string& path);

} // namespace Zuvion
