#include "model/ProfileManager.h"

#include "ArchiveTestUtil.h"
#include "foundation/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Zuvion;

TEST(BoostProfileManager, ConvertsProfilesBothWays) {
    BoostProfileManager manager;
    std::unique_ptr<HashTableProfile> profile(manager.newProfile());
    ZuvTest::fillWithEveryType(*profile);
    profile->lockKey("int");

    std::string bytes = "stale";
    ASSERT_EQ(manager.profileToStr(profile.get(), bytes), 0);
    HashTableProfile* loaded = nullptr;
    ASSERT_EQ(manager.createProfileFromStr(bytes, &loaded), 0);
    std::unique_ptr<HashTableProfile> owner(loaded);
    ASSERT_NE(loaded, nullptr);
    ZuvTest::expectSameParameters(*profile, *loaded);
    EXPECT_FALSE(loaded->isLocked("int"));

    std::unique_ptr<ZuvProfileManager> other(manager.newManager());
    ASSERT_NE(dynamic_cast<BoostProfileManager*>(other.get()), nullptr);
    std::string again;
    EXPECT_EQ(other->profileToStr(loaded, again), 0);
    EXPECT_EQ(again, bytes);
}

TEST(BoostProfileManager, BadBytesGiveThreeAndNoProfile) {
    ZuvTest::TempDir dir;
    const std::string logFile = dir.file("log.txt");
    logSetFileName(logFile.c_str());
    const int oldLevel = logSetLevel(LOG_ERROR);

    BoostProfileManager manager;
    HashTableProfile profile;
    ZuvTest::fillWithEveryType(profile);
    std::string bytes;
    ASSERT_EQ(manager.profileToStr(&profile, bytes), 0);

    // Cut inside the map: the caller gets the failure, never a half-filled profile.
    HashTableProfile sentinel;
    for (const std::string& input : {std::string(), bytes.substr(0, bytes.size() / 2)}) {
        HashTableProfile* out = &sentinel;
        EXPECT_EQ(manager.createProfileFromStr(input, &out), BoostProfileManager::ARCHIVE_ERROR)
            << input.size();
        EXPECT_EQ(out, &sentinel) << input.size();
    }
    std::string unchanged = "unchanged";
    EXPECT_EQ(manager.profileToStr(nullptr, unchanged), BoostProfileManager::ARCHIVE_ERROR);
    EXPECT_EQ(unchanged, "unchanged");

    logSetLevel(oldLevel);
    logClose();
    const std::string log = ZuvTest::readFile(logFile);
    EXPECT_NE(log.find(" E BoostProfileManager::createProfileFromStr - C++ exception: profile bytes: "),
              std::string::npos)
        << log;
}
