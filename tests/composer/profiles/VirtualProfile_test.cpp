#include "composer/profiles/ProfileManager.h"
#include "composer/profiles/VirtualProfile.h"
#include "support/CapturedLog.h"
#include "support/StubComposerMediator.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zuvion::Composer;
using ZuvTest::StubComposerMediator;

TEST(ProfileManager, NamesEachUserAfterThePrefixAndFindsItsStore) {
    StubComposerMediator mediator;
    ProfileManager manager(&mediator, "Player", 2);
    EXPECT_EQ(manager.name(0), "Player-0");
    EXPECT_EQ(manager.name(1), "Player-1");
    for (int outside : {2, -1})
        EXPECT_TRUE(manager.name(outside).isEmpty()) << outside;
    EXPECT_TRUE(manager.isValidIndex(1));
    EXPECT_FALSE(manager.isValidIndex(2));

    const QPointer<VirtualProfile> first = manager.find("Player-1");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->name(), "Player-1");
    EXPECT_EQ(manager.find("Player-1"), first); // one store per user
    EXPECT_NE(manager.find("Player-0"), first);
    for (const char* unknown : {"Player-2", "player-0", "Player", ""})
        EXPECT_TRUE(manager.find(unknown).isNull()) << unknown;
}

TEST(ProfileManager, NamesNobodyOnceTheMediatorIsGoneAndTakesItsStoresAlong) {
    auto mediator = std::make_unique<StubComposerMediator>();
    auto manager = std::make_unique<ProfileManager>(mediator.get(), "Player", 2);
    const QPointer<VirtualProfile> store = manager->find("Player-0");
    mediator.reset();
    for (int i : {0, 1})
        EXPECT_TRUE(manager->name(i).isEmpty()) << i;
    EXPECT_EQ(manager->find("Player-0"), store);
    manager.reset();
    EXPECT_TRUE(store.isNull());
}

TEST(VirtualProfile, StartsFromTheSixtyFourSuiteDefaults) {
    VirtualProfile profile("Player-0");
    EXPECT_EQ(profile.name(), "Player-0");
    EXPECT_EQ(profile.keyCount(), 64);
    const struct {
        const char* key;
        const char* text;
    } samples[] = {
        {"mentrix-activeActions", "2"},           {"mentrix-maxActiveActions", "4"},
        {"mentrix-trainingTimeInSec", "8"},       {"mentrix-overallSkillRating", "0"},
        {"mentrix-actionRating1", "0"},           {"mentrix-actionRating8192", "0"},
        {"mentrix-maxCachedClassifiers", "20"},   {"blink-blink_sensitivity", "880"},
        {"wink-wink_sensitivity", "999"},         {"smile-clench_range", "50"},
        {"ntfacior-useUniversalSig", "1"},        {"ntfacior-Class_0_sensitivity", "500"},
        {"ntfacior-Class_18_sensitivity", "500"},
    };
    for (const auto& sample : samples)
        EXPECT_EQ(profile.value(sample.key), sample.text) << sample.key;
    for (const char* absent :
         {"ntfacior-trainingExpression", "mentrix-rebuildSignature", "mentrix-autoSamplingNeutral",
          "mentrix-actionRating16384", "ntfacior-Class_19_sensitivity"})
        EXPECT_FALSE(profile.contains(absent)) << absent;
    EXPECT_EQ(profile.keyCount(), 64); // reading the defaults added nothing
}

TEST(VirtualProfile, ReadingAnAbsentKeyCreatesItEmptyAndASetReplacesIt) {
    VirtualProfile profile("Player-0");
    EXPECT_EQ(profile.value("ntfacior-trainingExpression"), "");
    EXPECT_TRUE(profile.contains("ntfacior-trainingExpression"));
    EXPECT_EQ(profile.keyCount(), 65);
    profile.setValue("ntfacior-trainingExpression", "4");
    profile.setValue("mentrix-activeActions", "30");
    EXPECT_EQ(profile.value("ntfacior-trainingExpression"), "4");
    EXPECT_EQ(profile.value("mentrix-activeActions"), "30");
    EXPECT_EQ(profile.keyCount(), 65);
}

// Clients choose the keys, and reading inserts: long keys and keys beyond the
// bound read as empty and are not kept, while known keys still work.
TEST(VirtualProfile, KeepsNoOverlongKeyAndNoKeyBeyondTheBound) {
    VirtualProfile profile("Player-0");
    const QString longest = "smile-" + QString(VirtualProfile::kMaxKeyLength - 6, 'k');
    const QString overlong = longest + "k";
    EXPECT_EQ(profile.value(overlong), "");
    EXPECT_FALSE(profile.contains(overlong));
    const std::string log = ZuvTest::logged([&] { profile.setValue(overlong, "1"); });
    EXPECT_FALSE(profile.contains(overlong));
    EXPECT_NE(log.find("VirtualProfile Player-0: parameter not stored"), std::string::npos) << log;
    profile.setValue(longest, "7");
    EXPECT_EQ(profile.value(longest), "7");

    for (int i = 1; i < VirtualProfile::kMaxAddedKeys; ++i)
        profile.value(QString("he-extra%1").arg(i));
    EXPECT_EQ(profile.keyCount(), 64 + VirtualProfile::kMaxAddedKeys);
    EXPECT_EQ(profile.value("he-one_more"), "");
    profile.setValue("he-one_more", "3");
    EXPECT_FALSE(profile.contains("he-one_more"));
    EXPECT_EQ(profile.keyCount(), 64 + VirtualProfile::kMaxAddedKeys);

    profile.setValue("he-extra7", "9"); // keys already held stay writable
    profile.setValue("mentrix-activeActions", "6");
    EXPECT_EQ(profile.value("he-extra7"), "9");
    EXPECT_EQ(profile.value("mentrix-activeActions"), "6");
}
