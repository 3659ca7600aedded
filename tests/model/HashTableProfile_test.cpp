#include "model/ZuvProfile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {
std::vector<std::string> keysOf(const ZuvProfile& profile) {
    std::vector<std::string> keys{"stale"};
    profile.listKeys(keys);
    return keys;
}
} // namespace

TEST(HashTableProfile, SetGetReplaceAndListInByteOrder) {
    HashTableProfile profile;
    EXPECT_EQ(profile.get("a"), nullptr);
    EXPECT_TRUE(keysOf(profile).empty());

    profile.set("b", new ZuvVariant(1));
    profile.set("a", new ZuvVariant(2.5));
    profile.set("B", new ZuvVariant(std::string("text")));
    EXPECT_EQ(keysOf(profile), (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_TRUE(profile.has("a"));
    EXPECT_FALSE(profile.has("c"));
    EXPECT_EQ(profile.get("a")->toDouble(), 2.5);
    EXPECT_EQ(*profile.get("B")->toString(), "text");

    // Replacing frees the old value (the sanitizer build sees a leak or a
    // double free); setting the very value already held keeps it alive.
    profile.set("b", new ZuvVariant(3.0f));
    EXPECT_EQ(profile.get("b")->type(), ZuvVariant::Type::Float);
    ZuvVariant* held = profile.get("b");
    profile.set("b", held);
    EXPECT_EQ(profile.get("b")->toFloat(), 3.0f);
    EXPECT_EQ(keysOf(profile).size(), 3u);
}

TEST(HashTableProfile, NullValueIsRefusedAndKeepsTheOldOne) {
    HashTableProfile profile;
    profile.set("k", new ZuvVariant(7));
    EXPECT_THROW(profile.set("k", nullptr), std::invalid_argument);
    EXPECT_THROW(profile.set("new", nullptr), std::invalid_argument);
    EXPECT_EQ(profile.get("k")->toInt(), 7);
    EXPECT_FALSE(profile.has("new"));
}

TEST(HashTableProfile, LocksAreIndependentOfValues) {
    HashTableProfile profile;
    profile.set("x", new ZuvVariant(1));
    profile.lockKey("never-set");
    EXPECT_TRUE(profile.isLocked("never-set"));
    EXPECT_FALSE(profile.has("never-set"));
    profile.unlockKey("never-set");
    EXPECT_FALSE(profile.isLocked("never-set"));
    EXPECT_EQ(keysOf(profile), std::vector<std::string>{"x"});

    profile.unlockKey("not-locked"); // does nothing, raises nothing
    profile.lockKey("x");
    profile.lockKey("x");
    EXPECT_TRUE(profile.isLocked("x"));
    profile.unlockKey("x");
    EXPECT_FALSE(profile.isLocked("x"));
    EXPECT_EQ(profile.get("x")->toInt(), 1);
}

TEST(HashTableProfile, CopyOwnsItsOwnValuesAndLocks) {
    HashTableProfile original;
    Matrix<double> m(2, 2);
    m(1, 1) = 4.0;
    original.set("m", new ZuvVariant(m));
    original.set("s", new ZuvVariant(std::string("abc")));
    original.lockKey("m");

    HashTableProfile copy(original);
    EXPECT_EQ(keysOf(copy), keysOf(original));
    EXPECT_TRUE(copy.isLocked("m"));
    EXPECT_NE(copy.get("m"), original.get("m"));
    (*copy.get("m")->toMatrix())(1, 1) = -1.0;
    *copy.get("s")->toString() = "changed";
    copy.unlockKey("m");
    EXPECT_EQ((*original.get("m")->toMatrix())(1, 1), 4.0);
    EXPECT_EQ(*original.get("s")->toString(), "abc");
    EXPECT_TRUE(original.isLocked("m"));

    HashTableProfile assigned;
    assigned.set("old", new ZuvVariant(1));
    assigned = original;
    EXPECT_FALSE(assigned.has("old"));
    EXPECT_EQ((*assigned.get("m")->toMatrix())(1, 1), 4.0);
    HashTableProfile& alias = assigned;
    assigned = alias;
    EXPECT_EQ(*assigned.get("s")->toString(), "abc");

    // After an exchange each profile finds, replaces and adds its own values.
    HashTableProfile other;
    other.set("o", new ZuvVariant(5));
    other.swap(assigned);
    EXPECT_FALSE(other.has("o"));
    EXPECT_EQ(assigned.get("o")->toInt(), 5);
    EXPECT_EQ(assigned.get("s"), nullptr);
    other.set("s", new ZuvVariant(std::string("new")));
    other.set("z", new ZuvVariant(9));
    assigned.set("s", new ZuvVariant(2));
    EXPECT_EQ(*other.get("s")->toString(), "new");
    EXPECT_EQ(other.get("z")->toInt(), 9);
    EXPECT_EQ(assigned.get("s")->toInt(), 2);
    EXPECT_EQ(*original.get("s")->toString(), "abc");
    EXPECT_EQ(keysOf(other), (std::vector<std::string>{"m", "s", "z"}));
}
