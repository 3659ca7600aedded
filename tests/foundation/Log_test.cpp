#include "foundation/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>

using namespace Zuvion;
namespace fs = std::filesystem;

namespace {

// Each test starts from the start-up settings, inside its own folder.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        logSetFlags(LOG_FLAG_FLUSH | LOG_FLAG_APPEND);
        logSetFileName(LOG_STARTUP_FILE);
        logSetLevel(LOG_NONE);
    }
    void TearDown() override {
        logClose();
        logSetLevel(LOG_NONE);
        logSetFlags(LOG_FLAG_FLUSH | LOG_FLAG_APPEND);
    }
    // What ZE_EnableDiagnostics does when switching on.
    void switchOn(const std::string& name) {
        logSetFileName(name.c_str());
        logSetLevel(LOG_INFO);
        logSetFlags(LOG_FLAG_FLUSH | LOG_FLAG_APPEND);
    }
    void switchOff() {
        logClose();
        logSetLevel(LOG_NONE);
        logSetFlags(LOG_FLAG_FLUSH | LOG_FLAG_STDOUT | LOG_FLAG_APPEND);
    }
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
};

const std::regex HEADER(R"(----- Log message started at: \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4} -----\n)");
const std::regex LINE_PREFIX(R"([ \d]\d:\d\d:\d\d\.\d\d [DIWEN] )");

} // namespace

TEST_F(LogTest, OffAtStartUpWritesNoFile) {
    for (int level = LOG_DEBUG; level <= LOG_ERROR; ++level)
        logMessage(level, "Engine::start : level %d", level);
    logFlush();
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_EQ(std::string(logFileName()), "zdk_internal_log.txt");
}

TEST_F(LogTest, SwitchedOnWritesHeaderAndPrefixedLines) {
    switchOn("ZDK-Debug-Log.txt");
    logMessage(LOG_DEBUG, "dropped");
    logMessage(LOG_INFO, "Engine::start : info %d", 1);
    logMessage(LOG_WARNING, "Engine::start : warn\n");
    logMessage(LOG_ERROR, "%s", "");
    logClose();

    const std::string text = ZuvTest::readFile(dir.file("ZDK-Debug-Log.txt"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, HEADER)) << text;
    EXPECT_EQ(m.position(0), 0);
    const std::string body = text.substr(m.length(0));
    EXPECT_EQ(body.find("dropped"), std::string::npos);
    // Three lines: the format ending in a line feed gets no second one.
    const std::regex lines(R"(([ \d]\d:\d\d:\d\d\.\d\d I Engine::start : info 1\n)"
                           R"([ \d]\d:\d\d:\d\d\.\d\d W Engine::start : warn\n)"
                           R"([ \d]\d:\d\d:\d\d\.\d\d E \n))");
    EXPECT_TRUE(std::regex_match(body, lines)) << body;
}

TEST_F(LogTest, TruncateOrAppendByFlag) {
    ZuvTest::writeFile(dir.file("a.log"), "old\n");
    logSetFileName("a.log");
    logSetLevel(LOG_INFO);
    logSetFlags(LOG_FLAG_FLUSH); // no append: truncate
    logMessage(LOG_INFO, "x");
    logClose();
    EXPECT_EQ(ZuvTest::readFile(dir.file("a.log")).find("old"), std::string::npos);

    logSetFlags(LOG_FLAG_FLUSH | LOG_FLAG_APPEND);
    logMessage(LOG_INFO, "y");
    logClose();
    const std::string text = ZuvTest::readFile(dir.file("a.log"));
    EXPECT_NE(text.find(" I x\n"), std::string::npos);
    EXPECT_NE(text.find(" I y\n"), std::string::npos);
}

TEST_F(LogTest, StdoutFlagWritesToStandardOutput) {
    logSetLevel(LOG_INFO);
    logSetFlags(LOG_FLAG_FLUSH | LOG_FLAG_STDOUT);
    ::testing::internal::CaptureStdout();
    logMessage(LOG_ERROR, "on stdout");
    logClose(); // must not close stdout
    logMessage(LOG_ERROR, "again");
    logFlush();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_search(out, HEADER)) << out;
    EXPECT_NE(out.find(" E on stdout\n"), std::string::npos);
    EXPECT_NE(out.find(" E again\n"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(LogTest, LongNamesAreCut) {
    const std::string longName(300, 'q');
    logSetFileName(longName.c_str());
    EXPECT_EQ(std::string(logFileName()), std::string(259, 'q'));
}

TEST_F(LogTest, FailedOpenStaysSilentUntilANewName) {
    switchOn((dir.path() / "missing-folder" / "x.log").string());
    logMessage(LOG_ERROR, "lost");
    fs::create_directory(dir.path() / "missing-folder");
    logMessage(LOG_ERROR, "lost too"); // the open is not tried again
    EXPECT_FALSE(fs::exists(dir.path() / "missing-folder" / "x.log"));

    switchOn("good.log");
    logMessage(LOG_ERROR, "kept");
    logClose();
    const std::string text = ZuvTest::readFile(dir.file("good.log"));
    EXPECT_NE(text.find(" E kept\n"), std::string::npos);
    EXPECT_EQ(text.find("lost"), std::string::npos);
}

TEST_F(LogTest, SwitchingOffAndOnReopensWithANewHeader) {
    switchOn("ZDK-Debug-Log.txt");
    logMessage(LOG_INFO, "first");
    switchOff();
    logMessage(LOG_ERROR, "while off");
    switchOn("ZDK-Debug-Log.txt");
    logMessage(LOG_INFO, "second");
    logClose();
    const std::string text = ZuvTest::readFile(dir.file("ZDK-Debug-Log.txt"));
    const auto headers =
        std::distance(std::sregex_iterator(text.begin(), text.end(), HEADER), std::sregex_iterator());
    EXPECT_EQ(headers, 2);
    EXPECT_LT(text.find(" I first\n"), text.find(" I second\n"));
    EXPECT_EQ(text.find("while off"), std::string::npos);
}

TEST_F(LogTest, ExceptionLinesAndHexDump) {
    switchOn("x.log");
    logException(std::runtime_error("bad block"), "Engine::run");
    const unsigned char bytes[] = {'A', 0x00, 0xff, 'z', '~'};
    logHexDump(LOG_INFO, bytes, 5, 4);
    logClose();
    const std::string text = ZuvTest::readFile(dir.file("x.log"));
    EXPECT_NE(text.find(" E Engine::run - C++ exception: bad block\n"), std::string::npos);
    EXPECT_NE(text.find("41 00 ff 7a   A..z\n7e            ~\n"), std::string::npos) << text;
}

TEST_F(LogTest, ThresholdDecidesWhatIsWritten) {
    switchOn("x.log");
    EXPECT_EQ(logSetLevel(LOG_ERROR), LOG_INFO);
    logMessage(LOG_WARNING, "below");
    logException(std::runtime_error("shown"), "ctx");
    logSetLevel(LOG_NONE);
    logException(std::runtime_error("hidden"), "ctx");
    logClose();
    const std::string text = ZuvTest::readFile(dir.file("x.log"));
    EXPECT_EQ(text.find("below"), std::string::npos);
    EXPECT_NE(text.find("shown"), std::string::npos);
    EXPECT_EQ(text.find("hidden"), std::string::npos);
}

TEST_F(LogTest, AQuietScopeDropsTheLinesBelowErrorOfItsOwnThreadOnly) {
    switchOn("x.log");
    logSetLevel(LOG_DEBUG);
    {
        LogQuietScope quiet;
        {
            LogQuietScope nested;
            logMessage(LOG_WARNING, "nested warning");
        }
        logMessage(LOG_DEBUG, "quiet debug");
        logMessage(LOG_WARNING, "quiet warning");
        logMessage(LOG_ERROR, "quiet error");
        std::thread other([] { logMessage(LOG_WARNING, "other thread"); });
        other.join();
    }
    logMessage(LOG_INFO, "after");
    logClose();
    const std::string text = ZuvTest::readFile(dir.file("x.log"));
    for (const char* dropped : {"nested warning", "quiet debug", "quiet warning"})
        EXPECT_EQ(text.find(dropped), std::string::npos) << dropped;
    for (const char* kept : {"quiet error", "other thread", "after"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
}
