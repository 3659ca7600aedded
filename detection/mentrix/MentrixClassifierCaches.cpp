#include "detection/mentrix/MentrixClassifierCaches.h"

#include <algorithm>

namespace Zuvion {

namespace {
template <class T> std::string joined(const std::vector<T>& list) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(list[i]);
    }
    return text;
}
} // namespace

std::string indexListKey(const std::vector<int>& list) {
    return joined(list);
}

std::string indexListKey(const std::vector<unsigned int>& list) {
    return joined(list);
}

std::string errorSetKey(const std::vector<int>& classIds, const std::vector<int>& excludedChannels) {
    return joined(classIds) + ":" + joined(excludedChannels);
}

MentrixClassifierG2* MentrixClassifierStore::findKey(const std::string& key) const {
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second.get();
}

void MentrixClassifierStore::storeKey(const std::string& key,
                                      std::unique_ptr<MentrixClassifierG2> classifier) {
    if (!classifier)
        return;
    const auto present = m_entries.find(key);
    if (present != m_entries.end()) {
        present->second = std::move(classifier);
        return;
    }
    if (m_limit != 0 && !m_entries.empty() &&
        static_cast<long long>(m_entries.size()) >= static_cast<long long>(m_limit)) {
        // min_element keeps the first of equal use counts, in key order.
        const auto leastUsed =
            std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
                return a.second->useCount() < b.second->useCount();
            });
        m_entries.erase(leastUsed);
    }
    m_entries.emplace(key, std::move(classifier));
}

bool MentrixClassifierCache::store(const std::vector<int>& classIds,
                                   std::unique_ptr<MentrixClassifierG2>& classifier) {
    if (!m_enabled || !classifier || classifier->classIds() != classIds)
        return false;
    storeKey(indexListKey(classIds), std::move(classifier));
    return true;
}

void MentrixClassifierCache::removeClass(int code) {
    removeIf([code](const MentrixClassifierG2& c) {
        return std::find(c.classIds().begin(), c.classIds().end(), code) != c.classIds().end();
    });
}

void MentrixClassifierCache::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        clear();
}

} // namespace Zuvion
