#include "input/OpenRetries.h"

#include "foundation/Log.h"

#include <algorithm>

namespace Zuvion {

OpenRetries::OpenRetries(std::string owner, MillisecondClock& clock)
    : m_owner(std::move(owner)), m_clock(clock) {}

void OpenRetries::listed(const std::vector<std::string>& names) {
    if (names == m_listed)
        return;
    m_listed = names;
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (std::find(names.begin(), names.end(), it->first) == names.end()) {
            it = m_failures.erase(it);
            continue;
        }
        it->second.retryAtMs = 0;
        it->second.backoffMs = 0;
        ++it;
    }
}

void OpenRetries::retryAll() {
    for (auto& entry : m_failures) {
        entry.second.retryAtMs = 0;
        entry.second.backoffMs = 0;
    }
}

bool OpenRetries::mayTry(const std::string& name) const {
    const auto found = m_failures.find(name);
    return found == m_failures.end() || m_clock.nowMs() >= found->second.retryAtMs;
}

bool OpenRetries::said(const std::string& name) const {
    const auto found = m_failures.find(name);
    return found != m_failures.end() && found->second.said;
}

void OpenRetries::failed(const std::string& name, const std::string& why) {
    Failure& failure = m_failures[name];
    failure.backoffMs =
        failure.backoffMs == 0 ? FIRST_BACKOFF_MS : std::min(2 * failure.backoffMs, MAX_BACKOFF_MS);
    failure.retryAtMs = m_clock.nowMs() + failure.backoffMs;
    if (failure.said)
        return;
    failure.said = true;
    if (logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING,
                   "%s: the receiver %s %s; it is tried again every few seconds while it stays plugged in, "
                   "without a further line",
                   m_owner.c_str(), name.c_str(), why.c_str());
}

void OpenRetries::opened(const std::string& name) {
    m_failures.erase(name);
}

} // namespace Zuvion
