#pragma once
// Two caches of further classifiers that the detection manager keeps per
// user, so that a change of the active actions or of the usable channels can
// reuse a signature instead of training one anew. Both own what they hold and
// are keyed by text: index lists in decimal joined by "," ("1,2,4"), and for
// the error-set cache the class ids, ":" and the excluded channels
// ("1,2,4:0,3,5").
//
// A cache with a limit of n (0: no limit) that holds n entries makes room for
// a new key by dropping the classifier used least (smallest useCount; the
// first in key order on a tie). Storing under a key already held replaces
// that entry without eviction. A cache never holds a null classifier.
// Engine main thread only.

#include "detection/mentrix/MentrixClassifierG2.h"

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

std::string indexListKey(const std::vector<int>& list);
std::string indexListKey(const std::vector<unsigned int>& list);
std::string errorSetKey(const std::vector<int>& classIds, const std::vector<int>& excludedChannels);

// The owning map, its limit and the eviction rule that both caches share.
class MentrixClassifierStore {
public:
    // Sets the limit and empties the cache. A negative limit keeps at most
    // one entry.
    void setLimit(int limit) {
        m_limit = limit;
        clear();
    }
    int limit() const { return m_limit; }
    void clear() { m_entries.clear(); }
    std::size_t size() const { return m_entries.size(); }

protected:
    MentrixClassifierG2* findKey(const std::string& key) const;
    // Replaces the entry under key, or adds one after evicting when the limit
    // is reached. A null classifier is not stored.
    void storeKey(const std::string& key, std::unique_ptr<MentrixClassifierG2> classifier);
    template <class Drop> void removeIf(Drop drop) {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = drop(*it->second) ? m_entries.erase(it) : std::next(it);
    }

private:
    int m_limit = 0;
    std::map<std::string, std::unique_ptr<MentrixClassifierG2>> m_entries;
};

// Classifiers built for one set of classes without one set of channels (the
// channels the detection found too noisy).
class MentrixErrorSetCache : public MentrixClassifierStore {
public:
    // The classifier under the key, or null; the cache keeps ownership.
    MentrixClassifierG2* find(const std::vector<int>& classIds,
                              const std::vector<int>& excludedChannels) const {
        return findKey(errorSetKey(classIds, excludedChannels));
    }
    void store(const std::vector<int>& classIds, const std::vector<int>& excludedChannels,
               std::unique_ptr<MentrixClassifierG2> classifier) {
        storeKey(errorSetKey(classIds, excludedChannels), std::move(classifier));
    }
};

// Classifiers for other sets of active actions, keyed by their class ids.
class MentrixClassifierCache : public MentrixClassifierStore {
public:
    // Null when disabled or absent; the cache keeps ownership.
    MentrixClassifierG2* find(const std::vector<int>& classIds) const {
        return m_enabled ? findKey(indexListKey(classIds)) : nullptr;
    }
    // False, leaving classifier with the caller, when the cache is disabled,
    // classifier is null, or its own classIds differ from classIds.
    // Otherwise the cache takes it; true.
    bool store(const std::vector<int>& classIds, std::unique_ptr<MentrixClassifierG2>& classifier);
    // Drops every classifier whose class ids contain code (its training data changed).
    void removeClass(int code);
    // Disabling also empties the cache.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

private:
    bool m_enabled = true;
};

} // namespace Zuvion
