#include "model/ProfileStore.h"

#include "support/Fifo.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Zuvion;
namespace fs = std::filesystem;

namespace {

const std::string ZEROS("a\0b\0\0c", 6);

std::set<std::string> folderContents(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

using ZuvTest::FailingDisk;

} // namespace

TEST(ExternalProfileManager, InMemoryEntriesAndTheSizeProtocol) {
    ExternalProfileManager store;
    EXPECT_TRUE(store.addProfile("bob"));
    EXPECT_FALSE(store.addProfile("bob"));
    EXPECT_TRUE(store.setProfileBytes("alice", ZEROS.data(), static_cast<int>(ZEROS.size())));
    EXPECT_FALSE(store.setProfileBytes("carol", nullptr, 3));
    EXPECT_FALSE(store.setProfileBytes("carol", "x", -1));
    EXPECT_TRUE(store.setProfileBytes("dave", nullptr, 0));
    std::vector<std::string> names{"stale"};
    EXPECT_TRUE(store.listProfiles(names));
    EXPECT_EQ(names, (std::vector<std::string>{"alice", "bob", "dave"}));
    EXPECT_EQ(store.profileCount(), 3);
    EXPECT_TRUE(store.hasProfile("bob"));
    EXPECT_FALSE(store.hasProfile("carol"));

    int size = -1;
    EXPECT_TRUE(store.getProfileSize("alice", &size));
    EXPECT_EQ(size, 6);
    EXPECT_FALSE(store.getProfileSize("carol", &size));
    EXPECT_EQ(size, 0);

    char buffer[16] = {};
    unsigned length = 0;
    EXPECT_FALSE(store.getProfileBytes("alice", buffer, &length)); // asks for the size
    EXPECT_EQ(length, 6u);
    length = 5;
    EXPECT_FALSE(store.getProfileBytes("alice", buffer, &length));
    EXPECT_EQ(length, 6u);
    EXPECT_FALSE(store.getProfileBytes("alice", nullptr, &length));
    EXPECT_TRUE(store.getProfileBytes("alice", buffer, &length));
    EXPECT_EQ(std::string(buffer, length), ZEROS);
    length = 16;
    EXPECT_FALSE(store.getProfileBytes("carol", buffer, &length));
    EXPECT_EQ(length, 0u);

    EXPECT_TRUE(store.removeProfile("bob"));
    EXPECT_FALSE(store.removeProfile("bob"));
    EXPECT_TRUE(store.clear());
    EXPECT_EQ(store.profileCount(), 0);
}

TEST(IndividualProfileManager, ValidNames) {
    IndividualProfileManager store;
    const std::string longest(251, 'n'); // with ".zvu" the longest file name
    for (const std::string& name : {std::string("with blanks"), std::string(), std::string(".."), longest,
                                    std::string("\xc3\xa9l\xc3\xa8ve")})
        EXPECT_TRUE(store.isValidName(name)) << name;
    for (const std::string& name :
         {std::string("a/b"), std::string("c:x"), std::string("what?"), std::string("a|b"),
          std::string("say \"hi\""), std::string("back\\slash"), std::string("star*"), std::string("<tag>"),
          std::string("tab\there"), std::string("nul\0inside", 10), std::string("del\x7f"), longest + "n"})
        EXPECT_FALSE(store.isValidName(name)) << name;
    EXPECT_EQ(store.profilePath("a/../../etc/passwd"), "");
}

TEST(IndividualProfileManager, ListsProfileFilesBesideOtherFiles) {
    ZuvTest::TempDir dir;
    for (const char* name :
         {"alice.zvu", "bob.zvu.bak", "readme.txt", ".zvu", "dave.ZVU", "odd\x01name.zvu", "a?b.zvu"})
        ZuvTest::writeFile(dir.file(name), "x");
    fs::create_directory(dir.path() / "carol.zvu");

    IndividualProfileManager store(dir.path().string());
    std::vector<std::string> out{"stale"};
    EXPECT_EQ(store.listDirectory(out, false), 1);
    EXPECT_EQ(out, std::vector<std::string>{"alice"});

    EXPECT_EQ(store.listDirectory(out, true), 7);
    const std::set<std::string> paths(out.begin(), out.end());
    std::set<std::string> expected;
    for (const std::string& name : folderContents(dir.path())) {
        if (name != "carol.zvu")
            expected.insert(dir.file(name));
    }
    EXPECT_EQ(paths, expected);

    IndividualProfileManager missing((dir.path() / "none").string());
    EXPECT_EQ(missing.listDirectory(out, false), 0);
    EXPECT_TRUE(out.empty());
}

TEST(IndividualProfileManager, ProfileFilesHoldExactlyTheBytes) {
    ZuvTest::TempDir dir;
    IndividualProfileManager store(dir.path().string());
    ASSERT_TRUE(store.setProfileBytes("alice", ZEROS.data(), static_cast<int>(ZEROS.size())));
    ASSERT_TRUE(store.addProfile("empty"));
    EXPECT_TRUE(store.saveProfileFile("alice"));
    EXPECT_TRUE(store.saveProfileFile("empty"));
    EXPECT_EQ(ZuvTest::readFile(dir.file("alice.zvu")), ZEROS);
    EXPECT_EQ(fs::file_size(dir.file("empty.zvu")), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("alice.zvu").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "user data is owner-only";

    EXPECT_FALSE(store.saveProfileFile("never added"));
    EXPECT_FALSE(fs::exists(dir.file("never added.zvu")));
    ASSERT_TRUE(store.addProfile("a?b"));
    EXPECT_FALSE(store.saveProfileFile("a?b"));

    IndividualProfileManager reader(dir.path().string());
    EXPECT_TRUE(reader.loadProfileFile("alice"));
    EXPECT_TRUE(reader.loadProfileFile("empty"));
    EXPECT_FALSE(reader.loadProfileFile("missing"));
    EXPECT_FALSE(reader.hasProfile("missing"));
    char buffer[8];
    unsigned length = sizeof buffer;
    ASSERT_TRUE(reader.getProfileBytes("alice", buffer, &length));
    EXPECT_EQ(std::string(buffer, length), ZEROS);
    int size = -1;
    EXPECT_TRUE(reader.getProfileSize("empty", &size));
    EXPECT_EQ(size, 0);

    EXPECT_TRUE(reader.deleteProfileFile("alice"));
    EXPECT_FALSE(fs::exists(dir.file("alice.zvu")));
    EXPECT_FALSE(reader.deleteProfileFile("alice"));
}

// A failed write keeps the old file and says why, from whichever step the
// system refused: the temporary file's creation (a read-only disk, a folder
// not ours), the write, the flush or the sync (a full disk).
TEST(IndividualProfileManager, AFailedWriteKeepsTheOldFileAndItsReason) {
    ZuvTest::TempDir dir;
    IndividualProfileManager store(dir.path().string());
    const std::string oldBytes = "the profile as it was";
    ZuvTest::writeFile(dir.file("alice.zvu"), oldBytes);
    const std::string newBytes(100000, 'n');
    ASSERT_TRUE(store.setProfileBytes("alice", newBytes.data(), static_cast<int>(newBytes.size())));

    const std::pair<FailingDisk::Step, int> refusals[] = {
        {FailingDisk::CREATE, EROFS}, {FailingDisk::CREATE, EACCES}, {FailingDisk::WRITE, ENOSPC},
        {FailingDisk::FLUSH, EDQUOT}, {FailingDisk::SYNC, ENOSPC},
    };
    for (const auto& [step, error] : refusals) {
        SCOPED_TRACE(testing::Message() << "step " << step << ", errno " << error);
        const FailingDisk disk(step, error);
        store.setFileWriteOps(&disk);
        EXPECT_FALSE(store.saveProfileFile("alice"));
        EXPECT_EQ(store.lastWriteError(), std::error_code(error, std::generic_category()));
        EXPECT_FALSE(store.saveToFile(dir.file("store.bin")));
        EXPECT_EQ(store.lastWriteError(), std::error_code(error, std::generic_category()));
        EXPECT_EQ(ZuvTest::readFile(dir.file("alice.zvu")), oldBytes);
        EXPECT_EQ(folderContents(dir.path()), std::set<std::string>{"alice.zvu"})
            << "no temporary file is left";
    }
    // A save refused before any write leaves no reason behind.
    EXPECT_FALSE(store.saveProfileFile("nobody"));
    EXPECT_FALSE(store.lastWriteError());
    store.setFileWriteOps(nullptr);
    EXPECT_FALSE(store.saveProfileFile("bad/name"));
    EXPECT_FALSE(store.lastWriteError());
    EXPECT_TRUE(store.saveProfileFile("alice"));
    EXPECT_FALSE(store.lastWriteError());
    EXPECT_EQ(ZuvTest::readFile(dir.file("alice.zvu")), newBytes);
}

// The reason is the system's own: a folder that is gone, and one that is not
// writable (which refuses a user other than root only).
TEST(IndividualProfileManager, AFailedWriteGivesTheSystemsReason) {
    ZuvTest::TempDir dir;
    IndividualProfileManager store((dir.path() / "gone").string());
    ASSERT_TRUE(store.setProfileBytes("alice", "x", 1));
    EXPECT_FALSE(store.saveProfileFile("alice"));
    EXPECT_EQ(store.lastWriteError(), std::errc::no_such_file_or_directory);
    std::error_code why;
    EXPECT_FALSE(writeBufferToFile((dir.path() / "gone" / "copy.zvu").string(), "x", 1, &why));
    EXPECT_EQ(why, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(writeBufferToFile(dir.file("copy.zvu"), "x", 1, &why));
    EXPECT_FALSE(why);

    if (::geteuid() == 0)
        return; // root writes in any folder
    const fs::path locked = dir.path() / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    store.setDirectory(locked.string());
    EXPECT_FALSE(store.saveProfileFile("alice"));
    EXPECT_EQ(store.lastWriteError(), std::errc::permission_denied);
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(IndividualProfileManager, ProfileFilesAboveTheLimitAreRefusedUnread) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("big.zvu");
    ZuvTest::writeFile(path, "");
    fs::resize_file(path, MAX_PROFILE_FILE_SIZE + 1); // sparse: no disk space used

    IndividualProfileManager store(dir.path().string());
    ASSERT_TRUE(store.setProfileBytes("big", "kept", 4));
    EXPECT_FALSE(store.loadProfileFile("big"));
    int size = -1;
    EXPECT_TRUE(store.getProfileSize("big", &size));
    EXPECT_EQ(size, 4);

    EXPECT_FALSE(getFileSize(path, &size));
    EXPECT_EQ(size, 0);
    char buffer[4];
    EXPECT_FALSE(readFileToBuffer(path, buffer, 0xffffffffu));
}

TEST(ProfileFileHelpers, WriteSizeAndRead) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("p.zvu");
    EXPECT_TRUE(writeBufferToFile(path, ZEROS.data(), static_cast<int>(ZEROS.size())));
    EXPECT_FALSE(writeBufferToFile(path, ZEROS.data(), -1));
    EXPECT_FALSE(writeBufferToFile(dir.file("no/such/folder.zvu"), "x", 1));
    int size = 0;
    ASSERT_TRUE(getFileSize(path, &size));
    EXPECT_EQ(size, 6);
    char buffer[6];
    EXPECT_FALSE(readFileToBuffer(path, buffer, 5));
    EXPECT_FALSE(readFileToBuffer(path, nullptr, 6));
    EXPECT_FALSE(readFileToBuffer(dir.file("missing"), buffer, 6));
    ASSERT_TRUE(readFileToBuffer(path, buffer, 6));
    EXPECT_EQ(std::string(buffer, 6), ZEROS);
    EXPECT_FALSE(getFileSize(dir.file("missing"), &size));
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(getFileSize(dir.path().string(), &size)) << "a folder is no profile file";
}

// A file chosen in a save dialog may be a link, or one the user made
// readable to others: the save writes through the link (which stays a link)
// and keeps the file's permissions; a new file is owner-only.
TEST(ProfileFileHelpers, AWriteKeepsALinkAndTheFilesPermissions) {
    ZuvTest::TempDir dir;
    const std::string real = dir.file("real.zvu");
    const std::string link = dir.file("link.zvu");
    ZuvTest::writeFile(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0644), 0);
    fs::create_symlink("real.zvu", link);
    ASSERT_TRUE(writeBufferToFile(link, "new", 3));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ZuvTest::readFile(real), "new");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // A link to a file not there yet makes it, owner-only.
    const std::string dangling = dir.file("dangling.zvu");
    fs::create_symlink("later.zvu", dangling);
    ASSERT_TRUE(writeBufferToFile(dangling, "made", 4));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ZuvTest::readFile(dir.file("later.zvu")), "made");
    ASSERT_EQ(::stat(dir.file("later.zvu").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A loop of links names no file.
    fs::create_symlink("loop-b", dir.file("loop-a"));
    fs::create_symlink("loop-a", dir.file("loop-b"));
    EXPECT_FALSE(writeBufferToFile(dir.file("loop-a"), "x", 1));
}

TEST(ProfileStoreFile, WholeStoresRoundTripAndFailedLoadsChangeNothing) {
    ZuvTest::TempDir dir;
    const std::string file = dir.file("store.bin");
    ExternalProfileManager store;
    store.setProfileBytes("alice", ZEROS.data(), static_cast<int>(ZEROS.size()));
    store.addProfile("bob");
    ASSERT_TRUE(store.saveToFile(file));

    ExternalProfileManager loaded;
    loaded.addProfile("stale");
    ASSERT_TRUE(loaded.loadFromFile(file));
    std::vector<std::string> names;
    loaded.listProfiles(names);
    EXPECT_EQ(names, (std::vector<std::string>{"alice", "bob"}));
    char buffer[8];
    unsigned length = sizeof buffer;
    ASSERT_TRUE(loaded.getProfileBytes("alice", buffer, &length));
    EXPECT_EQ(std::string(buffer, length), ZEROS);

    // A store file cut short (or missing) leaves the store as it was.
    const std::string bytes = ZuvTest::readFile(file);
    ZuvTest::writeFile(file, bytes.substr(0, bytes.size() - 3));
    ExternalProfileManager kept;
    kept.addProfile("mine");
    EXPECT_FALSE(kept.loadFromFile(file));
    EXPECT_FALSE(kept.loadFromFile(dir.file("missing")));
    kept.listProfiles(names);
    EXPECT_EQ(names, std::vector<std::string>{"mine"});
}

TEST(ProfileStoreFile, AStoredFolderIsTakenOnlyWhenAskedFor) {
    ZuvTest::TempDir dir;
    const std::string file = dir.file("store.bin");
    IndividualProfileManager writer("/elsewhere");
    writer.setProfileBytes("alice", "A", 1);
    ASSERT_TRUE(writer.saveToFile(file));

    IndividualProfileManager reader(dir.path().string());
    reader.addProfile("stale");
    ASSERT_TRUE(reader.loadFromFile(file));
    EXPECT_EQ(reader.getDirectory(), dir.path().string());
    EXPECT_TRUE(reader.hasProfile("alice"));
    EXPECT_FALSE(reader.hasProfile("stale"));
    ASSERT_TRUE(reader.loadFromFile(file, true));
    EXPECT_EQ(reader.getDirectory(), "/elsewhere");
}

TEST(ProfileStoreFile, StoreFilesAboveTheLimitAreRefusedUnread) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("store.bin");
    ExternalProfileManager store;
    store.setProfileBytes("alice", "A", 1);
    ASSERT_TRUE(store.saveToFile(path));
    // Sparse files: no disk space used. The second is beyond any memory.
    for (const std::uint64_t size : {std::uint64_t(MAX_STORE_FILE_SIZE) + 1, std::uint64_t(1) << 42}) {
        fs::resize_file(path, size);
        ExternalProfileManager external;
        external.addProfile("kept");
        EXPECT_FALSE(external.loadFromFile(path)) << size;
        EXPECT_TRUE(external.hasProfile("kept")) << size;
        IndividualProfileManager individual(dir.path().string());
        EXPECT_FALSE(individual.loadFromFile(path, true)) << size;
        EXPECT_EQ(individual.getDirectory(), dir.path().string()) << size;
    }
}

TEST(ProfileStoreFile, AFifoInPlaceOfAFileIsRefusedWithoutWaitingForAWriter) {
    ZuvTest::TempDir dir;
    const std::string fifo = dir.file("alice.zvu");
    ZuvTest::makeFifo(fifo);
    IndividualProfileManager store(dir.path().string());
    int size = -1;
    char buffer[8];
    const std::vector<std::pair<const char*, std::function<bool()>>> readers = {
        {"loadProfileFile", [&] { return store.loadProfileFile("alice"); }},
        {"loadFromFile", [&] { return store.loadFromFile(fifo); }},
        {"external loadFromFile", [&] { return ExternalProfileManager().loadFromFile(fifo); }},
        {"getFileSize", [&] { return getFileSize(fifo, &size); }},
        {"readFileToBuffer", [&] { return readFileToBuffer(fifo, buffer, sizeof buffer); }},
    };
    for (const auto& reader : readers) {
        bool result = true;
        EXPECT_TRUE(ZuvTest::finishesWithoutAWriter(fifo, [&] { result = reader.second(); })) << reader.first;
        EXPECT_FALSE(result) << reader.first;
    }
    EXPECT_FALSE(store.hasProfile("alice"));
}
