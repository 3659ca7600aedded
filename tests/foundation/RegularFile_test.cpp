#include "foundation/RegularFile.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <istream>
#include <iterator>
#include <string>

using namespace Zuvion;

TEST(RegularFile, OnlyARegularFileOpensAndAFifoDoesNotWaitForAWriter) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("plain.txt");
    ZuvTest::writeFile(path, "hello");
    RegularFile file;
    ASSERT_TRUE(file.open(path)) << file.error();
    EXPECT_EQ(file.size(), 5u);
    char bytes[8];
    EXPECT_EQ(file.read(bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes, 5), "hello");
    EXPECT_EQ(file.read(bytes, sizeof bytes), 0);

    const std::string fifo = dir.file("fifo");
    ZuvTest::makeFifo(fifo);
    bool opened = true;
    EXPECT_TRUE(ZuvTest::finishesWithoutAWriter(fifo, [&] { opened = file.open(fifo); }));
    EXPECT_FALSE(opened);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.error(), "not a regular file");
    EXPECT_FALSE(file.open(dir.path().string()));
    EXPECT_EQ(file.error(), "not a regular file");
    EXPECT_FALSE(file.open(dir.file("absent")));
    EXPECT_EQ(file.error(), "No such file or directory");
}

TEST(RegularFile, ReadAllIsBoundedAndReadExactlyNeedsEveryByte) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("data.bin");
    const std::string content("ab\0cd", 5);
    ZuvTest::writeFile(path, content);
    RegularFile file;
    std::string out = "untouched";
    ASSERT_TRUE(file.open(path));
    EXPECT_FALSE(file.readAll(out, 4));
    EXPECT_TRUE(file.tooLarge());
    EXPECT_EQ(out, "untouched");
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.readAll(out, 5));
    EXPECT_FALSE(file.tooLarge());
    EXPECT_EQ(out, content);

    char bytes[6];
    ASSERT_TRUE(file.open(path));
    EXPECT_FALSE(file.readExactly(bytes, 6));
    EXPECT_EQ(file.error(), "the file ended early");
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.readExactly(bytes, 5));
    EXPECT_EQ(std::string(bytes, 5), content);

    // A file that grows after it was opened is still held to the limit.
    ZuvTest::writeFile(path, "");
    ASSERT_TRUE(file.open(path));
    ZuvTest::writeFile(path, std::string(100, 'x'));
    EXPECT_FALSE(file.readAll(out, 10));
    EXPECT_TRUE(file.tooLarge());
    ASSERT_TRUE(file.open(path));
    EXPECT_TRUE(file.readAll(out, 100));
    EXPECT_EQ(out, std::string(100, 'x'));
}

TEST(RegularFileBuf, StreamsTheFileThroughAnIstream) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("lines.txt");
    std::string content;
    for (int i = 0; content.size() < 200000; ++i)
        content += std::to_string(i) + "\n";
    ZuvTest::writeFile(path, content);
    RegularFileBuf buffer;
    ASSERT_TRUE(buffer.open(path)) << buffer.error();
    std::istream in(&buffer);
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, content);
    RegularFileBuf folder;
    EXPECT_FALSE(folder.open(dir.path().string()));
}

TEST(RegularFile, LinksCanBeRefusedAndOverwritingTouchesOnlyRegularFiles) {
    ZuvTest::TempDir dir;
    const std::string target = dir.file("target.txt");
    const std::string link = dir.file("link.txt");
    ZuvTest::writeFile(target, "kept");
    std::filesystem::create_symlink(target, link);
    RegularFile file;
    EXPECT_TRUE(file.open(link));
    EXPECT_FALSE(file.open(link, LinkPolicy::Refuse));
    EXPECT_TRUE(file.open(target, LinkPolicy::Refuse));

    std::string error;
    EXPECT_FALSE(overwriteRegularFile(link, "changed", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ZuvTest::readFile(target), "kept");
    EXPECT_FALSE(overwriteRegularFile(dir.path().string(), "changed", &error));

    const std::string fifo = dir.file("fifo");
    ZuvTest::makeFifo(fifo);
    bool written = true;
    EXPECT_TRUE(ZuvTest::finishesWithoutAWriter(fifo, [&] { written = overwriteRegularFile(fifo, "x"); }));
    EXPECT_FALSE(written);

    const std::string fresh = dir.file("fresh.txt");
    EXPECT_TRUE(overwriteRegularFile(fresh, "a longer first text"));
    EXPECT_TRUE(overwriteRegularFile(fresh, "short"));
    EXPECT_EQ(ZuvTest::readFile(fresh), "short");
}
