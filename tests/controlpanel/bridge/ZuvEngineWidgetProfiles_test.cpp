// The bridge's users and profiles against a scripted engine and a temporary
// data folder: where the profile folder goes, named profiles and their
// files, the saves when a user leaves or the engine goes, profile files the
// user picks, and composer mode where names live only in memory.

#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "platform/ScriptedAppPaths.h"
#include "support/CoreApplication.h"
#include "support/DebugLines.h"
#include "support/Emissions.h"
#include "support/FakeEngineApi.h"
#include "support/FullDisk.h"
#include "support/ProfileFolder.h"
#include "support/QStringPrint.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace Zuvion;
namespace fs = std::filesystem;

namespace {

// ---- the profile folder ----

struct FolderCase {
    const char* what;
    bool common, user, current;
    bool makeFails;
    const char* expected; // relative to the temporary folder; "" for none
    QStringList texts;
};

TEST(ProfileFolderTest, TakesTheFirstDataFolderThatIsKnownAndMakesZuvionInside) {
    const QString commonText = "Error when retrieving common app data path.";
    const QString userText = "Error when retrieving user's app data path.";
    const QString cwdText = "Using current working directory.";
    const QString noCwd = "Unexpected error occurred while attempting to retrieve current directory.";
    const std::vector<FolderCase> cases = {
        {"shared data folder", true, true, true, false, "common/Zuvion", {}},
        {"the program's own", false, true, true, false, "user/Zuvion", {commonText}},
        {"working directory", false, false, true, false, "current/Zuvion", {commonText, userText, cwdText}},
        {"nothing known", false, false, false, false, "", {commonText, userText, cwdText, noCwd}},
        {"folder not made: working directory", true, true, true, true, "current", {}},
        {"folder not made, no working directory", true, true, false, true, "", {noCwd}},
    };
    ZuvTest::CoreApplication app;
    for (const FolderCase& test : cases) {
        ZuvTest::TempDir dir;
        ScriptedAppPaths paths;
        if (test.common)
            paths.common = (dir.path() / "common").string();
        if (test.user)
            paths.user = (dir.path() / "user").string();
        if (test.current)
            paths.current = (dir.path() / "current").string();
        if (test.makeFails)
            paths.failingFolders = {paths.common + "/Zuvion"};
        ZuvTest::FakeEngineApi api;
        ZuvTest::DebugLines debug;
        ZuvEngineWidget bridge(api, paths);
        const std::string expected = *test.expected ? (dir.path() / test.expected).string() : std::string();
        EXPECT_EQ(bridge.profileDirectory().toStdString(), expected) << test.what;
        EXPECT_EQ(debug.lines(), test.texts) << test.what;
        if (*test.expected && !test.makeFails) {
            struct stat info {};
            ASSERT_EQ(::stat(expected.c_str(), &info), 0) << test.what;
            EXPECT_EQ(info.st_mode & 0777u, 0700u) << test.what;
        }
    }
}

TEST(ProfileFolderTest, AsksInOrderAndStaysInTheFolderWhenZuvionWouldPassThePathLimit) {
    ZuvTest::CoreApplication app;
    ZuvTest::TempDir dir;
    ScriptedAppPaths paths;
    paths.common = dir.path().string();
    paths.user = "/unused";
    paths.pathLimit = paths.common.size() + 7; // "/Zuvion" and its zero do not fit
    ZuvTest::FakeEngineApi api;
    ZuvEngineWidget bridge(api, paths);
    EXPECT_EQ(bridge.profileDirectory().toStdString(), paths.common);
    EXPECT_EQ(paths.calls, (std::vector<std::string>{"common", "make " + paths.common}));

    ScriptedAppPaths second;
    second.user = dir.path().string();
    ZuvEngineWidget other(api, second);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"common", "user", "make " + second.user + "/Zuvion"}));
}

// ---- named profiles ----

class ProfilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bridge.connectEngine()); }

    fs::path folder() const { return profileFiles.path(); }
    std::string file(const std::string& name) const { return profileFiles.file(name); }
    bool hasFile(const std::string& name) const { return profileFiles.has(name); }
    std::string contents(const std::string& name) const { return profileFiles.contents(name); }
    void saved(const std::string& name, const std::string& bytes) { profileFiles.save(name, bytes); }
    void arrive(unsigned user) {
        api.pushUserAdded(user);
        bridge.getNextEngineEvent();
    }
    // A user on a named profile: its file and the mapping.
    void onProfile(unsigned user, const std::string& name, const std::string& bytes) {
        saved(name, bytes);
        arrive(user);
        ASSERT_TRUE(bridge.changeUserProfile(static_cast<int>(user), QString::fromStdString(name)));
    }
    // User 0 works on the named profile and leaves with `left` while the
    // disk is full; the window would write the bytes as it does.
    void leaveOnAFullDisk(const std::string& name, const std::string& left) {
        onProfile(0, name, "old");
        bridge.profileStorage().setFileWriteOps(&fullDisk);
        QObject::connect(&bridge, &ZuvEngineWidget::headsetDisconnected,
                         [this](int user) { bridge.saveUserProfile(user, true); });
        api.pushUserRemoved(0, left);
        bridge.getNextEngineEvent();
    }
    QStringList names() {
        QStringList out;
        bridge.savedProfileNames(out);
        return out;
    }
    QString nameOf(int user) {
        QString name;
        bridge.profileOfUser(user, name);
        return name;
    }

    ZuvTest::CoreApplication app;
    ZuvTest::FakeEngineApi api;
    ZuvTest::TempDir data;
    ZuvTest::ProfileFolder profileFiles{data.path()};
    ScriptedAppPaths paths = [this] {
        ScriptedAppPaths made;
        made.common = data.path().string();
        return made;
    }();
    // Before the bridge, which may still write through it as it goes.
    const ZuvTest::FullDisk fullDisk;
    ZuvEngineWidget bridge{api, paths};
};

TEST_F(ProfilesTest, ANewNameIsTrimmedAndStartsAsTheEmptyProfile) {
    EXPECT_TRUE(bridge.createUserProfile("  Ann   Lee "));
    EXPECT_EQ(contents("Ann Lee"), api.defaultProfile);
    EXPECT_EQ(names(), QStringList{"Ann Lee"});
    EXPECT_FALSE(bridge.isProfileInUse("Ann Lee")) << "no user is mapped by creating";

    for (const QString bad : {"a/b", "   ", "", "x\\y", "what?"}) {
        EXPECT_FALSE(bridge.createUserProfile(bad)) << bad.toStdString();
        EXPECT_EQ(bridge.lastErrorText(), "Invalid user profile name.");
    }
    EXPECT_EQ(names(), QStringList{"Ann Lee"});
}

TEST_F(ProfilesTest, ANewUserNeverReplacesASavedProfile) {
    saved("Bob", "trained");
    for (const QString twin : {"bob", "BOB ", " Bob"}) {
        EXPECT_FALSE(bridge.createUserProfile(twin));
        EXPECT_EQ(bridge.lastErrorText(), "User " + twin.simplified() + " already exists.");
    }
    EXPECT_EQ(contents("Bob"), "trained");
    EXPECT_EQ(names(), QStringList{"Bob"});
}

TEST_F(ProfilesTest, AFullDiskLeavesNoNewFileAndNamesTheUserAsTyped) {
    const ZuvTest::FullDisk disk;
    bridge.profileStorage().setFileWriteOps(&disk);
    EXPECT_FALSE(bridge.createUserProfile(" Cid"));
    EXPECT_EQ(bridge.lastErrorText(), "An error occurred while attempting to write profile to disk for user  "
                                      "Cid: the disk is full. Free some space on the disk.");
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(ProfilesTest, ChangingLoadsTheFileIntoTheEngineAndMapsTheUser) {
    ZuvTest::Emissions<int> internal(&bridge, &ZuvEngineWidget::internalStateChanged);
    saved("Dee", "dee-profile");
    arrive(0);
    ASSERT_TRUE(bridge.changeUserProfile(0, "Dee"));
    EXPECT_EQ(api.profiles[0], "dee-profile");
    EXPECT_EQ(nameOf(0), "Dee");
    int user = -1;
    EXPECT_TRUE(bridge.userOfProfile("Dee", user));
    EXPECT_EQ(user, 0);
    ASSERT_EQ(internal.count(), 1);
    EXPECT_EQ(std::get<0>(internal.last()), 0);
    EXPECT_EQ(bridge.profileStorage().profileCount(), 0) << "the staged bytes are dropped";
}

TEST_F(ProfilesTest, ChangingFailsClearlyAndChangesNothing) {
    arrive(0);
    EXPECT_FALSE(bridge.changeUserProfile(0, "Nobody"));
    EXPECT_EQ(bridge.lastErrorText(), "Unable to load profile from disk for user Nobody.");

    saved("Eve", "eve-profile");
    api.setProfileCode = ZE_BAD_PROFILE_ARCHIVE;
    EXPECT_FALSE(bridge.changeUserProfile(0, "Eve"));
    EXPECT_EQ(bridge.lastErrorText(),
              "An unexpected error occurred when attempting to apply the user profile for "
              "Eve.  The file may been corrupted.");
    EXPECT_EQ(api.profiles[0], api.defaultProfile);
    EXPECT_FALSE(bridge.isProfileInUse("Eve"));
    EXPECT_EQ(bridge.profileStorage().profileCount(), 0);

    saved("Empty", "");
    api.setProfileCode = ZE_SUCCESS;
    EXPECT_FALSE(bridge.changeUserProfile(0, "Empty"));
    EXPECT_FALSE(bridge.isProfileInUse("Empty"));

    bridge.disconnectEngine();
    const QString before = bridge.lastErrorText();
    EXPECT_FALSE(bridge.changeUserProfile(0, "Eve"));
    EXPECT_EQ(bridge.lastErrorText(), before) << "disconnected: no text";
}

TEST_F(ProfilesTest, SavingWritesTheEnginesCurrentProfile) {
    ZuvTest::Emissions<int, QString> stored(&bridge, &ZuvEngineWidget::profileSaved);
    onProfile(0, "Fay", "old");
    api.profiles[0] = "trained-since";
    ASSERT_TRUE(bridge.saveUserProfile(0, false));
    EXPECT_EQ(contents("Fay"), "trained-since");
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(stored.last(), std::make_tuple(0, QString("Fay")));
    EXPECT_EQ(bridge.profileStorage().profileCount(), 0);
}

// A save that fails keeps the old file and says why, from the system's
// reason, and what the user can do about it.
TEST_F(ProfilesTest, AFailedSaveKeepsTheOldFileWholeAndSaysWhy) {
    ZuvTest::Emissions<int, QString> stored(&bridge, &ZuvEngineWidget::profileSaved);
    onProfile(0, "Gus", "good-old");
    api.profiles[0] = "new-data";
    using Disk = ZuvTest::FailingDisk;
    const QString in = QString::fromStdString(folder().string());
    const QString full = ": the disk is full. Free some space on the disk.";
    const QString notOurs = ": you have no permission to write in the folder " + in +
                            ". Give your user account write permission on that folder, or ask your "
                            "system administrator to.";
    const struct {
        Disk::Step step;
        int error;
        QString reason;
    } refusals[] = {
        {Disk::WRITE, ENOSPC, full},
        {Disk::SYNC, ENOSPC, full},
        {Disk::FLUSH, EDQUOT, full},
        {Disk::CREATE, EROFS,
         ": the folder " + in +
             " is on a read-only disk. Make the disk writable (mount it with write access), or ask your "
             "system administrator to."},
        {Disk::CREATE, EACCES, notOurs},
        {Disk::CREATE, EPERM, notOurs},
        {Disk::WRITE, EIO,
         ": the system answered \"Input/output error\" for the folder " + in +
             ". Check that the folder exists and that you can write in it."},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(testing::Message() << "step " << refusal.step << ", errno " << refusal.error);
        const Disk disk(refusal.step, refusal.error);
        bridge.profileStorage().setFileWriteOps(&disk);
        EXPECT_FALSE(bridge.saveUserProfile(0, false));
        EXPECT_EQ(bridge.lastErrorText(),
                  "An error occurred while attempting to save user profile to disk for user Gus" +
                      refusal.reason);
        EXPECT_EQ(contents("Gus"), "good-old");
    }
    bridge.profileStorage().setFileWriteOps(nullptr);

    api.getProfileCode = ZE_NO_REPLY;
    EXPECT_FALSE(bridge.saveUserProfile(0, false));
    EXPECT_EQ(bridge.lastErrorText(), "An unexpected error occurred while requesting the user's current "
                                      "profile data from Zuvion ZuvEngine.");
    // An engine that answers with no bytes would empty the file.
    api.getProfileCode = ZE_SUCCESS;
    api.profiles[0].clear();
    EXPECT_FALSE(bridge.saveUserProfile(0, false));
    EXPECT_EQ(contents("Gus"), "good-old");
    EXPECT_EQ(stored.count(), 0);
    EXPECT_EQ(api.eventsCreated(), api.eventsFreed() + 1) << "only the pump's own event is alive";
}

TEST_F(ProfilesTest, AUserWithoutANameIsNotSavedAndNothingIsSaid) {
    arrive(0);
    bridge.createUserProfile("a/b");
    const QString before = bridge.lastErrorText();
    EXPECT_FALSE(bridge.saveUserProfile(0, false));
    EXPECT_FALSE(bridge.saveUserProfile(0, true));
    EXPECT_EQ(bridge.lastErrorText(), before);
}

TEST_F(ProfilesTest, SavingEveryoneGoesOnAfterAFailure) {
    onProfile(0, "Hal", "h");
    onProfile(1, "Ida", "i");
    onProfile(2, "Jon", "j");
    api.profiles[0] = "h2";
    api.profiles.erase(1); // the engine has no profile for user 1
    api.profiles[2] = "j2";
    EXPECT_FALSE(bridge.saveAllUserProfiles());
    EXPECT_EQ(contents("Hal"), "h2");
    EXPECT_EQ(contents("Ida"), "i");
    EXPECT_EQ(contents("Jon"), "j2");
}

TEST_F(ProfilesTest, SaveAsRemapsOrLeavesTheUserWithoutAName) {
    onProfile(0, "Kim", "k");
    arrive(1);
    api.profiles[1] = "temporary-work";
    ASSERT_TRUE(bridge.saveUserProfileAs(1, "Lou"));
    EXPECT_EQ(contents("Lou"), "temporary-work");
    EXPECT_EQ(nameOf(1), "Lou");

    EXPECT_FALSE(bridge.saveUserProfileAs(1, "Kim"));
    QString name = "stale";
    EXPECT_FALSE(bridge.profileOfUser(1, name)) << "the user lost its name first";
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(contents("Kim"), "k");

    ASSERT_TRUE(bridge.saveUserProfileAs(1, "Lou"));
    EXPECT_FALSE(bridge.saveUserProfileAs(1, "bad/name"));
    EXPECT_EQ(bridge.lastErrorText(), "Invalid user profile name.");
    EXPECT_EQ(nameOf(1), "Lou") << "a name that can be no file keeps the old one";
}

TEST_F(ProfilesTest, RemovingDeletesTheFileAndTheMapping) {
    onProfile(0, "Max", "m");
    saved("Ned", "n");
    ASSERT_TRUE(bridge.removeUserProfile("Max"));
    EXPECT_FALSE(hasFile("Max"));
    EXPECT_FALSE(bridge.isProfileInUse("Max"));
    EXPECT_EQ(names(), QStringList{"Ned"});
    EXPECT_FALSE(bridge.removeUserProfile("Max"));
    EXPECT_EQ(bridge.lastErrorText(), "Unable to remove the saved profile of user Max.");
}

TEST_F(ProfilesTest, SavedNamesAreTheProfileFilesSorted) {
    QStringList out{"kept"};
    EXPECT_FALSE(bridge.savedProfileNames(out));
    saved("zed", "z");
    saved("Amy", "a");
    saved("bea", "b");
    ZuvTest::writeFile((folder() / "notes.txt").string(), "x");
    fs::create_directories(folder() / "dir.zvu");
    // A name that is no UTF-8 could never be loaded or removed by its
    // listed name: it is not listed.
    ZuvTest::writeFile((folder() / "caf\xe9.zvu").string(), "latin-1 name");
    EXPECT_TRUE(bridge.savedProfileNames(out));
    EXPECT_EQ(out, (QStringList{"kept", "Amy", "bea", "zed"}));
}

// The bytes of a user who left are staged before headsetDisconnected, whose
// handler writes them; the name goes only after that.
TEST_F(ProfilesTest, AUserWhoLeavesIsSavedFromTheBytesOfTheEvent) {
    ZuvTest::Emissions<int, QString> stored(&bridge, &ZuvEngineWidget::profileSaved);
    onProfile(0, "Oz", "before");
    bool handled = false;
    QObject::connect(&bridge, &ZuvEngineWidget::headsetDisconnected, [&](int user) {
        EXPECT_EQ(stored.count(), 1) << "the bytes were staged";
        EXPECT_EQ(nameOf(user), "Oz");
        EXPECT_TRUE(bridge.saveUserProfile(user, true));
        handled = true;
    });
    api.pushUserRemoved(0, std::string("left\0with", 9));
    bridge.getNextEngineEvent();
    ASSERT_TRUE(handled);
    EXPECT_EQ(contents("Oz"), std::string("left\0with", 9));
    EXPECT_FALSE(bridge.isProfileInUse("Oz"));
    EXPECT_EQ(bridge.profileStorage().profileCount(), 0);
}

// A full disk when a user leaves loses nothing: the bytes are kept, the
// name stays listed, choosing it again takes these bytes (newer than the
// file), and the next save of all profiles writes them.
TEST_F(ProfilesTest, ALeavingUsersProfileThatCannotBeWrittenIsKeptForALaterSave) {
    onProfile(0, "Rae", "old");
    const ZuvTest::FullDisk disk;
    bridge.profileStorage().setFileWriteOps(&disk);
    bool written = true;
    QObject::connect(&bridge, &ZuvEngineWidget::headsetDisconnected,
                     [&](int user) { written = bridge.saveUserProfile(user, true); });
    api.pushUserRemoved(0, "trained");
    bridge.getNextEngineEvent();
    EXPECT_FALSE(written);
    EXPECT_EQ(bridge.lastErrorText(), "An error occurred while attempting to save user profile to disk for "
                                      "user Rae: the disk is full. Free some space on the disk.");
    EXPECT_EQ(contents("Rae"), "old");
    EXPECT_EQ(bridge.unsavedProfiles(), QStringList{"Rae"});
    EXPECT_FALSE(bridge.saveUnsavedProfiles()) << "the disk is still full";

    // Chosen again before it could be written: the kept bytes, not the file.
    arrive(1);
    ASSERT_TRUE(bridge.changeUserProfile(1, "Rae"));
    EXPECT_EQ(api.profiles[1], "trained");

    bridge.profileStorage().setFileWriteOps(nullptr);
    api.profiles[1] = "trained-more";
    EXPECT_TRUE(bridge.saveAllUserProfiles());
    EXPECT_EQ(contents("Rae"), "trained-more") << "the user's newer bytes, not the kept ones";
    EXPECT_TRUE(bridge.unsavedProfiles().isEmpty());
}

// Kept bytes whose user did not come back are written by the next save of
// all profiles, such as the one when the engine disconnects.
TEST_F(ProfilesTest, KeptBytesAreWrittenWhenTheEngineDisconnects) {
    leaveOnAFullDisk("Sam", "left");
    ASSERT_EQ(bridge.unsavedProfiles(), QStringList{"Sam"});
    bridge.profileStorage().setFileWriteOps(nullptr);
    bridge.disconnectEngine();
    EXPECT_EQ(contents("Sam"), "left");
    EXPECT_TRUE(bridge.unsavedProfiles().isEmpty());
}

// Bytes kept from the built-in engine are local profiles: on a remote
// engine they are still written to their files, and the remote side's
// profile of the same name stays as it was.
TEST_F(ProfilesTest, KeptBytesAreWrittenToTheirFilesWhileOnARemoteEngine) {
    leaveOnAFullDisk("Sam", "left");
    ASSERT_TRUE(bridge.connectEngine("127.0.0.1", 1726));
    ASSERT_EQ(bridge.unsavedProfiles(), QStringList{"Sam"}) << "the disk was full at the disconnect";
    ASSERT_TRUE(bridge.createUserProfile("Sam"));

    bridge.profileStorage().setFileWriteOps(nullptr);
    EXPECT_TRUE(bridge.saveUnsavedProfiles());
    EXPECT_EQ(contents("Sam"), "left");
    EXPECT_TRUE(bridge.unsavedProfiles().isEmpty());
    EXPECT_EQ(names(), QStringList{"Sam"});
    arrive(1);
    ASSERT_TRUE(bridge.changeUserProfile(1, "Sam"));
    EXPECT_EQ(api.profiles[1], api.defaultProfile) << "the remote side's own profile";
}

TEST_F(ProfilesTest, AUserWhoLeavesWithoutBytesKeepsTheSavedFile) {
    onProfile(0, "Pia", "precious");
    QObject::connect(&bridge, &ZuvEngineWidget::headsetDisconnected,
                     [&](int user) { EXPECT_FALSE(bridge.saveUserProfile(user, true)); });
    api.pushUserRemoved(0);
    bridge.getNextEngineEvent();
    EXPECT_EQ(contents("Pia"), "precious");
}

TEST_F(ProfilesTest, DisconnectingSavesEveryNamedUserAndForgetsTheNames) {
    onProfile(0, "Quin", "q");
    arrive(1); // on a temporary profile
    api.profiles[0] = "q-final";
    bridge.disconnectEngine();
    EXPECT_EQ(contents("Quin"), "q-final");
    EXPECT_FALSE(bridge.isProfileInUse("Quin"));
    EXPECT_EQ(names(), QStringList{"Quin"});
    EXPECT_EQ(bridge.applyBaseProfile(0), ZE_NO_ENGINE);
}

TEST_F(ProfilesTest, TheBaseProfileIsTheEnginesEmptyOne) {
    arrive(0);
    api.profiles[0] = "changed";
    EXPECT_EQ(bridge.applyBaseProfile(0), ZE_SUCCESS);
    EXPECT_EQ(api.profiles[0], api.defaultProfile);
}

TEST_F(ProfilesTest, ProfileFilesThatTheUserPicks) {
    arrive(0);
    api.profiles[0] = "exported";
    const std::string path = data.file("copy.zvu");
    ASSERT_TRUE(bridge.saveProfileToFile(0, QString::fromStdString(path)));
    EXPECT_EQ(ZuvTest::readFile(path), "exported");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777u, 0600u);

    api.profiles[0] = "other";
    ASSERT_TRUE(bridge.loadProfileFromFile(0, QString::fromStdString(path)));
    EXPECT_EQ(api.profiles[0], "exported");

    const QString missing = QString::fromStdString(data.file("missing.zvu"));
    EXPECT_FALSE(bridge.loadProfileFromFile(0, missing));
    EXPECT_EQ(bridge.lastErrorText(), "An error occurred while attempting to read from " + missing + ".");
    EXPECT_FALSE(bridge.loadProfileFromFile(0, QString::fromStdString(data.path().string())));

    api.setProfileCode = ZE_NO_SUCH_USER;
    EXPECT_FALSE(bridge.loadProfileFromFile(0, QString::fromStdString(path)));
    EXPECT_EQ(bridge.lastErrorText(), "The specified headset is not valid.");

    // The system's own reason: the folder chosen is not there.
    const QString nowhere = QString::fromStdString(data.file("no/such/folder.zvu"));
    EXPECT_FALSE(bridge.saveProfileToFile(0, nowhere));
    EXPECT_EQ(bridge.lastErrorText(), "An error occurred while attempting to write to " + nowhere +
                                          ": the system answered \"No such file or directory\" for the "
                                          "folder " +
                                          QString::fromStdString(data.file("no/such")) +
                                          ". Check that the folder exists and that you can write in it.");
    EXPECT_FALSE(bridge.saveProfileToFile(7, QString::fromStdString(path)));
    EXPECT_EQ(bridge.lastErrorText(), "Unable to retrieve user profile for the requested headset.");
}

// ---- composer mode ----

class ComposerProfilesTest : public ProfilesTest {
protected:
    void SetUp() override { ASSERT_TRUE(bridge.connectEngine("127.0.0.1", 1726)); }
};

TEST_F(ComposerProfilesTest, NamesLiveInMemoryForTheConnectionOnly) {
    saved("OnDisk", "d");
    EXPECT_TRUE(names().isEmpty()) << "the folder does not count";
    ASSERT_TRUE(bridge.createUserProfile("Ray"));
    EXPECT_FALSE(hasFile("Ray"));
    EXPECT_EQ(names(), QStringList{"Ray"});

    arrive(0);
    EXPECT_FALSE(bridge.changeUserProfile(0, "OnDisk"));
    ASSERT_TRUE(bridge.changeUserProfile(0, "Ray"));
    EXPECT_EQ(api.profiles[0], api.defaultProfile);

    ZuvTest::Emissions<int, QString> stored(&bridge, &ZuvEngineWidget::profileSaved);
    api.profiles[0] = "composed";
    EXPECT_TRUE(bridge.saveUserProfile(0, false));
    EXPECT_EQ(stored.count(), 1);
    EXPECT_FALSE(hasFile("Ray"));
    EXPECT_FALSE(bridge.loadProfileFromFile(0, QString::fromStdString(file("OnDisk"))));
    EXPECT_FALSE(bridge.saveProfileToFile(0, QString::fromStdString(data.file("x.zvu"))));

    // A user who leaves leaves its bytes under its name.
    api.pushUserRemoved(0, "acquired");
    bridge.getNextEngineEvent();
    arrive(0);
    ASSERT_TRUE(bridge.changeUserProfile(0, "Ray"));
    EXPECT_EQ(api.profiles[0], "acquired");

    ASSERT_TRUE(bridge.removeUserProfile("Ray"));
    EXPECT_TRUE(names().isEmpty());

    ASSERT_TRUE(bridge.createUserProfile("Sue"));
    ASSERT_TRUE(bridge.connectEngine("127.0.0.1", 1726));
    EXPECT_TRUE(names().isEmpty()) << "a new connection starts with no names";
    EXPECT_EQ(api.calls.end(), std::find(api.calls.begin(), api.calls.end(), "getUserProfile 0"))
        << "a composer's profiles are never fetched to be written";
}

} // namespace
