#include "input/ReceiverSettings.h"

#include "foundation/RegularFile.h"

#include <cstdlib>
#include <sys/stat.h>

namespace Zuvion {

std::string receiverSettingsPath() {
    if (const char* named = std::getenv(RECEIVER_SETTINGS_ENV); named && *named)
        return named;
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        folder = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    else
        return std::string();
    return folder + "/zuvion/" + RECEIVER_SETTINGS_FILE;
}

std::string readReceiverSettingsFile(const std::string& path) {
    RegularFile file;
    if (!file.open(path))
        throw ReceiverSettingsError("cannot open " + path + ": " + file.error());
    if (file.mode() & (S_IWGRP | S_IWOTH))
        throw ReceiverSettingsError(path + " is refused: others may write it");
    std::string text;
    if (!file.readAll(text, MAX_RECEIVER_SETTINGS_BYTES)) {
        if (file.tooLarge())
            throw ReceiverSettingsError(path + " is refused: larger than a settings file can be");
        throw ReceiverSettingsError("cannot read " + path + ": " + file.error());
    }
    return text;
}

} // namespace Zuvion
