#pragma once
// Captures the diagnostic log of one test in a file of its own, at a given
// level, and restores the log's level and flags afterwards.

#include "foundation/Log.h"
#include "support/TempDir.h"

#include <string>

namespace ZuvTest {

class LogCapture {
public:
    explicit LogCapture(int level) : m_file(m_dir.file("log.txt")) {
        Zuvion::logSetFileName(m_file.c_str());
        m_oldFlags = Zuvion::logSetFlags(Zuvion::LOG_FLAG_FLUSH);
        m_oldLevel = Zuvion::logSetLevel(level);
    }
    ~LogCapture() {
        Zuvion::logSetLevel(m_oldLevel);
        Zuvion::logSetFlags(m_oldFlags);
        Zuvion::logClose();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return readFile(m_file); }

private:
    TempDir m_dir;
    std::string m_file;
    int m_oldFlags = 0;
    int m_oldLevel = Zuvion::LOG_NONE;
};

} // namespace ZuvTest
