#include "input/OpenRetries.h"

#include "foundation/Log.h"

#include <algorithm>

namespace Zuvion {

OpenRetries::OpenRetries(std::string owner, MillisecondClock& clock)
    : m_owner(std::move(owner)), m_clock(clock) {}

std::string OpenRetries::indexName(std::size_t index) {
    return "#" + std::to_string(index);
}

bool OpenRetries::isIndexName(const std::string& name) {
    return !name.empty() && name.front() == '#';
}

void OpenRetries::listed(const std::vector<std::string>& names) {
    if (names == m_listed)
        return;
    m_listed = names;
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (!isListed(it->first)) {
            it = m_failures.erase(it);
            continue;
        }
        if (isIndexName(it->first)) {
            it->second.retryAtMs = 0;
            it->second.backoffMs = 0;
        }
        ++it;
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
    fail(name, why).duplicate = false;
}

void OpenRetries::duplicate(const std::string& name) {
    fail(name, "has the serial number of a receiver that is open already").duplicate = true;
}

void OpenRetries::closed(const std::string& name, int64_t openMs) {
    for (auto& entry : m_failures)
        if (entry.second.duplicate) {
            entry.second.retryAtMs = 0;
            entry.second.backoffMs = 0;
        }
    if (openMs >= SETTLED_MS) {
        m_failures.erase(name);
        return;
    }
    // One that is no longer listed was unplugged: it is tried at once when
    // it comes back.
    if (isListed(name))
        failed(name, "was lost soon after it opened");
}

bool OpenRetries::isListed(const std::string& name) const {
    return std::find(m_listed.begin(), m_listed.end(), name) != m_listed.end();
}

OpenRetries::Failure& OpenRetries::fail(const std::string& name, const std::string& why) {
    Failure& failure = m_failures[name];
    failure.backoffMs =
        failure.backoffMs == 0 ? FIRST_BACKOFF_MS : std::min(2 * failure.backoffMs, MAX_BACKOFF_MS);
    failure.retryAtMs = m_clock.nowMs() + failure.backoffMs;
    if (failure.said)
        return failure;
    failure.said = true;
    if (logThreshold <= LOG_WARNING)
        logMessage(LOG_WARNING,
                   "%s: the receiver %s %s; it is tried again every few seconds while it stays plugged in, "
                   "without a further line",
                   m_owner.c_str(), name.c_str(), why.c_str());
    return failure;
}

} // namespace Zuvion
