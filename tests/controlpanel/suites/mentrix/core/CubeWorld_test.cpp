// The cube's world file: the shipped room, comments and empty lines anywhere,
// both line endings, and the all-or-nothing refusal of whatever is missing,
// malformed or too large, with the line it happened on.

#include "controlpanel/suites/mentrix/core/CubeWorld.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using namespace Zuvion;

namespace {

struct Read {
    bool ok = false;
    std::vector<Sector> sectors;
    QString error;
};

Read readText(const QByteArray& text) {
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Read read;
    // Sectors from an earlier read must not survive a failed one.
    read.sectors.resize(2);
    read.ok = readCubeWorld(buffer, read.sectors, &read.error);
    return read;
}

// One sector of one triangle, or two sectors, in the plainest spelling.
const QByteArray PLAIN = "NUMSECTORS 2\n"
                         "NUMPOLLIES 1\n"
                         "-1.5 2 3.25 0 1\n"
                         "4 5 6 0.5 0.25\n"
                         "7 8 9 1 1\n"
                         "NUMPOLLIES 0\n";

void expectPlain(const Read& read) {
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    ASSERT_EQ(read.sectors.size(), 2u);
    ASSERT_EQ(read.sectors[0].numTriangles(), 1);
    EXPECT_EQ(read.sectors[1].numTriangles(), 0);
    const WorldTriangle& t = read.sectors[0].triangles[0];
    EXPECT_FLOAT_EQ(t.vertex[0].x, -1.5f);
    EXPECT_FLOAT_EQ(t.vertex[0].z, 3.25f);
    EXPECT_FLOAT_EQ(t.vertex[1].u, 0.5f);
    EXPECT_FLOAT_EQ(t.vertex[1].v, 0.25f);
    EXPECT_FLOAT_EQ(t.vertex[2].y, 8.0f);
}

} // namespace

TEST(CubeWorld, ReadsTheShippedRoom) {
    QFile file(QStringLiteral(ZUV_SOURCE_DIR "/Resources/zuvWorld.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<Sector> sectors;
    QString error;
    ASSERT_TRUE(readCubeWorld(file, sectors, &error)) << qPrintable(error);
    ASSERT_EQ(sectors.size(), 3u);
    EXPECT_EQ(sectors[0].numTriangles(), 2);
    EXPECT_EQ(sectors[1].numTriangles(), 6);
    EXPECT_EQ(sectors[2].numTriangles(), 2);
    // The floor at y = -1, its first corner at the far left with v = 1.
    const WorldVertex& corner = sectors[0].triangles[0].vertex[0];
    EXPECT_EQ(corner.x, -1.0f);
    EXPECT_EQ(corner.y, -1.0f);
    EXPECT_EQ(corner.z, -1.0f);
    EXPECT_EQ(corner.u, 0.0f);
    EXPECT_EQ(corner.v, 1.0f);
    for (const WorldTriangle& t : sectors[0].triangles) {
        for (const WorldVertex& v : t.vertex)
            EXPECT_EQ(v.y, -1.0f);
    }
    // The background covers no area: every vertex at (0, 0, -1).
    for (const WorldTriangle& t : sectors[2].triangles) {
        for (const WorldVertex& v : t.vertex) {
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_EQ(v.y, 0.0f);
            EXPECT_EQ(v.z, -1.0f);
        }
    }
}

TEST(CubeWorld, CommentsEmptyLinesAndLineEndingsReadTheSame) {
    expectPlain(readText(PLAIN));
    QByteArray crlf = PLAIN;
    crlf.replace("\n", "\r\n");
    expectPlain(readText(crlf));
    // A comment and an empty line between every two data lines, and at both ends.
    QByteArray padded = "\n// head\n";
    for (const QByteArray& line : PLAIN.split('\n'))
        padded += line + "\n/ one slash is enough\n\n";
    expectPlain(readText(padded));
    // Leading blanks in vertex lines; no final line feed; text after the numbers.
    expectPlain(readText("NUMSECTORS 2 sectors\nNUMPOLLIES 1\n  -1.5 2 3.25 0 1\n\t4 5 6 0.5 0.25 extra\n"
                         "+7 8e0 9 1 1\nNUMPOLLIES 0"));
}

TEST(CubeWorld, NumbersReadTheSameInADecimalCommaLocale) {
    // C's "%f" would stop at the '.' of "-1.5" under a German locale. The
    // machines have no such locale installed, so one is built for the test.
    ZuvTest::TempDir dir;
    const std::string compile = "localedef -i de_DE -f UTF-8 " + dir.file("de_DE.UTF-8") + " >/dev/null 2>&1";
    if (std::system(compile.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot build a German locale here";
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    setenv("LOCPATH", dir.path().c_str(), 1);
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    unsetenv("LOCPATH");
    ASSERT_NE(german, nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const Read read = readText(PLAIN);
    std::setlocale(LC_NUMERIC, saved.c_str());
    expectPlain(read);
}

TEST(CubeWorld, RefusesWhatIsMissingOrMalformedWholly) {
    struct Case {
        const char* what;
        QByteArray text;
        const char* error;
    };
    const Case cases[] = {
        {"empty file", "", "the file ends early, after line 0"},
        {"only comments", "\n// nothing\n\n", "the file ends early, after line 3"},
        {"count missing", "NUMSECTORS\n", "line 1: \"NUMSECTORS <count>\" expected"},
        {"keyword misspelt", "NUMSECTOR 1\n", "line 1: \"NUMSECTORS <count>\" expected"},
        {"blank before keyword", " NUMSECTORS 1\n", "line 1: \"NUMSECTORS <count>\" expected"},
        {"negative sectors", "NUMSECTORS -1\n", "line 1: NUMSECTORS -1 is outside 0-64"},
        {"too many sectors", "NUMSECTORS 65\n", "line 1: NUMSECTORS 65 is outside 0-64"},
        {"count overflows", "NUMSECTORS 99999999999999999999\n", "line 1: \"NUMSECTORS <count>\" expected"},
        {"sector missing", "NUMSECTORS 2\nNUMPOLLIES 0\n", "the file ends early, after line 2"},
        {"vertex where a count belongs", "NUMSECTORS 1\n1 2 3 4 5\n",
         "line 2: \"NUMPOLLIES <count>\" expected"},
        {"too many triangles", "NUMSECTORS 1\nNUMPOLLIES 4097\n",
         "line 2: NUMPOLLIES 4097 is outside 0-4096"},
        {"negative triangles", "NUMSECTORS 1\nNUMPOLLIES -3\n", "line 2: NUMPOLLIES -3 is outside 0-4096"},
        {"vertex missing", "NUMSECTORS 1\nNUMPOLLIES 1\n1 2 3 4 5\n1 2 3 4 5\n",
         "the file ends early, after line 4"},
        {"short vertex", "NUMSECTORS 1\nNUMPOLLIES 1\n1 2 3 4\n",
         "line 3: five finite numbers \"x y z u v\" expected"},
        {"blank-led comment is a vertex", "NUMSECTORS 1\nNUMPOLLIES 1\n // x\n",
         "line 3: five finite numbers \"x y z u v\" expected"},
        {"decimal comma", "NUMSECTORS 1\nNUMPOLLIES 1\n1,5 2 3 4 5\n",
         "line 3: five finite numbers \"x y z u v\" expected"},
        {"not finite", "NUMSECTORS 1\nNUMPOLLIES 1\n1 2 inf 4 5\n",
         "line 3: five finite numbers \"x y z u v\" expected"},
        {"float overflow", "NUMSECTORS 1\nNUMPOLLIES 1\n1 2 1e99 4 5\n",
         "line 3: five finite numbers \"x y z u v\" expected"},
        {"overlong line", "NUMSECTORS 1\n" + QByteArray(2000, '/') + "\n",
         "line 2: the line is longer than 1024 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readText(c.text);
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.sectors.empty());
        EXPECT_EQ(read.error, QString::fromLatin1(c.error));
    }
}

TEST(CubeWorld, TakesTheLargestWorldItAllows) {
    QByteArray text = "NUMSECTORS 64\n";
    for (int s = 0; s < MAX_WORLD_SECTORS; ++s)
        text += s == 0 ? "NUMPOLLIES 4096\n" : "NUMPOLLIES 0\n";
    // Vertices go after sector 0's count; build sector 0 in place.
    QByteArray sector0 = "NUMPOLLIES 4096\n";
    for (int i = 0; i < MAX_SECTOR_TRIANGLES * 3; ++i)
        sector0 += "0 0 0 0 0\n";
    text.replace("NUMSECTORS 64\nNUMPOLLIES 4096\n", "NUMSECTORS 64\n" + sector0);
    const Read read = readText(text);
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    ASSERT_EQ(read.sectors.size(), 64u);
    EXPECT_EQ(read.sectors[0].numTriangles(), 4096);
}
