#include "input/BridgeReceiverIds.h"

#include "foundation/Log.h"
#include "input/ReceiverSettings.h"

#include <mutex>

namespace Zuvion {

BridgeReceiverIds parseBridgeReceiverIds(const std::string& text, const std::string& name) {
    return BridgeReceiverIds{parseReceiverIds(text, name, BRIDGE_IDS_30_KEY, 1),
                             parseReceiverIds(text, name, BRIDGE_IDS_40_KEY, 1)};
}

BridgeReceiverIds loadBridgeReceiverIds(const std::string& path) {
    BridgeReceiverIds ids;
    if (!path.empty()) {
        try {
            ids = parseBridgeReceiverIds(readReceiverSettingsFile(path), path);
        } catch (const ReceiverSettingsError& e) {
            logMessage(LOG_INFO, "Serial-bridge receivers: receiver settings not used (%s)", e.what());
        }
    }
    const char* where = path.empty() ? RECEIVER_SETTINGS_FILE : path.c_str();
    if (ids.ids30.empty())
        logMessage(
            LOG_INFO,
            "Serial-bridge receivers: no %s configured, so no 16-channel receiver is listed; give it as "
            "vendor:product in %s (or the file named by %s)",
            BRIDGE_IDS_30_KEY, where, RECEIVER_SETTINGS_ENV);
    if (ids.ids40.empty())
        logMessage(
            LOG_INFO,
            "Serial-bridge receivers: no %s configured, so no 4-channel receiver is listed; give it as "
            "vendor:product in %s (or the file named by %s)",
            BRIDGE_IDS_40_KEY, where, RECEIVER_SETTINGS_ENV);
    return ids;
}

const BridgeReceiverIds& configuredBridgeReceiverIds() {
    static std::once_flag once;
    static BridgeReceiverIds ids;
    std::call_once(once, [] { ids = loadBridgeReceiverIds(receiverSettingsPath()); });
    return ids;
}

} // namespace Zuvion
