#include "input/LineReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zuvion;

TEST(LineReader, ReadsLinesAcrossBufferBoundariesWithEitherLineEnd) {
    ZuvTest::TempDir dir;
    std::vector<std::string> expected;
    std::string content;
    // Lines of every length from 0 to 300, alternately ending in LF and CRLF,
    // for well over one 64 KiB buffer, so that boundaries fall everywhere,
    // also between a CR and its LF.
    for (int i = 0; content.size() < 200000; ++i) {
        const std::string line(static_cast<size_t>(i % 301), static_cast<char>('a' + i % 26));
        expected.push_back(line);
        content += line + (i % 2 ? "\r\n" : "\n");
    }
    content += "last without a line end\r";
    expected.push_back("last without a line end");
    const std::string path = dir.file("lines.txt");
    ZuvTest::writeFile(path, content);

    LineReader reader;
    ASSERT_TRUE(reader.open(path));
    std::string line;
    bool tooLong = true;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(reader.readLine(line, 1000, tooLong)) << i;
        ASSERT_EQ(line, expected[i]) << i;
        ASSERT_FALSE(tooLong);
    }
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.readLine(line, 1000, tooLong));
    EXPECT_FALSE(reader.failed());
}

TEST(LineReader, LongLinesAreCutAndFlagged) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("long.txt");
    ZuvTest::writeFile(path, "12345\r\n123456\n1234\r\nxy");
    LineReader reader;
    ASSERT_TRUE(reader.open(path));
    std::string line;
    bool tooLong = false;
    const struct {
        const char* line;
        bool tooLong;
    } expected[] = {{"12345", false}, {"12345", true}, {"1234", false}, {"xy", false}};
    for (const auto& e : expected) {
        ASSERT_TRUE(reader.readLine(line, 5, tooLong));
        EXPECT_EQ(line, e.line);
        EXPECT_EQ(tooLong, e.tooLong);
    }
    EXPECT_FALSE(reader.readLine(line, 5, tooLong));

    LineReader folder;
    std::string reason;
    EXPECT_FALSE(folder.open(dir.path().string(), &reason));
    EXPECT_EQ(reason, "not a regular file");
    EXPECT_FALSE(folder.open(dir.file("absent"), &reason));
}
