#include "model/ZuvProfile.h"

#include <atomic>
#include <memory>
#include <stdexcept>

namespace Zuvion {

namespace {

std::uint64_t newGeneration() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

HashTableProfile::HashTableProfile() : generation(newGeneration()) {}

HashTableProfile::HashTableProfile(const HashTableProfile& other)
    : ZuvProfile(), lockedKeys(other.lockedKeys), generation(newGeneration()) {
    try {
        for (const auto& entry : other.parameters) {
            std::unique_ptr<ZuvVariant> value(new ZuvVariant(*entry.second));
            parameters.emplace(entry.first, value.get());
            value.release();
        }
        reindex();
    } catch (...) {
        clear(); // the destructor does not run for a constructor that throws
        throw;
    }
}

HashTableProfile& HashTableProfile::operator=(const HashTableProfile& other) {
    if (this != &other) {
        HashTableProfile copy(other);
        swap(copy);
    }
    return *this;
}

HashTableProfile::~HashTableProfile() {
    clear();
}

void HashTableProfile::clear() noexcept {
    generation = newGeneration();
    valueSlots.clear();
    for (auto& entry : parameters)
        delete entry.second;
    parameters.clear();
}

void HashTableProfile::reindex() {
    generation = newGeneration();
    valueSlots.clear();
    valueSlots.reserve(parameters.size());
    for (auto& entry : parameters)
        valueSlots.emplace(entry.first, &entry.second);
}

void HashTableProfile::swap(HashTableProfile& other) noexcept {
    // The map's nodes move with it, so each index still points into its map.
    parameters.swap(other.parameters);
    valueSlots.swap(other.valueSlots);
    lockedKeys.swap(other.lockedKeys);
    generation = newGeneration();
    other.generation = newGeneration();
}

ZuvVariant* HashTableProfile::get(const std::string& key) {
    const auto it = valueSlots.find(key);
    return it == valueSlots.end() ? nullptr : *it->second;
}

ZuvVariant* const* HashTableProfile::slotOf(const std::string& key) {
    const auto it = valueSlots.find(key);
    return it == valueSlots.end() ? nullptr : it->second;
}

void HashTableProfile::set(const std::string& key, ZuvVariant* value) {
    if (!value)
        throw std::invalid_argument("HashTableProfile::set: null value for key \"" + key + "\"");
    std::unique_ptr<ZuvVariant> owned(value);
    const auto slot = valueSlots.find(key);
    if (slot == valueSlots.end()) {
        const auto entry = parameters.emplace(key, value).first;
        try {
            valueSlots.emplace(key, &entry->second);
        } catch (...) {
            parameters.erase(entry); // the value goes with owned
            throw;
        }
    } else if (*slot->second != value) {
        delete *slot->second;
        *slot->second = value;
    }
    owned.release();
}

void HashTableProfile::listKeys(std::vector<std::string>& out) const {
    out.clear();
    out.reserve(parameters.size());
    for (const auto& entry : parameters)
        out.push_back(entry.first);
}

void HashTableProfile::lockKey(const std::string& key) {
    lockedKeys.insert(key);
}

void HashTableProfile::unlockKey(const std::string& key) {
    lockedKeys.erase(key);
}

bool HashTableProfile::has(const std::string& key) const {
    return valueSlots.count(key) != 0;
}

bool HashTableProfile::isLocked(const std::string& key) const {
    return lockedKeys.count(key) != 0;
}

} // namespace Zuvion
