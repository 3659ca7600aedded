#include "detection/mentrix/MentrixClassifierCaches.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zuvion;

namespace {

std::unique_ptr<MentrixClassifierG2> classifier(std::vector<int> ids, unsigned int useCount) {
    auto c = std::make_unique<MentrixClassifierG2>();
    c->classIds() = std::move(ids);
    c->setUseCount(useCount);
    return c;
}

} // namespace

TEST(MentrixClassifierCaches, KeysAreDecimalListsJoinedByCommas) {
    EXPECT_EQ(errorSetKey({1, 2, 4}, {0, 3, 5}), "1,2,4:0,3,5");
    EXPECT_EQ(errorSetKey({1, 2}, {}), "1,2:");
    EXPECT_EQ(indexListKey(std::vector<int>{1, 2, 4}), "1,2,4");
    EXPECT_EQ(indexListKey(std::vector<unsigned int>{4294967295u}), "4294967295");
    EXPECT_EQ(indexListKey(std::vector<int>{-1, 8192}), "-1,8192");
    EXPECT_EQ(indexListKey(std::vector<int>{}), "");
}

TEST(MentrixClassifierCaches, ErrorSetCacheEvictsTheLeastUsedWhenFull) {
    MentrixErrorSetCache cache;
    EXPECT_EQ(cache.limit(), 0);
    cache.setLimit(2);
    cache.store({1, 2}, {0}, classifier({1, 2}, 5));
    cache.store({1, 2}, {3}, classifier({1, 2}, 3));
    // Re-storing a held key replaces it without eviction.
    auto replacement = classifier({1, 2}, 4);
    MentrixClassifierG2* stored = replacement.get();
    cache.store({1, 2}, {3}, std::move(replacement));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.find({1, 2}, {3}), stored);
    ASSERT_NE(cache.find({1, 2}, {0}), nullptr);

    cache.find({1, 2}, {3})->setUseCount(3);
    cache.store({1, 2}, {5}, classifier({1, 2}, 0));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.find({1, 2}, {3}), nullptr) << "use count 3 goes before 5";
    EXPECT_NE(cache.find({1, 2}, {0}), nullptr);
    EXPECT_NE(cache.find({1, 2}, {5}), nullptr);

    // A tie evicts the first key in text order ("1,2:0" before "1,2:5").
    cache.find({1, 2}, {0})->setUseCount(0);
    cache.store({1, 2}, {7}, classifier({1, 2}, 9));
    EXPECT_EQ(cache.find({1, 2}, {0}), nullptr);
    EXPECT_NE(cache.find({1, 2}, {5}), nullptr);

    cache.setLimit(3);
    EXPECT_EQ(cache.size(), 0u) << "a new limit empties the cache";
    cache.store({1, 2}, {1}, nullptr);
    EXPECT_EQ(cache.size(), 0u) << "no null classifier is held";
}

TEST(MentrixClassifierCaches, ZeroLimitGrowsWithoutBoundAndANegativeOneNeverFailsOnAnEmptyCache) {
    MentrixErrorSetCache errorSets;
    MentrixClassifierCache signatures;
    for (int i = 0; i < 40; ++i) {
        errorSets.store({1, 2}, {i}, classifier({1, 2}, 0));
        auto c = classifier({1, i + 2}, 0);
        signatures.store({1, i + 2}, c);
    }
    EXPECT_EQ(errorSets.size(), 40u);
    EXPECT_EQ(signatures.size(), 40u);

    errorSets.setLimit(-1);
    errorSets.store({1, 2}, {0}, classifier({1, 2}, 0));
    errorSets.store({1, 2}, {1}, classifier({1, 2}, 0));
    EXPECT_EQ(errorSets.size(), 1u);
    EXPECT_NE(errorSets.find({1, 2}, {1}), nullptr);
}

TEST(MentrixClassifierCaches, SignatureCacheStoresOnlyClassifiersOfItsKey) {
    MentrixClassifierCache cache;
    EXPECT_TRUE(cache.isEnabled());
    auto mismatch = classifier({1, 2}, 0);
    EXPECT_FALSE(cache.store({1, 2, 4}, mismatch));
    EXPECT_NE(mismatch, nullptr) << "a refused classifier stays with the caller";
    std::unique_ptr<MentrixClassifierG2> none;
    EXPECT_FALSE(cache.store({1, 2}, none));

    auto fits = classifier({1, 2, 4}, 0);
    MentrixClassifierG2* stored = fits.get();
    EXPECT_TRUE(cache.store({1, 2, 4}, fits));
    EXPECT_EQ(fits, nullptr);
    EXPECT_EQ(cache.find({1, 2, 4}), stored);
    EXPECT_EQ(cache.find({1, 2}), nullptr);

    cache.setLimit(2);
    auto a = classifier({1, 2}, 5), b = classifier({1, 4}, 3), c = classifier({1, 8}, 0);
    cache.store({1, 2}, a);
    cache.store({1, 4}, b);
    cache.store({1, 8}, c);
    EXPECT_EQ(cache.find({1, 4}), nullptr);
    EXPECT_NE(cache.find({1, 2}), nullptr);

    cache.setEnabled(false);
    EXPECT_EQ(cache.size(), 0u);
    auto later = classifier({1, 2}, 0);
    EXPECT_FALSE(cache.store({1, 2}, later));
    EXPECT_NE(later, nullptr);
    EXPECT_EQ(cache.find({1, 2}), nullptr);
}

TEST(MentrixClassifierCaches, RemoveClassDropsEverySignatureContainingTheAction) {
    MentrixClassifierCache cache;
    for (const std::vector<int>& ids : {std::vector<int>{1, 4}, {2, 4, 8}, {1, 2}}) {
        auto c = classifier(ids, 0);
        ASSERT_TRUE(cache.store(ids, c));
    }
    cache.removeClass(4);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(cache.find({1, 2}), nullptr);
    EXPECT_EQ(cache.find({1, 4}), nullptr);
    EXPECT_EQ(cache.find({2, 4, 8}), nullptr);
}
