// The real data folders: the shared data folder follows XDG_DATA_HOME, and
// a private folder is made with every missing folder above it, owner-only,
// while a file in the way fails.

#include "platform/StandardAppPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace Zuvion;

namespace {

unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777u) : 0u;
}

TEST(StandardAppPathsTest, TheSharedDataFolderIsTheXdgDataHome) {
    ZuvTest::TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string kept = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    StandardAppPaths paths;
    std::string folder;
    EXPECT_TRUE(paths.commonDataFolder(folder));
    EXPECT_EQ(folder, dir.path().string());
    if (old)
        ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    ZuvTest::ScopedWorkingDir cwd(dir.path());
    EXPECT_TRUE(paths.currentFolder(folder));
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::current_path());
}

TEST(StandardAppPathsTest, MakesMissingFoldersPrivateAndLeavesExistingOnes) {
    ZuvTest::TempDir dir;
    StandardAppPaths paths;
    const std::filesystem::path deep = dir.path() / "share" / "Zuvion";
    EXPECT_EQ(paths.makePrivateFolder(deep.string()), AppPaths::MakeResult::Made);
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_EQ(modeOf(deep), 0700u);
    EXPECT_EQ(modeOf(dir.path() / "share"), 0700u);

    std::filesystem::permissions(deep, std::filesystem::perms(0750));
    EXPECT_EQ(paths.makePrivateFolder(deep.string()), AppPaths::MakeResult::Exists);
    EXPECT_EQ(modeOf(deep), 0750u) << "an existing folder keeps its mode";

    ZuvTest::writeFile(dir.file("plain"), "x");
    EXPECT_EQ(paths.makePrivateFolder(dir.file("plain")), AppPaths::MakeResult::Failed);
    EXPECT_EQ(paths.makePrivateFolder((dir.path() / "plain" / "below").string()),
              AppPaths::MakeResult::Failed);
    EXPECT_EQ(paths.makePrivateFolder(""), AppPaths::MakeResult::Failed);
    EXPECT_GE(paths.maxPathLength(), 4096u);
}

} // namespace
