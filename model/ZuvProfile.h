#pragma once
// A user's settings, training data and trained models: values under
// parameter keys, plus a set of keys that the engine refuses to change.

#include "foundation/ZuvVariant.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zuvion {

class ZuvProfile {
public:
    virtual ~ZuvProfile() = default;
    // The value under key, owned by the profile, or null when absent.
    virtual ZuvVariant* get(const std::string& key) = 0;
    // The profile takes ownership of value, replacing any earlier one.
    virtual void set(const std::string& key, ZuvVariant* value) = 0;
    // Every key in ascending byte order; out is cleared first.
    virtual void listKeys(std::vector<std::string>& out) const = 0;
    virtual void lockKey(const std::string& key) = 0;
    virtual void unlockKey(const std::string& key) = 0;
    virtual bool has(const std::string& key) const = 0;
    virtual bool isLocked(const std::string& key) const = 0;

    // For readers that look the same keys up at every block: where the value
    // under key is kept (null when absent, or when the profile keeps no such
    // places). The slot holds the key's value through later sets of the key
    // for as long as layoutGeneration() returns what it returned when the
    // slot was taken.
    virtual ZuvVariant* const* slotOf(const std::string& key) {
        (void)key;
        return nullptr;
    }
    // Unique to one layout of one profile in the process; 0 for a profile
    // that hands out no slots.
    virtual std::uint64_t layoutGeneration() const { return 0; }
};

class HashTableProfile : public ZuvProfile {
public:
    HashTableProfile();
    // Copies own new values; locks are copied too.
    HashTableProfile(const HashTableProfile& other);
    HashTableProfile& operator=(const HashTableProfile& other);
    ~HashTableProfile() override;

    ZuvVariant* get(const std::string& key) override;
    // A null value is refused with std::invalid_argument; the profile is unchanged.
    void set(const std::string& key, ZuvVariant* value) override;
    void listKeys(std::vector<std::string>& out) const override;
    // Locks need not name a key that holds a value.
    void lockKey(const std::string& key) override;
    void unlockKey(const std::string& key) override;
    bool has(const std::string& key) const override;
    bool isLocked(const std::string& key) const override;
    // A slot is the value's place in its map node, which stays put until the
    // profile is cleared, swapped, copied over or loaded.
    ZuvVariant* const* slotOf(const std::string& key) override;
    std::uint64_t layoutGeneration() const override { return generation; }

    void swap(HashTableProfile& other) noexcept;

private:
    // The archive layouts read and write the fields.
    friend struct ArchiveAccess;

    void clear() noexcept;
    // Indexes every entry of parameters afresh (after the archive filled it).
    void reindex();

    std::map<std::string, ZuvVariant*> parameters; // owned values, never null
    std::set<std::string> lockedKeys;              // not persisted
    // Every key of parameters with the place of its value in the map's node,
    // which stays put while the node lives: the detections read parameters
    // at every segment, and hashing finds a key in a fraction of the
    // comparisons an ordered search makes.
    std::unordered_map<std::string, ZuvVariant**> valueSlots;
    std::uint64_t generation; // renewed whenever the map's nodes may go
};

} // namespace Zuvion
